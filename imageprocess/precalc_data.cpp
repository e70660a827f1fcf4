#include "imageprocess/precalc_data.h"

namespace ImageProcess {

const void* PrecalcData::Get(std::uint32_t id) const
{
    if (id >= kGeneralTableFirstId && id < kGeneralTableFirstId + kGeneralTableCount)
        return general[id - kGeneralTableFirstId];
    if (id >= PcdCurveId8(0) && id <= PcdCurveId16(PCD_CURVE_COUNT - 1))
        return curves[(id - PcdCurveId8(0)) / 2][(id - PcdCurveId8(0)) % 2];
    if (id >= PcdCurve32Id(0) && id < PcdCurve32Id(PCD_CURVE32_COUNT))
        return curves32[id - PcdCurve32Id(0)];
    if (id >= PcdTileId(0, 0) && id <= PcdTileId(PCD_TILE_COUNT - 1, 1))
        return tiles[(id - PcdTileId(0, 0)) / 2][(id - PcdTileId(0, 0)) % 2];
    return nullptr;
}

} // namespace ImageProcess
