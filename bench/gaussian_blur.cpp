// Our recursive Gaussian against OpenCV's separable one on a 6000 × 4000 16-bit colour
// picture, both on every core. Ours costs the same at any sigma; a kernel does not. Beside
// them runs the memory floor: a plain copy of the same picture on every core. The blur reads
// and writes the picture twice, so about twice the copy's time is as fast as it can get.
// The transposing copy moves the picture as the blur's two passes do (each writes its lines
// across the rows of its destination) without their arithmetic: what that layout costs alone.
// Beside it, other layouts without arithmetic: a tiled intermediate, and passes that keep to
// each worker's rows (with a separate intermediate, or the second pass in place) or read the
// intermediate by column strips.
// One-channel blurs of the same size (a mask, one plane of the picture) move a third of the
// colour blur's samples and should cost about a third of its time.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "yardstick.h"

#ifdef MORVANE_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

void GaussianBlurOurs(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const CImageDataInfo& picture = yardstick::OurPicture();
    // Destinations live across repetitions: a fresh one would time the system's page clearing.
    static CImageDataInfo blurred(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(picture, blurred, 0, 0, 4.0 * sigma, nullptr)) // sigma = radius / 4
            state.SkipWithError("blur failed");
}

// The picture's first channel as a one-channel image of `bytes` bytes per sample.
const CImageDataInfo& OnePlane(int bytes)
{
    static const auto make = [](int b) {
        const CImageDataInfo& picture = yardstick::OurPicture();
        CImageDataInfo plane(picture.width, picture.height, 1, b);
        for (std::int32_t y = 0; y < picture.height; ++y) {
            const auto* in = reinterpret_cast<const std::uint16_t*>(picture.GetData() + static_cast<std::ptrdiff_t>(y) * picture.stride);
            unsigned char* out = plane.GetData() + static_cast<std::ptrdiff_t>(y) * plane.stride;
            for (std::int32_t x = 0; x < picture.width; ++x) {
                if (b == 1)
                    out[x] = static_cast<unsigned char>(in[3 * x] >> 8);
                else
                    reinterpret_cast<std::uint16_t*>(out)[x] = in[3 * x];
            }
        }
        return plane;
    };
    static const CImageDataInfo planes[2] = {make(1), make(2)};
    return planes[bytes - 1];
}

void GaussianBlurOneChannel(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const int bytes = static_cast<int>(state.range(1));
    const CImageDataInfo& plane = OnePlane(bytes);
    static CImageDataInfo blurred[2] = {CImageDataInfo(plane.width, plane.height, 1, 1),
                                        CImageDataInfo(plane.width, plane.height, 1, 2)};
    for (auto _ : state)
        if (!ImageProcess::FastGaussianBlurImage(plane, blurred[bytes - 1], 0, 0, 4.0 * sigma, nullptr))
            state.SkipWithError("blur failed");
}

// Copies the strip's rows of the picture (the user data) into the same rows of the copy.
bool CopyStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& picture = *static_cast<const CImageDataInfo*>(userData);
    const auto rowBytes = static_cast<size_t>(job->strip.Width()) * static_cast<size_t>(bytesPerPixel);
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + job->strip.left * bytesPerPixel,
                    picture.GetData() + static_cast<std::ptrdiff_t>(y) * picture.stride + job->strip.left * bytesPerPixel,
                    rowBytes);
    return true;
}

void MemoryFloorCopy(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo copy(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!RunTiled(CopyStrip, true, copy, const_cast<CImageDataInfo*>(&picture), nullptr, nullptr))
            state.SkipWithError("copy failed");
}

