// The image buffer every pixel of the program passes through, and the small types that
// travel with images: IntRect, Vector3d, the tiling of large images and the "img" blob.
//
// Rows run top to bottom, pixels left to right, channels interleaved: blue, green, red
// (alpha) for 8- and 16-bit samples, red, green, blue (alpha) for float samples; four
// channels carry premultiplied alpha. The stride is a multiple of 32 with at least 32 bytes
// from the start of the last pixel to the end of the row, so a 32-byte load at any pixel
// stays inside its row. An operation given an image that is not valid fails without a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/aligned_array.h"
#include "foundation/wic_pixel_formats.h"
#include "foundation/wic_wrappers.h"

namespace ImageProcess::ColorProfile {
struct TRANSFORM_ENTRY;
}
namespace ImageProcess {
struct PIXEL_OP;
}

// Four int32, right and bottom exclusive; empty when left >= right or top >= bottom.
struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};

// Three doubles, zero when constructed: colour triples and three-component face values.
struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

// The stride rule: (bytes per pixel × (width − 1) + 32) rounded up to a multiple of 32.
// Computed in 64 bits; 0 for a width or pixel size that is not positive.
std::uint64_t AlignedStride(std::uint64_t bytesPerPixel, std::uint64_t width);

// Image storage (stride × height) must stay below this.
constexpr std::uint64_t kMaxImageStorage = std::uint64_t{1} << 32;

class CSelectedRegion;

// The tile runner's progress callback (tile_runner.h), which the image's own long operations
// take too.
using TileProgressCallback = void (*)(std::uint32_t position, std::uint32_t range);

class CImageDataInfo {
public:
    CImageDataInfo() = default;
    // Allocates at once; when that fails the image is empty.
    CImageDataInfo(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t bytesPerChannel,
                   std::uint32_t storageMode = 0);
    // The format (storage mode, channels, bytes per channel) of `format` at another size;
    // the pixels are neither copied nor cleared.
    CImageDataInfo(std::int32_t width, std::int32_t height, const CImageDataInfo& format);
    virtual ~CImageDataInfo();

    CImageDataInfo(const CImageDataInfo&) = delete;
    // Copies size, format and pixels; this image keeps its storage mode. An empty or
    // invalid source leaves this image unchanged.
    CImageDataInfo& operator=(const CImageDataInfo& source);
    CImageDataInfo(CImageDataInfo&& other) noexcept;
    CImageDataInfo& operator=(CImageDataInfo&& other) noexcept;

    // Allocates storage for the size and format. The same size and format as now keeps the
    // storage and its pixels; fresh storage is not cleared. False (image unchanged) for a bad
    // size or format, false (image empty) when storage cannot be had or would reach 2^32 bytes.
    bool New(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t bytesPerChannel);
    // One 16-bit channel, every byte 0: the mask format of regions.
    bool NewMask(std::int32_t width, std::int32_t height);
    // Drops the pixel storage (or, in bitmap storage, the lock); the header stays.
    void FreeData();
    // Header to zero, storage dropped, bitmap released.
    void Empty();
    // Bitmap storage: takes the lock over the whole bitmap unless it is held (a failed lock
    // is reported and its HRESULT thrown). Without a bitmap it only drops the storage.
    void PrepareData();
    // Bitmap storage: the header from the bitmap's facts (all zero without a bitmap).
    void UpdateHeaderFromBitmap();

    unsigned char* GetData();
    const unsigned char* GetData() const;
    // Sizes positive, channels 1, 3 or 4, stride a multiple of 32 and wide enough; with
    // `withData` the storage must also exist and hold every row.
    bool IsValid(bool withData = true) const;
    // Exchanges everything: header, storage mode, buffer, bitmap, lock and shared pixels.
    void Swap(CImageDataInfo& other);

    // Copy on write. ShareStorage gives this image the source's size, format and pixels
    // without copying them: both then hold one block, which lives while either holds it (an
    // image in bitmap storage, on either side, is copied as by operator= instead). The source
    // changes in nothing a reader sees, so it may be read meanwhile. False (image unchanged)
    // for a source that is not valid with data. Whoever writes pixels of an image that may
    // share calls OwnStorage() first: it copies the pixels into storage of this image's own
    // when another image still holds them (false, nothing changed, when memory runs out).
    // New() on a sharing image keeps its pixels in storage of its own; operator=, FreeData,
    // Empty and the destructor let go of the shared block, the other image keeps it.
    bool ShareStorage(CImageDataInfo& source);
    bool OwnStorage();
    // Whether another image holds these pixels too.
    bool SharesStorage() const;

