#include "batch/batch_processor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/face_reshape_items.h"
#include "app/makeover.h"
#include "face/face_array.h"
#include "face/reshape.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"

namespace {

using ImageProcess::ColorProfile::Profile;

// A photo without a usable profile of its own is taken as sRGB.
const Profile& PhotoProfile(const ImageFile::IMAGE_FILE_DATA& data)
{
    return data.profile.IsValid() ? data.profile : ImageProcess::ColorProfile::GetStandardProfile(0);
}

bool AllZero(std::initializer_list<std::int32_t> values)
{
    return std::all_of(values.begin(), values.end(), [](std::int32_t v) { return v == 0; });
}

IntRect Grown(const IntRect& r, std::int32_t by)
{
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

IntRect Union(const IntRect& a, const IntRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// How far from a pixel the warps of all faces may read, taken one after another: each item
// reads up to its radius (circle sizes) or its largest shift (moves) away, from pixels earlier
// items may have moved, so the reaches add up; a pixel more for the interpolation of each,
// and the reach of the sharpening that follows.
std::int32_t ReshapeReach(const std::vector<FACE_RESHAPE_ITEMS>& faces)
{
    constexpr std::int32_t sharpening = 8;
    double reach = 0;
    bool any = false;
    for (const FACE_RESHAPE_ITEMS& f : faces) {
        for (std::int32_t i = 0; i < std::clamp(f.circleSizeCount, 0, 3); ++i, any = true)
            reach += std::ceil(f.circleSize[i].radius) + 1;
        for (std::int32_t i = 0; i < std::clamp(f.circleMoveCount, 0, 12); ++i, any = true)
            reach += std::ceil(f.circleMove[i].maxShift) + 1;
        for (std::int32_t i = 0; i < std::clamp(f.rectCircleMoveCount, 0, 2); ++i, any = true)
            reach += std::ceil(f.rectCircleMove[i].maxShift) + 1;
    }
    return any ? static_cast<std::int32_t>(std::min(reach, 1e9)) + sharpening : 0;
}

// The bounding box of every warp's disc or capsule (empty without warps).
IntRect WarpExtent(const std::vector<FACE_RESHAPE_ITEMS>& faces)
{
    IntRect extent;
    const auto add = [&](double left, double top, double right, double bottom, double radius) {
        const auto r = static_cast<std::int32_t>(std::ceil(radius)) + 2;
        const IntRect box{static_cast<std::int32_t>(std::floor(left)) - r, static_cast<std::int32_t>(std::floor(top)) - r,
                          static_cast<std::int32_t>(std::ceil(right)) + r + 1,
                          static_cast<std::int32_t>(std::ceil(bottom)) + r + 1};
        extent = extent.IsEmpty() ? box : Union(extent, box);
    };
    for (const FACE_RESHAPE_ITEMS& f : faces) {
        for (std::int32_t i = 0; i < std::clamp(f.circleSizeCount, 0, 3); ++i) {
            const CIRCLE_SIZE_ITEM& c = f.circleSize[i];
            add(c.x, c.y, c.x, c.y, c.radius);
        }
        for (std::int32_t i = 0; i < std::clamp(f.circleMoveCount, 0, 12); ++i) {
            const CIRCLE_MOVE_ITEM& c = f.circleMove[i];
            add(c.x, c.y, c.x, c.y, c.radius);
        }
        for (std::int32_t i = 0; i < std::clamp(f.rectCircleMoveCount, 0, 2); ++i) {
            const RECT_CIRCLE_MOVE_ITEM& c = f.rectCircleMove[i];
            add(std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1), std::max(c.y0, c.y1), c.radius);
        }
    }
    return extent;
}

} // namespace

CMVQBatchProcessor::CMVQBatchProcessor(FACE_DETECT_SCALE* detectionScale)
    : scale(detectionScale != nullptr ? detectionScale : &ownScale)
{
}

bool CMVQBatchProcessor::IsActive()
{
    const MAKEOVER_VALUES& m = makeover;
    const MAKEOVER_VALUES defaults;
    const bool details = m.fine_details != defaults.fine_details || m.medium_details != defaults.medium_details ||
                         m.coarse_details != defaults.coarse_details;
    const bool contour =
        !AllZero({m.nose_shadow, m.cheek_shadow, m.jaw_shadow, m.chin_shadow, m.forehead_shadow, m.eye_shadow,
                  m.lip_shadow, m.nose_highlight, m.cheek_highlight, m.jaw_highlight, m.chin_highlight,
                  m.forehead_highlight, m.eye_highlight, m.lip_highlight});
    return HasAdjustments(makeover, reshape) || details || contour;
}

CVCTRL::BatchPrepareResult CMVQBatchProcessor::Prepare(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data)
{
    detections.clear();
    tiles.resize(0);
    const std::int32_t found = DetectFaces(*scale, image, PhotoProfile(data), detections);
    const std::int32_t side = tileSide > 0 ? tileSide : GetTileSizeForMemory(6, 8);
    SplitImageIntoTiles(tiles, side, image.width, image.height);
    if (found < 0) {
        detections.clear();
        return CVCTRL::BatchPrepareResult::Unavailable;
    }
    return found > 0 ? CVCTRL::BatchPrepareResult::Ready : CVCTRL::BatchPrepareResult::NoFace;
}

std::int32_t CMVQBatchProcessor::GetProgressUnits(std::int32_t, std::int32_t)
{
    if (detections.empty())
        return 0;
    const auto faces = static_cast<std::int32_t>(detections.size());
    return std::max<std::int32_t>(TileCount(), 1) * (18 * faces + 7);
}

std::int32_t CMVQBatchProcessor::GetExtraProgressUnits(std::int32_t, std::int32_t)
{
    return 0;
}

bool CMVQBatchProcessor::UsesRawState()
{
    return false;
}

void CMVQBatchProcessor::OnMetadataEditsChanged(const ImageFile::MetadataModifyItems*) {}

bool CMVQBatchProcessor::ProcessImageWithRawState(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA&,
                                                  ImageProcess::RawDevelopState&, bool, const Profile*, StepCallback,
                                                  TileProgressCallback)
{
    return false;
}

bool CMVQBatchProcessor::FinishImage(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA&, const std::string&,
                                     const Profile*, StepCallback, TileProgressCallback)
{
    return true;
}

bool CMVQBatchProcessor::ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                                      const Profile* outputProfile, StepCallback nextStep,
                                      TileProgressCallback stepProgress)
{
    using ImageProcess::ColorProfile::CameraRGBProfile;
    using ImageProcess::ColorProfile::ConvertImageBetweenProfiles;

    CImageDataInfo working;
    if (!working.New(image.width, image.height, 3, 2) ||
        !ConvertImageBetweenProfiles(working, image, 0, 0, PhotoProfile(data), CameraRGBProfile, nullptr,
                                     stepProgress))
        return false;
    ReportStep(nextStep);

    if (!detections.empty() && !Retouch(working, nextStep, stepProgress))
        return false;

    // A failed conversion into the output profile fails the photo: what would be saved is not
    // the photo in the profile its file will claim.
    const Profile& target =
        outputProfile != nullptr && outputProfile->IsValid() ? *outputProfile : PhotoProfile(data);
    CImageDataInfo output;
    if (!output.New(working.width, working.height, 3, sixteenBit ? 2 : 1) ||
        !ConvertImageBetweenProfiles(output, working, 0, 0, CameraRGBProfile, target, nullptr, stepProgress))
        return false;
    image.Swap(output);
    return true;
}

