#include "face/face_model.h"

#include <cmath>
#include <limits>

#include "face/face_rounding.h"
#include "foundation/diagnostics.h"
#include "imageprocess/resize.h"
#include "platform/system/clock.h"

namespace {

// Point groups of the two layouts, in slot order.
constexpr int FRONTAL_GROUPS[] = {19, 8, 8, 6, 6, 3, 3, 8, 22};
constexpr int PROFILE_GROUPS[] = {7, 8, 6, 3, 9, 15};
static_assert(19 + 8 + 8 + 6 + 6 + 3 + 3 + 8 + 22 == FRONTAL_SLOT_COUNT);
static_assert(7 + 8 + 6 + 3 + 9 + 15 == PROFILE_SLOT_COUNT);

template <std::size_t N, std::size_t G>
void ZeroGroups(LandmarkPoint (&points)[N], const int (&groups)[G])
{
    std::size_t slot = 0;
    for (const int size : groups)
        for (int k = 0; k < size; ++k)
            points[slot++] = LandmarkPoint{};
}

void MoveRegion(CSelectedRegion& region, std::int32_t dx, std::int32_t dy)
{
    region.x += dx;
    region.y += dy;
}

// Scales the source region (its origin taken as moved by the shift) into the target; a region
// that cannot be scaled leaves the target empty.
void ScaleRegionInto(const CSelectedRegion& source, CSelectedRegion& target, double factor, std::int32_t shiftX,
                     std::int32_t shiftY)
{
    if (!source.Scale(target, factor, shiftX, shiftY))
        target.Clear();
}

} // namespace

void FACE_MEASURES::Clear()
{
    const LandmarkPoint keptLeft = leftNoseMid, keptRight = rightNoseMid, keptProfile = profileNoseMid;
    *this = FACE_MEASURES{};
    leftNoseMid = keptLeft;
    rightNoseMid = keptRight;
    profileNoseMid = keptProfile;
}

CFace::CFace()
{
    InitFrontalPointGroups(frontalPoints);
    InitProfilePointGroups(profilePoints);
    Reset();
}

CFace::~CFace() { Reset(); }

void CFace::InitFrontalPointGroups(LandmarkPoint (&points)[FRONTAL_SLOT_COUNT]) { ZeroGroups(points, FRONTAL_GROUPS); }

void CFace::InitProfilePointGroups(LandmarkPoint (&points)[PROFILE_SLOT_COUNT]) { ZeroGroups(points, PROFILE_GROUPS); }

void CFace::Reset()
{
    InitFrontalPointGroups(frontalPoints);
    InitProfilePointGroups(profilePoints);
    fitted = 0;
    profile = 0;
    mouthOpen = 0;
    visibleParts = 0xFFFF;
    side = 1;
    scale = 1.0;
    origin = {};
    faceRegionRect = {};
    measures.Clear();
    skinSamples.clear();
    thumbnail.Release();
    for (CSelectedRegion& region : partRegions)
        region.Clear();
    for (CSelectedRegion& region : contourRegions)
        region.Clear();
    for (CSelectedRegion& region : healAreas)
        region.Clear();
    for (CSelectedRegion& region : skinSampleRegions)
        region.Clear();
    skinAvgImage1.Empty();
    skinAvgImage2.Empty();
    skinAvgOrigin = {};
    skinAvgWidth = skinAvgHeight = 0;
}

LandmarkPoint* CFace::PointsInUse() { return profile ? profilePoints : frontalPoints; }

const LandmarkPoint* CFace::PointsInUse() const { return profile ? profilePoints : frontalPoints; }

int CFace::PointsInUseCount() const
{
    if (!profile)
        return FRONTAL_SLOT_COUNT;
    return mouthOpen ? PROFILE_POINTS_MOUTH_OPEN : PROFILE_POINTS_MOUTH_CLOSED;
}

void CFace::SetOrigin(std::int32_t x, std::int32_t y)
{
    if (x == origin.x && y == origin.y)
        return;
    const std::int32_t dx = x - origin.x, dy = y - origin.y;
    origin = {x, y};
    LandmarkPoint* points = PointsInUse();
    for (int k = 0, n = PointsInUseCount(); k < n; ++k) {
        points[k].x += dx;
        points[k].y += dy;
    }
    // An empty part slot stays at (0, 0), which marks it unbuilt; the other regions move always.
    for (CSelectedRegion& region : partRegions)
        if (region.IsValid())
            MoveRegion(region, dx, dy);
    for (CSelectedRegion& region : contourRegions)
        MoveRegion(region, dx, dy);
    for (CSelectedRegion& region : healAreas)
        MoveRegion(region, dx, dy);
    for (CSelectedRegion& region : skinSampleRegions)
        MoveRegion(region, dx, dy);
    skinAvgOrigin.x += dx;
    skinAvgOrigin.y += dy;
    CalcMeasures();
}

