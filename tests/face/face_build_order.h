// A fitted face's regions built in the program's order for a photo with one face (its
// measures already made).
#pragma once

#include "face/face_model.h"

namespace facetest {

inline void BuildFaceRegions(CFace& face, const CImageDataInfo& image)
{
    face.GenerateEyebrowRegions(image);
    face.GenerateEyeRegions(image);
    face.GenerateNoseRegion(image);
    face.GenerateMouthRegions(image);
    face.GenerateFaceRegion(nullptr, image, 1, nullptr);
    face.GenerateEyeBagRegions(image);
    face.GenerateCheekRegion();
    face.GenerateFaceContourRegions();
    face.SampleSkinColors(image);
}

} // namespace facetest
