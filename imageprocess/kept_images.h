// Large scratch images kept from one call to the next: the preview runs the same blurs, skin
// stages, sharpening and reshape on pictures of the same size at every slider change, and fresh
// storage of that size costs more to fault in than the kernels take to fill it. One store,
// bounded, shared by every thread; what it cannot hold is freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image_data_info.h"

namespace ImageProcess {

// The most storage the store holds. One make-over of a 3072 × 3072 work area at 16 bits keeps
// about 650 MiB: seven colour images of the area (the work image, its unchanged copy, the skin
// retouch's four blurs and the blur's intermediate), five one-channel ones (the retouch's masks
// and their blur's intermediate, used again by the red and yellow reduction for its masks), and
// the reduction's output and analysis over the face's box. The reshape, the sharpening and the
// colour blurs of that photo find its colour images again; one-channel blurs of its size add
// about 35 MiB, 682 MiB in all. Images go longest unused first, so with less than about 700 MiB
// every call drops an image just before the next call needs it again; the bound leaves some
// room above that.
constexpr std::uint64_t kKeptImagesBound = std::uint64_t{768} << 20;

// A kept image that this many requests for storage have passed by is freed: the sizes a
// preview asks for come back at every slider change, while a size met once (a full-resolution
// output, a photo since closed) would otherwise sit in the store until the bound pushed it out.
// One make-over of several faces asks for a few dozen images, so a preview's sizes stay well
// inside this age.
constexpr std::uint64_t kKeptImagesAge = 512;

// A set of scratch images for one call. New gives an image storage of the size and format: a
// kept image when one matches, its samples as the last user left them, so the caller must
// write every sample it reads. Every image of the set goes back to the store when the set goes
// out of scope, on every path (exceptions included); so does whatever storage a caller swapped
// into it. Images below 4 MiB cost little to allocate and are not kept.
class CKeptImages {
public:
    static constexpr std::size_t kMaxImages = 8;

    explicit CKeptImages(std::size_t count = 1);
    ~CKeptImages();
    CKeptImages(const CKeptImages&) = delete;
    CKeptImages& operator=(const CKeptImages&) = delete;

    // False for an index beyond the set's count or when storage cannot be had.
    bool New(std::size_t index, std::int32_t width, std::int32_t height, std::int32_t channels,
             std::int32_t bytesPerChannel);
    CImageDataInfo& operator[](std::size_t index) { return images[index]; }
    CImageDataInfo* data() { return images; }

private:
    CImageDataInfo images[kMaxImages];
    std::size_t count;
};

// Hands the image's storage to the store, kept when it is worth keeping (as a set's images
// are), and leaves the image empty.
void GiveToKeptImages(CImageDataInfo& image);

// Frees every kept image: when the photo closes, and after full-resolution work whose sizes the
// view-scale previews never ask for again.
void ReleaseKeptImages();

// Lowers the bound while it lives (kept images beyond it are freed); scopes may overlap, and the
// lowest of those alive holds. Full-resolution work sets 0: it makes each of its sizes once,
// and images kept between its stages would only stack up on its peak.
class CKeptImagesBoundScope {
public:
    explicit CKeptImagesBoundScope(std::uint64_t bound) noexcept;
    ~CKeptImagesBoundScope();
    CKeptImagesBoundScope(const CKeptImagesBoundScope&) = delete;
    CKeptImagesBoundScope& operator=(const CKeptImagesBoundScope&) = delete;

private:
    std::uint64_t bound;
    bool lowered = false;
};

// The bound in force: kKeptImagesBound unless a test or a bound scope lowered it.
std::uint64_t KeptImagesBound();
// Storage the store holds now.
std::uint64_t KeptImagesBytes();
// Sets the bound (below any scope's) and returns the one it replaces; kept images beyond the
// new bound are freed.
std::uint64_t SetKeptImagesBoundForTesting(std::uint64_t bound);

} // namespace ImageProcess
