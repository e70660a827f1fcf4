// Camera RAW and HEIF reading against the libraries called directly, in the same run:
// LoadRawFileDeveloped of a generated 6000 x 4000 DNG with a JPEG preview against LibRaw's own
// open, unpack, dcraw_process and dcraw_make_mem_image at the same settings (DHT, 16 bits,
// camera white balance), target at most 2.5; OpenHeifFile of a 12-megapixel HEIF against
// heif_decode_image to interleaved RGB, target at most 1.3.
#include <filesystem>

#include <libheif/heif.h>
#include <libraw/libraw.h>

#include "imagefile/heif_file.h"
#include "imagefile/photo_reader.h"
#include "imagefile/program_paths.h"
#include "imageprocess/library_startup.h"
#include "tests/imagefile/dng_fixture.h"
#include "tests/imagefile/heif_fixture.h"
#include "yardstick.h"

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "morvane-bench-raw-heif";
        std::filesystem::create_directories(path / "temp");
        ImageFile::SetTempFolder(path / "temp");
        return path;
    }();
    return folder;
}

const std::string& Dng()
{
    static const std::string path = [] {
        testsupport::DNG_FIXTURE f;
        f.width = 6000;
        f.height = 4000;
        f.preview = testsupport::DNG_FIXTURE::JPEG_PREVIEW;
        f.scene = [](int x, int y, double rgb[3]) {
            rgb[0] = 0.1 + 0.8 * x / 6000.0;
            rgb[1] = 0.1 + 0.8 * y / 4000.0;
            rgb[2] = 0.3;
        };
        const std::string p = (Folder() / "photo.dng").string();
        testsupport::WriteDng(p, f);
        return p;
    }();
    return path;
}

const std::string& Heif()
{
    static const std::string path = [] {
        testsupport::HEIF_FIXTURE f;
        f.width = 4000;
        f.height = 3000;
        f.primaries = 1;
        f.transfer = 13;
        const std::string p = (Folder() / "photo.heic").string();
        testsupport::WriteHeif(p, f);
        return p;
    }();
    return path;
}

void RawOurs(benchmark::State& state)
{
    for (auto _ : state) {
        ImageFile::IMAGE_FILE_DATA data;
        CImageDataInfo image;
        if (ImageFile::LoadRawFileDeveloped(data, image, Dng()) != ImageFile::ERR_OK)
            state.SkipWithError("development failed");
    }
}

void RawLibRaw(benchmark::State& state)
{
    for (auto _ : state) {
        LibRaw raw;
        raw.imgdata.params.user_qual = 11;
        raw.imgdata.params.output_bps = 16;
        raw.imgdata.params.use_camera_wb = 1;
        int code = 0;
        if (raw.open_file(Dng().c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS ||
            raw.dcraw_process() != LIBRAW_SUCCESS)
            state.SkipWithError("LibRaw failed");
        libraw_processed_image_t* image = raw.dcraw_make_mem_image(&code);
        LibRaw::dcraw_clear_mem(image);
    }
}

void HeifOurs(benchmark::State& state)
{
    for (auto _ : state) {
        ImageFile::IMAGE_FILE_DATA data;
        CImageDataInfo image;
        if (ImageFile::OpenHeifFile(data, image, Heif(), nullptr) != ImageFile::ERR_OK)
            state.SkipWithError("HEIF failed");
    }
}

void HeifLibheif(benchmark::State& state)
{
    for (auto _ : state) {
        heif_context* context = heif_context_alloc();
        heif_image_handle* handle = nullptr;
        heif_image* image = nullptr;
        if (heif_context_read_from_file(context, Heif().c_str(), nullptr).code != heif_error_Ok ||
            heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok ||
            heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code !=
                heif_error_Ok)
            state.SkipWithError("libheif failed");
        if (image != nullptr)
            heif_image_release(image);
        if (handle != nullptr)
            heif_image_handle_release(handle);
        heif_context_free(context);
    }
}

// Prints ours / theirs for one pair of benchmarks.
class PairReporter : public yardstick::RatioReporter {
public:
    void Print(const std::string& stem, const std::string& theirs) const
    {
        const double* a = Find(stem + "Ours");
        const double* b = Find(stem + theirs);
        if (a != nullptr && b != nullptr)
            std::printf("%s: ours / %s %.2f (%.1f ms vs %.1f ms)\n", stem.c_str(), theirs.c_str(), *a / *b, *a, *b);
    }

private:
    const double* Find(const std::string& prefix) const
    {
        for (const auto& [name, time] : times)
            if (name.rfind(prefix + "/", 0) == 0)
                return &time;
        return nullptr;
    }
};

} // namespace

int main(int argc, char** argv)
{
    ImageProcess::IPConfigs configs;
    ImageProcess::Initialize(&configs);
    benchmark::RegisterBenchmark("RawOurs", RawOurs)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("RawLibRaw", RawLibRaw)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("HeifOurs", HeifOurs)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("HeifLibheif", HeifLibheif)->Apply(yardstick::Configure);
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("Raw", "LibRaw");
    reporter.Print("Heif", "Libheif");
    benchmark::Shutdown();
    ImageProcess::Release();
    std::filesystem::remove_all(Folder());
    return 0;
}
