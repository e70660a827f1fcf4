#include "face/skin_texture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>

#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/tile_runner.h"
#include "imageprocess/hsv_batch.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/resize.h"

namespace ImageProcess {

namespace {

constexpr std::int32_t kTileSide = kSkinNoiseTileSide; // 512, rows of 1024 bytes
constexpr std::uint32_t kOrientationSeed = 0x5EED7E47;

// The orientation codes, drawn once from the fixed seed.
const std::vector<std::uint8_t>& OrientationCodes()
{
    static const std::vector<std::uint8_t> codes = [] {
        std::vector<std::uint8_t> drawn(static_cast<std::size_t>(kTextureCodeSide) * kTextureCodeSide);
        std::mt19937 generator(kOrientationSeed);
        for (auto& code : drawn)
            code = static_cast<std::uint8_t>(generator() & 3u);
        return drawn;
    }();
    return codes;
}

// The texture for a scale f above 1: the tile's corner scaled by f, cut to a side T that is a
// multiple of 4 when the corner is small; null when it cannot be made.
std::shared_ptr<const CImageDataInfo> ScaleTile(const std::uint16_t* noise, double f)
{
    auto n = static_cast<std::int32_t>(std::ceil(kTileSide / f));
    std::int32_t side = kTileSide;
    if (n <= 63) {
        n = 64;
        side = static_cast<std::int32_t>(std::lround(64 * f));
        while (side % 4 != 0) {
            ++n;
            side = static_cast<std::int32_t>(std::lround(n * f));
        }
    }
    const std::int32_t cut = std::min(n + 3, kTileSide);
    CImageDataInfo corner, scaled;
    const auto scaledSide = static_cast<std::int32_t>(std::ceil((n + 3) * f));
    if (!corner.New(cut, cut, 1, 2))
        return nullptr;
    for (std::int32_t y = 0; y < cut; ++y) {
        const std::uint16_t* row = noise + static_cast<std::ptrdiff_t>(y) * kTileSide;
        std::copy(row, row + cut, reinterpret_cast<std::uint16_t*>(corner.GetData() + static_cast<std::ptrdiff_t>(y) * corner.stride));
    }
    if (!ResizeImage(corner, scaled, scaledSide, scaledSide, RESAMPLE_AUTO_LANCZOS, nullptr))
        return nullptr;
    side = std::min({side, scaled.width, scaled.height});
    auto texture = std::make_shared<CImageDataInfo>();
    if (!texture->New(side, side, 1, 2) || !scaled.CopyRect(*texture, 0, 0, 0, 0, side, side))
        return nullptr;
    return texture;
}

// ScaleTile's texture, kept for the last scale: the make-over adds the texture again at every
// change of a slider, mostly at the same face size, and the scaling costs about a tenth of
// the whole pass. Calls that share the texture only read it.
std::shared_ptr<const CImageDataInfo> KeptScaledTile(const std::uint16_t* noise, double f)
{
    static std::mutex lock;
    static const std::uint16_t* keptNoise = nullptr;
    static double keptScale = 0.0;
    static std::shared_ptr<const CImageDataInfo> kept;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (kept != nullptr && keptNoise == noise && keptScale == f)
            return kept;
    }
    std::shared_ptr<const CImageDataInfo> texture = ScaleTile(noise, f);
    if (texture != nullptr) {
        const std::lock_guard<std::mutex> guard(lock);
        keptNoise = noise;
        keptScale = f;
        kept = texture;
    }
    return texture;
}

struct TEXTURE_JOB {
    const SKIN_TEXTURE_PARAMS* params;
    const CSelectedRegion* region;
};

// The sample at (lx, ly) of cell (i, j), turned by the cell's orientation. Both coordinates
// lie inside the tile (the cell walk keeps them there), and so does the turned pair.
std::uint32_t TextureAt(const SKIN_TEXTURE_PARAMS& p, std::int32_t i, std::int32_t j, std::int64_t lx, std::int64_t ly)
{
    const std::int64_t t = p.textureSide;
    const int code = p.orientationCodes[static_cast<std::size_t>((i & 0xFF) * kTextureCodeSide + (j & 0xFF))] & 3;
    std::int64_t row = ly, column = lx;
    switch (code) {
    case 1: row = lx; column = t - 1 - ly; break;
    case 2: row = t - 1 - lx; column = ly; break;
    case 3: row = t - 1 - ly; column = t - 1 - lx; break;
    default: break;
    }
    return p.texturePixels[row * p.textureStride + column];
}

// The tile samples of cell (i, j) along its row at tile row ly, as TextureAt turns them: the
// sample at column lx is texturePixels[first + lx * step].
struct CELL_LINE {
    std::ptrdiff_t first;
    std::ptrdiff_t step;
};

CELL_LINE CellLine(const SKIN_TEXTURE_PARAMS& p, std::int32_t i, std::int32_t j, std::int64_t ly)
{
    const std::ptrdiff_t t = p.textureSide, stride = p.textureStride;
    const int code = p.orientationCodes[static_cast<std::size_t>((i & 0xFF) * kTextureCodeSide + (j & 0xFF))] & 3;
    switch (code) {
    case 1: return {t - 1 - ly, stride};
    case 2: return {(t - 1) * stride + ly, -stride};
    case 3: return {(t - 1 - ly) * stride + t - 1, -1};
    default: return {ly * stride, 1};
    }
}

// Where a region offset falls among the cells: cell index and position in the tile (the cell's
// own c = T - o pixels start o into the tile, so its first o overlap the previous cell's last).
struct CELL_POSITION {
    std::int32_t index;
    std::int64_t local;
};

CELL_POSITION CellOf(const SKIN_TEXTURE_PARAMS& p, std::int64_t offset)
{
    const std::int64_t c = p.textureSide - p.overlap;
    return {static_cast<std::int32_t>(offset / c), offset % c + p.overlap};
}

// The texture sample of cell (i, j) at tile position (lx, ly), blended across cell overlaps,
// and the overlap weight g that deepens the grain where two cells meet.
std::uint32_t CellSample(const SKIN_TEXTURE_PARAMS& p, std::int32_t i, std::int32_t j, std::int64_t lx, std::int64_t ly,
                         double& g)
{
    // The weights are 1..o and o is a few percent of the tile, so the weighted sums of 16-bit
    // samples stay far inside 32 bits.
    const std::int64_t o = p.overlap, c = p.textureSide - o;
    const auto whole = static_cast<std::uint32_t>(o + 1);
    std::uint32_t value = TextureAt(p, i, j, lx, ly);
    g = 0.0;
    if (lx >= c) {
        const auto s = static_cast<std::uint32_t>(o - (lx - c)), r = static_cast<std::uint32_t>(lx - c + 1);
        value = (s * value + r * TextureAt(p, i + 1, j, lx - c, ly)) / whole;
        g = static_cast<double>(std::min(s, r)) / static_cast<double>(whole);
    }
    if (ly >= c) {
        const auto h = static_cast<std::uint32_t>(o - (ly - c));
        value = (value * h + (whole - h) * TextureAt(p, i, j + 1, lx, ly - c)) / whole;
        g += static_cast<double>(std::min(h, whole - h)) / static_cast<double>(whole);
    }
    return value;
}

// std::llround without the library call, for |x| well below 2^52 (x minus its integer part is
// then exact): halves round away from zero.
inline std::int64_t RoundHalfAway(double x)
{
    const double whole = std::trunc(x);
    const double part = x - whole;
    return static_cast<std::int64_t>(whole) + (part >= 0.5 ? 1 : 0) - (part <= -0.5 ? 1 : 0);
}

// The grained pixels of a row waiting for their colour: deviation, blend weight and colour
// on the 16-bit scale, converted to HSV and back a run at a time.
struct GRAIN_RUN {
    static constexpr int kSize = 256; // a whole number of HSV batches
    std::uint32_t red[kSize], green[kSize], blue[kSize];
    std::uint32_t before[3][kSize]; // the pixels' samples as they are (blue, green, red)
    std::uint32_t hue[kSize], saturation[kSize], value[kSize];
    std::uint32_t alpha[kSize];
    std::int32_t delta[kSize];
    std::int32_t x[kSize];
    int count = 0;
};

// One channel of a run's new colours, on the 16-bit scale, blended in place with the pixels'
// samples as they were, on theirs.
template <bool k8>
void BlendRun(std::uint32_t* __restrict colour, const std::uint32_t* __restrict before,
              const std::uint32_t* __restrict alpha, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t narrowed = k8 ? (colour[i] + 128u) / 257u : colour[i];
        colour[i] = Div65535(alpha[i] * narrowed + (65535u - alpha[i]) * before[i] + 32767u);
    }
}

