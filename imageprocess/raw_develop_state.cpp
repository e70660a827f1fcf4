#include "imageprocess/raw_develop_state.h"

#include <algorithm>
#include <cmath>

#include "foundation/tile_runner.h"
#include "imageprocess/raw_tone_model.h"
#include "imageprocess/resize.h"

namespace ImageProcess {

namespace {

constexpr int kBins = 65536;
constexpr std::uint64_t kStatisticsCopyLimit = 139264;
constexpr double kStatisticsPixels = 131072.0;
constexpr int kMaxStrips = 16;

// Nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }

struct HISTOGRAM_JOB {
    bool workingWeights = false;
    std::vector<std::uint32_t> partial[kMaxStrips]; // four arrays of 65536 each, per strip
};

bool HistogramWorker(std::int32_t stripNumber, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t channels,
                     std::int32_t bytesPerPixel, std::int32_t stride, unsigned char* pixels, void* userData,
                     const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    if (stripNumber < 1 || stripNumber > kMaxStrips)
        return false;
    auto& params = *static_cast<HISTOGRAM_JOB*>(userData);
    std::vector<std::uint32_t>& counts = params.partial[stripNumber - 1];
    counts.assign(4 * static_cast<std::size_t>(kBins), 0);
    std::uint32_t* red = counts.data();
    std::uint32_t* green = red + kBins;
    std::uint32_t* blue = green + kBins;
    std::uint32_t* luma = blue + kBins;
    const IntRect& strip = job->strip;
    const std::int32_t step = bytesPerPixel / 2;
    (void)channels;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        const auto* p = reinterpret_cast<const std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) +
                        static_cast<std::ptrdiff_t>(strip.left) * step;
        for (std::int32_t x = strip.left; x < strip.right; ++x, p += step) {
            const std::uint32_t b = p[0], g = p[1], r = p[2];
            ++red[r];
            ++green[g];
            ++blue[b];
            const std::uint32_t y16 = params.workingWeights ? (18876 * r + 46654 * g + 6 * b + 32768) >> 16
                                                            : (9798 * r + 19235 * g + 3735 * b + 16384) >> 15;
            ++luma[y16];
        }
    }
    return true;
}

// Geometric mean of the darkest (or brightest) n pixels of the luminance array, walked from
// one end until the running count reaches n.
double EndKey(const std::uint32_t* luma, double n, bool fromTop)
{
    double count = 0.0, sum = 0.0;
    for (int k = 0; k < kBins; ++k) {
        const int i = fromTop ? kBins - 1 - k : k;
        if (luma[i] == 0)
            continue;
        count += luma[i];
        sum += luma[i] * std::log(std::max(i, 1) / 65535.0);
        if (count >= n)
            break;
    }
    return std::exp(sum / count);
}

float Log10Floored(float v) { return static_cast<float>(std::log10(std::max(static_cast<double>(v), 1e-6))); }

} // namespace

void ResetHistogram(IMAGE_HISTOGRAM& histogram, bool is16Bit)
{
    histogram.is16Bit = is16Bit ? 1 : 0;
    histogram.binCount = is16Bit ? kBins : 256;
    histogram.counts.assign(4 * static_cast<std::size_t>(histogram.binCount), 0);
    histogram.red = histogram.counts.data();
    histogram.green = histogram.red + histogram.binCount;
    histogram.blue = histogram.green + histogram.binCount;
    histogram.luma = histogram.blue + histogram.binCount;
    std::fill(std::begin(histogram.peak), std::end(histogram.peak), 0u);
    for (auto& r : histogram.range)
        r[0] = r[1] = 0;
    histogram.total = 0;
}

bool MakeStatisticsImage(CImageDataInfo& destination, const CImageDataInfo& source)
{
    if (!source.IsValid())
        return false;
    const std::uint64_t pixels = static_cast<std::uint64_t>(source.width) * static_cast<std::uint64_t>(source.height);
    if (pixels <= kStatisticsCopyLimit) {
        destination = source;
        return destination.IsValid() && destination.width == source.width && destination.height == source.height;
    }
    const float s = static_cast<float>(std::sqrt(kStatisticsPixels / static_cast<double>(pixels)));
    const auto w = static_cast<std::int32_t>(std::max(1.0f, std::round(static_cast<float>(source.width) * s)));
    const auto h = static_cast<std::int32_t>(std::max(1.0f, std::round(static_cast<float>(source.height) * s)));
    return ResizeImage(source, destination, w, h, RESAMPLE_AUTO, nullptr);
}

