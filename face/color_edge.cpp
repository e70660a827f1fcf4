// Colour edges along a line of samples, and the lid curvature chosen from the edges found on a
// lid.
#include <cmath>
#include <vector>

#include "face/face_refinement.h"
#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The colour at (x, y) on the 16-bit scale, red, green, blue in [0, 1]; an 8-bit image is read
// on the same scale.
Rgb SampleColor(const CImageDataInfo& image, double x, double y)
{
    std::uint16_t s[4] = {};
    if (image.bytesPerChannel == 2) {
        ImageProcess::SampleBilinearMirror16(image.width, image.height, image.channels, image.stride,
                                             image.GetData(), x, y, s);
    } else {
        std::uint8_t s8[4] = {};
        ImageProcess::SampleBilinearMirror8(image.width, image.height, image.channels, image.stride, image.GetData(),
                                            x, y, s8);
        for (int k = 0; k < 4; ++k)
            s[k] = static_cast<std::uint16_t>(s8[k] * 257);
    }
    if (image.channels < 3)
        return {s[0] / 65535.0, s[0] / 65535.0, s[0] / 65535.0};
    return {s[2] / 65535.0, s[1] / 65535.0, s[0] / 65535.0};
}

struct Hsv {
    double h = 0, s = 0, v = 0;
};

Hsv MeanHsv(const Rgb& sum, int count)
{
    Hsv out;
    RGBToHSV(sum.r / count, sum.g / count, sum.b / count, out.h, out.s, out.v);
    return out;
}

} // namespace

bool FindColorEdge(TPoint<double>& out, std::int32_t& edgeMode, const CImageDataInfo& image, std::int32_t n,
                   const TPoint<double>& start, const CVector& direction, std::int32_t window)
{
    const std::int32_t W = window;
    if (W <= 0 || n < 0 || (n + 1) / 2 < W)
        return false;
    if (!image.IsValid() || (image.bytesPerChannel != 1 && image.bytesPerChannel != 2))
        return false;

    // Prefix sums of the colours, so that each window's sum is a difference.
    std::vector<Rgb> sums(static_cast<std::size_t>(n) + 2);
    for (std::int32_t i = 0; i <= n; ++i) {
        const Rgb c = SampleColor(image, start.x + i * direction.x, start.y + i * direction.y);
        const Rgb& before = sums[i];
        sums[i + 1] = {before.r + c.r, before.g + c.g, before.b + c.b};
    }
    const auto windowSum = [&](std::int32_t first) {
        const Rgb &a = sums[first], &b = sums[first + W];
        return Rgb{b.r - a.r, b.g - a.g, b.b - a.b};
    };

    double peak = 0;
    for (std::int32_t k = 0; k == 0 || k < n - 2 * W; ++k) {
        const Hsv A = MeanHsv(windowSum(k), W);
        const Hsv B = MeanHsv(windowSum(k + W), W);
        double dh = std::abs(A.h - B.h);
        if (dh > 180)
            dh = 360 - dh;
        double score = ((A.s + B.s) / 2 * dh) / 10 + std::abs(A.v - B.v) / 0.2;
        if ((A.v + B.v) / 2 > 0.1)
            score += std::abs(A.s - B.s) / 0.2;
        if (score <= 1)
            continue;
        const std::int32_t type = A.v > B.v ? 1 : (A.v < B.v ? 2 : 3);
        if ((type & edgeMode) != type)
            continue;
        if (score >= peak) {
            peak = score;
        } else if (peak >= 1.2) {
            edgeMode = type;
            const std::int32_t boundary = W + k - 1;
            out = {start.x + boundary * direction.x, start.y + boundary * direction.y};
            return true;
        } else {
            peak = 0;
        }
    }
    return false;
}

double SelectLidCurvature(CFace::EYE_SAMPLE_POINT** list, std::int32_t count, std::int32_t goodCount)
{
    if (list == nullptr || count <= 0)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
        for (std::int32_t j = i + 1; j < count; ++j)
            if (std::abs(list[j]->f) > std::abs(list[i]->f))
                std::swap(list[i], list[j]);

    std::int32_t memberGroup = 100;
    std::int32_t members = goodCount;
    if (goodCount < 3) {
        // Clusters of neighbouring plausible curvatures; the largest one decides.
        std::int32_t cluster = 0, size = 0, bestCluster = 0, bestSize = 0;
        double previous = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const double f = std::abs(list[i]->f);
            if (f < 0.3 || f > 2)
                continue;
            if (cluster == 0 || previous - f > 0.1) {
                ++cluster;
                size = 0;
            }
            previous = f;
            list[i]->group = cluster;
            if (++size > bestSize) {
                bestSize = size;
                bestCluster = cluster;
            }
        }
        if (bestSize < 3)
            return 0;
        memberGroup = bestCluster;
        members = bestSize;
    }

    std::int32_t position = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const CFace::EYE_SAMPLE_POINT& s = *list[i];
        if (s.group != memberGroup)
            continue;
        DebugPrint("Eye Sample Point: x=%.1f, y=%.1f, xn=%.2f, yn=%.2f, f=%.2f\n", s.x, s.y, s.xn, s.yn, s.f);
        if (position++ == members / 2)
            return s.f;
    }
    return 0;
}
