// The AVX workers of the recursive Gaussian; this file alone is compiled for AVX and runs
// only when the processor reports it.
#include "imageprocess/recursive_gaussian_kernel.h"

namespace ImageProcess {

#define MORVANE_OFGB_AVX_WORKER(name, Sample)                                                                         \
    bool name(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t height, std::int32_t channels, std::int32_t,  \
              std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,     \
              std::int32_t, TileProgressCallback)                                                                   \
    {                                                                                                               \
        return OFGBRunStrip<AvxIsa, Sample>(*job, height, channels, stride, pixels, userData);                      \
    }
MORVANE_OFGB_AVX_WORKER(OFGBWorker8_AVX, std::uint8_t)
MORVANE_OFGB_AVX_WORKER(OFGBWorker16_AVX, std::uint16_t)
MORVANE_OFGB_AVX_WORKER(OFGBWorkerF_AVX, float)
#undef MORVANE_OFGB_AVX_WORKER

} // namespace ImageProcess
