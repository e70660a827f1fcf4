// Face statistics measured when the face's regions are built: the skin averages (a masked
// median of the skin's luma, a finely blurred skin, and three detail masks the skin retouch
// works through), the masked median filter behind them, and the teeth level.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"

namespace ImageProcess::MVMorvane {

// The output (the source's size, one channel, its depth) holds, at each pixel inside the
// region's box, the median of the chosen channel over the (2 radius + 1)-square window's pixels
// where the region is non-zero (the pixel's own value without such pixels); elsewhere the
// pixel's own value. Region mask pixel (i, j) meets source pixel (region x + offsetX + i,
// region y + offsetY + j); no region means every pixel. False on an invalid source or region,
// a channel the source lacks, or a radius below 1. An output of that size and format is
// made in its own storage.
bool CalcImageMidValue(CImageDataInfo& output, const CImageDataInfo& source, std::int32_t channel,
                       std::int32_t radius, const CSelectedRegion* region, std::int32_t offsetX,
                       std::int32_t offsetY);

} // namespace ImageProcess::MVMorvane

// Over the face region's box (cut to the image), at its origin: the median of the skin luma,
// the crop blurred at r1 (`scratch`, when the caller keeps it) and at r2 (`fineBlur`) inside
// the region, and masks A (large-scale darkness), B (fine dark spots) and C (reddish dark
// spots). The caller passes r0 = 0.08, r1 = 0.6 and r2 = 0.1 times the face size. Outputs
// of the size they had are made in their old storage. With `enlargedWidth` and `enlargedHeight`,
// a median and fine blur made on a reduced copy are given at their reduced size, the two taking
// the box's size they stand for (read enlarged by ResizeImage's automatic Lanczos resampling);
// both are 0 when the two images have the box's size. False, outputs unchanged, on invalid
// input (an input that is also an output included); after a later failure they may be empty.
bool GenerateSkinAvgs(const CImageDataInfo& image, const CSelectedRegion& faceRegion, CImageDataInfo& median,
                      CImageDataInfo* scratch, CImageDataInfo& fineBlur, CSelectedRegion& maskA,
                      CSelectedRegion& maskB, CSelectedRegion& maskC, double r0, double r1, double r2,
                      std::int32_t* enlargedWidth = nullptr, std::int32_t* enlargedHeight = nullptr);

// The largest luma where the teeth mask is non-zero (at the image's depth), and the mask
// weighted by how white each pixel is. Only the part of the region inside the image is read
// and weighted. False, level 0, on invalid input.
bool CalcTeethLevel(CSelectedRegion& teeth, const CImageDataInfo& image, std::uint32_t& level);
