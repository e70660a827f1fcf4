// The pixel-operation chain: an ordered list of per-pixel colour operations run over one
// image in place (CImageDataInfo::ApplyPixelOps), each limited and weighted by an optional
// region. This header holds the entry record, the type numbers, every type's parameter
// record and the dispatchers; the kernels live one file per family (pixel_op_tone.cpp,
// pixel_op_adjust.cpp, pixel_op_skin.cpp, pixel_op_features.cpp).
//
// Shared rules:
// - Amounts are per mille (-1000..1000, rest = 1000 - |amount|) unless a record says otherwise.
//   A record lists its caller-set fields first and the fields preparation derives after them.
// - Preparation runs once per call on the calling thread, clamps the caller's record in place
//   and fills its derived fields; callers build their records afresh for every call.
// - Every kernel comes as a 16-bit and an 8-bit twin with one formula; it gets red, green and
//   blue by reference and the pixel's image coordinates. Results are limited to the sample
//   range (a result below 0 is stored as 0); region masks weight them with 16-bit weights
//   also for 8-bit images; alpha is never touched; a one-channel image is processed as grey.
// - Luma is (9798 R + 19235 G + 3735 B + 16384) >> 15 at the sample's own scale.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/image_data_info.h"

class CSelectedRegion;
struct LAB_CONVERSION_CONTEXT;

