// Regions for a fitted frontal face from the builders that exist without the face-part
// builders: the skin-restrict area as the face region, eye and lip outlines from the points,
// the eye bags with their heal areas and crow's feet, skin statistics and skin averages.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "face/face_model.h"
#include "face/face_statistics.h"

namespace apptest {

inline void BuildStandInRegions(CFace& face, const CImageDataInfo& image)
{
    const double S = face.measures.faceSize;
    CSelectedRegion* part = face.partRegions;
    face.CalcSkinColorBoxes(face.skinBox1, face.skinBox2, image);
    face.GenerateSkinRestrictRegion(part[PART_FACE], image);
    face.CalcSkinToneStats(image);
    const LandmarkPoint* P = face.frontalPoints;
    const auto outline = [&](int slot, std::initializer_list<int> indices) {
        LandmarkPoint points[16];
        int n = 0;
        for (int k : indices)
            points[n++] = P[k];
        CFace::GenerateRegionFromClosedCurve(part[slot], points, n);
    };
    outline(PART_LEFT_EYE, {35, 37, 38, 36, 40, 39});
    outline(PART_RIGHT_EYE, {41, 43, 44, 42, 46, 45});
    outline(PART_LIPS, {61, 63, 64, 65, 66, 67, 62, 82, 81, 80, 79, 78});
    outline(PART_TEETH, {61, 68, 69, 70, 71, 72, 62, 77, 76, 75, 74, 73});
    std::uint32_t level = 0;
    CalcTeethLevel(part[PART_TEETH], image, level);
    face.teethLevel = static_cast<std::int32_t>(level);
    for (int eye = 0; eye < 2; ++eye) {
        LandmarkPoint points[11];
        face.GenerateEyeBagAndCrowsFeet(part[PART_LEFT_EYE_BAG + eye], face.healAreas[eye],
                                        part[PART_LEFT_EYE_BAG_RING + eye], eye == 0, points);
        face.SampleEyeBagColor(face.eyeBagStats[eye], part[PART_LEFT_EYE_BAG + eye], image, points + 7);
    }
    const CSelectedRegion* crows[] = {&part[PART_LEFT_EYE_BAG_RING], &part[PART_RIGHT_EYE_BAG_RING]};
    part[PART_EYE_BAG_RINGS].CombineRegions(crows, 2, CSelectedRegion::COMBINE_SUM);
    CImageDataInfo scratch;
    GenerateSkinAvgs(image, part[PART_FACE], face.skinAvgImage1, scratch, face.skinAvgImage2,
                     face.skinSampleRegions[0], face.skinSampleRegions[1], face.skinSampleRegions[2], 0.08 * S,
                     0.6 * S, 0.1 * S);
    face.skinAvgOrigin = {std::max(part[PART_FACE].x, 0), std::max(part[PART_FACE].y, 0)};
}

} // namespace apptest
