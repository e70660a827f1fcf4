// The eyebrows of a template-placed face moved onto the darkest band above each eye.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "face/face_lines.h"
#include "face/face_refinement.h"
#include "face/face_rounding.h"

namespace {

// The green values of the three brow samples moved by `offset` along up; how many lie inside.
struct BandReading {
    int inside = 0;
    double high = 0;
    double low = 0;
};

BandReading ReadBand(const CImageDataInfo& image, const CVector (&samples)[3], const CVector& up, double offset)
{
    BandReading r;
    for (const CVector& s : samples) {
        const LandmarkPoint p = RoundToPoint(s + up * offset);
        Vector3d color;
        if (p.x < 0 || p.y < 0 || p.x >= image.width || p.y >= image.height || !image.GetPixelColor(color, p.x, p.y))
            continue;
        r.high = r.inside == 0 ? color.y : std::max(r.high, color.y);
        r.low = r.inside == 0 ? color.y : std::min(r.low, color.y);
        ++r.inside;
    }
    return r;
}

struct BrowSide {
    std::int32_t offset = 0;
    double range = 0;
};

} // namespace

void ReconcileEyebrowOffsets(std::int32_t& left, double leftRange, std::int32_t& right, double rightRange,
                             std::int32_t margin)
{
    if (std::abs(std::int64_t{left} - right) <= margin / 2)
        return;
    if (leftRange >= rightRange)
        left = right;
    else
        right = left;
}

void CFace::RefineEyebrows(const CImageDataInfo& image)
{
    if (profile || !image.IsValid())
        return;
    const std::int32_t m = RoundToInt32(measures.faceSize / 3);
    const CVector& up = measures.upAxis;
    BrowSide found[2];
    for (int side = 0; side < 2; ++side) {
        const LandmarkPoint* B = frontalPoints + (side == 0 ? FRONTAL_LEFT_BROW : FRONTAL_RIGHT_BROW);
        const LandmarkPoint* E = frontalPoints + (side == 0 ? FRONTAL_LEFT_EYE : FRONTAL_RIGHT_EYE);
        const CVector B6 = ToVector(B[6]);
        const double reach = std::min(FaceLine::Along(ToVector(E[2]), measures.rightAxis).DistanceTo(B6),
                                      FaceLine::Along(ToVector(E[3]), measures.rightAxis).DistanceTo(B6));
        const std::int64_t r = RoundToInt32(std::floor(0.5 * reach));
        const CVector samples[3] = {(ToVector(B[1]) + ToVector(B[7])) * 0.5, (ToVector(B[2]) + ToVector(B[6])) * 0.5,
                                    (ToVector(B[3]) + ToVector(B[5])) * 0.5};

        const BandReading atZero = ReadBand(image, samples, up, 0);
        if (atZero.inside == 0)
            return;
        const double range0 = atZero.high - atZero.low;

        // The darkest band within reach, which must be clearly darker than the brightest.
        double peak = 0, best = 1.0;
        BrowSide& s = found[side];
        s.range = range0;
        for (std::int64_t o = -r; o <= r; ++o) {
            const BandReading band = ReadBand(image, samples, up, static_cast<double>(o));
            if (band.inside == 0)
                continue;
            peak = std::max(peak, band.high);
            if (band.inside == 3 && band.high < best) {
                s.offset = static_cast<std::int32_t>(o);
                best = band.high;
                s.range = band.high - band.low;
            }
        }
        // A brow has lighter skin above it, m pixels further up.
        const BandReading above = ReadBand(image, samples, up, static_cast<double>(s.offset) + m);
        if (peak - best < 0.1 || (above.inside > 0 && above.high - best < 0.1)) {
            s.offset = 0;
            s.range = range0;
        }
    }

    ReconcileEyebrowOffsets(found[0].offset, found[0].range, found[1].offset, found[1].range, m);
    for (int side = 0; side < 2; ++side) {
        const std::int32_t o = found[side].offset;
        if (o == 0)
            continue;
        const std::int32_t dx = RoundToInt32(o * up.x), dy = RoundToInt32(o * up.y);
        LandmarkPoint* B = frontalPoints + (side == 0 ? FRONTAL_LEFT_BROW : FRONTAL_RIGHT_BROW);
        for (int k = 0; k < 8; ++k)
            B[k] = {B[k].x + dx, B[k].y + dy};
    }
}
