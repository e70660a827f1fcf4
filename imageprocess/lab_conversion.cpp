#include "imageprocess/lab_conversion.h"

#include <cstring>

#include "imageprocess/color_matrix.h"
#include "imageprocess/precalc_data.h"

namespace {

LAB_CONVERSION_CONTEXT g_labConversion;

// The D50 white as single-precision floats, and its reciprocal.
constexpr float kWhite[4] = {0.96418512f, 1.0f, 0.82513738f, 1.0f};
constexpr float kInverseWhite[4] = {1.0371453f, 1.0f, 1.2119194f, 1.0f};

} // namespace

void FillLabConversion(LAB_CONVERSION_CONTEXT& out, const ImageProcess::PrecalcData* tables)
{
    ImageProcess::COLOR_MATRIX matrix{};
    ImageProcess::GetColorMatrix(matrix, ImageProcess::CM_PROPHOTO_TO_XYZ_D50);
    std::memcpy(out.rgbToXyz, matrix.columns, sizeof out.rgbToXyz);
    ImageProcess::GetColorMatrix(matrix, ImageProcess::CM_XYZ_D50_TO_PROPHOTO);
    std::memcpy(out.xyzToRgb, matrix.columns, sizeof out.xyzToRgb);
    std::memcpy(out.whiteScale, kWhite, sizeof out.whiteScale);
    std::memcpy(out.inverseWhiteScale, kInverseWhite, sizeof out.inverseWhiteScale);
    out.fTable = tables ? tables->LabFunction() : nullptr;
}

const LAB_CONVERSION_CONTEXT& GetLabConversion() { return g_labConversion; }

namespace ImageProcess {

void UpdateLabConversion(const PrecalcData* tables) { FillLabConversion(g_labConversion, tables); }

} // namespace ImageProcess
