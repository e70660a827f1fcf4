// Scratch images of the skin stages, kept from one call to the next: the make-over runs the
// stages again on the same photo at every change of a slider, and fresh storage of that size
// costs more to fault in than the stage takes to fill it. The pool is bounded and shared by
// every thread; what it cannot hold is freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image_data_info.h"

namespace ImageProcess {

// The most storage the pool holds, and the least an image must have to be kept. The budget
// holds every scratch image of one make-over whose work area is 3072 × 3072 pixels at 16 bits
// (the four blurs and four masks of the skin retouch, shared with red and yellow reduction,
// and the latter's analysis): a smaller pool drops, at every call, images that the next stage
// needs again.
constexpr std::uint64_t kSkinScratchBudget = std::uint64_t{512} << 20;
constexpr std::uint64_t kSkinScratchMinimum = std::uint64_t{4} << 20;

// A set of scratch images for one call: New gives an image storage of the size and format (a
// kept image when one matches; its samples are left as they are), and every image goes back
// to the pool when the set goes out of scope, on every path.
class CSkinScratch {
public:
    explicit CSkinScratch(std::size_t count);
    ~CSkinScratch();
    CSkinScratch(const CSkinScratch&) = delete;
    CSkinScratch& operator=(const CSkinScratch&) = delete;

    bool New(std::size_t index, std::int32_t width, std::int32_t height, std::int32_t channels,
             std::int32_t bytesPerChannel);
    CImageDataInfo& operator[](std::size_t index) { return images[index]; }
    CImageDataInfo* data() { return images; }

private:
    static constexpr std::size_t kMaxImages = 8;
    CImageDataInfo images[kMaxImages];
    std::size_t count;
};

} // namespace ImageProcess
