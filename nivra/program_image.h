// How the library reads the grey image the program hands it: the program's own image object in
// its owned-buffer form, read through its public header fields and buffer in place. Nothing of
// the program's code runs: the library is not linked with it.
#pragma once

#include "nivra/grey_image.h"

class CImageDataInfo;

namespace nivra {

// False for anything but a one-channel, one-byte image in an owned buffer that holds every row
// with a stride that is a multiple of 32.
bool ViewOfProgramImage(const CImageDataInfo* image, GreyImage& view);

} // namespace nivra
