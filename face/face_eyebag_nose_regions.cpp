// Placeholder until the builder lands.
#include "face/face_model.h"

void CFace::GenerateNoseRegion(const CImageDataInfo&) {}
void CFace::GenerateEyeBagRegions(const CImageDataInfo&) {}
