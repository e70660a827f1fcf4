// Conversion of images between colour profiles and between sample depths. The destination is
// filled whole from the source's pixels at (x + column, y + row), row by row in strips on the
// tile runner; one Little CMS call converts a row, the rest is integer arithmetic.
//
// Handled depth pairs (source, destination): 8 and 16 bits in any mix, and float to float with
// equal channel counts. A one-channel source is copied as grey and ignores the transform; a
// one-channel destination of a colour source gets the luma of the transformed colour,
// (3735 B + 19235 G + 9798 R + 16384) >> 15. Samples widen by x 257 and narrow to the nearest
// 8-bit level (v / 257 rounded), so that 8-bit colours come back from 16 bits unchanged.
#pragma once

#include <cstdint>

#include "foundation/tile_runner.h"
#include "imageprocess/color_transforms.h"

class CImageDataInfo;

namespace ImageProcess::ColorProfile {

// Null entry: depth and layout change only. False, with nothing written, for an unhandled
// depth pair, bad sizes, a channel count other than 1, 3 or 4, or a destination-sized
// rectangle at (x, y) that does not lie inside the source; false as well when a row cannot
// be converted.
bool ConvertImage(std::int32_t destinationWidth, std::int32_t destinationHeight, std::int32_t destinationChannels,
                  std::int32_t destinationBytesPerChannel, std::int32_t destinationStride,
                  unsigned char* destinationPixels, std::int32_t sourceWidth, std::int32_t sourceHeight,
                  std::int32_t sourceChannels, std::int32_t sourceBytesPerChannel, std::int32_t sourceStride,
                  const unsigned char* sourcePixels, std::int32_t x, std::int32_t y, const TRANSFORM_ENTRY* entry,
                  TileProgressCallback progress);

// Converts the source at (x, y) into the destination through the cached transform between the
// profiles. Profiles that are the same need no transform and the pixels are copied; when the
// profiles differ and no transform can be had (an invalid profile, one Little CMS refuses),
// the result is false and the destination is not written.
bool ConvertImageBetweenProfiles(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x,
                                 std::int32_t y, const Profile& sourceProfile, const Profile& destinationProfile,
                                 const Profile* proofProfile, TileProgressCallback progress);

// Converts the image through the transform between the profiles into samples of
// `bytesPerChannel` (not more than it has now) in its own storage, a strip of rows at a time:
// a photo being saved needs no second whole image beside it. The pixels are those
// ConvertImageBetweenProfiles gives; the rows follow the stride rule of the new depth, and the
// pages the narrower rows leave behind go back to the system. False, with the image unchanged,
// for bitmap storage, a depth it cannot narrow to or profiles without a transform; false with
// the image emptied when a strip fails once rows were overwritten.
bool ConvertImageInPlaceBetweenProfiles(CImageDataInfo& image, std::int32_t bytesPerChannel,
                                        const Profile& sourceProfile, const Profile& destinationProfile);

} // namespace ImageProcess::ColorProfile
