#include "face/blemish_removal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "face/heal_pixels.h"
#include "face/healing_mesh.h"
#include "face/ring_gaps.h"
#include "foundation/locks.h"

namespace ImageProcess {
namespace {

constexpr int kRing = 8;
// The unit directions -67.5° + k × 45°, and the octagon around the unit circle along them
// (1 / cos 22.5° out).
constexpr double kSin = 0.3826834323650898;
constexpr double kCos = 0.9238795325112867;
constexpr double kDirections[kRing][2] = {{kSin, -kCos}, {kCos, -kSin}, {kCos, kSin},   {kSin, kCos},
                                          {-kSin, kCos}, {-kCos, kSin}, {-kCos, -kSin}, {-kSin, -kCos}};
constexpr double kTan = 0.41421356237309503;
constexpr double kOctagon[kRing][2] = {{kTan, -1}, {1, -kTan}, {1, kTan},   {kTan, 1},
                                       {-kTan, 1}, {-1, kTan}, {-1, -kTan}, {-kTan, -1}};
constexpr double kOctagonReach = 1.082392200292394;
// The patch is opaque out to this share of the squared radius, then fades to the rim.
constexpr double kSolidShare = 0.6;

win32_lock g_blemishLock;

std::int64_t Round(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

bool Usable(const CImageDataInfo& image)
{
    return image.IsValid(true) && (image.bytesPerChannel == 1 || image.bytesPerChannel == 2);
}

// A radius the passes can work with: finite and no larger than the picture.
bool SaneRadius(double radius, const CImageDataInfo& image)
{
    return std::isfinite(radius) && radius <= static_cast<double>(std::max(image.width, image.height));
}

// The eight border values of the spot of radius r at (cx, cy); points off the image read 32767.
void ReadBorder(const CImageDataInfo& image, double cx, double cy, double r, std::uint32_t border[kRing][3])
{
    for (int k = 0; k < kRing; ++k) {
        const std::int64_t x = Round(cx + r * kDirections[k][0]);
        const std::int64_t y = Round(cy + r * kDirections[k][1]);
        if (InImage(image, x, y))
            ReadPixel16(image, x, y, border[k]);
        else
            std::fill(border[k], border[k] + 3, 32767u);
    }
}

// The rounded mean of the pixel nearest (px, py) and its four neighbours, of those inside the
// image; false when none is.
bool FivePointAverage(const CImageDataInfo& image, double px, double py, std::uint32_t average[3])
{
    constexpr int kOffsets[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const std::int64_t x = Round(px), y = Round(py);
    std::uint32_t sum[3] = {0, 0, 0};
    std::uint32_t n = 0;
    for (const auto& offset : kOffsets) {
        if (!InImage(image, x + offset[0], y + offset[1]))
            continue;
        std::uint32_t value[3];
        ReadPixel16(image, x + offset[0], y + offset[1], value);
        for (int c = 0; c < 3; ++c)
            sum[c] += value[c];
        ++n;
    }
    if (n == 0)
        return false;
    for (int c = 0; c < 3; ++c)
        average[c] = (sum[c] + n / 2) / n;
    return true;
}

// Where one spot is healed: the destination itself, or a copy of the spot's surroundings
// when they reach beyond it. Pixel (x, y) of the source is pixel (x - left, y - top) here.
struct WorkingImage {
    CImageDataInfo* image = nullptr;
    std::int32_t left = 0;
    std::int32_t top = 0;
    CImageDataInfo temporary;
};

struct Spot {
    double x, y;   // centre
    double sx, sy; // source centre
    double r;
    double opacity;
};

template <typename Sample>
void PastePatch(const Spot& spot, const CImageDataInfo& source, WorkingImage& work, const HEAL_SAMPLE ratios[kRing])
{
    HEAL_SAMPLE mean;
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < kRing; ++k)
            sum += ratios[k].value[c];
        mean.value[c] = sum / kRing;
    }
    const double reach = spot.r * kOctagonReach;
    const std::int64_t boxLeft = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(spot.sx - reach)), 0);
    const std::int64_t boxTop = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(spot.sy - reach)), 0);
    const std::int64_t boxRight = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(spot.sx + reach)), source.width);
    const std::int64_t boxBottom = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(spot.sy + reach)), source.height);
    if (boxLeft >= boxRight || boxTop >= boxBottom)
        return;
    const std::int64_t shiftX = Round(spot.x - spot.sx) - work.left;
    const std::int64_t shiftY = Round(spot.y - spot.sy) - work.top;
    CImageDataInfo& target = *work.image;
    const int colours = source.channels >= 3 ? 3 : 1;
    const std::int64_t boxWidth = boxRight - boxLeft;
    std::vector<char> handled(static_cast<std::size_t>(boxWidth * (boxBottom - boxTop)), 0);
    const double r2 = spot.r * spot.r;

    double corners[kRing][2];
    for (int k = 0; k < kRing; ++k) {
        corners[k][0] = spot.sx + spot.r * kOctagon[k][0];
        corners[k][1] = spot.sy + spot.r * kOctagon[k][1];
    }
    for (int k = 0; k < kRing; ++k) {
        const int previous = (k + kRing - 1) % kRing;
        const double* a = corners[k];
        const double* b = corners[previous];
        const std::int64_t left = std::max<std::int64_t>(boxLeft, static_cast<std::int64_t>(std::floor(std::min({spot.sx, a[0], b[0]}))));
        const std::int64_t right = std::min<std::int64_t>(boxRight, static_cast<std::int64_t>(std::ceil(std::max({spot.sx, a[0], b[0]}))) + 1);
        const std::int64_t top = std::max<std::int64_t>(boxTop, static_cast<std::int64_t>(std::floor(std::min({spot.sy, a[1], b[1]}))));
        const std::int64_t bottom = std::min<std::int64_t>(boxBottom, static_cast<std::int64_t>(std::ceil(std::max({spot.sy, a[1], b[1]}))) + 1);
        for (std::int64_t y = top; y < bottom; ++y)
            for (std::int64_t x = left; x < right; ++x) {
                char& mark = handled[static_cast<std::size_t>((y - boxTop) * boxWidth + (x - boxLeft))];
                if (mark || !InImage(target, x + shiftX, y + shiftY))
                    continue;
                const double dx = static_cast<double>(x) - spot.sx, dy = static_cast<double>(y) - spot.sy;
                const double d2 = dx * dx + dy * dy;
                if (d2 > r2) {
                    mark = 1;
                    continue;
                }
                const std::uint32_t code = BarycentricCode(spot.sx, spot.sy, a[0], a[1], b[0], b[1], double(x), double(y));
                if (code == 0)
                    continue;
                mark = 1;
                const float wc = static_cast<float>(code & 1023u);
                const float wk = static_cast<float>((code >> 10) & 1023u);
                const float wp = static_cast<float>((code >> 20) & 1023u);
                const float total = wc + wk + wp;
                const double q = d2 / r2;
                const double fade = q <= kSolidShare ? 1.0 : 1.0 - (q - kSolidShare) / (1.0 - kSolidShare);
                const auto alpha = static_cast<std::uint32_t>(std::clamp(std::nearbyint(fade * spot.opacity * 65535.0), 0.0, 65535.0));
                std::uint32_t value[3];
                ReadPixel16(source, x, y, value);
                auto* pixel = reinterpret_cast<Sample*>(target.GetData() + (y + shiftY) * target.stride) +
                              (x + shiftX) * target.channels;
                for (int c = 0; c < colours; ++c) {
                    const float ratio =
                        (wk * ratios[k].value[c] + wc * mean.value[c] + wp * ratios[previous].value[c]) / total;
                    const double healed = std::clamp(std::nearbyint(static_cast<double>(value[c]) * ratio), 0.0, 65535.0);
                    PutHealed(pixel[c], static_cast<std::uint32_t>(healed), alpha);
                }
            }
    }
}

