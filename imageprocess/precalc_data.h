// The process-wide table object through which kernels reach the precalculated tables of the
// data pack: one read-only pointer per table id (null when the pack has no such entry),
// into the data pack's cache. Made by ImageProcess::Initialize, which has checked that every
// table a kernel reads is present at its exact size (precalc_tables.h); kernels then index the
// tables directly, from any thread, without locks.
#pragma once

#include <cstdint>

#include "imageprocess/precalc_tables.h"

namespace ImageProcess {

class PrecalcData {
public:
    // The entry of an id, or null for an id outside the groups or not in the pack.
    const void* Get(std::uint32_t id) const;

    const float* LabFunction() const { return static_cast<const float*>(general[0]); }
    const float* WhiteBalanceGrid() const { return static_cast<const float*>(general[1]); }
    const std::uint16_t* LogLuminance() const { return static_cast<const std::uint16_t*>(general[3]); }
    const std::uint8_t* Curve8(int k) const { return static_cast<const std::uint8_t*>(curves[k][0]); }
    const std::uint16_t* Curve16(int k) const { return static_cast<const std::uint16_t*>(curves[k][1]); }
    const float* Curve32(int k) const { return static_cast<const float*>(curves32[k]); }
    const std::uint16_t* SkinNoiseTile() const
    {
        return static_cast<const std::uint16_t*>(tiles[PCD_TILE_SKIN_TEXTURE][1]);
    }

    // 74 pointers: ids 100 to 110, the curve pairs 200 + 2k and 201 + 2k, the float curves
    // 300 + k, the tile pairs 400 + 2k and 401 + 2k.
    const void* general[kGeneralTableCount] = {};
    const void* curves[PCD_CURVE_COUNT][2] = {};
    const void* curves32[PCD_CURVE32_COUNT] = {};
    const void* tiles[PCD_TILE_COUNT][2] = {};
};

// The table object; null before ImageProcess::Initialize and after ImageProcess::Release.
const PrecalcData* GetPrecalcData();

} // namespace ImageProcess
