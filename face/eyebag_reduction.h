// Eye-bag reduction: the area under one eye is evened out by healing a blurred copy of it from
// its surroundings and adding the change the healing made to the sharp photo (brightening
// changes at one and a half times), blended in through the eye bag's soft mask.
#pragma once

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

} // namespace ImageProcess
