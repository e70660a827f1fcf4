// The precalculated tables of the data pack "ip.dat": how a table's id follows from its group
// and index, and the catalogue of every table a kernel reads, with the exact element size and
// count that kernel indexes. Start-up refuses a pack that breaks the catalogue, and the build's
// pack generator checks what it writes against it. Header only: the generator includes it
// without linking the library.
#pragma once

#include <cstdint>

namespace ImageProcess {

// General tables: ids 100 to 110.
constexpr std::uint32_t kGeneralTableFirstId = 100;
constexpr int kGeneralTableCount = 11;

// Tone and weight curves, each in an 8-bit form (256 uint8, id 200 + 2k) and a 16-bit form
// (65536 uint16, id 201 + 2k). The comments give each curve's role; the numbers are what the
// kernels are written against.
enum PCD_CURVE : int {
    PCD_CURVE_ENCODE = 0,          // working-space tone encoding, linear to encoded
    PCD_CURVE_LINEARIZE = 1,       // its inverse, encoded to linear
    PCD_CURVE_WHITENESS = 2,       // teeth whiteness weight; skin-retouch tone weight
    PCD_CURVE_RANGE_WEIGHT = 3,    // skin-range membership and healing luma weight
    PCD_CURVE_WARP_FALLOFF = 4,    // reshape warp weight by squared relative distance
    PCD_CURVE_5 = 5,
    PCD_CURVE_SKIN_TONE_A = 6,     // skin-retouch tone curve, raising
    PCD_CURVE_TONE_UP_50 = 7,      // shadows lift; tone ladder at +50
    PCD_CURVE_TONE_UP_100 = 8,     // tone ladder at +100
    PCD_CURVE_SKIN_TONE_B = 9,     // skin-retouch tone curve, lowering
    PCD_CURVE_TONE_DOWN_20 = 10,   // tone ladder at -20
    PCD_CURVE_TONE_DOWN_40 = 11,   // tone ladder at -40
    PCD_CURVE_TONE_DOWN_60 = 12,   // tone ladder at -60
    PCD_CURVE_TONE_DOWN_100 = 13,  // tone ladder at -100
    PCD_CURVE_CONTRAST_UP = 14,
    PCD_CURVE_CONTRAST_DOWN = 15,
    PCD_CURVE_BRIGHTEN = 16,       // brightness, lighting and colour strength up
    PCD_CURVE_DARKEN = 17,         // brightness and lighting down
    PCD_CURVE_LIFT = 18,           // teeth brightening; wrinkle weight
    PCD_CURVE_19 = 19,
    PCD_CURVE_BOOST = 20,          // saturation boost, brightening, pore weight
    PCD_CURVE_DEEPEN = 21,         // darkening by at most a quarter of the range
    PCD_CURVE_22 = 22,
    PCD_CURVE_23 = 23,
    PCD_CURVE_24 = 24,
    PCD_CURVE_25 = 25,
    PCD_CURVE_WHITES = 26,         // eye-white and wrinkle brightening
    PCD_CURVE_COUNT = 27,
};

// Single-precision curves of 65536 entries, id 300 + k.
enum PCD_CURVE32 : int {
    PCD_CURVE32_DECODE = 0,        // encoded level to linear light
    PCD_CURVE32_FAKE_RAW = 1,      // encoded level to fake RAW level, exposure 1
    PCD_CURVE32_FAKE_RAW_WIDE = 2, // the same for exposure log2(7.2416573)
    PCD_CURVE32_COUNT = 3,
};

// Tiles, each with two members, ids 400 + 2k and 401 + 2k.
enum PCD_TILE : int {
    PCD_TILE_0 = 0,
    PCD_TILE_SKIN_TEXTURE = 1, // its second member is the skin-texture noise tile
    PCD_TILE_2 = 2,
    PCD_TILE_COUNT = 3,
};

constexpr std::uint32_t PcdCurveId8(int k) { return 200u + 2u * static_cast<std::uint32_t>(k); }
constexpr std::uint32_t PcdCurveId16(int k) { return 201u + 2u * static_cast<std::uint32_t>(k); }
constexpr std::uint32_t PcdCurve32Id(int k) { return 300u + static_cast<std::uint32_t>(k); }
constexpr std::uint32_t PcdTileId(int k, int member) { return 400u + 2u * static_cast<std::uint32_t>(k) + static_cast<std::uint32_t>(member); }

constexpr std::uint32_t kLabFunctionTableId = 100;       // float32 f(i / 65535) of CIE Lab
constexpr std::uint32_t kWhiteBalanceTableId = 101;      // 256 × 256 cells of 4 float32 gains
constexpr std::uint32_t kLogLuminanceTableId = 103;      // uint16 log encoding of linear luminance
constexpr std::uint32_t kSkinNoiseTileId = PcdTileId(PCD_TILE_SKIN_TEXTURE, 1);
constexpr int kSkinNoiseTileSide = 512;
constexpr int kWhiteBalanceGridSide = 256;

struct PRECALC_TABLE_SPEC {
    std::uint32_t id;
    std::uint32_t elementSize; // bytes
    std::uint32_t count;       // elements
};

// Every table some kernel reads. Curves 5, 19 and 22 to 25, the 8-bit forms of curves 3, 4, 6
// and 9, the general tables 102 and 104 to 110 and the tile members other than the noise tile
// have no reader and are not shipped.
inline constexpr PRECALC_TABLE_SPEC kPrecalcTablesRead[] = {
    {kLabFunctionTableId, 4, 65536},
    {kWhiteBalanceTableId, 4, kWhiteBalanceGridSide * kWhiteBalanceGridSide * 4},
    {kLogLuminanceTableId, 2, 65536},
    {PcdCurveId8(0), 1, 256}, {PcdCurveId16(0), 2, 65536},
    {PcdCurveId8(1), 1, 256}, {PcdCurveId16(1), 2, 65536},
    {PcdCurveId8(2), 1, 256}, {PcdCurveId16(2), 2, 65536},
    {PcdCurveId16(3), 2, 65536},
    {PcdCurveId16(4), 2, 65536},
    {PcdCurveId16(6), 2, 65536},
    {PcdCurveId8(7), 1, 256}, {PcdCurveId16(7), 2, 65536},
    {PcdCurveId8(8), 1, 256}, {PcdCurveId16(8), 2, 65536},
    {PcdCurveId16(9), 2, 65536},
    {PcdCurveId8(10), 1, 256}, {PcdCurveId16(10), 2, 65536},
    {PcdCurveId8(11), 1, 256}, {PcdCurveId16(11), 2, 65536},
    {PcdCurveId8(12), 1, 256}, {PcdCurveId16(12), 2, 65536},
    {PcdCurveId8(13), 1, 256}, {PcdCurveId16(13), 2, 65536},
    {PcdCurveId8(14), 1, 256}, {PcdCurveId16(14), 2, 65536},
    {PcdCurveId8(15), 1, 256}, {PcdCurveId16(15), 2, 65536},
    {PcdCurveId8(16), 1, 256}, {PcdCurveId16(16), 2, 65536},
    {PcdCurveId8(17), 1, 256}, {PcdCurveId16(17), 2, 65536},
    {PcdCurveId8(18), 1, 256}, {PcdCurveId16(18), 2, 65536},
    {PcdCurveId8(20), 1, 256}, {PcdCurveId16(20), 2, 65536},
    {PcdCurveId8(21), 1, 256}, {PcdCurveId16(21), 2, 65536},
    {PcdCurveId8(26), 1, 256}, {PcdCurveId16(26), 2, 65536},
    {PcdCurve32Id(0), 4, 65536},
    {PcdCurve32Id(1), 4, 65536},
    {PcdCurve32Id(2), 4, 65536},
    {kSkinNoiseTileId, 2, kSkinNoiseTileSide * kSkinNoiseTileSide},
};

} // namespace ImageProcess
