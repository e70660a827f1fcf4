// The three reshape warps over one frame: per item a rectangle is rebuilt pixel by pixel into
// a scratch buffer (inside the item's area from a bilinear sample of the image, elsewhere as
// it was) and copied back, so the image is only read while an item is being built.
#include "face/reshape_warps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "imageprocess/copy_kernels.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess {
namespace {

struct Frame {
    std::int32_t width;
    std::int32_t height;
    std::int32_t channels;
    std::int32_t stride;
    unsigned char* pixels;
};

// The changed-area mark of an amount fraction u: a full amount marks 65535.
std::uint32_t MarkOf(double u)
{
    const double v = std::nearbyint((1.0 - (u - 1.0) * (u - 1.0)) * 65535.0);
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 65535.0));
}

bool Finite(double a, double b = 0, double c = 0)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// The shift of a moving item: `length` pixels along the direction; false when the direction
// has no length or the numbers are not usable.
bool ShiftAlong(const CVector& direction, double length, CVector& shift)
{
    const double norm = std::hypot(direction.x, direction.y);
    if (!Finite(norm, length) || norm <= 0)
        return false;
    shift = CVector(direction.x / norm * length, direction.y / norm * length);
    return Finite(shift.x, shift.y);
}

// The falloff weight (0..1) at a squared distance relative to the squared radius, below 1.
struct Falloff {
    const std::uint16_t* table;
    double operator()(double relative) const
    {
        const auto index = static_cast<std::int32_t>(std::nearbyint(relative * 65535.0));
        return table[std::clamp(index, 0, 65535)] / 65535.0;
    }
};

const std::uint16_t* FalloffTable()
{
    const PrecalcData* tables = GetPrecalcData();
    return tables == nullptr ? nullptr : tables->Curve16(PCD_CURVE_WARP_FALLOFF);
}

void ResetChanged(CSelectedRegion* changed, const Frame& f)
{
    if (changed == nullptr)
        return;
    if (changed->mask.IsValid() && changed->mask.width == f.width && changed->mask.height == f.height &&
        changed->mask.channels == 1 && changed->mask.bytesPerChannel == 2) {
        for (std::int32_t y = 0; y < f.height; ++y)
            std::fill_n(changed->mask.GetPixelPtr(0, y), static_cast<std::size_t>(f.width) * 2, 0);
        changed->x = 0;
        changed->y = 0;
    } else {
        changed->Create(0, 0, f.width, f.height, 0);
    }
}

// A circle-size item: the source point of each pixel inside the disc.
struct SizeWarp {
    double cx = 0, cy = 0, r2 = 0, k0 = 0;
    bool enlarge = false;

    bool Prepare(const CIRCLE_SIZE_ITEM& item, IntRect& rect, double& u)
    {
        const double r = std::max(item.radius, 0.0);
        if (!Finite(r, item.scale) || r == 0)
            return false;
        // The scale is limited by the radius as well as from below.
        const double m = std::min(std::max(item.scale, 0.001), r);
        if (m == 1)
            return false;
        const std::int32_t a = std::clamp(item.amount, 0, 100);
        if (a == 0)
            return false;
        u = a * 0.01;
        cx = item.x;
        cy = item.y;
        r2 = r * r;
        enlarge = m > 1;
        k0 = enlarge ? (1 - 1 / m) * u : (1 / m - 1) * (a / 100.0);
        rect = {static_cast<std::int32_t>(std::floor(cx - r)), static_cast<std::int32_t>(std::floor(cy - r)),
                static_cast<std::int32_t>(std::ceil(cx - r + 2 * r)),
                static_cast<std::int32_t>(std::ceil(cy - r + 2 * r))};
        return true;
    }
    bool Source(double x, double y, double& sx, double& sy) const
    {
        const double dx = cx - x, dy = cy - y;
        const double d2 = dx * dx + dy * dy;
        if (!(d2 < r2))
            return false;
        const double k = k0 * (r2 - d2) / r2;
        // Enlarging samples towards the centre, shrinking away from it.
        sx = enlarge ? x + k * dx : x - k * dx;
        sy = enlarge ? y + k * dy : y - k * dy;
        return true;
    }
};

// A circle-move item: the disc around the moved centre takes its content from behind.
struct MoveWarp {
    explicit MoveWarp(const std::uint16_t* table) : falloff{table} {}
    Falloff falloff;
    double fx = 0, fy = 0, r2 = 0;
    CVector shift;