// The colours of a run: saturation lowered by δ, value raised by half of it, then blended into
// their pixels (blue, green, red; a fourth channel stays).
template <typename Sample>
void FlushGrain(GRAIN_RUN& run, Sample* row, int channels)
{
    constexpr bool k8 = sizeof(Sample) == 1;
    if (run.count == 0)
        return;
    const auto n = static_cast<std::size_t>((run.count + kHSVBatch - 1) / kHSVBatch * kHSVBatch);
    for (auto i = static_cast<std::size_t>(run.count); i < n; ++i)
        run.red[i] = run.green[i] = run.blue[i] = 0;
    RGBToHSV16Batch(run.red, run.green, run.blue, run.hue, run.saturation, run.value, n);
    for (int i = 0; i < run.count; ++i) {
        const std::int32_t delta = run.delta[i]; // |δ| stays below 2^17
        run.saturation[i] = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(run.saturation[i]) - delta, 0, 65535));
        run.value[i] = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(run.value[i]) + delta / 2, 0, 65535));
    }
    HSVToRGB16Batch(run.hue, run.saturation, run.value, run.red, run.green, run.blue, n);
    // The blend a channel at a time over the run, so that it vectorises; then into the pixels.
    std::uint32_t* colours[3] = {run.blue, run.green, run.red};
    for (int c = 0; c < 3; ++c)
        BlendRun<k8>(colours[c], run.before[c], run.alpha, run.count);
    for (int i = 0; i < run.count; ++i) {
        Sample* pixel = row + static_cast<std::ptrdiff_t>(run.x[i]) * channels;
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<Sample>(colours[c][i]);
    }
    run.count = 0;
}