namespace ImageProcess {

enum PIXEL_OP_TYPE : std::int32_t {
    PIXEL_OP_ADJUST = 0,
    PIXEL_OP_BRIGHTNESS = 1,
    PIXEL_OP_DARKEN = 2,
    PIXEL_OP_CONTRAST = 3,
    PIXEL_OP_WHITE_BALANCE = 4,
    PIXEL_OP_SATURATION = 5,
    PIXEL_OP_NONE = 6,
    PIXEL_OP_DETAIL = 7,
    PIXEL_OP_REDEYE = 8,
    PIXEL_OP_SKIN = 9,
    PIXEL_OP_CHEEK = 10,
    PIXEL_OP_LIPS = 11,
    PIXEL_OP_IRIS = 12,
    PIXEL_OP_EYE_WHITES = 13,
    PIXEL_OP_TEETH = 14,
    PIXEL_OP_SHADOWS = 15,
    PIXEL_OP_FILL = 16,
    PIXEL_OP_COLOR_BALANCE = 17,
};

// One entry of a chain. Any type outside 0..17 (or 6) drops the entry.
struct PIXEL_OP {
    std::int32_t type = -1;
    void* param = nullptr;              // the type's record, owned by the caller for the call
    CSelectedRegion* region = nullptr;  // null: the whole image at full strength
};

// Types 1 (brightness), 2 (darken), 3 (contrast), 5 (saturation), 15 (shadows). The amount is
// limited to 0..1000 when nonNegative is set.
struct PIXEL_OP_AMOUNT_PARAM {
    bool nonNegative = false;
    std::int32_t amount = 0;
    std::int32_t rest = 0;
};

// Type 8: amount in percent (0..100).
struct PIXEL_OP_REDEYE_PARAM {
    std::int32_t amount = 0;
    std::int32_t rest = 0;
};

// Type 10: hueShift is per mille on input and hue units (1000 -> 3641, 20 degrees) after
// preparation, so a record prepared twice would shift twice as far.
struct PIXEL_OP_CHEEK_PARAM {
    std::int32_t saturation = 0;
    std::int32_t hueShift = 0;
    std::int32_t rest = 0;
};

// Type 16: colour and opacity 0..1 (the colour is not clamped).
struct PIXEL_OP_FILL_PARAM {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 0;
    std::uint8_t blue8 = 0;
    std::uint8_t green8 = 0;
    std::uint8_t red8 = 0;
    std::uint16_t blue16 = 0;
    std::uint16_t green16 = 0;
    std::uint16_t red16 = 0;
    std::uint16_t opacity16 = 0;
};

// Type 4: temperature and tint -1..1; gains sampled from the white-balance grid.
struct PIXEL_OP_WB_PARAM {
    float temperature = 0;
    float tint = 0;
    float gains[4] = {};
};

// Type 7: adds the luma detail of `image` (its red channel, zero at 32768; an 8-bit image has
// its zero at 128) to the pixel's luma. (x, y) is where the detail image's top-left pixel lies.
struct PIXEL_OP_DETAIL_PARAM {
    const CImageDataInfo* image = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t amount = 0;
    std::int32_t rest = 0;
};

// Type 17: hue in degrees 0..360, amount -1..1, strength 0..1; shifts per channel.
struct PIXEL_OP_BALANCE_PARAM {
    double hue = 0;
    double amount = 0;
    double strength = 0;
    std::int32_t shiftRed8 = 0;
    std::int32_t shiftGreen8 = 0;
    std::int32_t shiftBlue8 = 0;
    std::int32_t shiftRed16 = 0;
    std::int32_t shiftGreen16 = 0;
    std::int32_t shiftBlue16 = 0;
};

// Type 0: six controls of -100..100 each.
struct PIXEL_OP_ADJUST_PARAM {
    std::int32_t temperature = 0;
    std::int32_t tint = 0;
    std::int32_t tone = 0;
    std::int32_t contrast = 0;
    std::int32_t saturation = 0;
    std::int32_t vibrance = 0;
    float gains[4] = {};
    std::int32_t toneWeight = 0;
    std::int32_t toneRest = 0;
    std::int32_t contrastRest = 0;
};

// Four float lanes; lane 3 is padding unless a field says otherwise.
struct alignas(16) PIXEL_OP_FLOAT4 {
    float v[4] = {};
};

constexpr int kSkinAreaCount = 7; // nose, cheek, jaw, chin, forehead, eye, lip

// How the reduced references of a skin operation are enlarged (made by its preparation).
struct SKIN_REFERENCE_PLANS;

// Type 9: the colour side of skin retouching for one face.
struct PIXEL_OP_SKIN_PARAM {
    std::int32_t profile = 0;      // non-zero: profile face, only the first dark-circle region
    std::int32_t pores = 0;        // 0..1000
    std::int32_t wrinkles = 0;     // 0..1000
    std::int32_t shine = 0;        // 0..1000
    std::int32_t shadow = 0;       // 0..1000
    std::int32_t lighting = 0;     // -1000..1000; x 16384 / 1000 after preparation
    std::int32_t crowsFeet = 0;    // 0..1000
    float darkCircles = 0;         // 0..1; x 0.8 / 65535 after preparation
    std::int32_t areaShadow[kSkinAreaCount] = {};    // -1000..1000; weights after preparation
    std::int32_t areaHighlight[kSkinAreaCount] = {}; // -1000..1000; weights after preparation
    double skinLab[3][3] = {};       // CIELAB references 0, 1, 2
    double darkCircleLab[2][3] = {}; // what the two dark-circle areas move toward
    const LAB_CONVERSION_CONTEXT* labContext = nullptr;
    const std::uint8_t* whitesCurve8 = nullptr;
    const std::uint16_t* whitesCurve16 = nullptr;
    const CImageDataInfo* poreImage = nullptr;   // luma reference, first channel
    const CImageDataInfo* colourImage = nullptr; // colour reference (blue, green, red)
    std::int32_t imageX = 0;                     // where both references' top-left pixel lies
    std::int32_t imageY = 0;
    // Non-zero: both references are reduced copies read at this size, each row enlarged as
    // ResizeImage's automatic Lanczos resampling enlarges it.
    std::int32_t referenceWidth = 0;
    std::int32_t referenceHeight = 0;
    const CSelectedRegion* shadowRegion = nullptr;
    const CSelectedRegion* wrinkleRegion = nullptr;
    const CSelectedRegion* spareRegion = nullptr; // required, not read by the kernels
    const CSelectedRegion* crowsFeetRegion = nullptr;
    const CSelectedRegion* darkCircleRegion[2] = {};
    const CSelectedRegion* areaRegions[kSkinAreaCount][2] = {}; // per area: shadow, highlight

