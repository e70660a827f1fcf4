// Metadata reads through the resident tool against a separate tool run per read: 100 JSON
// reads of one photo's tags each way.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "imagefile/exiftool_driver.h"
#include "platform/process/process.h"

namespace {

constexpr int kReads = 100;
const char* const kTool = "/usr/bin/exiftool";

std::filesystem::path Photo()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / ".." / "shared" / "fixtures" / "photos" /
           "astronaut.png";
}

void ResidentTool(benchmark::State& state)
{
    char folder[] = "/tmp/morvane-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ImageFile::ExifToolSettings settings;
    settings.argumentFolder = folder;
    ImageFile::ExifTool::Configure(settings);
    const auto photo = Photo();
    const char* tags[] = {"ImageWidth", "ImageHeight", "ColorType"};
    std::string answer;
    // The tool's own start is not part of a read.
    if (!ImageFile::ExifToolReadTagsJson(photo, tags, 3, answer)) {
        state.SkipWithError("the resident tool does not answer");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            if (!ImageFile::ExifToolReadTagsJson(photo, tags, 3, answer))
                state.SkipWithError("a read failed");
            benchmark::DoNotOptimize(answer);
        }
    }
    ImageFile::ExifTool::Release();
    std::filesystem::remove_all(folder);
}

void SeparateRuns(benchmark::State& state)
{
    const std::string photo = Photo().string();
    char chunk[4096];
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            platform::Process tool;
            if (!tool.Start(kTool, {"-S", "-j", "-sep", ", ", "-ImageWidth", "-ImageHeight", "-ColorType", photo},
                            platform::ProcessOutput::Pipe)) {
                state.SkipWithError("the tool does not start");
                return;
            }
            std::string answer;
            for (std::int64_t got; (got = tool.Read(chunk, sizeof chunk, -1)) > 0;)
                answer.append(chunk, static_cast<std::size_t>(got));
            tool.Wait(-1);
            benchmark::DoNotOptimize(answer);
        }
    }
}

} // namespace

BENCHMARK(ResidentTool)->Name("ExifTool/100ReadsResident")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SeparateRuns)->Name("ExifTool/100ReadsSeparateRuns")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
