#include <gtest/gtest.h>

#include "imageprocess/lab_conversion.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/precalc_data.h"

namespace {

using namespace ImageProcess;

TEST(LabConversion, StartUpFillsTheRecordAndReleaseTakesItsTableAway)
{
    IPConfigs configs;
    ASSERT_EQ(Initialize(&configs), S_OK);
    const LAB_CONVERSION_INFO& lab = GetLabConversion();
    ASSERT_NE(GetPrecalcData(), nullptr);
    EXPECT_EQ(lab.fTable, GetPrecalcData()->Get(kLabFunctionTableId));
    EXPECT_FLOAT_EQ(lab.fTable[65535], 1.0f);

    // The two matrices are inverse: columns of xyzToRgb applied to the columns of rgbToXyz.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double{lab.xyzToRgb[k][i]} * lab.rgbToXyz[j][k];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << i << "," << j;
        }
    // Linear white goes to the D50 white, and the scales are reciprocal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lab.rgbToXyz[0][i] + lab.rgbToXyz[1][i] + lab.rgbToXyz[2][i], lab.whiteScale[i], 1e-5);
        EXPECT_NEAR(double{lab.whiteScale[i]} * lab.inverseWhiteScale[i], 1.0, 1e-6);
    }
    EXPECT_FLOAT_EQ(lab.whiteScale[0], 0.96418512f);
    EXPECT_FLOAT_EQ(lab.whiteScale[2], 0.82513738f);

    Release();
    EXPECT_EQ(GetLabConversion().fTable, nullptr);
}

} // namespace
