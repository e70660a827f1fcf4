// A 24-megapixel JPEG through the program's photo reader and writer, against libjpeg-turbo's
// djpeg piped into cjpeg on the same file at the same quality (target: a time ratio of at most
// 1.2); a quarter turn by the Orientation tag against jpegtran's lossless turn (target 1.2);
// and the re-encoding turn of a file without room for the tag.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "imagefile/lossless_transform.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace ImageFile;

constexpr std::int32_t kWidth = 6000, kHeight = 4000;
constexpr std::int32_t kQuality = 90;

struct Fixture {
    fs::path folder;
    fs::path tagged;   // with an Orientation tag
    fs::path untagged; // without one
    bool ready = false;

    Fixture()
    {
        folder = fs::temp_directory_path() / ("morvane-bench-photo-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        SetTempFolder(folder / "temp");
        tagged = folder / "tagged.jpg";
        untagged = folder / "untagged.jpg";
        CImageDataInfo image(kWidth, kHeight, 3, 1);
        std::mt19937 random(7);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            unsigned char* row = image.GetPixelPtr(0, y);
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const int noise = static_cast<int>(random() % 9) - 4;
                row[3 * x] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + noise, 0, 255));
                row[3 * x + 1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
                row[3 * x + 2] = static_cast<unsigned char>(std::clamp((x + y) % 256 + noise, 0, 255));
            }
        }
        METADATA withOrientation;
        withOrientation.ifd = std::make_unique<TagItems>();
        (*withOrientation.ifd)[274] = platform::PropVariant::UInt(platform::VT_UI2, 1);
        ready = SaveImageFile(image, withOrientation, Options(), tagged.string(), {}) == ERR_OK &&
                SaveImageFile(image, METADATA{}, Options(), untagged.string(), {}) == ERR_OK;
        // The metadata tool starts with the first read: not part of any timing.
        IMAGE_FILE_DATA warm;
        CImageDataInfo warmImage;
        ready = ready && LoadImageFile(warm, warmImage, untagged.string(), 1, nullptr) == ERR_OK;
    }
    ~Fixture() { fs::remove_all(folder); }

    static CVCTRL::SAVE_OPTIONS Options()
    {
        CVCTRL::SAVE_OPTIONS options;
        options.quality = kQuality;
        return options;
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

void RoundTripOurs(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string out = (f.folder / "ours.jpg").string();
    for (auto _ : state) {
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        if (!f.ready || LoadImageFile(data, image, f.untagged.string(), 1, nullptr) != ERR_OK ||
            SaveImageFile(image, data.metadata, Fixture::Options(), out, f.untagged.string()) != ERR_OK) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
}

// The two halves of the round trip apart: the read includes the metadata tool's answer for
// the information texts, the save the flush of the file put in place.
void ReadOurs(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        if (!f.ready || LoadImageFile(data, image, f.untagged.string(), 1, nullptr) != ERR_OK) {
            state.SkipWithError("the read failed");
            break;
        }
    }
}

void SaveOurs(benchmark::State& state)
{
    Fixture& f = Shared();
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    if (!f.ready || LoadImageFile(data, image, f.untagged.string(), 1, nullptr) != ERR_OK) {
        state.SkipWithError("the read failed");
        return;
    }
    const std::string out = (f.folder / "saved.jpg").string();
    for (auto _ : state)
        if (SaveImageFile(image, data.metadata, Fixture::Options(), out, f.untagged.string()) != ERR_OK) {
            state.SkipWithError("the save failed");
            break;
        }
}

void RoundTripTools(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!HaveTool("djpeg") || !HaveTool("cjpeg")) {
        state.SkipWithError("djpeg and cjpeg are not installed (libjpeg-turbo-progs)");
        return;
    }
    const std::string command = "djpeg '" + f.untagged.string() + "' | cjpeg -quality " + std::to_string(kQuality) +
                                " -outfile '" + (f.folder / "theirs.jpg").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("djpeg | cjpeg failed");
            break;
        }
}

void TurnByTagOurs(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        if (!f.ready || LosslessTransform(f.tagged.string(), TurnRight, nullptr) != ERR_OK) {
            state.SkipWithError("the turn failed");
            break;
        }
}

void TurnJpegtran(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!HaveTool("jpegtran")) {
        state.SkipWithError("jpegtran is not installed (libjpeg-turbo-progs)");
        return;
    }
    const std::string command = "jpegtran -rotate 90 -copy all -outfile '" + (f.folder / "turned.jpg").string() +
                                "' '" + f.tagged.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("jpegtran failed");
            break;
        }
}

void TurnByReencoding(benchmark::State& state)
{
    Fixture& f = Shared();
    const fs::path work = f.folder / "work.jpg";
    for (auto _ : state) {
        // A fresh copy each time: the turned file has a tag, and the next turn would use it.
        state.PauseTiming();
        std::error_code ec;
        fs::copy_file(f.untagged, work, fs::copy_options::overwrite_existing, ec);
        state.ResumeTiming();
        if (!f.ready || ec || LosslessTransform(work.string(), TurnRight, nullptr) != ERR_OK) {
            state.SkipWithError("the turn failed");
            break;
        }
    }
}

BENCHMARK(RoundTripOurs)->Name("Photo24MP/ReadAndSave/Ours")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(ReadOurs)->Name("Photo24MP/Read/Ours")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(SaveOurs)->Name("Photo24MP/Save/Ours")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(RoundTripTools)->Name("Photo24MP/ReadAndSave/djpeg+cjpeg")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(TurnByTagOurs)->Name("Photo24MP/TurnByTag/Ours")->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(TurnJpegtran)->Name("Photo24MP/TurnByTag/jpegtran")->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(TurnByReencoding)->Name("Photo24MP/TurnByReencoding/Ours")->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

BENCHMARK_MAIN();
