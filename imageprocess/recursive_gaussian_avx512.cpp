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

#include "imageprocess/recursive_gaussian.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("fp-contract=off")
#endif
#define MORVANE_OFGB_AVX512 1
#include "imageprocess/recursive_gaussian_kernel.h"

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX512, Avx512Isa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX512, Avx512Isa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_AVX512, Avx512Isa, float)

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
