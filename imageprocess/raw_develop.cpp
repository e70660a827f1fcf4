#include "imageprocess/raw_develop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/cubic_spline.h"
#include "foundation/diagnostics.h"
#include "foundation/small_matrix.h"
#include "foundation/tile_runner.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/raw_tone_model.h"
#include "imageprocess/tmo_layers.h"

namespace ImageProcess {

namespace {

constexpr int kMaxStrips = 16;
constexpr int kGridShortSide = 16;
constexpr std::uint16_t kBrightFloor = 52429; // 0.8 of the range: bright enough to measure ratios
constexpr double kReconstructFrom = 0.8;
// The exposure search raises the photo in steps of 0.01 EV; a photo that no exposure up to
// this many EV brings to the preview's brightness (a black development) keeps the last step.
constexpr float kMaxExposureSearch = 16.0f;

// ---- Channel statistics ---------------------------------------------------------------------

struct RAW_STRIP_STATS {
    std::uint16_t minimum[kMaxStrips][4] = {};
    std::uint16_t maximum[kMaxStrips][4] = {};
    double luminanceSum[kMaxStrips] = {};
    std::uint64_t pixelCount[kMaxStrips] = {};
    double luminanceCap = 1.0;
    bool skipDark = false;
    std::mutex lock;
    std::int32_t highestStrip = 0;
};

bool RawStripStatsWorker(std::int32_t stripNumber, TILE_JOB* job, std::int32_t, std::int32_t,
                         std::int32_t channels, std::int32_t, std::int32_t stride, unsigned char* pixels,
                         void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    if (stripNumber < 1 || stripNumber > kMaxStrips)
        return false;
    auto& stats = *static_cast<RAW_STRIP_STATS*>(userData);
    const int k = stripNumber - 1;
    std::uint16_t lo[4] = {65535, 65535, 65535, 65535}, hi[4] = {};
    double sum = 0.0;
    std::uint64_t count = 0;
    const auto cap = static_cast<std::uint32_t>(stats.luminanceCap * 65535.0);
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        const auto* p = reinterpret_cast<const std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) +
                        static_cast<std::ptrdiff_t>(job->strip.left) * channels;
        for (std::int32_t x = job->strip.left; x < job->strip.right; ++x, p += channels) {
            bool dark = true;
            for (int c = 0; c < channels; ++c) {
                lo[c] = std::min(lo[c], p[c]);
                hi[c] = std::max(hi[c], p[c]);
                dark = dark && p[c] < 255;
            }
            if (stats.skipDark && dark)
                continue;
            const std::uint32_t lum = channels == 3 ? (46654u * p[1] + 18876u * p[0] + 6u * p[2] + 32768u) >> 16
                                                    : (std::uint32_t{p[0]} + p[1] + p[2] + p[3]) >> 2;
            sum += std::min(lum, cap);
            ++count;
        }
    }
    std::copy(lo, lo + 4, stats.minimum[k]);
    std::copy(hi, hi + 4, stats.maximum[k]);
    stats.luminanceSum[k] = sum;
    stats.pixelCount[k] = count;
    std::lock_guard<std::mutex> guard(stats.lock);
    stats.highestStrip = std::max(stats.highestStrip, stripNumber);
    return true;
}

// ---- Highlight ratio grids ------------------------------------------------------------------

float* GridCell(CImageDataInfo& grid, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<float*>(grid.GetData() + static_cast<std::ptrdiff_t>(y) * grid.stride) +
           static_cast<std::ptrdiff_t>(x) * grid.channels;
}

const float* GridCell(const CImageDataInfo& grid, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<const float*>(grid.GetData() + static_cast<std::ptrdiff_t>(y) * grid.stride) +
           static_cast<std::ptrdiff_t>(x) * grid.channels;
}

struct RATIO_JOB {
    const CImageDataInfo* source;
    CImageDataInfo* grids; // one per camera channel
    std::int32_t channels;
};

