// Skin texture: a fine grain put back onto smoothed skin. A precalculated noise tile, scaled to
// the face, is laid over the face region in overlapping cells of four orientations; each
// texture sample lowers the pixel's saturation and raises its value (or the reverse), most in
// the mid-tones and not at all at black or white.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"

namespace ImageProcess {

constexpr std::int32_t kTextureCodeSide = 256;

struct SKIN_TEXTURE_PARAMS {
    std::int32_t strength = 0;   // 0..16384: alpha at full mask and mid-tone
    std::shared_ptr<const CImageDataInfo> texture; // the scaled tile, one 16-bit channel, T x T; null when unscaled
    const std::uint16_t* texturePixels = nullptr; // the texture's, or the tile's when unscaled
    std::int32_t textureStride = 0; // in samples
    std::int32_t textureSide = 0;   // T
    // Per cell (column index x 256 + row index): the low two bits pick the cell's orientation.
    // Filled from a fixed seed, so a photo gets the same grain on every run.
    std::vector<std::uint8_t> orientationCodes;
    std::int32_t overlap = 0;    // o, pixels over which neighbouring cells blend
};

// Strength, scaled texture and overlap for face size s and the amount and size sliders
// (-100..100; size doubles or halves the grain). False when the tile is missing or the
// texture cannot be made.
bool PrepareSkinTextureParams(double faceSize, std::int32_t amount, std::int32_t size, SKIN_TEXTURE_PARAMS& params);

// Amount 0: true, nothing changes. A region whose rectangle misses the image: false. Images of
// 1 or 3 (or 4) channels, 8 or 16 bits.
bool AddSkinTexture(CImageDataInfo& image, const CSelectedRegion& region, double faceSize, std::int32_t amount,
                    std::int32_t size, TileProgressCallback progress);

} // namespace ImageProcess
