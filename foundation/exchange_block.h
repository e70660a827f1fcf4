// The blocks of a filter run, as the filter plug-in and the program both see them: one named
// shared block each (platform/ipc/shared_block.h), a little-endian uint32 payload size at byte
// 0 and the payload from byte 4. This file is the one reader and writer of their layouts:
//
//   image block (img_in, img_out)          mask block (mask_transparency, mask_selection)
//   4  int32 width        > 0              4  int32 left
//   8  int32 height       > 0              8  int32 top
//   12 int32 channels     1 to 3           12 int32 width      > 0
//   16 int32 bytes/sample 1 or 2           16 int32 height     > 0
//   20 int32 stride       >= a pixel row   20 int32 stride     0 (no rows) or >= width
//   24 height rows of stride bytes         24 height rows of stride bytes
//   payload = 20 + height * stride         payload = 20 + height * stride (20 without rows)
//
// Text blocks (doc, layer) hold UTF-16 little-endian text and a zero character.
//
// A block's header is outside input: it is read only after its payload is known to lie inside
// the real mapping (payload + 4 <= mapped size), every size product is worked out in 64 bits,
// and a header that breaks a rule is refused, never trusted partly. Image samples are the
// host's: 8-bit, or 16-bit on the host's scale 0..32768; img_in holds three-channel pixels
// blue first, img_out red first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ipc/shared_block.h"

class CImageDataInfo;

namespace NS_PSFILTER {

constexpr std::size_t kSizeFieldBytes = 4;
constexpr std::uint32_t kImageHeaderBytes = 20;

struct ImageHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;
    std::int32_t bytesPerSample = 0;
    std::int32_t stride = 0;
};

struct MaskHeader {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
};

// One block seen from either side.
class ExchangeObject {
public:
    ExchangeObject() = default;
    virtual ~ExchangeObject(); // Close()
    ExchangeObject(const ExchangeObject&) = delete;
    ExchangeObject& operator=(const ExchangeObject&) = delete;

    // Opens an existing block for reading, or for reading and writing; false (and closed)
    // without access, when it does not open, or when its payload size is 0 or does not fit
    // inside the mapping.
    bool Open(std::string_view name, bool read, bool write);
    // Makes a new block of that payload and writes the size field; false when the name
    // exists or the block cannot be made. The maker's Close removes the name.
    bool Create(std::string_view name, std::uint32_t payloadSize);
    void Close();

    bool IsOpen() const { return block_.IsOpen(); }
    std::uint32_t PayloadSize() const { return payloadSize_; }
    const std::uint8_t* Payload() const { return IsOpen() ? block_.data() + kSizeFieldBytes : nullptr; }
    // Null unless the block is writable.
    std::uint8_t* Payload();
    const std::string& name() const { return block_.name(); }

    // The UTF-16 text of a text block, up to its first zero character.
    std::u16string Text() const;
    // Makes a text block holding `text` and its zero character.
    bool CreateText(std::string_view name, std::u16string_view text);

protected:
    platform::SharedBlock block_;
    std::uint32_t payloadSize_ = 0;
};

class ExchangeImage : public ExchangeObject {
public:
    // Makes an image block from host rows (bits 8 or 16); false, making nothing, when the
    // geometry breaks the rules above or rows are missing.
    bool Create(std::string_view name, std::int32_t width, std::int32_t height, std::int32_t channels,
                std::int32_t bitsPerChannel, std::int32_t stride, const void* rows);

    ImageHeader Header() const; // zeros when the block is too small for a header
    // The header rules with 1 to 3 channels, and the payload exactly 20 + height * stride.
    bool HeaderFits() const;
    // HeaderFits with 1 or 3 channels: the blocks the pixel conversions take.
    bool IsValid() const;
    const std::uint8_t* Rows() const { return IsOpen() ? Payload() + kImageHeaderBytes : nullptr; }
    std::uint8_t* Rows();

    // Writes into the block every pixel where `result` differs from `reference`, taken from
    // `values` (host channels and depth, blue first; written red first). False when the
    // block or an image is not valid or the sizes do not match (host_image.cpp).
    bool WriteResult(const CImageDataInfo& reference, const CImageDataInfo& result, const CImageDataInfo& values);
    // The row work of WriteResult after its checks.
    bool WriteChangedPixels(const CImageDataInfo& values, const CImageDataInfo& reference,
                            const CImageDataInfo& result);
};

class ExchangeMask : public ExchangeObject {
public:
    // Makes a mask block; with rows (stride >= width) they are copied, without rows the block
    // is the header with stride 0. False when width or height is not positive.
    bool Create(std::string_view name, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                std::int32_t stride, const void* rows);

    MaskHeader Header() const;
    // Positive sizes, and either no rows (stride 0, payload 20) or stride >= width and the
    // payload exactly 20 + height * stride.
    bool IsValid() const;
    const std::uint8_t* Rows() const { return IsOpen() ? Payload() + kImageHeaderBytes : nullptr; }
};

// The name of a block or other named object of the run of the host process `hostProcessId`:
// "MV Morvane_%.8x_" and the kind ("img_in", "msgwnd_app", ...).
std::string ExchangeName(std::uint32_t hostProcessId, std::string_view kind);

} // namespace NS_PSFILTER