bool HighlightRatioWorker(std::int32_t, TILE_JOB* job, std::int32_t gridWidth, std::int32_t gridHeight,
                          std::int32_t, std::int32_t, std::int32_t, unsigned char*, void* userData,
                          const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& params = *static_cast<const RATIO_JOB*>(userData);
    const CImageDataInfo& source = *params.source;
    const int n = params.channels;
    const double u = static_cast<double>(source.width) / gridWidth;
    const double v = static_cast<double>(source.height) / gridHeight;
    const double minimumCount = std::max(16.0, std::round(u * v * 0.008));
    for (std::int32_t j = job->strip.top; j < job->strip.bottom; ++j) {
        for (std::int32_t i = job->strip.left; i < job->strip.right; ++i) {
            const auto x0 = static_cast<std::int32_t>(std::round(i * u));
            const auto x1 = std::min<std::int32_t>(source.width - 1, static_cast<std::int32_t>(std::round((i + 1) * u)));
            const auto y0 = static_cast<std::int32_t>(std::round(j * v));
            const auto y1 = std::min<std::int32_t>(source.height - 1, static_cast<std::int32_t>(std::round((j + 1) * v)));
            double sum[4][4] = {};
            double count[4][4] = {};
            for (std::int32_t y = y0; y < y1; ++y) {
                const auto* p = reinterpret_cast<const std::uint16_t*>(source.GetData() +
                                                                       static_cast<std::ptrdiff_t>(y) * source.stride) +
                                static_cast<std::ptrdiff_t>(x0) * n;
                for (std::int32_t x = x0; x < x1; ++x, p += n) {
                    for (int a = 0; a < n; ++a) {
                        if (p[a] < kBrightFloor || p[a] == 65535)
                            continue;
                        for (int b = 0; b < n; ++b) {
                            if (b == a || p[b] == 65535)
                                continue;
                            sum[a][b] += static_cast<double>(p[b]) / p[a];
                            count[a][b] += 1.0;
                        }
                    }
                }
            }
            for (int a = 0; a < n; ++a) {
                float* cell = GridCell(params.grids[a], i, j);
                for (int b = 0; b < n; ++b)
                    cell[b] = b == a ? 1.0f
                                     : (count[a][b] < minimumCount ? -1.0f : static_cast<float>(sum[a][b] / count[a][b]));
            }
        }
    }
    return true;
}

// Fills the cells without a ratio (-1) of a copy of each grid from the measured cells of the
// same grid; an area with no measured cell at all takes the white-balance ratio.
void FillMissingRatios(const CImageDataInfo* measured, CImageDataInfo* filled, int n, const double* mul)
{
    for (int j = 0; j < n; ++j) {
        const CImageDataInfo& grid = measured[j];
        filled[j] = grid;
        for (std::int32_t y = 0; y < grid.height; ++y) {
            for (std::int32_t x = 0; x < grid.width; ++x) {
                for (int l = 0; l < n; ++l) {
                    if (GridCell(grid, x, y)[l] >= 0.0f)
                        continue;
                    double weightSum = 0.0, valueSum = 0.0;
                    for (std::int32_t yy = 0; yy < grid.height; ++yy) {
                        for (std::int32_t xx = 0; xx < grid.width; ++xx) {
                            const float value = GridCell(grid, xx, yy)[l];
                            if (value < 0.0f)
                                continue;
                            const double distance = std::hypot(double(x - xx), double(y - yy));
                            const double w = ((distance - 32.0) * 0.03125) * ((distance - 32.0) * 0.03125);
                            weightSum += w;
                            valueSum += w * value;
                        }
                    }
                    GridCell(filled[j], x, y)[l] =
                        static_cast<float>(weightSum > 0.0 ? valueSum / weightSum : mul[j] / mul[l]);
                }
            }
        }
    }
}

// Bilinear sample of a grid at (x, y) in cell units, clamped to the grid.
void SampleGrid(const CImageDataInfo& grid, double x, double y, int n, double out[4])
{
    x = std::clamp(x, 0.0, grid.width - 1.0);
    y = std::clamp(y, 0.0, grid.height - 1.0);
    const auto x0 = static_cast<std::int32_t>(x), y0 = static_cast<std::int32_t>(y);
    const std::int32_t x1 = std::min(x0 + 1, grid.width - 1), y1 = std::min(y0 + 1, grid.height - 1);
    const double fx = x - x0, fy = y - y0;
    const float* a = GridCell(grid, x0, y0);
    const float* b = GridCell(grid, x1, y0);
    const float* c = GridCell(grid, x0, y1);
    const float* d = GridCell(grid, x1, y1);
    for (int l = 0; l < n; ++l)
        out[l] = (a[l] * (1 - fx) + b[l] * fx) * (1 - fy) + (c[l] * (1 - fx) + d[l] * fx) * fy;
}

// ---- Conversion -----------------------------------------------------------------------------

struct RAW_CONVERT_DATA {
    double mul[4] = {};
    double matrix[3][4] = {}; // camera to working, one column per camera channel
    const CImageDataInfo* grids = nullptr;
    double spline[2][4] = {}; // highlight desaturation curve, per segment a, b, c, d
    std::mutex lock;
    std::int32_t highestStrip = 0;
    std::uint16_t lo[kMaxStrips] = {};
    std::uint16_t hi[kMaxStrips] = {};
};