    bool Prepare(const CIRCLE_MOVE_ITEM& item, IntRect& rect, double& u)
    {
        const double r = std::max(item.radius, 0.0);
        if (!Finite(r, item.maxShift) || r == 0)
            return false;
        const std::int32_t a = std::clamp(item.amount, 0, 100);
        if (a <= 0)
            return false;
        u = a / 100.0;
        const double s = std::min(std::max(u * item.maxShift, 0.0), r);
        if (s == 0 || !ShiftAlong(item.direction, s, shift))
            return false;
        fx = item.x + shift.x;
        fy = item.y + shift.y;
        r2 = r * r;
        rect = {static_cast<std::int32_t>(std::floor(fx - r)), static_cast<std::int32_t>(std::floor(fy - r)),
                static_cast<std::int32_t>(std::ceil(fx - r + 2 * r)),
                static_cast<std::int32_t>(std::ceil(fy - r + 2 * r))};
        return true;
    }
    bool Source(double x, double y, double& sx, double& sy) const
    {
        const double d2 = (fx - x) * (fx - x) + (fy - y) * (fy - y);
        if (!(d2 < r2))
            return false;
        const double w = falloff(d2 / r2);
        sx = x - w * shift.x;
        sy = y - w * shift.y;
        return true;
    }
};

// A rect-circle-move item: the capsule around the segment takes its content from behind.
struct CapsuleWarp {
    explicit CapsuleWarp(const std::uint16_t* table) : falloff{table} {}
    Falloff falloff;
    double x0 = 0, y0 = 0, ex = 0, ey = 0, length2 = 0, r2 = 0;
    CVector shift;

    bool Prepare(const RECT_CIRCLE_MOVE_ITEM& item, IntRect& rect, double& u)
    {
        const double r = std::max(item.radius, 0.0);
        if (!Finite(r, item.maxShift) || r == 0)
            return false;
        u = item.amount / 100.0;
        const double s = std::min(std::max(u * item.maxShift, 0.0), r);
        if (s == 0 || !ShiftAlong(item.direction, s, shift))
            return false;
        x0 = item.x0;
        y0 = item.y0;
        ex = static_cast<double>(item.x1) - item.x0;
        ey = static_cast<double>(item.y1) - item.y0;
        length2 = ex * ex + ey * ey;
        r2 = r * r;
        rect = {static_cast<std::int32_t>(std::min(std::floor(item.x0 - r), std::floor(item.x1 - r))),
                static_cast<std::int32_t>(std::min(std::floor(item.y0 - r), std::floor(item.y1 - r))),
                static_cast<std::int32_t>(std::max(std::ceil(item.x0 - r + 2 * r), std::ceil(item.x1 - r + 2 * r))),
                static_cast<std::int32_t>(std::max(std::ceil(item.y0 - r + 2 * r), std::ceil(item.y1 - r + 2 * r)))};
        return true;
    }
    bool Source(double x, double y, double& sx, double& sy) const
    {
        const double px = x - x0, py = y - y0;
        double q;
        if (length2 == 0) {
            q = px * px + py * py; // a segment of one point is a disc
        } else {
            const double cross = px * ey - py * ex;
            const double line2 = cross * cross / length2; // squared distance to the line
            if (!(line2 < r2))
                return false;
            const double t = (px * ex + py * ey) / length2;
            if (t < 0)
                q = px * px + py * py;
            else if (t > 1)
                q = (px - ex) * (px - ex) + (py - ey) * (py - ey);
            else
                q = line2;
        }
        if (!(q < r2))
            return false;
        const double w = falloff(q / r2);
        sx = x - w * shift.x;
        sy = y - w * shift.y;
        return true;
    }
};

template <typename T>
void Sample(const Frame& f, double x, double y, T* out)
{
    if constexpr (sizeof(T) == 2)
        SampleBilinearMirror16(f.width, f.height, f.channels, f.stride, f.pixels, x, y, out);
    else
        SampleBilinearMirror8(f.width, f.height, f.channels, f.stride, f.pixels, x, y, out);
}

