#include "imageprocess/saturation_tables.h"

namespace ImageProcess {

namespace {

// The measured cells every table is built through: rows (value) 4, 8 and 12, columns
// (saturation) 4, 8 and 16, each a target saturation and value.
struct MeasuredCells {
    double saturation[3][3];
    double value[3][3];
};


constexpr MeasuredCells kMeasured[SATURATION_TABLE_COUNT] = {
    // vibrance warm
    {{{22634, 42057, 65535}, {23964, 45164, 65535}, {24225, 45296, 65535}},
     {{17280, 17362, 16388}, {34531, 34481, 32769}, {50511, 50267, 49151}}},
    // vibrance other
    {{{32768, 48672, 65519}, {37382, 53596, 65499}, {34915, 52000, 65479}},
     {{17280, 17364, 16388}, {34531, 34483, 32768}, {50511, 50267, 49149}}},
    // vibrance reduce
    {{{2135, 9160, 35207}, {3001, 12001, 39708}, {4109, 12639, 34303}},
     {{12402, 11976, 16388}, {24636, 24880, 32769}, {41783, 43463, 49151}}},
    // saturation 0 degrees
    {{{27552, 48901, 65535}, {27411, 51207, 65535}, {28072, 56245, 65535}},
     {{18900, 20842, 23568}, {37447, 40397, 43397}, {53981, 55901, 57579}}},
    // saturation 60 degrees
    {{{36071, 65535, 65535}, {38877, 65527, 65527}, {56235, 65524, 65524}},
     {{16388, 16388, 16398}, {32775, 32783, 32787}, {49159, 49161, 49167}}},
    // saturation 120 to 180 degrees
    {{{32200, 65535, 65535}, {33296, 65531, 65535}, {40915, 65535, 65535}},
     {{17442, 18296, 19542}, {34801, 36239, 37841}, {51357, 52391, 53393}}},
    // saturation 240 degrees
    {{{24971, 41670, 65535}, {24312, 40444, 65535}, {21991, 37675, 65535}},
     {{19862, 22452, 26036}, {39057, 42751, 46327}, {55459, 57725, 59603}}},
};

constexpr double Abs(double v) { return v < 0.0 ? -v : v; }

// Monotone cubic interpolation (Fritsch and Carlson) through n knots, evaluated at every
// integer from 0 to 16. It passes through every knot, is smooth between them, and never
// overshoots: where the knots rise it rises, and where a knot is a peak the curve is flat there.
template <int n>
constexpr std::array<double, kSaturationGridSize> Interpolate(const double (&x)[n], const double (&y)[n])
{
    double slope[n] = {};
    double secant[n - 1] = {};
    double step[n - 1] = {};
    for (int k = 0; k < n - 1; ++k) {
        step[k] = x[k + 1] - x[k];
        secant[k] = (y[k + 1] - y[k]) / step[k];
    }
    for (int k = 1; k < n - 1; ++k) {
        if (secant[k - 1] * secant[k] <= 0.0) {
            slope[k] = 0.0;
        } else {
            const double w1 = 2.0 * step[k] + step[k - 1], w2 = step[k] + 2.0 * step[k - 1];
            slope[k] = (w1 + w2) / (w1 / secant[k - 1] + w2 / secant[k]);
        }
    }
    auto endSlope = [](double h0, double h1, double d0, double d1) {
        double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (m * d0 <= 0.0)
            m = 0.0;
        else if (d0 * d1 < 0.0 && Abs(m) > 3.0 * Abs(d0))
            m = 3.0 * d0;
        return m;
    };
    slope[0] = endSlope(step[0], step[1], secant[0], secant[1]);
    slope[n - 1] = endSlope(step[n - 2], step[n - 3], secant[n - 2], secant[n - 3]);

    std::array<double, kSaturationGridSize> out{};
    for (int i = 0; i < kSaturationGridSize; ++i) {
        int k = 0;
        while (k < n - 2 && i > x[k + 1])
            ++k;
        const double t = (i - x[k]) / step[k];
        const double t2 = t * t, t3 = t2 * t;
        out[i] = (2.0 * t3 - 3.0 * t2 + 1.0) * y[k] + (t3 - 2.0 * t2 + t) * step[k] * slope[k] +
                 (-2.0 * t3 + 3.0 * t2) * y[k + 1] + (t3 - t2) * step[k] * slope[k + 1];
    }
    return out;
}

constexpr std::uint16_t Round16(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    const auto whole = static_cast<std::uint32_t>(v);
    const double fraction = v - whole;
    const std::uint32_t rounded = fraction > 0.5 ? whole + 1 : fraction < 0.5 ? whole : whole + (whole & 1u);
    return static_cast<std::uint16_t>(rounded);
}

// A table from its measured cells. Beyond them the shape follows these rules:
// - row 0 (black) goes nowhere, and column 0 (grey) keeps its saturation 0 and the value of
//   its row (16388, 32768, 49149 and 65535 at rows 4, 8, 12 and 16), so greys never change;
// - row 16 (full value) keeps row 12's target saturation, and its value carries row 12's
//   relative change on to full value, limited to 65535: a table that brightens mid-tones
//   reaches white, one that darkens them darkens bright colours by the same share;
// - between the knots, monotone cubic interpolation, first along each knot row over the
//   saturation columns, then along each column over the value rows. Both components are
//   monotone in the measured data where it matters (target saturation rises with saturation,
//   target value with value), and the interpolation keeps that, so no two colours swap order.
constexpr SaturationTable BuildTable(const MeasuredCells& m)
{
    const double knotRows[5] = {0, 4, 8, 12, 16};
    const double knotColumns[4] = {0, 4, 8, 16};
    double knotSaturation[5][4] = {};
    double knotValue[5][4] = {};
    const double greyValue[5] = {0, 16388, 32768, 49149, 65535};
    for (int r = 0; r < 5; ++r)
        knotValue[r][0] = greyValue[r];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            knotSaturation[r + 1][c + 1] = m.saturation[r][c];
            knotValue[r + 1][c + 1] = m.value[r][c];
        }
    const double gridStep = 65535.0 / 16.0;
    for (int c = 0; c < 3; ++c) {
        knotSaturation[4][c + 1] = m.saturation[2][c];
        const double v = m.value[2][c] / (12.0 * gridStep) * 65535.0;
        knotValue[4][c + 1] = v < 65535.0 ? v : 65535.0;
    }

