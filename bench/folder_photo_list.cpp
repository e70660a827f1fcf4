// The folder strip's thumbnail worker making the thumbnails of 200 small JPEGs (640 x 480),
// against the same work called directly on the benchmark's thread: the preview read and the
// conversion into Adobe RGB (1998) as premultiplied BGRA. The worker's round and the direct
// round alternate inside each iteration, so both see the same load; the counter "ratio" is
// the median of the rounds' ratios (target at most 1.1: the queue, the messages and the
// lowest priority may cost little beside the decoding).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/wic_pixel_formats.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"
#include "uiframework/folder_thumbnail_worker.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;

constexpr int kFiles = 200;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Fixture {
    fs::path folder;
    std::vector<std::string> names;
    bool ready = false;

    Fixture()
    {
        folder = fs::temp_directory_path() / ("morvane-bench-strip-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ImageFile::SetTempFolder(folder / "temp");
        CImageDataInfo image(640, 480, 3, 1);
        std::mt19937 random(3);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                unsigned char* p = image.GetPixelPtr(x, y);
                p[0] = static_cast<unsigned char>(x * 255 / 640);
                p[1] = static_cast<unsigned char>(y * 255 / 480);
                p[2] = static_cast<unsigned char>((x + y + static_cast<int>(random() % 16)) % 256);
            }
        CVCTRL::SAVE_OPTIONS options;
        options.quality = 90;
        const fs::path first = folder / "photo000.jpg";
        ready = ImageFile::SaveImageFile(image, ImageFile::METADATA{}, options, first.string(), {}) == ImageFile::ERR_OK;
        for (int i = 0; ready && i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%03d.jpg", i);
            names.push_back(name);
            std::error_code failed;
            if (i > 0)
                fs::copy_file(first, folder / name, fs::copy_options::overwrite_existing, failed);
            ready = !failed;
        }
    }
    ~Fixture() { fs::remove_all(folder); }
};

// The yardstick: what the worker does for one file, without the worker.
bool Direct(const std::string& path)
{
    namespace profiles = ImageProcess::ColorProfile;
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo preview;
    if (ImageFile::LoadPreviewImage(data, preview, path, kThumbnailBox, kThumbnailBox) != ImageFile::ERR_OK)
        return false;
    CImageDataInfo working(preview.width, preview.height, preview.channels, preview.bytesPerChannel);
    const auto* transform = profiles::Transforms::Get(profiles::GetStandardProfile(0), profiles::GetStandardProfile(1), nullptr);
    if (!working.ConvertColors(preview, 0, 0, transform, nullptr))
        return false;
    CWICBitmap rows, bitmap;
    return Succeeded(rows.Create(static_cast<std::uint32_t>(working.width), static_cast<std::uint32_t>(working.height),
                                 GUID_WICPixelFormat24bppBGR, working.GetData(),
                                 static_cast<std::uint32_t>(working.stride * working.height),
                                 static_cast<std::uint32_t>(working.stride))) &&
           Succeeded(bitmap.CreateConverted(AsBitmapSource(rows)));
}

void BM_FolderWorkerAgainstDirectPreviews(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.ready) {
        state.SkipWithError("the photos could not be written");
        return;
    }
    std::atomic<int> made{0};
    platform::Event done(true, false);
    CFolderThumbnailWorker worker(LoadFolderThumbnail, [&](std::unique_ptr<THUMBNAIL_RESULT>) {
        if (++made == kFiles)
            done.Set();
    });
    worker.Start();
    std::vector<double> ratios;
    for (auto _ : state) {
        made = 0;
        done.Reset();
        auto request = std::make_unique<THUMBNAIL_REQUEST>();
        request->folder = fixture.folder.string();
        for (const std::string& name : fixture.names)
            request->entries.push_back({nullptr, name, 0});
        const double start = Seconds();
        worker.PostFolderRequest(std::move(request));
        if (done.Wait(120000) != platform::WaitResult::Signaled) {
            state.SkipWithError("the worker did not finish");
            break;
        }
        const double middle = Seconds();
        for (const std::string& name : fixture.names)
            if (!Direct((fixture.folder / name).string())) {
                state.SkipWithError("a direct preview failed");
                break;
            }
        const double end = Seconds();
        ratios.push_back((middle - start) / (end - middle));
        std::printf("worker %.1f ms, direct %.1f ms\n", 1e3 * (middle - start), 1e3 * (end - middle));
    }
    state.counters["ratio"] = Median(ratios);
}

} // namespace

BENCHMARK(BM_FolderWorkerAgainstDirectPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
