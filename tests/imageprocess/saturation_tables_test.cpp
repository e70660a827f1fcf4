#include <gtest/gtest.h>

#include "imageprocess/saturation_tables.h"

namespace {

using namespace ImageProcess;

struct Telling {
    SATURATION_TABLE_ID table;
    int row, column;
    int saturation, value;
};

// A sample of the measured cells (each table, each measured row and column at least once).
const Telling kTelling[] = {
    {SATURATION_TABLE_VIBRANCE_WARM, 4, 4, 22634, 17280},   {SATURATION_TABLE_VIBRANCE_WARM, 12, 16, 65535, 49151},
    {SATURATION_TABLE_VIBRANCE_OTHER, 8, 8, 53596, 34483},  {SATURATION_TABLE_VIBRANCE_OTHER, 12, 16, 65479, 49149},
    {SATURATION_TABLE_VIBRANCE_REDUCE, 4, 8, 9160, 11976},  {SATURATION_TABLE_VIBRANCE_REDUCE, 12, 4, 4109, 41783},
    {SATURATION_TABLE_HUE_0, 8, 16, 65535, 43397},          {SATURATION_TABLE_HUE_0, 12, 8, 56245, 55901},
    {SATURATION_TABLE_HUE_60, 4, 4, 36071, 16388},          {SATURATION_TABLE_HUE_60, 12, 4, 56235, 49159},
    {SATURATION_TABLE_HUE_120_180, 8, 4, 33296, 34801},     {SATURATION_TABLE_HUE_120_180, 4, 16, 65535, 19542},
    {SATURATION_TABLE_HUE_240, 12, 8, 37675, 57725},        {SATURATION_TABLE_HUE_240, 8, 16, 65535, 46327},
};

TEST(SaturationTables, PassThroughTheMeasuredCells)
{
    for (const Telling& t : kTelling) {
        const SATURATION_CELL cell = GetSaturationTable(t.table)[t.row][t.column];
        EXPECT_EQ(cell.saturation, t.saturation) << t.table << " " << t.row << "," << t.column;
        EXPECT_EQ(cell.value, t.value) << t.table << " " << t.row << "," << t.column;
    }
}

TEST(SaturationTables, BlackAndGreysStayAndOrderIsKept)
{
    const int greyRows[][2] = {{4, 16388}, {8, 32768}, {12, 49149}, {16, 65535}};
    for (int id = 0; id < SATURATION_TABLE_COUNT; ++id) {
        const SaturationTable& table = GetSaturationTable(static_cast<SATURATION_TABLE_ID>(id));
        for (int i = 0; i < kSaturationGridSize; ++i) {
            EXPECT_EQ(table[0][i].saturation, 0);
            EXPECT_EQ(table[0][i].value, 0);
        }
        for (int j = 0; j < kSaturationGridSize; ++j) {
            EXPECT_EQ(table[j][0].saturation, 0);
            EXPECT_NEAR(table[j][0].value, j * 4096, 8) << id << " row " << j;
        }
        for (const auto& [row, value] : greyRows)
            EXPECT_EQ(table[row][0].value, value);
        for (int j = 1; j < kSaturationGridSize; ++j)
            for (int i = 1; i < kSaturationGridSize; ++i) {
                ASSERT_GE(table[j][i].saturation, table[j][i - 1].saturation) << id << " " << j << "," << i;
                ASSERT_GE(table[j][i].value, table[j - 1][i].value) << id << " " << j << "," << i;
            }
    }
}

} // namespace
