// Eye-bag reduction: the area under one eye is evened out by healing a blurred copy of it from
// its surroundings and adding the change the healing made to the sharp photo (brightening
// changes at one and a half times), blended in through the eye bag's soft mask.
#pragma once

#include <memory>

#include "face/healing_mesh.h"
#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"

namespace ImageProcess {

// Changes `image` (8 or 16 bits, 3 or 4 channels) in place with strength `amount` (0..1) for a
// face of size `faceSize`. `healArea` is the hard patch that is healed, `eyeBag` its soft
// region through which the result is blended. The heal area is moved into the eye bag's
// coordinates while it is healed and is back in its place on return, whatever happened.
// False, image unchanged, for an invalid region, an eye bag that reaches outside the image,
// a heal area that gives no healing data, or a failed heal.
bool ReduceEyebag(CImageDataInfo& image, double amount, double faceSize, CSelectedRegion& healArea,
                  const CSelectedRegion& eyeBag);

// The same with the healing data made beforehand by PrepareEyebagHealing for these regions
// (null: false, image unchanged).
bool ReduceEyebag(CImageDataInfo& image, double amount, double faceSize, CSelectedRegion& healArea,
                  const CSelectedRegion& eyeBag, HEALING_DATA* healing);

// The healing data of the heal area in its eye bag's coordinates, the longest part of the
// reduction; it reads no image, so that the data of both eyes can be made at once. Null for
// an invalid region or one that gives no data. The heal area is back in its place on return.
std::unique_ptr<HEALING_DATA> PrepareEyebagHealing(CSelectedRegion& healArea, const CSelectedRegion& eyeBag);

} // namespace ImageProcess