    double rowsSaturation[5][kSaturationGridSize] = {};
    double rowsValue[5][kSaturationGridSize] = {};
    for (int r = 0; r < 5; ++r) {
        const auto s = Interpolate<4>(knotColumns, knotSaturation[r]);
        const auto v = Interpolate<4>(knotColumns, knotValue[r]);
        for (int i = 0; i < kSaturationGridSize; ++i) {
            rowsSaturation[r][i] = s[i];
            rowsValue[r][i] = v[i];
        }
    }
    SaturationTable table{};
    for (int i = 0; i < kSaturationGridSize; ++i) {
        double columnSaturation[5] = {}, columnValue[5] = {};
        for (int r = 0; r < 5; ++r) {
            columnSaturation[r] = rowsSaturation[r][i];
            columnValue[r] = rowsValue[r][i];
        }
        const auto s = Interpolate<5>(knotRows, columnSaturation);
        const auto v = Interpolate<5>(knotRows, columnValue);
        for (int j = 0; j < kSaturationGridSize; ++j)
            table[j][i] = {Round16(s[j]), Round16(v[j])};
    }
    // Interpolating the columns one by one can leave two neighbours of a row one code out of
    // order; the measured rows are in order already, so this only touches the cells between.
    for (auto& row : table)
        for (int i = 1; i < kSaturationGridSize; ++i)
            if (row[i].saturation < row[i - 1].saturation)
                row[i].saturation = row[i - 1].saturation;
    return table;
}

constexpr std::array<SaturationTable, SATURATION_TABLE_COUNT> BuildAll()
{
    std::array<SaturationTable, SATURATION_TABLE_COUNT> all{};
    for (int t = 0; t < SATURATION_TABLE_COUNT; ++t)
        all[t] = BuildTable(kMeasured[t]);
    return all;
}

constexpr std::array<SaturationTable, SATURATION_TABLE_COUNT> kTables = BuildAll();

} // namespace

const SaturationTable& GetSaturationTable(SATURATION_TABLE_ID id) { return kTables[id]; }

} // namespace ImageProcess