double EvaluateDesaturationCurve(const RAW_CONVERT_DATA& data, double t)
{
    const int segment = t < 0.5 ? 0 : 1;
    const double u = t - (segment == 0 ? 0.0 : 0.5);
    const double* s = data.spline[segment];
    return s[0] + s[1] * u + s[2] * u * u + s[3] * u * u * u;
}

bool RawConvertWorker(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t height,
                      std::int32_t, std::int32_t, std::int32_t stride, unsigned char* pixels, std::int32_t,
                      std::int32_t, std::int32_t channelsB, std::int32_t, std::int32_t strideB,
                      unsigned char* pixelsB, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*,
                      std::int32_t, std::int32_t, TileProgressCallback)
{
    if (stripNumber < 1 || stripNumber > kMaxStrips)
        return false;
    auto& data = *static_cast<RAW_CONVERT_DATA*>(userData);
    const int n = channelsB;
    const bool reconstruct = data.grids != nullptr && n == 3;
    const double gridWidth = data.grids != nullptr ? data.grids[0].width : 0.0;
    const double gridHeight = data.grids != nullptr ? data.grids[0].height : 0.0;
    std::uint16_t lo = 65535, hi = 0;
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y) * strideB);
        const double gy = (y + 0.5) * gridHeight / height - 0.5;
        for (std::int32_t x = job->strip.left; x < job->strip.right; ++x) {
            const std::uint16_t* p = s + static_cast<std::ptrdiff_t>(x) * n;
            double c[4], rebuilt[4];
            double smallest = 1.0, mean = 0.0;
            for (int k = 0; k < n; ++k) {
                c[k] = p[k] / 65535.0;
                smallest = std::min(smallest, c[k]);
                mean += c[k];
                rebuilt[k] = c[k];
            }
            mean /= n;
            if (reconstruct) {
                const double gx = (x + 0.5) * gridWidth / width - 0.5;
                for (int k = 0; k < n; ++k) {
                    if (c[k] < kReconstructFrom || !data.grids[k].IsValid())
                        continue;
                    double ratio[4];
                    SampleGrid(data.grids[k], gx, gy, n, ratio);
                    double estimate = 0.0;
                    int used = 0;
                    for (int l = 0; l < n; ++l) {
                        if (l == k || !(ratio[l] > 0.0))
                            continue;
                        estimate += c[l] / ratio[l];
                        ++used;
                    }
                    if (used == 0)
                        continue;
                    estimate /= used;
                    const double near = 1.0 - (c[k] - kReconstructFrom) / 0.2;
                    const double w = 1.0 - near * near;
                    rebuilt[k] = std::max(c[k], estimate) * w + c[k] * (1.0 - w);
                }
            }
            double v[4];
            for (int k = 0; k < n; ++k)
                v[k] = std::min(1.0, data.mul[k] * rebuilt[k]);
            if (data.grids != nullptr) {
                const double m = mean <= 0.5 ? 0.0 : (2.0 * mean - 1.0) * (2.0 * mean - 1.0);
                const double g = EvaluateDesaturationCurve(data, smallest);
                for (int k = 0; k < n; ++k)
                    v[k] = g * m + v[k] * (1.0 - m);
            }
            std::uint16_t* out = d + static_cast<std::ptrdiff_t>(x) * 3;
            for (int row = 0; row < 3; ++row) {
                double value = 0.0;
                for (int k = 0; k < n; ++k)
                    value += data.matrix[row][k] * v[k];
                const auto sample =
                    static_cast<std::uint16_t>(std::clamp(std::nearbyint(value * 65535.0), 0.0, 65535.0));
                out[2 - row] = sample;
                lo = std::min(lo, sample);
                hi = std::max(hi, sample);
            }
        }
    }
    data.lo[stripNumber - 1] = lo;
    data.hi[stripNumber - 1] = hi;
    std::lock_guard<std::mutex> guard(data.lock);
    data.highestStrip = std::max(data.highestStrip, stripNumber);
    return true;
}

