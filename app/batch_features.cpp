#include "app/batch_features.h"

#include <atomic>

namespace CVCTRL {

namespace {

std::atomic<std::uint8_t> batchFeatures{0};

} // namespace

std::uint8_t GetBatchFeatures()
{
    return batchFeatures.load();
}

void SetBatchFeatures(std::uint8_t features)
{
    batchFeatures.store(features);
}

} // namespace CVCTRL