bool CMVQBatchProcessor::Retouch(CImageDataInfo& working, StepCallback nextStep, TileProgressCallback stepProgress)
{
    CFaceArray list; // the photo's faces, deleted with it
    const bool onlyOne = detections.size() == 1;
    for (const FACE_DETECT_RESULT& detection : detections) {
        auto face = std::make_unique<CFace>();
        if (face->InitFromLandmarks(detection.points, working) != 1)
            return false; // one face that cannot be fitted fails the photo
        CFace& f = *face;
        list.faces.push_back(face.release());
        ReportStep(nextStep);
        f.CalcMeasures();
        f.GenerateEyebrowRegions(working);
        f.GenerateEyeRegions(working);
        f.GenerateNoseRegion(working);
        f.GenerateMouthRegions(working);
        ReportStep(nextStep);
        f.GenerateFaceRegion(nullptr, working, onlyOne ? 1 : 0, nextStep);
        ReportStep(nextStep);
        f.GenerateEyeBagRegions(working);
        f.GenerateCheekRegion();
        f.GenerateFaceContourRegions();
        ReportStep(nextStep);
        f.SampleSkinColors(working);
        ReportStep(nextStep);
    }

    // Every face gets the same values.
    std::vector<std::unique_ptr<ADJUST_PARAM_MAKEOVER>> records;
    std::vector<const ADJUST_PARAM_MAKEOVER*> recordList;
    ADJUST_PARAM_RESHAPE reshapeRecord;
    reshapeRecord.values = reshape;
    std::vector<FACE_RESHAPE_ITEMS> items(detections.size());
    for (std::size_t i = 0; i < detections.size(); ++i) {
        records.push_back(std::make_unique<ADJUST_PARAM_MAKEOVER>());
        records.back()->values = makeover;
        recordList.push_back(records.back().get());
        if (i < list.faces.size())
            MVQCalcFaceReshape(items[i], *list.faces[i], reshapeRecord);
    }
    // The make-over writes only inside the faces' regions, and the warps change only their own
    // discs and capsules. Both stages blur what they are given with recursive filters, whose
    // result depends on the whole rectangle blurred, so each runs once on one fixed area (the
    // faces' regions; the warps' extent and what they read around it) whatever the tiles:
    // every tile then takes its part, and any tile grid gives the bytes of one tile.
    const IntRect whole{0, 0, working.width, working.height};
    IntRect faceWork, faceArea;
    MakeoverAreas(whole, whole, list.faces, recordList, faceWork, faceArea);
    IntRect warpArea = Grown(WarpExtent(items), ReshapeReach(items));
    if (!warpArea.IsEmpty())
        IntersectIntRect(warpArea, warpArea, whole);
    const IntRect madeArea = faceArea.IsEmpty() ? warpArea : warpArea.IsEmpty() ? faceArea : Union(faceArea, warpArea);

    CImageDataInfo made;
    if (!madeArea.IsEmpty()) {
        if (!made.New(madeArea.Width(), madeArea.Height(), 3, 2) ||
            !working.CopyRect(made, 0, 0, madeArea.left, madeArea.top, madeArea.Width(), madeArea.Height()))
            return false;
        MVQProcessMakeover(made, working, madeArea.left, madeArea.top, list.faces, recordList, nextStep,
                           stepProgress);
    }
    ReportStep(nextStep);

    // The reshape driver's work on its crop: one step per face before the face's own three.
    CImageDataInfo warped;
    if (!warpArea.IsEmpty() &&
        (!warped.New(warpArea.Width(), warpArea.Height(), 3, 2) ||
         !made.CopyRect(warped, 0, 0, warpArea.left - madeArea.left, warpArea.top - madeArea.top, warpArea.Width(),
                        warpArea.Height())))
        return false;
    for (const FACE_RESHAPE_ITEMS& face : items) {
        ReportStep(nextStep);
        FACE_RESHAPE_ITEMS moved = face;
        moved.Offset(-warpArea.left, -warpArea.top);
        MVQProcessFace_Reshape(warped, moved, nextStep, stepProgress);
    }
    ReportStep(nextStep);

    // Tile by tile: the made-over part, then the reshaped part, over the working image.
    for (std::size_t t = 0; t < std::max<std::size_t>(tiles.size(), 1); ++t) {
        const IntRect tile = tiles.size() > 0 ? tiles[t] : whole;
        IntRect part;
        if (IntersectIntRect(part, tile, madeArea) &&
            !made.CopyRect(working, part.left, part.top, part.left - madeArea.left, part.top - madeArea.top,
                           part.Width(), part.Height()))
            return false;
        ReportStep(nextStep);
        if (IntersectIntRect(part, tile, warpArea) &&
            !warped.CopyRect(working, part.left, part.top, part.left - warpArea.left, part.top - warpArea.top,
                             part.Width(), part.Height()))
            return false;
        ReportStep(nextStep);
    }
    return true;
}
