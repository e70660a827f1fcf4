// The state a RAW development (or a fake RAW conversion) leaves for display: exposure, black
// and white levels, tone keys and the four 65536-entry tone tables, together with what the
// two producers measure to fill it: the reduced statistics image, the 16-bit histogram and
// the tone keys derived from a histogram. The tone model itself is raw_tone_model.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image_data_info.h"

namespace ImageProcess {

// Histogram arrays, in the order of the count buffer and of `peak` and `range`.
enum HISTOGRAM_CHANNEL : int { HISTOGRAM_RED = 0, HISTOGRAM_GREEN = 1, HISTOGRAM_BLUE = 2, HISTOGRAM_LUMA = 3 };

// Counts per bin of red, green, blue and luminance in one buffer of four consecutive arrays.
// The array pointers point into the buffer, so a histogram moves but is never copied.
struct IMAGE_HISTOGRAM {
    IMAGE_HISTOGRAM() = default;
    IMAGE_HISTOGRAM(const IMAGE_HISTOGRAM&) = delete;
    IMAGE_HISTOGRAM& operator=(const IMAGE_HISTOGRAM&) = delete;
    IMAGE_HISTOGRAM(IMAGE_HISTOGRAM&&) = default;
    IMAGE_HISTOGRAM& operator=(IMAGE_HISTOGRAM&&) = default;

    std::int16_t is16Bit = 0;
    std::int32_t binCount = 0; // 65536 with is16Bit, else 256
    std::vector<std::uint32_t> counts;
    std::uint32_t* red = nullptr;
    std::uint32_t* green = nullptr;
    std::uint32_t* blue = nullptr;
    std::uint32_t* luma = nullptr;
    std::uint32_t peak[4] = {};
    std::int32_t range[4][2] = {}; // first and last non-empty bin of each array
    std::uint64_t total = 0;

    const std::uint32_t* Array(int channel) const { return counts.data() + static_cast<std::size_t>(channel) * binCount; }
};

// Sets the mode and bin count, reallocates the buffer and zeroes counts, peaks, ranges and total.
void ResetHistogram(IMAGE_HISTOGRAM& histogram, bool is16Bit);

// A copy of about 131072 pixels: the source itself up to 139264 pixels, else the source
// resized (resampling method 5) by sqrt(131072 / pixels).
bool MakeStatisticsImage(CImageDataInfo& destination, const CImageDataInfo& source);

// The 65536-bin histogram of a 16-bit image of at least three channels (blue, green, red).
// Luminance uses the working primaries' weights with `workingWeights`, else Rec. 601's.
// False for any other image and when a strip fails.
bool ComputeHistogram(IMAGE_HISTOGRAM& histogram, const CImageDataInfo& image, bool workingWeights);

// What ComputeToneKeys gives: the four levels and the 5 %, 50 % and 95 % display keys.
struct RAW_TONE_KEYS {
    float black = 0.0f;
    float first = 0.0f; // first non-empty luminance bin / 65535
    float last = 0.0f;  // last non-empty luminance bin / 65535
    float white = 0.0f;
    float key5 = 0.0f;
    float key50 = 0.0f;
    float key95 = 0.0f;
};

// The scene levels that the tone curve for this histogram and exposure multiplier maps to
// 5 %, 50 % and 95 % of the display range between the darkest and the brightest 1/256 of the
// pixels. False, record untouched, for a histogram without pixels (the keys would not be numbers).
bool ComputeToneKeys(RAW_TONE_KEYS& out, const IMAGE_HISTOGRAM& histogram, double exposureMultiplier, double black,
                     double white);

// Fills the four 65536-entry tables for exposure `exposure` (EV) and white level `white`.
void BuildToneLuts(std::uint16_t* linearTable, float* linearTableF, std::uint16_t* displayTable,
                   std::uint16_t* inverseTable, double exposure, double white);

class RawDevelopState {
public:
    // The state loaders start from: kind 0, levels 0, 0, 1, 1, keys 0.05, 0.5, 0.95, 1 (and
    // the same numbers as logLevels and logKeys), exposure 0, black 0, white 1, no tables.
    RawDevelopState();

    // Creates any missing table and fills all four for the current exposure and white.
    // Copies of the state share the tables, so a refill shows in every copy.
    void BuildLuts();
    // Sets levels and keys from `keys`, and logLevels and logKeys from them.
    void SetLevelsAndKeys(const RAW_TONE_KEYS& keys);

    std::int32_t kind = 0; // 0 a developed camera RAW, 1 a fake RAW of an ordinary photo
    float levels[4] = {};
    float keys[4] = {};
    float logLevels[4] = {};
    float logKeys[4] = {};
    float exposure = 0.0f;
    float black = 0.0f;
    float white = 1.0f;
    std::shared_ptr<std::uint16_t[]> linearTable;
    std::shared_ptr<float[]> linearTableF;
    std::shared_ptr<std::uint16_t[]> displayTable;
    std::shared_ptr<std::uint16_t[]> inverseTable;
};

} // namespace ImageProcess
