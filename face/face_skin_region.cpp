// Placeholder until the builder lands.
#include "face/face_model.h"

void CFace::GenerateFaceRegion(CSelectedRegion*, const CImageDataInfo&, std::int32_t, void (*)()) {}
