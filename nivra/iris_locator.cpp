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
constexpr int MIN_VISIBLE_RING = 5;            // samples of the whites round a disc
constexpr double MIN_CONTRAST = 15.0;          // grey levels between the whites and the iris

constexpr double OPENING_INSET = 0.85; // the opening sampled, against the outline
constexpr double RING_REACH = 1.6;     // the whites round an iris, in iris radii
constexpr double SEARCH_STEP = 0.5;    // pixels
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

struct Offset {
    double dx;
    double dy;
};

// Whole-pixel offsets whose distance from the centre lies in (inner, outer].
std::vector<Offset> Annulus(double inner, double outer)
{
    std::vector<Offset> offsets;
    const int reach = static_cast<int>(std::floor(outer));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const double d2 = dx * dx + dy * dy;
            if (d2 <= outer * outer && (inner < 0 || d2 > inner * inner))
                offsets.push_back({static_cast<double>(dx), static_cast<double>(dy)});
        }
    return offsets;
}

struct Mean {
    double sum = 0;
    int count = 0;
    double Value() const { return sum / count; }
};

// The mean grey of the offsets round a centre that fall inside the opening.
Mean MeanInside(const GreyImage& image, const ShapePoint* opening, ShapePoint centre, const std::vector<Offset>& offsets)
{
    Mean mean;
    for (const Offset& o : offsets) {
        const double x = centre.x + o.dx, y = centre.y + o.dy;
        if (InsidePolygon(opening, 6, x, y)) {
            mean.sum += image.Sample(x, y);
            ++mean.count;
        }
    }
    return mean;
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

    // Samples count inside the opening drawn a little inwards from the lid points, which often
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
    if (left - reach < 0 || top - reach < 0 || right + reach > static_cast<double>(image->width - 1) ||
        bottom + reach > static_cast<double>(image->height - 1))
        return estimate;

    // Candidate centres run along the eye's axis over its middle part, and across it over the
    // middle of the opening. The best is the disc of iris size, visible enough, that is darkest
    // against the whites round it. An iris taller than the opening scores as well a little
    // higher or lower, so among candidates within a few grey levels of the best the one nearest
    // the middle of the opening is taken.
    const std::vector<Offset> disc = Annulus(-1, r);
    const std::vector<Offset> ring = Annulus(r, reach);
    struct Candidate {
        ShapePoint centre;
        double score;
        double irisMean;
        double offMiddle;
    };
    std::vector<Candidate> candidates;
    const ShapePoint along = (1.0 / width) * axis;
    const ShapePoint across = {-along.y, along.x};
    const ShapePoint middle = estimate.centre - eye.outer;
    const double middleAcross = middle.x * across.x + middle.y * across.y;
    const double acrossReach = opening / 3;
    double bestScore = 1e300;
    for (double t = 0.2 * width; t <= 0.8 * width; t += SEARCH_STEP) {
        for (double s = middleAcross - acrossReach; s <= middleAcross + acrossReach; s += SEARCH_STEP) {
            const ShapePoint c = eye.outer + t * along + s * across;
            const Mean iris = MeanInside(*image, polygon, c, disc);
            if (iris.count == 0 || iris.count < MIN_VISIBLE_DISC * static_cast<double>(disc.size()))
                continue;
            const Mean whites = MeanInside(*image, polygon, c, ring);
            if (whites.count < MIN_VISIBLE_RING)
                continue;
            const double score = iris.Value() - whites.Value();
            candidates.push_back({c, score, iris.Value(), std::abs(s - middleAcross)});
            bestScore = std::min(bestScore, score);
        }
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
    for (long y = static_cast<long>(std::ceil(top)); y <= static_cast<long>(bottom); ++y)
        for (long x = static_cast<long>(std::ceil(left)); x <= static_cast<long>(right); ++x) {
            const double dx = static_cast<double>(x) - chosen->centre.x, dy = static_cast<double>(y) - chosen->centre.y;
            if (dx * dx + dy * dy > r * r && InsidePolygon(polygon, 6, static_cast<double>(x), static_cast<double>(y))) {
                rest.sum += image->At(x, y);
                ++rest.count;
            }
        }
    if (rest.count < MIN_VISIBLE_RING || rest.Value() - chosen->irisMean < MIN_CONTRAST)
        return estimate;

    estimate.centre = chosen->centre;
    estimate.refined = true;
    return estimate;
}

} // namespace nivra
