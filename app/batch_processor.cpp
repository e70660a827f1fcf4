#include "app/batch_processor.h"

#include <algorithm>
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
    const std::int32_t margin = ReshapeMargin(items);

    const IntRect whole{0, 0, working.width, working.height};
    const std::size_t tileCount = std::max<std::size_t>(tiles.size(), 1);
    CImageDataInfo result;
    if (tileCount > 1 && !result.New(working.width, working.height, 3, 2))
        return false;
    for (std::size_t t = 0; t < tileCount; ++t) {
        const IntRect tile = tiles.size() > 0 ? tiles[t] : whole;
        // The tile and what its warps read around it, made over as the whole photo would be.
        IntRect area{tile.left - margin, tile.top - margin, tile.right + margin, tile.bottom + margin};
        IntersectIntRect(area, area, whole);
        CImageDataInfo made;
        if (!made.New(area.Width(), area.Height(), 3, 2) ||
            !working.CopyRect(made, 0, 0, area.left, area.top, area.Width(), area.Height()))
            return false;
        MVQProcessMakeover(made, working, area.left, area.top, list.faces, recordList, nextStep, stepProgress);
        ReportStep(nextStep);

        std::vector<FACE_RESHAPE_ITEMS> moved = items;
        for (FACE_RESHAPE_ITEMS& m : moved)
            m.Offset(-area.left, -area.top);
        CImageDataInfo reshaped;
        if (!reshaped.New(tile.Width(), tile.Height(), 3, 2) ||
            !MVQProcessReshape(reshaped, made, tile.left - area.left, tile.top - area.top, moved, nextStep,
                               stepProgress))
            return false;
        ReportStep(nextStep);
        if (tileCount == 1)
            result.Swap(reshaped);
        else if (!reshaped.CopyRect(result, tile.left, tile.top, 0, 0, tile.Width(), tile.Height()))
            return false;
    }
    working.Swap(result);
    return true;
}