bool ComputeHistogram(IMAGE_HISTOGRAM& histogram, const CImageDataInfo& image, bool workingWeights)
{
    if (!image.IsValid() || image.bytesPerChannel != 2 || image.channels < 3)
        return false;
    auto job = std::make_unique<HISTOGRAM_JOB>();
    job->workingWeights = workingWeights;
    if (!RunTiled(HistogramWorker, true, image, job.get(), nullptr, nullptr))
        return false;
    ResetHistogram(histogram, true);
    for (const auto& partial : job->partial) {
        if (partial.empty())
            continue;
        for (std::size_t i = 0; i < histogram.counts.size(); ++i)
            histogram.counts[i] += partial[i];
    }
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t* a = histogram.counts.data() + static_cast<std::size_t>(c) * kBins;
        std::int32_t first = -1, last = -1;
        std::uint32_t peak = 0;
        for (int i = 0; i < kBins; ++i) {
            if (a[i] == 0)
                continue;
            if (first < 0)
                first = i;
            last = i;
            peak = std::max(peak, a[i]);
        }
        histogram.peak[c] = peak;
        histogram.range[c][0] = std::max(first, 0);
        histogram.range[c][1] = std::max(last, 0);
    }
    histogram.total = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
    return true;
}

bool ComputeToneKeys(RAW_TONE_KEYS& out, const IMAGE_HISTOGRAM& histogram, double exposureMultiplier, double black,
                     double white)
{
    if (histogram.binCount != kBins || histogram.luma == nullptr || histogram.total == 0)
        return false;
    const std::uint32_t* luma = histogram.luma;
    const double n = RoundEven(static_cast<double>(histogram.total) / 256.0);
    const double d = EndKey(luma, n, false);
    const double b = EndKey(luma, n, true);
    if (!std::isfinite(d) || !std::isfinite(b) || !(b > 0.0))
        return false;

    const double m = std::max(1.0 / b, exposureMultiplier);
    const double g = m * b;
    const double c = FilmicWhiteCoefficient(ClampFilmicWhite(g));
    const double l = m * d;
    const double o = SRGBEncode(FilmicCurve(l, c));
    const double r = SRGBEncode(FilmicCurve(g, c));
    const double t = r - o;

    out.black = static_cast<float>(black);
    out.first = static_cast<float>(histogram.range[HISTOGRAM_LUMA][0] / 65535.0);
    out.last = static_cast<float>(histogram.range[HISTOGRAM_LUMA][1] / 65535.0);
    out.white = static_cast<float>(white);
    out.key5 = static_cast<float>(InverseFilmicCurve(SRGBDecode(o + 0.05 * t), c) / m);
    out.key50 = static_cast<float>(InverseFilmicCurve(SRGBDecode(0.5 * (r + o)), c) / m);
    out.key95 = static_cast<float>(InverseFilmicCurve(SRGBDecode(o + 0.95 * t), c) / m);
    return true;
}

void BuildToneLuts(std::uint16_t* linearTable, float* linearTableF, std::uint16_t* displayTable,
                   std::uint16_t* inverseTable, double exposure, double white)
{
    const double s = std::exp2(exposure);
    const double c = FilmicWhiteCoefficient(ClampFilmicWhite(white * s));
    for (int i = 0; i < kBins; ++i) {
        const double y = std::min(FilmicCurve(i * s / 65535.0, c), 1.0);
        linearTableF[i] = static_cast<float>(y);
        linearTable[i] = static_cast<std::uint16_t>(RoundEven(y * 65535.0));
        displayTable[i] = static_cast<std::uint16_t>(RoundEven(SRGBEncode(y) * 65535.0));
    }
    for (int j = 0; j < kBins; ++j) {
        const double x = InverseFilmicCurve(SRGBDecode(j / 65535.0), c) / s;
        inverseTable[j] = static_cast<std::uint16_t>(RoundEven(std::clamp(x, 0.0, 1.0) * 65535.0));
    }
}

RawDevelopState::RawDevelopState()
{
    const float initialLevels[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float initialKeys[4] = {0.05f, 0.5f, 0.95f, 1.0f};
    std::copy(initialLevels, initialLevels + 4, levels);
    std::copy(initialLevels, initialLevels + 4, logLevels);
    std::copy(initialKeys, initialKeys + 4, keys);
    std::copy(initialKeys, initialKeys + 4, logKeys);
}

void RawDevelopState::BuildLuts()
{
    if (!linearTable)
        linearTable.reset(new std::uint16_t[kBins]);
    if (!linearTableF)
        linearTableF.reset(new float[kBins]);
    if (!displayTable)
        displayTable.reset(new std::uint16_t[kBins]);
    if (!inverseTable)
        inverseTable.reset(new std::uint16_t[kBins]);
    BuildToneLuts(linearTable.get(), linearTableF.get(), displayTable.get(), inverseTable.get(), exposure, white);
}

void RawDevelopState::SetLevelsAndKeys(const RAW_TONE_KEYS& k)
{
    levels[0] = k.black;
    levels[1] = k.first;
    levels[2] = k.last;
    levels[3] = k.white;
    keys[0] = k.key5;
    keys[1] = k.key50;
    keys[2] = k.key95;
    for (int i = 0; i < 4; ++i) {
        logLevels[i] = Log10Floored(levels[i]);
        logKeys[i] = Log10Floored(keys[i]);
    }
}

} // namespace ImageProcess
