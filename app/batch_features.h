// The batch feature byte: which sections of the batch the program hides for the whole process.
// The application object sets it when it is made; the batch dialog and the batch settings'
// XML code read it (a hidden section is left out of the XML and read as off).
#pragma once

#include <cstdint>

namespace CVCTRL {

enum BatchFeatureBits : std::uint8_t {
    BATCH_FEATURE_NO_MODE = 0x01,
    BATCH_FEATURE_NO_BASIC_EDIT = 0x02,
    BATCH_FEATURE_NO_METADATA = 0x04,
};

// The process-wide feature byte; 0 until the application sets it.
std::uint8_t GetBatchFeatures();
void SetBatchFeatures(std::uint8_t features);

} // namespace CVCTRL