// Writes the picture (the user data) transposed, the way each pass of the blur writes its
// result: eight lines at a time, their pixels at one position side by side in one row of the
// destination. No arithmetic, so two of these show what the passes' layout costs by itself.
bool TransposeStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t height, std::int32_t, std::int32_t bytesPerPixel,
                    std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback)
{
    constexpr int kLines = 8;
    constexpr int kAhead = 16;
    constexpr size_t kPixel = 6; // three 16-bit samples
    const auto& source = *static_cast<const CImageDataInfo*>(userData);
    if (bytesPerPixel != static_cast<std::int32_t>(kPixel))
        return false;
    for (std::int32_t k = job->strip.left; k < job->strip.right; k += kLines) {
        const std::int32_t n = std::min(kLines, job->strip.right - k);
        const unsigned char* lines[kLines];
        for (std::int32_t i = 0; i < kLines; ++i) // missing lines repeat the last one
            lines[i] = source.GetData() + static_cast<std::ptrdiff_t>(k + std::min(i, n - 1)) * source.stride;
        for (std::int32_t p = 0; p < height; ++p) {
            unsigned char* out = pixels + static_cast<std::ptrdiff_t>(p) * stride + static_cast<std::ptrdiff_t>(k) * kPixel;
            // As the blur does: the row some steps ahead is fetched before it is written.
            if (p + kAhead < height) {
                __builtin_prefetch(out + kAhead * static_cast<std::ptrdiff_t>(stride), 1);
                __builtin_prefetch(out + kAhead * static_cast<std::ptrdiff_t>(stride) + kLines * kPixel - 1, 1);
            }
            unsigned char group[kLines * kPixel];
            for (int i = 0; i < kLines; ++i)
                std::memcpy(group + i * kPixel, lines[i] + static_cast<size_t>(p) * kPixel, kPixel);
            std::memcpy(out, group, static_cast<size_t>(n) * kPixel);
        }
    }
    return true;
}

// The picture turned and turned back, split into strips as the blur's passes are.
void TransposingCopyTwice(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo turned(picture.height, picture.width, 3, 2);
    static CImageDataInfo back(picture.width, picture.height, 3, 2);
    for (auto _ : state)
        if (!RunTiled(TransposeStrip, false, turned, const_cast<CImageDataInfo*>(&picture), nullptr, nullptr) ||
            !RunTiled(TransposeStrip, false, back, &turned, nullptr, nullptr))
            state.SkipWithError("transposing copy failed");
}

// Other layouts for the two passes, again without arithmetic. Each moves 16-bit colour
// pixels (six bytes) as a pass would read and write them; the strips come from the tile
// runner over the picture's geometry, by rows or by columns as the layout needs.
constexpr size_t kPixel = 6;
constexpr int kGroupLines = 8; // lines one group of the filter carries side by side

struct LayoutImages {
    const CImageDataInfo* source;
    unsigned char* tiles;    // the tiled intermediate: per group of rows, every x's group pixels
    CImageDataInfo* target;  // a plain intermediate or the destination
};

const unsigned char* RowAt(const CImageDataInfo& image, std::int32_t y)
{
    return image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride;
}
unsigned char* RowAt(CImageDataInfo& image, std::int32_t y)
{
    return image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride;
}

// Tiled pass 1: each group of rows in the strip writes, x by x, its lines' pixels side by side
// into its own contiguous block (sequential writes).
bool TileRowsStrip(std::int32_t, TILE_JOB* job, std::int32_t width, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback)
{
    const auto& images = *static_cast<const LayoutImages*>(userData);
    const size_t groupBytes = static_cast<size_t>(width) * kPixel * kGroupLines;
    for (std::int32_t g = job->strip.top; g < job->strip.bottom; g += kGroupLines) {
        const unsigned char* lines[kGroupLines];
        for (int i = 0; i < kGroupLines; ++i)
            lines[i] = RowAt(*images.source, std::min(g + i, job->height - 1));
        unsigned char* out = images.tiles + static_cast<size_t>(g / kGroupLines) * groupBytes;
        for (std::int32_t p = 0; p < width; ++p, out += kPixel * kGroupLines)
            for (int i = 0; i < kGroupLines; ++i)
                std::memcpy(out + i * kPixel, lines[i] + static_cast<size_t>(p) * kPixel, kPixel);
    }
    return true;
}

// Tiled pass 2: a column strip, a block of kTileColumns columns at a time; each group's part
// of the block is one contiguous read, written back as that many pixels of each of its rows
// (pixel by pixel here; a kernel would turn the block in registers).
bool UntileColumnsStrip(std::int32_t, TILE_JOB* job, std::int32_t width, std::int32_t height, std::int32_t,
                        std::int32_t, std::int32_t, unsigned char*, void* userData, const CSelectedRegion*,
                        std::int32_t, std::int32_t, TileProgressCallback)
{
    constexpr std::int32_t kTileColumns = 32;
    const auto& images = *static_cast<const LayoutImages*>(userData);
    const size_t groupBytes = static_cast<size_t>(width) * kPixel * kGroupLines;
    for (std::int32_t x = job->strip.left; x < job->strip.right; x += kTileColumns) {
        const std::int32_t n = std::min(kTileColumns, job->strip.right - x);
        for (std::int32_t g = 0; g < height; g += kGroupLines) {
            const unsigned char* in = images.tiles + static_cast<size_t>(g / kGroupLines) * groupBytes +
                                      static_cast<size_t>(x) * kPixel * kGroupLines;
            const int rows = std::min(kGroupLines, height - g);
            for (std::int32_t c = 0; c < n; ++c, in += kPixel * kGroupLines)
                for (int i = 0; i < rows; ++i)
                    std::memcpy(RowAt(*images.target, g + i) + static_cast<size_t>(x + c) * kPixel, in + i * kPixel, kPixel);
        }
    }
    return true;
}

