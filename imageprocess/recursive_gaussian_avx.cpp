// The AVX workers of the recursive Gaussian; this file alone is compiled for AVX and runs
// only when the processor reports it.
#include "imageprocess/recursive_gaussian_kernel.h"

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX, AvxIsa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX, AvxIsa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_AVX, AvxIsa, float)
