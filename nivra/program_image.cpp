#include "nivra/program_image.h"

#include <cstddef>

#include "foundation/image_data_info.h"

namespace nivra {

bool ViewOfProgramImage(const CImageDataInfo* image, GreyImage& view)
{
    if (image == nullptr || image->storageMode == 1 || image->channels != 1 || image->bytesPerChannel != 1)
        return false;
    if (image->width <= 0 || image->height <= 0 || image->stride < image->width || image->stride % 32 != 0)
        return false;
    const std::size_t rows = static_cast<std::size_t>(image->stride) * static_cast<std::size_t>(image->height);
    if (image->buffer.data() == nullptr || image->buffer.size() < rows)
        return false;
    view.pixels = image->buffer.data();
    view.width = image->width;
    view.height = image->height;
    view.stride = image->stride;
    return true;
}

} // namespace nivra