    // Null outside the image or when it is not valid with data.
    unsigned char* GetPixelPtr(std::int32_t x, std::int32_t y);
    const unsigned char* GetPixelPtr(std::int32_t x, std::int32_t y) const;
    // Channels 2, 1, 0 normalised to 0..1 (floats as stored); grey into all three.
    bool GetPixelColor(Vector3d& color, std::int32_t x, std::int32_t y) const;

    // Rectangle copies and lossless turns; defined with their kernels in imageprocess/
    // (copy_kernels.cpp, rotate_flip.cpp), so code that calls them links morvane_imageprocess.
    //
    // Copies the width × height rectangle at (sx, sy) of this image to (dx, dy) of
    // `destination` (same channels and bytes per channel), cut to both images.
    bool CopyRect(CImageDataInfo& destination, std::int32_t dx, std::int32_t dy, std::int32_t sx, std::int32_t sy,
                  std::int32_t width, std::int32_t height) const;
    // Copies the width × height rectangle at (0, 0) through the region's mask (in this image's
    // coordinates) to (0, 0) of `destination`: 65535 copies, 0 keeps, values between blend.
    void CopyMasked(CImageDataInfo& destination, std::int32_t width, std::int32_t height,
                    const CSelectedRegion& region) const;
    // A quarter turn (clockwise or not) or a half turn into `destination`, and a mirror in
    // place (vertical: the rows change order). False when this image is not valid with data,
    // the destination cannot be allocated or the work fails; a failed mirror changes nothing.
    bool Rotate90(CImageDataInfo& destination, bool clockwise, TileProgressCallback progress) const;
    bool Rotate180(CImageDataInfo& destination) const;
    bool Flip(bool vertical, TileProgressCallback progress);

    // Runs `count` entries of the pixel-operation chain over this image in place, in list
    // order (imageprocess/pixel_op_chain.cpp). False for an image that is not valid with data
    // or not of 8- or 16-bit samples, a null list, a count below 1, or a failed band.
    bool ApplyPixelOps(const ImageProcess::PIXEL_OP* ops, std::int32_t count, TileProgressCallback progress);

    // The "img" blob: 31 header bytes, then stride × height bytes of rows.
    std::uint32_t GetBlobSize(bool withData) const;
    // Writes GetBlobSize(true) bytes to `out`.
    void WriteBlob(unsigned char* out) const;
    // Refuses (false, image unchanged) a blob that is damaged or does not follow the stride rule.
    bool LoadFromBlob(const unsigned char* bytes, std::size_t length);

    // Fills this image from the source's pixels at (x, y) through the colour transform (null:
    // depth and layout change only). Lives with the colour code (imageprocess/color_convert).
    bool ConvertColors(const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                       const ImageProcess::ColorProfile::TRANSFORM_ENTRY* entry, TileProgressCallback progress);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;
    std::int32_t bytesPerChannel = 0;
    std::int32_t stride = 0;
    // 1: pixels live in `bitmap`, held locked by `lock` for the image's life; anything
    // else: in `buffer`.
    std::uint32_t storageMode = 0;
    sse_array<unsigned char> buffer;
    CWICBitmap bitmap;
    CWICLockedBitmapData lock;

private:
    void ZeroHeader();
    bool HasStorage() const;

    // The pixels' block while they are (or were) shared: `buffer` then only aliases it and
    // must be disowned, not freed.
    struct SharedBlock;
    std::shared_ptr<SharedBlock> sharedBlock;
};

// Intersection of a and b into out (out may be a or b). An empty input gives an all-zero out
// and false; otherwise the result is whether the intersection is non-empty.
bool IntersectIntRect(IntRect& out, const IntRect& a, const IntRect& b);

// Cuts a width × height image into tiles of about tileSide × tileSide (a short side below
// tileSide stays whole and the tile keeps its area); returns the number of tiles.
std::int32_t SplitImageIntoTiles(fast_array<IntRect, 1>& tiles, std::int32_t tileSide, std::int32_t width,
                                 std::int32_t height);

// The tile side that lets `copies` images of `bytesPerPixel` fit in 40 % of free memory;
// at least 512.
std::int32_t GetTileSizeForMemory(std::int32_t bytesPerPixel, std::int32_t copies);