void RemoveOne(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t destinationX,
               std::int32_t destinationY, const BLEMISH& blemish)
{
    // The records come from the tool's saved state: take nothing on trust.
    if (!SaneRadius(blemish.radius, source) || !std::isfinite(blemish.opacity))
        return;
    const Spot spot{double(blemish.x), double(blemish.y), double(blemish.sourceX), double(blemish.sourceY),
                    std::max(blemish.radius, 0.0), std::clamp(blemish.opacity, 0.0, 1.0)};
    if (spot.r == 0.0 || (blemish.x == blemish.sourceX && blemish.y == blemish.sourceY))
        return;

    // A spot whose box misses the source has nothing to change (and its box might not fit
    // in 32 bits).
    const double reach = spot.r * kOctagonReach;
    const double left = std::floor(spot.x - reach) - 1.0, top = std::floor(spot.y - reach) - 1.0;
    const double right = std::ceil(spot.x + reach) + 1.0, bottom = std::ceil(spot.y + reach) + 1.0;
    if (right <= 0.0 || bottom <= 0.0 || left >= source.width || top >= source.height)
        return;
    const IntRect box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                      static_cast<std::int32_t>(bottom)};
    const IntRect shown{destinationX, destinationY, destinationX + destination.width, destinationY + destination.height};
    WorkingImage work;
    if (box.left >= shown.left && box.top >= shown.top && box.right <= shown.right && box.bottom <= shown.bottom) {
        work.image = &destination;
        work.left = destinationX;
        work.top = destinationY;
    } else {
        IntRect cut;
        if (!IntersectIntRect(cut, box, IntRect{0, 0, source.width, source.height}) ||
            !work.temporary.New(cut.Width(), cut.Height(), source.channels, source.bytesPerChannel))
            return;
        source.CopyRect(work.temporary, 0, 0, cut.left, cut.top, cut.Width(), cut.Height());
        // What earlier spots left in the destination is part of the picture too.
        destination.CopyRect(work.temporary, shown.left - cut.left, shown.top - cut.top, 0, 0, destination.width,
                             destination.height);
        work.image = &work.temporary;
        work.left = cut.left;
        work.top = cut.top;
    }

    HEAL_SAMPLE ratios[kRing];
    std::vector<char> present(kRing, 0);
    for (int k = 0; k < kRing; ++k) {
        std::uint32_t a[3], b[3];
        if (!FivePointAverage(*work.image, spot.x + spot.r * kDirections[k][0] - work.left,
                              spot.y + spot.r * kDirections[k][1] - work.top, a) ||
            !FivePointAverage(source, spot.sx + spot.r * kDirections[k][0], spot.sy + spot.r * kDirections[k][1], b))
            continue;
        for (int c = 0; c < 3; ++c)
            ratios[k].value[c] = static_cast<float>(a[c]) / static_cast<float>(b[c] < 2 ? 1 : b[c]);
        present[k] = 1;
    }
    const bool anyRatio = FillRingGaps(present, [&ratios](std::size_t m, std::size_t i, std::size_t j, std::size_t h,
                                                          std::size_t l, std::size_t span) {
        for (int c = 0; c < 3; ++c)
            ratios[m].value[c] = (static_cast<float>(l) * ratios[i].value[c] + static_cast<float>(h) * ratios[j].value[c]) /
                                 static_cast<float>(span);
    });
    if (!anyRatio)
        return;

    if (source.bytesPerChannel == 2)
        PastePatch<std::uint16_t>(spot, source, work, ratios);
    else
        PastePatch<std::uint8_t>(spot, source, work, ratios);
    if (work.image == &work.temporary)
        work.temporary.CopyRect(destination, work.left - destinationX, work.top - destinationY, 0, 0,
                                work.temporary.width, work.temporary.height);
}

} // namespace