template <typename Sample>
bool TextureRows(const TILE_JOB& tile, const TEXTURE_JOB& job, TileProgressCallback progress)
{
    constexpr bool k8 = sizeof(Sample) == 1;
    const SKIN_TEXTURE_PARAMS& p = *job.params;
    const CSelectedRegion& region = *job.region;
    const int channels = tile.channels;
    const IntRect& strip = tile.strip;
    auto run = std::make_unique<GRAIN_RUN>();
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        auto* row = reinterpret_cast<Sample*>(tile.pixels + static_cast<std::ptrdiff_t>(y) * tile.stride);
        const std::int64_t v = std::int64_t{y} - region.y;
        const auto* mask = reinterpret_cast<const std::uint16_t*>(region.mask.GetData() +
                                                                  static_cast<std::ptrdiff_t>(v) * region.mask.stride);
        const CELL_POSITION cellRow = CellOf(p, v);
        CELL_POSITION cell = CellOf(p, std::int64_t{strip.left} - region.x);
        const std::int64_t cellEnd = p.textureSide; // the walk wraps to the next cell here
        const std::int64_t overlapStart = p.textureSide - p.overlap;
        std::int32_t aimed = -1; // the cell `line` follows; cell indices here are never below 0
        CELL_LINE line{};
        for (std::int32_t x = strip.left; x < strip.right;
             ++x, cell = cell.local + 1 < cellEnd ? CELL_POSITION{cell.index, cell.local + 1}
                                                   : CELL_POSITION{cell.index + 1, p.overlap}) {
            const std::int64_t u = std::int64_t{x} - region.x;
            const std::uint32_t m = mask[u];
            if (m == 0)
                continue;
            Sample* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
            // The blend weight first: black and white take no grain at all.
            const std::uint32_t alpha1 = Div65535(m * static_cast<std::uint32_t>(p.strength) + 32767u);
            std::uint32_t tone;
            if constexpr (k8) {
                const std::uint32_t z = std::min<std::uint32_t>(pixel[channels >= 3 ? 1 : 0], 255u - pixel[channels >= 3 ? 1 : 0]);
                tone = (z * 65535u + 63u) / 127u;
            } else {
                // (65535 z + 16383) / 32767 for z up to 32767, without the division: 65535 z is
                // 2 z 32767 + z, and z + 16383 reaches 32767 from z = 16384 on.
                const std::uint32_t gv = channels >= 3 ? pixel[1] : pixel[0];
                const std::uint32_t z = std::min(gv, 65535u - gv);
                tone = 2 * z + (z >> 14);
            }
            const std::uint32_t alpha = Div65535(alpha1 * tone + 32767u); // alpha1 <= 16384, tone <= 65535
            if (alpha == 0)
                continue;
            // Away from the cell overlaps the sample is the cell's own, with no deepening.
            double g = 0.0;
            std::int64_t sample;
            if (cell.local < overlapStart && cellRow.local < overlapStart) {
                if (cell.index != aimed) {
                    line = CellLine(p, cell.index, cellRow.index, cellRow.local);
                    aimed = cell.index;
                }
                sample = p.texturePixels[line.first + static_cast<std::ptrdiff_t>(cell.local) * line.step];
            } else {
                sample = CellSample(p, cell.index, cellRow.index, cell.local, cellRow.local, g);
            }
            if constexpr (k8)
                sample >>= 8;
            // Outside the cell overlaps (g = 0) the product is the whole number itself.
            const std::int64_t deviation = sample - (k8 ? 127 : 32767);
            const std::int64_t delta = g == 0.0 ? deviation : RoundHalfAway(static_cast<double>(deviation) * (1.0 + g));
            // Work on the 16-bit scale; 8-bit pixels widen and narrow around it.
            const std::uint32_t widen = k8 ? 257u : 1u;
            if (channels >= 3) {
                GRAIN_RUN& r = *run;
                r.red[r.count] = pixel[2] * widen;
                r.green[r.count] = pixel[1] * widen;
                r.blue[r.count] = pixel[0] * widen;
                for (int c = 0; c < 3; ++c)
                    r.before[c][r.count] = pixel[c];
                r.delta[r.count] = static_cast<std::int32_t>(delta * static_cast<std::int64_t>(widen));
                r.alpha[r.count] = alpha;
                r.x[r.count] = x;
                if (++r.count == GRAIN_RUN::kSize)
                    FlushGrain(r, row, channels);
                continue;
            }
            // A grey pixel has no saturation to lower: its value carries the grain.
            const auto value = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
                std::int64_t{pixel[0] * widen} + delta * static_cast<std::int64_t>(widen) / 2, 0, 65535));
            const Sample colour[1] = {static_cast<Sample>(k8 ? (value + 128u) / 257u : value)};
            if constexpr (k8)
                BlendPixel8(pixel, colour, channels, alpha);
            else
                BlendPixel16(pixel, colour, channels, alpha);
        }
        FlushGrain(*run, row, channels);
        if (progress != nullptr)
            progress(static_cast<std::uint32_t>(y - strip.top + 1), static_cast<std::uint32_t>(strip.bottom - strip.top));
    }
    return true;
}