// In-order pass 1: a row strip, a group of rows at a time, each row written where it was
// read, a few pixels at a time (as a group turned in the first level cache would be).
bool RowGroupsStrip(std::int32_t, TILE_JOB* job, std::int32_t width, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback)
{
    constexpr std::int32_t kSpan = 64;
    const auto& images = *static_cast<const LayoutImages*>(userData);
    for (std::int32_t g = job->strip.top; g < job->strip.bottom; g += kGroupLines) {
        const int rows = std::min(kGroupLines, job->strip.bottom - g);
        for (std::int32_t p = 0; p < width; p += kSpan) {
            const size_t at = static_cast<size_t>(p) * kPixel;
            if (p + kSpan <= width) {
                for (int i = 0; i < rows; ++i)
                    std::memcpy(RowAt(*images.target, g + i) + at, RowAt(*images.source, g + i) + at, kSpan * kPixel);
                continue;
            }
            for (int i = 0; i < rows; ++i)
                std::memcpy(RowAt(*images.target, g + i) + at, RowAt(*images.source, g + i) + at,
                            static_cast<size_t>(width - p) * kPixel);
        }
    }
    return true;
}

// In-order pass 2 over the strip (rows or columns): a block of columns at a time, down the
// strip (the forward run) and up again (the backward run writing its outputs). Along row
// strips a blur would hand its recursion state from strip to strip in a wavefront; this
// shows the data movement only.
bool ColumnBlocksStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t,
                       std::int32_t, TileProgressCallback)
{
    constexpr std::int32_t kBlock = 32;
    const auto& images = *static_cast<const LayoutImages*>(userData);
    std::uint64_t seen = 0;
    for (std::int32_t x = job->strip.left; x < job->strip.right; x += kBlock) {
        const size_t bytes = static_cast<size_t>(std::min(kBlock, job->strip.right - x)) * kPixel;
        const size_t at = static_cast<size_t>(x) * kPixel;
        for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y)
            for (size_t b = 0; b < bytes; b += 64) {
                std::uint64_t word;
                std::memcpy(&word, RowAt(*images.source, y) + at + b, sizeof word);
                seen += word;
            }
        // Source and target may be one image (the pass in place).
        for (std::int32_t y = job->strip.bottom - 1; y >= job->strip.top; --y) {
            if (bytes == kBlock * kPixel)
                std::memmove(RowAt(*images.target, y) + at, RowAt(*images.source, y) + at, kBlock * kPixel);
            else
                std::memmove(RowAt(*images.target, y) + at, RowAt(*images.source, y) + at, bytes);
        }
    }
    benchmark::DoNotOptimize(seen);
    return true;
}

// Pass 1 in groups of rows on each worker's own rows, then pass 2 in blocks of columns: by
// row strips (down and back up each worker's rows) or by column strips (each worker down and
// up every row of its columns: no hand-over between workers, but every worker reads rows the
// others wrote). In place, pass 1 writes its rows into the destination and pass 2 works there,
// so each worker touches only its rows of two images, as the copy does.
void RowGroupsThenColumnBlocks(benchmark::State& state, bool secondByRows, bool inPlace)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo middle(picture.width, picture.height, 3, 2);
    static CImageDataInfo back(picture.width, picture.height, 3, 2);
    CImageDataInfo& between = inPlace ? back : middle;
    LayoutImages first{&picture, nullptr, &between};
    LayoutImages second{&between, nullptr, &back};
    for (auto _ : state)
        if (!RunTiled(RowGroupsStrip, true, picture, &first, nullptr, nullptr) ||
            !RunTiled(ColumnBlocksStrip, secondByRows, picture, &second, nullptr, nullptr))
            state.SkipWithError("layout copy failed");
}

