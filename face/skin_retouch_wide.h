// The AVX-512 forms of the retouch rows (16 pixels a block), for processors with the AVX-512
// foundation; the rows pick them (skin_retouch_rows.cpp).
#pragma once

#include <cstdint>

#include "face/skin_retouch_rows.h"

namespace ImageProcess {

constexpr int kSkinWideBlock = 16;

void SkinEdgeBlocksAVX512(const SKIN_EDGE_ROW& row, std::int32_t blocks);
void SkinSmoothBlocksAVX512(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t blocks);
void SkinToneBlocksAVX512(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row, std::int32_t blocks);

} // namespace ImageProcess
