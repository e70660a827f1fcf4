// The contents of the data pack "ip.dat": every precalculated table the processing kernels
// read, computed from its role. Some tables follow from the program's own definitions (the
// working space's tone curve, the CIE Lab function, the RAW tone model); the rest are designed
// here, each with its shape and the reason for it next to its formula.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace ipdat {

using Tables = std::map<std::uint32_t, std::vector<std::uint8_t>>;

// Every table of the pack by id, little-endian element bytes.
Tables BuildTables();

// The shapes behind the curve tables, on 0..1: curve k of the program's curve set at x.
double CurveValue(int k, double x);

} // namespace ipdat
