// The AVX-512 workers of the recursive Gaussian. Only the code between the target pragmas is
// built for AVX-512 (everything it includes is included before them; clang gives every
// function there the target as an attribute), and it runs only when the processor reports
// the AVX-512 foundation. The target leaves out fused multiply-add, so the sums round as the
// other workers' do.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/target_isa.h"
#include "imageprocess/recursive_gaussian.h"

MORVANE_TARGET_EXACT_BEGIN("avx512f")
#define MORVANE_OFGB_AVX512 1
#include "imageprocess/recursive_gaussian_kernel.h"

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX512, Avx512Isa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX512, Avx512Isa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_AVX512, Avx512Isa, float)

MORVANE_TARGET_END
