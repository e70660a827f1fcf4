#include "tests/support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/process/process.h"
#include "platform/system/debug_output.h"

namespace testsupport {

std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("MORVANE_SOURCE_DIR"))
        return dir;
    // Run from another folder, a test program finds the tree it was built from.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error && std::filesystem::is_directory(here / "tests", error))
        return here;
    return MORVANE_BUILT_FROM;
}

std::chrono::seconds WaitLimit()
{
    if (const char* limit = std::getenv("MORVANE_WAIT_SECONDS"); limit && std::atoi(limit) > 0)
        return std::chrono::seconds(std::atoi(limit));
    return std::chrono::seconds(120);
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimit();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::filesystem::path PhotoFixture(const std::string& name)
{
    return SourceDir() / ".." / "shared" / "fixtures" / "photos" / name;
}

std::filesystem::path DamagedFixture(const std::string& name)
{
    return SourceDir() / ".." / "shared" / "fixtures" / "damaged" / name;
}

std::vector<unsigned char> ReadDamagedFixture(const std::string& name)
{
    std::ifstream file(DamagedFixture(name), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FixturesMissingReason()
{
    std::error_code error;
    const std::filesystem::path source = SourceDir();
    if (!std::filesystem::is_directory(source / "tests", error))
        return "the project's sources are not under " + source.string() +
               " (run from the project's folder, or set MORVANE_SOURCE_DIR to it)";
    if (!std::filesystem::is_directory(source / ".." / "shared" / "fixtures", error))
        return "the shared fixtures are not beside " + source.string();
    return {};
}

TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

DebugCapture::DebugCapture()
{
    platform::SetDebugSink([this](std::string_view text) {
        std::lock_guard<std::mutex> hold(mutex_);
        lines_.emplace_back(text);
    });
}

DebugCapture::~DebugCapture() { platform::SetDebugSink({}); }

std::vector<std::string> DebugCapture::lines() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
}

std::string DebugCapture::text() const
{
    std::string all;
    for (const auto& line : lines())
        all += line;
    return all;
}

bool DebugCapture::contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments, std::string* output)
{
    platform::Process process;
    if (!process.Start(program, arguments, platform::ProcessOutput::Pipe))
        return -1;
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::int64_t n = process.Read(buffer, sizeof(buffer), 60000);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    process.Wait(60000);
    if (output)
        *output = std::move(text);
    return process.ExitCode();
}

} // namespace testsupport
