// The AVX workers of the recursive Gaussian. Only the code between the target pragmas is
// built for AVX (everything it includes is included before them; clang gives every function
// there the target as an attribute), and it runs only when the processor reports AVX.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/target_isa.h"
#include "imageprocess/recursive_gaussian.h"

MORVANE_TARGET_BEGIN("avx")
#define MORVANE_OFGB_AVX 1
#include "imageprocess/recursive_gaussian_kernel.h"

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX, AvxIsa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX, AvxIsa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_AVX, AvxIsa, float)

MORVANE_TARGET_END
