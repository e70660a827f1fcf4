// A fitted face's regions built in the program's order for a photo with one face. Where the
// skin-region builder or the skin sampling gives nothing, the skin-restrict area stands in for
// the face region (with the skin boxes and statistics the builder would compute) and the skin
// averages are taken over it, so the make-over's skin stages have what they read.
#pragma once

#include <algorithm>

#include "face/face_model.h"
#include "face/face_statistics.h"

namespace apptest {

inline void BuildFaceRegions(CFace& face, const CImageDataInfo& image)
{
    CSelectedRegion& skin = face.partRegions[PART_FACE];
    face.GenerateEyebrowRegions(image);
    face.GenerateEyeRegions(image);
    face.GenerateNoseRegion(image);
    face.GenerateMouthRegions(image);
    face.GenerateFaceRegion(nullptr, image, 1, nullptr);
    if (!skin.IsValid()) {
        face.CalcSkinColorBoxes(face.skinBox1, face.skinBox2, image);
        face.GenerateSkinRestrictRegion(skin, image);
        face.CalcSkinToneStats(image);
    }
    face.GenerateEyeBagRegions(image);
    face.GenerateCheekRegion();
    face.GenerateFaceContourRegions();
    face.SampleSkinColors(image);
    if (!face.skinAvgImage1.IsValid() && skin.IsValid()) {
        const double S = face.measures.faceSize;
        CImageDataInfo scratch;
        GenerateSkinAvgs(image, skin, face.skinAvgImage1, scratch, face.skinAvgImage2, face.skinSampleRegions[0],
                         face.skinSampleRegions[1], face.skinSampleRegions[2], 0.08 * S, 0.6 * S, 0.1 * S);
        face.skinAvgOrigin = {std::max(skin.x, 0), std::max(skin.y, 0)};
    }
}

} // namespace apptest