void RowStripCopyTwice(benchmark::State& state) { RowGroupsThenColumnBlocks(state, true, false); }
void RowStripInPlace(benchmark::State& state) { RowGroupsThenColumnBlocks(state, true, true); }
void ColumnStripCopyTwice(benchmark::State& state) { RowGroupsThenColumnBlocks(state, false, false); }

void TiledCopyTwice(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    static CImageDataInfo back(picture.width, picture.height, 3, 2);
    const size_t groups = static_cast<size_t>(picture.height + kGroupLines - 1) / kGroupLines;
    static std::vector<unsigned char> tiles(groups * kGroupLines * static_cast<size_t>(picture.width) * kPixel);
    LayoutImages images{&picture, tiles.data(), &back};
    for (auto _ : state)
        if (!RunTiled(TileRowsStrip, true, picture, &images, nullptr, nullptr) ||
            !RunTiled(UntileColumnsStrip, false, picture, &images, nullptr, nullptr))
            state.SkipWithError("tiled copy failed");
}

#ifdef MORVANE_HAVE_OPENCV
void GaussianBlurOpenCV(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    const cv::Mat& picture = yardstick::OpenCvPicture();
    static cv::Mat blurred;
    for (auto _ : state)
        cv::GaussianBlur(picture, blurred, cv::Size(0, 0), sigma);
}
#endif

// Each sigma's pair runs back to back, so that both meet the same load.
const int registered = [] {
    benchmark::RegisterBenchmark("MemoryFloorCopy", MemoryFloorCopy)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("TransposingCopyTwice", TransposingCopyTwice)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("TiledCopyTwice", TiledCopyTwice)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("RowStripCopyTwice", RowStripCopyTwice)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("RowStripInPlaceCopyTwice", RowStripInPlace)->Apply(yardstick::Configure);
    benchmark::RegisterBenchmark("ColumnStripCopyTwice", ColumnStripCopyTwice)->Apply(yardstick::Configure);
    for (int sigma : {2, 10, 40}) {
        benchmark::RegisterBenchmark("GaussianBlurOurs", GaussianBlurOurs)
            ->Apply(yardstick::Configure)
            ->ArgName("sigma")
            ->Arg(sigma);
#ifdef MORVANE_HAVE_OPENCV
        benchmark::RegisterBenchmark("GaussianBlurOpenCV", GaussianBlurOpenCV)
            ->Apply(yardstick::Configure)
            ->ArgName("sigma")
            ->Arg(sigma);
#endif
    }
    for (int sigma : {2, 10})
        for (int bytes : {2, 1})
            benchmark::RegisterBenchmark("GaussianBlurOneChannel", GaussianBlurOneChannel)
                ->Apply(yardstick::Configure)
                ->ArgNames({"sigma", "bytes"})
                ->Args({sigma, bytes});
    return 0;
}();

// The usual ratios, then each blur's time over the copy's.
class FloorReporter : public yardstick::RatioReporter {
public:
    void PrintFloorRatios() const
    {
        const auto floor = times.find("MemoryFloorCopy/repeats:5/real_time");
        if (floor == times.end())
            return;
        std::printf("\nratio ours / memory-floor copy (%.2f ms)\n", floor->second);
        for (const auto& [name, time] : times)
            if (name.find("Ours") != std::string::npos || name.find("CopyTwice") != std::string::npos)
                std::printf("  %-40s %6.2f\n", name.c_str(), time / floor->second);
        std::printf("\nratio one channel / colour (three 16-bit channels), same size and sigma\n");
        for (const auto& [name, time] : times) {
            const auto sigma = name.find("sigma:");
            if (name.rfind("GaussianBlurOneChannel", 0) != 0 || sigma == std::string::npos)
                continue;
            const std::string value = name.substr(sigma + 6, name.find('/', sigma) - sigma - 6);
            const auto colour = times.find("GaussianBlurOurs/sigma:" + value + "/repeats:5/real_time");
            if (colour != times.end())
                std::printf("  %-40s %6.2f\n", name.c_str(), time / colour->second);
        }
        // A figure counts only from a quiet machine: say how busy this one was.
        double load[3];
        if (getloadavg(load, 3) == 3)
            std::printf("load average at the end: %.2f %.2f %.2f on %d processors\n", load[0], load[1], load[2],
                        GetProcessorCount());
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Blurs and the copy run as from the window thread, which gets every processor (as OpenCV
    // takes them).
    SetMainThreadId(platform::CurrentThreadId());
    benchmark::Initialize(&argc, argv);
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    reporter.PrintFloorRatios();
    benchmark::Shutdown();
    return 0;
}