bool TextureWorker8(std::int32_t, TILE_JOB* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback progress)
{
    return TextureRows<std::uint8_t>(*tile, *static_cast<const TEXTURE_JOB*>(userData), progress);
}

bool TextureWorker16(std::int32_t, TILE_JOB* tile, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                     TileProgressCallback progress)
{
    return TextureRows<std::uint16_t>(*tile, *static_cast<const TEXTURE_JOB*>(userData), progress);
}

} // namespace

bool PrepareSkinTextureParams(double faceSize, std::int32_t amount, std::int32_t size, SKIN_TEXTURE_PARAMS& params)
{
    CFunctionTimeCost timing("ImageProcess::PrepareSkinTextureParams");
    const PrecalcData* tables = GetPrecalcData();
    if (tables == nullptr || tables->SkinNoiseTile() == nullptr)
        return false;
    double d = size > 0 ? faceSize * 0.01 * (1.0 + size * 0.01) : faceSize * 0.01 * (1.0 + size * 0.005);
    double a = amount * 0.01;
    if (d < 1.0) {
        a *= d;
        d = 1.0;
    }
    params.strength = static_cast<std::int32_t>(std::clamp(std::nearbyint(a * 0.25 * 65535.0), 0.0, 16384.0));

    // The tile, one 16-bit sample per pixel in rows of 512 samples, is used as it stands when
    // unscaled.
    const std::uint16_t* noise = tables->SkinNoiseTile();
    if (d == 1.0) {
        params.texture.reset();
        params.texturePixels = noise;
        params.textureStride = kTileSide;
        params.textureSide = kTileSide;
        params.overlap = 10;
    } else {
        params.texture = KeptScaledTile(noise, d);
        if (params.texture == nullptr)
            return false;
        params.texturePixels = reinterpret_cast<const std::uint16_t*>(params.texture->GetData());
        params.textureStride = params.texture->stride / 2;
        params.textureSide = params.texture->width;
        params.overlap = (params.textureSide + 25) / 50;
    }
    params.orientationCodes = OrientationCodes();
    return true;
}

bool AddSkinTexture(CImageDataInfo& image, const CSelectedRegion& region, double faceSize, std::int32_t amount,
                    std::int32_t size, TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::AddSkinTexture");
    if (amount == 0)
        return true;
    IntRect box;
    if (!image.IsValid() || !region.IsValid() ||
        !IntersectIntRect(box, region.GetRect(), IntRect{0, 0, image.width, image.height}))
        return false;
    if (image.bytesPerChannel != 1 && image.bytesPerChannel != 2)
        return false;
    SKIN_TEXTURE_PARAMS params;
    if (!PrepareSkinTextureParams(faceSize, amount, size, params) || params.textureSide <= params.overlap)
        return false;
    TEXTURE_JOB job{&params, &region};
    // How much of a row the region covers varies along the face.
    const CSharedTileRows pieces(CSharedTileRows::kPieceRows);
    return RunTiled(image.bytesPerChannel == 2 ? TextureWorker16 : TextureWorker8, true, image, &job, &region,
                    progress);
}

} // namespace ImageProcess
