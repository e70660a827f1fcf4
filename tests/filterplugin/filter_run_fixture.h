// An installed program for filter runs: a data folder with "appinfo.xml" naming a program
// folder whose "Morvane" is the stand-in program, with the built language files beside it,
// and a small colour picture to filter. Runs of `filter_host` see the folders through the
// environment.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/exchange_block.h"
#include "platform/ipc/shared_block.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace filterplugintest {

namespace fs = std::filesystem;

struct HostRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // what filter_host printed
    std::vector<std::string> report; // what the stand-in program saw
    std::int32_t width = 0, height = 0, planes = 0, depth = 0;
    std::vector<std::uint8_t> before, after;
    std::uint32_t hostPid = 0;

    bool Has(const std::string& line) const
    {
        for (const auto& each : lines)
            if (each == line)
                return true;
        return false;
    }
    bool Saw(const std::string& line) const
    {
        for (const auto& each : report)
            if (each == line)
                return true;
        return false;
    }
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& each : lines)
            if (each.rfind(prefix, 0) == 0)
                found.push_back(each);
        return found;
    }
    int Sample(const std::vector<std::uint8_t>& layer, std::int32_t x, std::int32_t y, std::int32_t plane) const
    {
        const std::size_t bytes = depth / 8;
        const std::size_t at = ((std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(planes) + std::size_t(plane)) * bytes;
        return bytes == 2 ? layer[at] | layer[at + 1] << 8 : layer[at];
    }
};

class FilterRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(data());
        fs::permissions(data(), fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(program() / "dict");
        fs::create_symlink(MORVANE_FAKE_PROGRAM, program() / "Morvane");
        for (const char* file : {"en_com.lc", "en.lc"})
            fs::copy_file(fs::path(MORVANE_DICT_FOLDER) / file, program() / "dict" / file);
        WriteAppInfo(program().string());
        testsupport::WritePhoto(picture(), platform::codecs::Container::Png, 9, 7,
                                [](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
                                    bgr[0] = std::uint8_t(20 * x + 3);
                                    bgr[1] = std::uint8_t(30 * y + 7);
                                    bgr[2] = std::uint8_t(11 * (x + y) + 40);
                                });
    }
    void TearDown() override
    {
        for (const char* name : {"FAKE_MORVANE_EXIT", "FAKE_MORVANE_MESSAGES", "FAKE_MORVANE_DIE", "FAKE_MORVANE_OUT",
                                 "FAKE_MORVANE_EARLY"})
            unsetenv(name);
    }

    fs::path data() const { return temp_ / "data"; }
    fs::path program() const { return temp_ / "program"; }
    fs::path picture() const { return temp_ / "in.png"; }

    void WriteAppInfo(const std::string& folder)
    {
        std::ofstream(data() / "appinfo.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<appinfo>\n    <path>"
                                              << folder << "</path>\n    <version>5.2</version>\n</appinfo>\n";
        fs::permissions(data() / "appinfo.xml", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }

    // Runs filter_host on the picture with the arguments and the stand-in's settings.
    HostRun Run(std::vector<std::string> arguments, const std::map<std::string, std::string>& settings = {})
    {
        for (const auto& [name, value] : settings)
            setenv(name.c_str(), value.c_str(), 1);
        setenv("MORVANE_DATA_DIR", data().c_str(), 1);
        const fs::path report = temp_ / "report.txt";
        fs::remove(report);
        setenv("FAKE_MORVANE_REPORT", report.c_str(), 1);
        const fs::path raw = temp_ / "layer";
        fs::remove(raw.string() + ".before");
        fs::remove(raw.string() + ".after");
        arguments.insert(arguments.end(), {"--raw", raw.string(), MORVANE_FILTER_PLUGIN, picture().string(),
                                           (temp_ / "out.png").string()});
        HostRun run;
        std::string output;
        run.exitCode = testsupport::RunProgram(MORVANE_FILTER_HOST, arguments, &output);
        for (const auto& [name, value] : settings)
            unsetenv(name.c_str());
        run.lines = SplitLines(output);
        run.report = SplitLines(ReadText(report));
        for (const auto& line : run.lines)
            std::sscanf(line.c_str(), "layer %d %d %d %d", &run.width, &run.height, &run.planes, &run.depth);
        run.before = testsupport::ReadBytes(raw.string() + ".before");
        run.after = testsupport::ReadBytes(raw.string() + ".after");
        for (const auto& line : run.report) {
            unsigned pid = 0;
            if (std::sscanf(line.c_str(), "args %*2s|6.0.1|%8x|", &pid) == 1)
                run.hostPid = pid;
        }
        return run;
    }

    // No name of a run is left behind, whatever its end.
    static void ExpectNoNamesLeft(const HostRun& run)
    {
        if (run.hostPid == 0)
            return;
        for (const char* kind : {"doc", "layer", "color_profile", "img_in", "mask_transparency", "mask_selection",
                                 "param_in", "img_out"})
            EXPECT_FALSE(platform::SharedBlock::Exists(NS_PSFILTER::ExchangeName(run.hostPid, kind))) << kind;
    }

    static std::vector<std::string> SplitLines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    static std::string ReadText(const fs::path& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    testsupport::TempDir temp_;
};

} // namespace filterplugintest