bool FindBlemishSource(BLEMISH& blemish, const CImageDataInfo& image)
{
    if (!Usable(image) || !SaneRadius(blemish.radius, image))
        return false;
    const double r = blemish.radius;
    const double x = blemish.x, y = blemish.y;
    std::uint32_t spot[kRing][3];
    ReadBorder(image, x, y, r, spot);

    double candidates[12][2];
    for (int k = 0; k < kRing; ++k) {
        candidates[k][0] = x + 2.0 * r * kDirections[k][0];
        candidates[k][1] = y + 2.0 * r * kDirections[k][1];
    }
    const double axes[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int k = 0; k < 4; ++k) {
        candidates[kRing + k][0] = x + 2.0 * r * axes[k][0];
        candidates[kRing + k][1] = y + 2.0 * r * axes[k][1];
    }
    int best = 0;
    std::uint32_t bestScore = UINT32_MAX;
    for (int i = 0; i < 12; ++i) {
        std::uint32_t border[kRing][3];
        ReadBorder(image, candidates[i][0], candidates[i][1], r, border);
        std::uint32_t score = 0;
        for (int c = 0; c < 3; ++c) {
            std::uint32_t largest = 0;
            for (int k = 0; k < kRing; ++k)
                largest = std::max(largest, border[k][c] > spot[k][c] ? border[k][c] - spot[k][c] : spot[k][c] - border[k][c]);
            score += largest;
        }
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    constexpr double kLow = INT32_MIN, kHigh = INT32_MAX;
    blemish.sourceX = static_cast<std::int32_t>(Round(std::clamp(candidates[best][0], kLow, kHigh)));
    blemish.sourceY = static_cast<std::int32_t>(Round(std::clamp(candidates[best][1], kLow, kHigh)));
    return true;
}

bool RemoveBlemishes(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t destinationX,
                     std::int32_t destinationY, const BLEMISH* blemishes, std::int32_t count)
{
    if (!Usable(destination) || !Usable(source) || source.width < destination.width ||
        source.height < destination.height || source.channels != destination.channels ||
        source.bytesPerChannel != destination.bytesPerChannel)
        return false;
    if (count == 0)
        return true;
    if (blemishes == nullptr || count < 0)
        return false;
    life_lock hold(g_blemishLock);
    for (std::int32_t i = 0; i < count; ++i)
        RemoveOne(destination, source, destinationX, destinationY, blemishes[i]);
    return true;
}

} // namespace ImageProcess