// Camera colour to working colour: the inverse of (XYZ to camera) x Bradford(D50 to D65) x
// (working to XYZ), each row normalised so that white stays white.
bool CameraToWorkingMatrix(const double* camXyz, int n, double out[3][4])
{
    GSMatrix workingToXyz, bradford, cameraFromXyz;
    workingToXyz.Resize(3, 3);
    workingToXyz.SetValues(0.79764044f, 0.13519406f, 0.031350594f, 0.28802776f, 0.71188658f, 0.000085657361f, 0.0f,
                           0.0f, 0.82513738f);
    bradford.Resize(3, 3);
    bradford.SetValues(0.9555766, -0.0230393, 0.0631636, -0.0282895, 1.0099416, 0.0210077, 0.0122982, -0.0204830,
                       1.3299098);
    cameraFromXyz.Resize(static_cast<std::size_t>(n), 3);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 3; ++c)
            cameraFromXyz.at(r, c) = camXyz[r * 3 + c];
    GSMatrix a = cameraFromXyz.Multiply(bradford.Multiply(workingToXyz));
    for (std::size_t r = 0; r < a.rows; ++r) {
        const double sum = a.at(r, 0) + a.at(r, 1) + a.at(r, 2);
        if (sum != 0.0)
            for (std::size_t c = 0; c < 3; ++c)
                a.at(r, c) /= sum;
    }
    GSMatrix inverse;
    if (!a.Inverse(inverse) || inverse.rows != 3 || inverse.columns != static_cast<std::size_t>(n))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < n; ++c) {
            out[r][c] = inverse.at(r, c);
            if (!std::isfinite(out[r][c]))
                return false;
        }
    return true;
}

// The first bin at which the running share of the pixels reaches `share`; -1 when none does.
std::int32_t BinAtShare(const IMAGE_HISTOGRAM& h, double share)
{
    std::uint64_t running = 0;
    for (std::int32_t i = 0; i < h.binCount; ++i) {
        running += h.luma[i];
        if (static_cast<double>(running) / static_cast<double>(h.total) >= share)
            return i;
    }
    return -1;
}

// The exposure (as 2^h) at which the developed photo reaches the preview's brightness.
bool ExposureFromPreview(const IMAGE_HISTOGRAM& developed, const CImageDataInfo& preview,
                         const ColorProfile::Profile* previewProfile, double& exposure)
{
    CImageDataInfo statistics;
    if (!MakeStatisticsImage(statistics, preview))
        return false;
    const ColorProfile::Profile& profile = previewProfile != nullptr && previewProfile->IsValid()
                                               ? *previewProfile
                                               : ColorProfile::GetStandardProfile(0);
    CImageDataInfo working;
    if (!working.New(statistics.width, statistics.height, 3, 2) ||
        !ColorProfile::ConvertImageBetweenProfiles(working, statistics, 0, 0, profile,
                                                   ColorProfile::CameraRGBProfile, nullptr, nullptr))
        return false;
    IMAGE_HISTOGRAM previewHistogram;
    if (!ComputeHistogram(previewHistogram, working, false) || previewHistogram.total == 0)
        return false;

    const float t = static_cast<float>((previewHistogram.range[HISTOGRAM_LUMA][0] +
                                        previewHistogram.range[HISTOGRAM_LUMA][1]) * 0.5 / 65535.0);
    double q = 0.0;
    std::uint64_t running = 0;
    for (std::int32_t b = 0; b < previewHistogram.binCount; ++b) {
        running += previewHistogram.luma[b];
        if (b / 65535.0 >= t) {
            q = static_cast<double>(running) / static_cast<double>(previewHistogram.total);
            break;
        }
    }
    const std::int32_t level = BinAtShare(developed, q);
    const float o = level < 0 ? 0.0f : static_cast<float>(level / 65535.0);

    auto reaches = [&](float h) {
        const float scale = std::exp2(h);
        const float c = static_cast<float>(FilmicWhiteCoefficient(scale));
        const float curve = static_cast<float>(FilmicCurve(scale * o, c));
        return static_cast<float>(SRGBEncode(curve)) >= t;
    };
    float h = 0.0f;
    if (static_cast<float>(SRGBEncode(static_cast<float>(FilmicCurve(o, 1.81f)))) < t && o > 0.0f) {
        while (!reaches(h) && h < kMaxExposureSearch)
            h += 0.01f;
    }
    exposure = std::exp2(h);
    return true;
}

} // namespace

void HighlightGridSize(std::int32_t width, std::int32_t height, std::int32_t& gridWidth, std::int32_t& gridHeight)
{
    const std::int32_t shorter = std::min(width, height), longer = std::max(width, height);
    const auto cells = static_cast<std::int32_t>(std::round(double(kGridShortSide) * longer / shorter));
    gridWidth = width <= height ? kGridShortSide : cells;
    gridHeight = width <= height ? cells : kGridShortSide;
}