template <typename T, typename Warp, typename Item>
bool RunWarp(const Frame& f, const Item* items, std::int32_t count, CSelectedRegion* changed, Warp warp,
             const char* debugName)
{
    ResetChanged(changed, f);
    if (items == nullptr || f.pixels == nullptr || f.channels < 1 || f.channels > 4)
        return true;
    const bool marking = changed != nullptr && changed->mask.IsValid();
    std::vector<T> scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto started = std::chrono::steady_clock::now();
        IntRect rect;
        double u = 0;
        if (!warp.Prepare(items[i], rect, u))
            continue;
        if (!IntersectIntRect(rect, rect, IntRect{0, 0, f.width, f.height}))
            continue;
        const std::uint32_t mark = MarkOf(u);
        const std::int32_t w = rect.Width(), h = rect.Height(), n = f.channels;
        scratch.resize(static_cast<std::size_t>(w) * h * n);
        for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
            T* out = scratch.data() + static_cast<std::size_t>(y - rect.top) * w * n;
            const T* row = reinterpret_cast<const T*>(f.pixels + static_cast<std::ptrdiff_t>(y) * f.stride);
            auto* maskRow = marking ? reinterpret_cast<std::uint16_t*>(changed->mask.GetPixelPtr(0, y)) : nullptr;
            for (std::int32_t x = rect.left; x < rect.right; ++x, out += n) {
                double sx, sy;
                if (!warp.Source(x, y, sx, sy)) {
                    std::copy_n(row + static_cast<std::ptrdiff_t>(x) * n, n, out);
                    continue;
                }
                Sample(f, sx, sy, out);
                if (maskRow != nullptr)
                    maskRow[x] = static_cast<std::uint16_t>(std::min<std::uint32_t>(maskRow[x] + mark, 65535));
            }
        }
        const std::int32_t scratchStride = w * n * static_cast<std::int32_t>(sizeof(T));
        const auto copy = sizeof(T) == 2 ? CopyConvertRect16 : CopyConvertRect8;
        copy(w, h, n, scratchStride, reinterpret_cast<const unsigned char*>(scratch.data()), f.width, f.height,
             f.stride, f.pixels, rect.left, rect.top, 0, 0, w, h, nullptr, false);
        if (debugName != nullptr) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  started);
            DebugPrint("[DEBUG][ImageProcess::%s]Cycle %d: %dms\n", debugName, i, static_cast<int>(ms.count()));
        }
    }
    return true;
}

} // namespace

bool CircleSize16(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                  unsigned char* pixels, const CIRCLE_SIZE_ITEM* items, std::int32_t count, CSelectedRegion* changed)
{
    return RunWarp<std::uint16_t>({width, height, channels, stride, pixels}, items, count, changed, SizeWarp{},
                                  nullptr);
}

bool CircleSize8(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                 unsigned char* pixels, const CIRCLE_SIZE_ITEM* items, std::int32_t count, CSelectedRegion* changed)
{
    return RunWarp<std::uint8_t>({width, height, channels, stride, pixels}, items, count, changed, SizeWarp{},
                                 nullptr);
}

bool CircleMove16(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                  unsigned char* pixels, const CIRCLE_MOVE_ITEM* items, std::int32_t count, CSelectedRegion* changed)
{
    const std::uint16_t* table = FalloffTable();
    return table != nullptr && RunWarp<std::uint16_t>({width, height, channels, stride, pixels}, items, count,
                                                      changed, MoveWarp(table), "CircleMove");
}

bool CircleMove8(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                 unsigned char* pixels, const CIRCLE_MOVE_ITEM* items, std::int32_t count, CSelectedRegion* changed)
{
    const std::uint16_t* table = FalloffTable();
    return table != nullptr && RunWarp<std::uint8_t>({width, height, channels, stride, pixels}, items, count,
                                                     changed, MoveWarp(table), "CircleMove");
}

bool RectCircleMove16(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                      unsigned char* pixels, const RECT_CIRCLE_MOVE_ITEM* items, std::int32_t count,
                      CSelectedRegion* changed)
{
    const std::uint16_t* table = FalloffTable();
    return table != nullptr && RunWarp<std::uint16_t>({width, height, channels, stride, pixels}, items, count,
                                                      changed, CapsuleWarp(table), "RectCircleMove");
}

bool RectCircleMove8(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                     unsigned char* pixels, const RECT_CIRCLE_MOVE_ITEM* items, std::int32_t count,
                     CSelectedRegion* changed)
{
    const std::uint16_t* table = FalloffTable();
    return table != nullptr && RunWarp<std::uint8_t>({width, height, channels, stride, pixels}, items, count,
                                                     changed, CapsuleWarp(table), "RectCircleMove");
}

} // namespace ImageProcess
