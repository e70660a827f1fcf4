#include "nivra/iris_locator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nivra {

namespace {

// Below these the image says too little about where the iris is.
constexpr double MIN_EYE_WIDTH = 10.0;         // pixels, corner to corner
constexpr double MIN_OPENING_PER_WIDTH = 0.18; // lid to lid, against the eye's width
constexpr double MIN_VISIBLE_DISC = 0.35;      // part of an iris disc inside the opening
constexpr int MIN_VISIBLE_RING = 5;            // pixels of the whites round a disc
constexpr double MIN_CONTRAST = 15.0;          // grey levels between the whites and the iris

constexpr double OPENING_INSET = 0.85; // the opening sampled, against the outline
constexpr double RING_REACH = 1.6;     // the whites round an iris, in iris radii
constexpr double TIE_LEVELS = 3.0;     // grey levels within which two candidates are as good

// Even-odd test against a closed outline.
bool InsidePolygon(const ShapePoint* polygon, int count, double x, double y)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const ShapePoint& a = polygon[i];
        const ShapePoint& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The pixels round the eye: their grey and whether they lie inside the opening, so that every
// candidate reads plain arrays.
struct Patch {
    long left = 0, top = 0, width = 0, height = 0;
    std::vector<int> grey;
    std::vector<unsigned char> inside;

    int Index(long x, long y) const { return static_cast<int>((y - top) * width + (x - left)); }
};

struct Mean {
    long sum = 0;
    int count = 0;
    double Value() const { return static_cast<double>(sum) / count; }
};

// The mean grey of the opening's pixels at the offsets (relative indices) from a centre.
Mean MeanInside(const Patch& patch, int centre, const std::vector<int>& offsets)
{
    Mean mean;
    for (const int offset : offsets) {
        const int i = centre + offset;
        if (patch.inside[i]) {
            mean.sum += patch.grey[i];
            ++mean.count;
        }
    }
    return mean;
}

// Relative indices of the patch's pixels whose distance from the centre lies in (inner, outer].
std::vector<int> Annulus(const Patch& patch, double inner, double outer)
{
    std::vector<int> offsets;
    const long reach = static_cast<long>(std::floor(outer));
    for (long dy = -reach; dy <= reach; ++dy)
        for (long dx = -reach; dx <= reach; ++dx) {
            const double d2 = static_cast<double>(dx * dx + dy * dy);
            if (d2 <= outer * outer && (inner < 0 || d2 > inner * inner))
                offsets.push_back(static_cast<int>(dy * patch.width + dx));
        }
    return offsets;
}

} // namespace

