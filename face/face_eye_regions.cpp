// Placeholder until the builder lands.
#include "face/face_model.h"

void CFace::GenerateEyebrowRegions(const CImageDataInfo&) {}
void CFace::GenerateEyeRegions(const CImageDataInfo&) {}
