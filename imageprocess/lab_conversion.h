// The program-wide set of constants for CIELAB conversions of working-space colours: the
// matrices between linear working RGB and XYZ, the D50 white and the f(t) table of the data
// pack. Filled by the library's start-up once its tables are loaded and read-only afterwards;
// the skin operation of the pixel chain and the skin statistics of the face code read it.
#pragma once

namespace ImageProcess {
class PrecalcData;
}

// Vectors of four floats: lanes 0 to 2 carry the three components, lane 3 is padding.
struct LAB_CONVERSION_CONTEXT {
    // Columns for linear red, green and blue; lanes 0, 1, 2 of each are X, Y, Z.
    alignas(16) float rgbToXyz[3][4] = {};
    // Columns for X, Y and Z; lanes 0, 1, 2 of each are linear red, green, blue.
    alignas(16) float xyzToRgb[3][4] = {};
    // Multiplies X, Y, Z after the CIELAB-to-XYZ step (the D50 white).
    alignas(16) float whiteScale[4] = {};
    // Multiplies X, Y, Z before the f(t) lookup (the reciprocal of the white).
    alignas(16) float inverseWhiteScale[4] = {};
    // 65536 floats: f(i / 65535) of CIELAB; null until the tables are loaded.
    const float* fTable = nullptr;
};

using LAB_CONVERSION_INFO = LAB_CONVERSION_CONTEXT;

// Fills `out` from the fixed matrices and the given tables (fTable null without them).
void FillLabConversion(LAB_CONVERSION_CONTEXT& out, const ImageProcess::PrecalcData* tables);

// The process-wide record. Its table pointer is null before the library's start-up and after
// its release.
const LAB_CONVERSION_CONTEXT& GetLabConversion();

namespace ImageProcess {
// Called by the library's start-up and release (library_startup.cpp) only.
void UpdateLabConversion(const PrecalcData* tables);
} // namespace ImageProcess
