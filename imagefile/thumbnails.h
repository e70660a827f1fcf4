// Small pictures of photos for the browser and the RAW loader: each road gives a 3-channel,
// 8-bit, blue-first image that fits a box, without decoding the whole photo where the file
// holds a smaller picture or the decoder can decode a reduced one.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"

namespace ImageFile {

// The fitting rule: a picture larger than the box is scaled to fit it (each side at least 1);
// one that fits keeps its size.
void FitToBox(std::int32_t width, std::int32_t height, std::int32_t boxWidth, std::int32_t boxHeight,
              std::int32_t& fittedWidth, std::int32_t& fittedHeight);

// The fastest road by the kind of file: RAW by name, HEIF and PPM by content, else the
// imaging layer. Boxes are at least 16 × 16.
ERR_CODE LoadPreviewImage(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                          std::int32_t boxWidth, std::int32_t boxHeight);

// The imaging layer's road: the file's own thumbnail when the photo is larger than the box,
// a reduced JPEG decode, and a scaler for the rest. `width` and `height` of the record are the
// picture's.
ERR_CODE LoadImageFileThumbnail(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                                std::int32_t boxWidth, std::int32_t boxHeight);

// The camera RAW road: the camera's embedded preview (or a quick half-size decode), fitted,
// describing the RAW file. Throws NoTempFolder without a temp folder.
ERR_CODE LoadRawPreview(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                        std::int32_t boxWidth, std::int32_t boxHeight);

} // namespace ImageFile
