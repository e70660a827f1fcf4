// Placeholder until the builder lands.
#include "face/face_model.h"

void CFace::GenerateFaceContourRegions() {}