IrisEstimate LocateIris(const GreyImage* image, const EyeOutline& eye)
{
    IrisEstimate estimate;
    estimate.centre = 0.25 * (eye.upperOuter + eye.upperInner + eye.lowerOuter + eye.lowerInner);
    const ShapePoint axis = eye.inner - eye.outer;
    const double width = std::hypot(axis.x, axis.y);
    estimate.radius = IRIS_RADIUS_PER_EYE_WIDTH * width;

    if (image == nullptr || image->Empty() || !(width >= MIN_EYE_WIDTH))
        return estimate;
    const double opening = (Distance(eye.upperOuter, eye.lowerOuter) + Distance(eye.upperInner, eye.lowerInner)) / 2;
    if (opening < MIN_OPENING_PER_WIDTH * width)
        return estimate;

    // Pixels count inside the opening drawn a little inwards from the lid points, which often
    // sit on the lashes or on the skin beside the lid.
    const ShapePoint outline[6] = {eye.outer, eye.upperOuter, eye.upperInner, eye.inner, eye.lowerInner, eye.lowerOuter};
    const ShapePoint hub = Midpoint(eye.outer, eye.inner);
    ShapePoint polygon[6];
    double left = hub.x, right = hub.x, top = hub.y, bottom = hub.y;
    for (int i = 0; i < 6; ++i) {
        polygon[i] = hub + OPENING_INSET * (outline[i] - hub);
        left = std::min(left, outline[i].x);
        right = std::max(right, outline[i].x);
        top = std::min(top, outline[i].y);
        bottom = std::max(bottom, outline[i].y);
    }
    const double r = estimate.radius;
    const double reach = RING_REACH * r;
    Patch patch;
    patch.left = static_cast<long>(std::floor(left - reach)) - 1;
    patch.top = static_cast<long>(std::floor(top - reach)) - 1;
    const long patchRight = static_cast<long>(std::ceil(right + reach)) + 1;
    const long patchBottom = static_cast<long>(std::ceil(bottom + reach)) + 1;
    if (patch.left < 0 || patch.top < 0 || patchRight >= image->width || patchBottom >= image->height)
        return estimate;
    patch.width = patchRight - patch.left + 1;
    patch.height = patchBottom - patch.top + 1;
    patch.grey.resize(static_cast<size_t>(patch.width * patch.height));
    patch.inside.resize(patch.grey.size());
    for (long y = patch.top; y <= patchBottom; ++y)
        for (long x = patch.left; x <= patchRight; ++x) {
            patch.grey[patch.Index(x, y)] = image->At(x, y);
            patch.inside[patch.Index(x, y)] = InsidePolygon(polygon, 6, static_cast<double>(x), static_cast<double>(y));
        }

    // Candidate centres lie along the eye's axis over its middle part, and across it over the
    // middle of the opening. The best is the disc of iris size, visible enough, that is darkest
    // against the whites round it. An iris taller than the opening scores as well a little
    // higher or lower, so among candidates within a few grey levels of the best the one nearest
    // the middle of the opening is taken.
    const std::vector<int> disc = Annulus(patch, -1, r);
    const std::vector<int> ring = Annulus(patch, r, reach);
    struct Candidate {
        long x, y;
        double score;
        double irisMean;
        double offMiddle;
    };
    std::vector<Candidate> candidates;
    const ShapePoint along = (1.0 / width) * axis;
    const ShapePoint across = {-along.y, along.x};
    const ShapePoint fromOuter = estimate.centre - eye.outer;
    const double middleAcross = fromOuter.x * across.x + fromOuter.y * across.y;
    const double acrossReach = opening / 3;
    double bestScore = 1e300;
    for (long y = static_cast<long>(std::ceil(top)); y <= static_cast<long>(bottom); ++y)
        for (long x = static_cast<long>(std::ceil(left)); x <= static_cast<long>(right); ++x) {
            const ShapePoint offset = ShapePoint{static_cast<double>(x), static_cast<double>(y)} - eye.outer;
            const double t = offset.x * along.x + offset.y * along.y;
            const double s = offset.x * across.x + offset.y * across.y;
            if (t < 0.2 * width || t > 0.8 * width || std::abs(s - middleAcross) > acrossReach)
                continue;
            const int centre = patch.Index(x, y);
            const Mean iris = MeanInside(patch, centre, disc);
            if (iris.count == 0 || iris.count < MIN_VISIBLE_DISC * static_cast<double>(disc.size()))
                continue;
            const Mean whites = MeanInside(patch, centre, ring);
            if (whites.count < MIN_VISIBLE_RING)
                continue;
            const double score = iris.Value() - whites.Value();
            candidates.push_back({x, y, score, iris.Value(), std::abs(s - middleAcross)});
            bestScore = std::min(bestScore, score);
        }
    const Candidate* chosen = nullptr;
    for (const Candidate& candidate : candidates)
        if (candidate.score <= bestScore + TIE_LEVELS &&
            (chosen == nullptr || candidate.offMiddle < chosen->offMiddle ||
             (candidate.offMiddle == chosen->offMiddle && candidate.score < chosen->score)))
            chosen = &candidate;
    if (chosen == nullptr)
        return estimate;

    // The rest of the opening must be clearly brighter, or what was found is not an iris.
    Mean rest;
    for (long y = patch.top; y <= patchBottom; ++y)
        for (long x = patch.left; x <= patchRight; ++x) {
            const long dx = x - chosen->x, dy = y - chosen->y;
            const int i = patch.Index(x, y);
            if (patch.inside[i] && static_cast<double>(dx * dx + dy * dy) > r * r) {
                rest.sum += patch.grey[i];
                ++rest.count;
            }
        }
    if (rest.count < MIN_VISIBLE_RING || rest.Value() - chosen->irisMean < MIN_CONTRAST)
        return estimate;

    estimate.centre = {static_cast<double>(chosen->x), static_cast<double>(chosen->y)};
    estimate.refined = true;
    return estimate;
}

} // namespace nivra