    // Derived.
    std::int32_t crowsFeetPores = 0;
    std::int32_t crowsFeetWrinkles = 0;
    PIXEL_OP_FLOAT4 shineWeight;
    PIXEL_OP_FLOAT4 skinLabF[3];          // L, a, b, 1
    PIXEL_OP_FLOAT4 darkCircleTarget[2];  // encoded red, green, blue in 0..1
    std::int32_t useDarkCircle[2] = {};
    std::shared_ptr<const SKIN_REFERENCE_PLANS> referencePlans; // with reduced references
};

// Type 11: lips. hue in degrees (0 keeps the lips' own hue).
struct PIXEL_OP_LIPS_PARAM {
    std::int32_t brightness = 0;
    std::int32_t brightnessRest = 0;
    std::int32_t contrast = 0;
    std::int32_t contrastRest = 0;
    std::int32_t saturation = 0;
    std::int32_t saturationRest = 0;
    std::int32_t hue = 0;
    std::uint16_t targetHue = 0;
};

// Type 12: iris detail, saturation and colour. hue in degrees (0: no colour).
struct PIXEL_OP_IRIS_PARAM {
    const CImageDataInfo* image = nullptr; // detail image, as for type 7
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t iris = 0;
    std::int32_t irisRest = 0;
    std::int32_t eyeSaturation = 0;
    std::int32_t eyeSaturationRest = 0;
    bool colorize = false;
    std::int32_t hue = 0;
    std::int32_t colourSaturation = 0; // 0..1000
    std::uint16_t targetHue = 0;
    std::uint16_t targetSaturation = 0;
    std::int32_t shiftRed = 0; // 16-bit scale
    std::int32_t shiftGreen = 0;
    std::int32_t shiftBlue = 0;
};

// Type 13: eye whites through a map image (its second channel weights the change).
struct PIXEL_OP_WHITES_PARAM {
    const CImageDataInfo* image = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t amount = 0; // 1..1000
    std::int32_t rest = 0;
    const std::uint8_t* whitesCurve8 = nullptr;
    const std::uint16_t* whitesCurve16 = nullptr;
};

// Type 14: teeth. level is the teeth's luma at the image's sample scale (0: none measured).
struct PIXEL_OP_TEETH_PARAM {
    std::int32_t whiten = 0;   // 0..1000
    std::int32_t brighten = 0; // 0..1000
    std::uint32_t level = 0;
    std::int32_t whitenRest = 0;
    std::int32_t brightenRest = 0;
};

// Validates and completes one entry's record by its type; false: the entry has no effect.
bool PreparePixelOp(const PIXEL_OP& op);

// One prepared entry on one pixel; types without a kernel leave the pixel unchanged.
void ApplyPixelOp16(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x, std::int32_t y,
                    const PIXEL_OP& op);
void ApplyPixelOp8(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x, std::int32_t y,
                   const PIXEL_OP& op);

// One prepared entry over the band's rows of a raw buffer (a negative stride: bottom-up rows).
// False when processing raised an exception.
bool ApplyPixelOpRows16(std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
                        const IntRect& band, const PIXEL_OP& op, TileProgressCallback progress);
bool ApplyPixelOpRows8(std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
                       const IntRect& band, const PIXEL_OP& op, TileProgressCallback progress);

struct PIXEL_OP_WORKER;
// A worker's share of one call: its band of every entry in order, meeting the other workers
// after each entry.
void PixelOpBandWorker(PIXEL_OP_WORKER* worker);

// Preparations the kernel families own.
bool PrepareColorBalance(PIXEL_OP_BALANCE_PARAM& param);
bool PrepareWhiteBalance(PIXEL_OP_WB_PARAM& param);
bool PrepareAdjust(PIXEL_OP_ADJUST_PARAM& param);
bool PrepareSkin(PIXEL_OP_SKIN_PARAM& param);
bool PrepareLips(PIXEL_OP_LIPS_PARAM& param);
bool PrepareIris(PIXEL_OP_IRIS_PARAM& param);

// Bilinear sample at (x, y) of a grid of cells of `channels` floats, indices mirrored into
// the grid (-1 reads 0, n reads n - 1); a negative stride addresses rows bottom-up.
void SampleTableBilinear(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,
                         const float* table, double x, double y, float* out);

// Move a 16-bit HSV pixel's saturation and value toward its hue's table target by `amount`
// percent: vibrance -100..100, saturation 1..100. Grey and black pixels stay as they are.
void ApplyVibranceTable(std::uint32_t hue, std::uint32_t& saturation, std::uint32_t& value, std::int32_t amount);
void ApplySaturationTable(std::uint32_t hue, std::uint32_t& saturation, std::uint32_t& value, std::int32_t amount);

} // namespace ImageProcess