bool DevelopRawImage(CImageDataInfo& destination, RawDevelopState& state, const CImageDataInfo& source,
                     const double developNumbers[kRawDevelopNumberCount], const CImageDataInfo* preview,
                     const ColorProfile::Profile* previewProfile)
{
    CFunctionTimeCost timing("ImageProcess::DevelopRawImage");
    if (developNumbers == nullptr || !source.IsValid() || source.bytesPerChannel != 2 ||
        (source.channels != 3 && source.channels != 4) || &destination == &source)
        return false;
    const int n = source.channels;
    const double* multipliers = developNumbers;
    const double* camXyz = developNumbers + 4;
    if (!(std::fabs(camXyz[0]) > 1e-12 || std::fabs(camXyz[1]) > 1e-12 || std::fabs(camXyz[2]) > 1e-12))
        return false;

    auto data = std::make_unique<RAW_CONVERT_DATA>();
    const double p = *std::min_element(multipliers, multipliers + n);
    if (!(p > 1e-12))
        return false;
    for (int c = 0; c < n; ++c)
        data->mul[c] = multipliers[c] / p;

    auto stats = std::make_unique<RAW_STRIP_STATS>();
    if (!RunTiled(RawStripStatsWorker, true, source, stats.get(), nullptr, nullptr))
        return false;
    double channelMax[4] = {};
    for (int k = 0; k < stats->highestStrip; ++k)
        for (int c = 0; c < n; ++c)
            channelMax[c] = std::max<double>(channelMax[c], stats->maximum[k][c]);
    bool clipped = false;
    double s = 0.0;
    for (int c = 0; c < n; ++c) {
        clipped = clipped || channelMax[c] == 65535.0;
        s = std::max(s, channelMax[c] * data->mul[c] / 65535.0);
    }
    if (s > 1.0) {
        for (int c = 0; c < n; ++c)
            data->mul[c] /= s;
    } else {
        s = 1.0;
    }

    CImageDataInfo measured[4], grids[4];
    if (clipped) {
        std::int32_t gridWidth = 0, gridHeight = 0;
        HighlightGridSize(source.width, source.height, gridWidth, gridHeight);
        for (int j = 0; j < n; ++j)
            if (!measured[j].New(gridWidth, gridHeight, n, 4))
                return false;
        RATIO_JOB job{&source, measured, n};
        if (!RunTiled(HighlightRatioWorker, false, measured[0], &job, nullptr, nullptr))
            return false;
        FillMissingRatios(measured, grids, n, data->mul);
        for (int j = 0; j < n; ++j)
            if (!grids[j].IsValid())
                return false;
        data->grids = grids;
        CubicSpline curve;
        const double knotX[3] = {0.0, 0.5, 1.0}, knotY[3] = {0.0, 0.8, 1.0};
        if (!curve.Create(knotX, knotY))
            return false;
        for (int segment = 0; segment < 2; ++segment) {
            data->spline[segment][0] = curve.a[segment];
            data->spline[segment][1] = curve.b[segment];
            data->spline[segment][2] = curve.c[segment];
            data->spline[segment][3] = curve.d[segment];
        }
    }

    if (!CameraToWorkingMatrix(camXyz, n, data->matrix))
        return false;

    CImageDataInfo developed;
    if (!developed.New(source.width, source.height, 3, 2))
        return false;
    if (!RunTiled2(RawConvertWorker, false, developed, source, 0, 0, data.get(), nullptr, 0, 0, nullptr))
        return false;
    std::uint16_t lo = 65535, hi = 0;
    for (int k = 0; k < data->highestStrip; ++k) {
        lo = std::min(lo, data->lo[k]);
        hi = std::max(hi, data->hi[k]);
    }

    IMAGE_HISTOGRAM histogram;
    CImageDataInfo statistics;
    if (!MakeStatisticsImage(statistics, developed) || !ComputeHistogram(histogram, statistics, true))
        return false;

    double exposure = s;
    if (preview != nullptr && preview->IsValid() && !ExposureFromPreview(histogram, *preview, previewProfile, exposure))
        return false;

    {
        CImageDataInfo layers;
        IMAGE_HISTOGRAM layerHistogram;
        if (!CreateTMOLayers(layers, statistics) || !ComputeHistogram(layerHistogram, layers, true))
            return false;
    }

    RawDevelopState next = state;
    next.kind = 0;
    next.exposure = static_cast<float>(std::log2(exposure));
    next.black = static_cast<float>(lo / 65535.0);
    next.white = static_cast<float>(hi / 65535.0);
    RAW_TONE_KEYS keys;
    if (!ComputeToneKeys(keys, histogram, std::exp2(static_cast<double>(next.exposure)), next.black, next.white))
        return false;
    next.SetLevelsAndKeys(keys);
    next.BuildLuts();
    destination.Swap(developed);
    state = next;
    return true;
}

} // namespace ImageProcess
