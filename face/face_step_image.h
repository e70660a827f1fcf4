// Where a face read back from its blob takes its skin colour samples: the application's
// unretouched working photo, handed to the face model through a hook the application sets.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"

// Returns the application's working image of a step (0 the loaded photo in the working colour
// space), or null when there is none.
using StepImageHook = const CImageDataInfo* (*)(std::int32_t step);

// Sets (or, with null, removes) the hook; any thread may call it, usually once at start-up.
void SetStepImageHook(StepImageHook hook);
