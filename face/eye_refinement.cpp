// Eyes and eyebrows of a template-placed face moved onto the photo.
#include "face/face_model.h"
#include "face/face_refinement.h"

void CFace::RefineEyes(const CImageDataInfo& image)
{
    if (profile)
        return;
    RefineEye(true, image);
    RefineEye(false, image);
    RefineEyebrows(image);
    RefineLips(image);
}

void CFace::RefineEye(bool, const CImageDataInfo&) {}
void CFace::RefineEyebrows(const CImageDataInfo&) {}
