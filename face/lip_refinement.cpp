// The lip rows of a template-placed face moved onto the photo.
#include "face/face_model.h"
#include "face/face_refinement.h"

void CFace::RefineLips(const CImageDataInfo&) {}
