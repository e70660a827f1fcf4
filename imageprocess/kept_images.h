// Large scratch images kept from one call to the next: the preview runs the same blurs and
// sharpening on pictures of the same size at every slider change, and fresh storage of that
// size costs more to fault in than the kernels take to fill it. The store is bounded and
// shared by every thread.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"

namespace ImageProcess {

// Hands over a kept image of exactly this size and format, its samples as the last user left
// them; otherwise `image` stays as it is. The caller still calls New (which keeps storage of
// the right size) and must write every sample it reads.
void TakeKeptImage(CImageDataInfo& image, std::int32_t width, std::int32_t height, std::int32_t channels,
                   std::int32_t bytesPerChannel);

// Keeps `image` for a later call when its storage is worth keeping (4 MiB to 512 MiB); what
// it displaces is left in `image`, to be freed by the caller. At most six images and 512 MiB
// are kept; the longest unused go first.
void KeepImage(CImageDataInfo& image);

} // namespace ImageProcess