const CImageDataInfo& CFace::ReadSkinAvgImage(const CImageDataInfo& average, CImageDataInfo& whole) const
{
    if (skinAvgWidth <= 0 || skinAvgHeight <= 0 || !average.IsValid())
        return average;
    if (!ImageProcess::ResizeImage(average, whole, skinAvgWidth, skinAvgHeight, ImageProcess::RESAMPLE_AUTO_LANCZOS,
                                   nullptr))
        whole.Empty();
    return whole;
}

void CFace::Scale(const CFace& source, CFace& target, double factor)
{
    const std::int64_t start = platform::MonotonicMilliseconds();
    if (&source == &target) {
        // Nothing sensible to do in place; the face stays as it is.
    } else if (factor == 1.0) {
        const std::int32_t keptFitted = target.fitted;
        target.Reset();
        target.fitted = keptFitted;
    } else {
        // Everything is computed as if the source sat at origin (0, 0); the source itself is
        // only read, since another thread may be reading it too.
        const std::int32_t ox = source.origin.x, oy = source.origin.y;
        target.profile = source.profile;
        target.mouthOpen = source.mouthOpen;
        target.visibleParts = source.visibleParts;
        target.side = source.side;
        for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
            target.frontalPoints[k] = source.frontalPoints[k];
        for (int k = 0; k < PROFILE_SLOT_COUNT; ++k)
            target.profilePoints[k] = source.profilePoints[k];
        target.skinMean = source.skinMean;
        for (int k = 0; k < 6; ++k) {
            target.skinBox1[k] = source.skinBox1[k];
            target.skinBox2[k] = source.skinBox2[k];
        }
        for (int k = 0; k < 12; ++k)
            target.skinToneStats[k] = source.skinToneStats[k];
        for (int eye = 0; eye < 2; ++eye)
            for (int k = 0; k < 3; ++k)
                target.eyeBagStats[eye][k] = source.eyeBagStats[eye][k];
        target.skinBoxCounts[0] = source.skinBoxCounts[0];
        target.skinBoxCounts[1] = source.skinBoxCounts[1];
        target.teethLevel = source.teethLevel;
        target.origin = {};
        target.scale = factor;

        LandmarkPoint* points = target.PointsInUse();
        for (int k = 0, n = target.PointsInUseCount(); k < n; ++k) {
            points[k].x = RoundToInt32((static_cast<double>(points[k].x) - ox) * factor);
            points[k].y = RoundToInt32((static_cast<double>(points[k].y) - oy) * factor);
        }
        target.CalcMeasures();

        for (int k = 0; k < FACE_PART_REGION_COUNT; ++k)
            ScaleRegionInto(source.partRegions[k], target.partRegions[k], factor, -ox, -oy);
        for (int k = 0; k < FACE_CONTOUR_REGION_COUNT; ++k)
            ScaleRegionInto(source.contourRegions[k], target.contourRegions[k], factor, -ox, -oy);
        for (int k = 0; k < 2; ++k)
            ScaleRegionInto(source.healAreas[k], target.healAreas[k], factor, -ox, -oy);
        for (int k = 0; k < 3; ++k)
            ScaleRegionInto(source.skinSampleRegions[k], target.skinSampleRegions[k], factor, -ox, -oy);

        const double ix = static_cast<double>(source.skinAvgOrigin.x) - ox;
        const double iy = static_cast<double>(source.skinAvgOrigin.y) - oy;
        const double left = std::floor(ix * factor), top = std::floor(iy * factor);
        target.skinAvgOrigin = {RoundToInt32(left), RoundToInt32(top)};
        const CImageDataInfo* sources[] = {&source.skinAvgImage1, &source.skinAvgImage2};
        CImageDataInfo* targets[] = {&target.skinAvgImage1, &target.skinAvgImage2};
        target.skinAvgWidth = target.skinAvgHeight = 0;
        for (int k = 0; k < 2; ++k) {
            // A reduced average is made whole for the resizing alone, one at a time.
            CImageDataInfo whole;
            const CImageDataInfo& image = source.ReadSkinAvgImage(*sources[k], whole);
            const double width = std::ceil(image.width * factor + ix * factor) - left;
            const double height = std::ceil(image.height * factor + iy * factor) - top;
            if (!image.IsValid() || !(width >= 1 && height >= 1 && width <= INT32_MAX && height <= INT32_MAX) ||
                !ImageProcess::ResizeImage(image, *targets[k], static_cast<std::int32_t>(width),
                                           static_cast<std::int32_t>(height), ImageProcess::RESAMPLE_BILINEAR,
                                           nullptr))
                targets[k]->Empty();
        }
        target.SetOrigin(RoundToInt32(ox * factor), RoundToInt32(oy * factor));
    }
    const auto elapsed = static_cast<int>(platform::MonotonicMilliseconds() - start);
    DebugTraceW(L"[CFace::Scale] Time Cost: %dms\n", elapsed);
}
