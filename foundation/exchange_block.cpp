#include "foundation/exchange_block.h"

#include <cstdio>
#include <cstring>

namespace NS_PSFILTER {
namespace {

constexpr std::uint64_t kMaxPayload = 0xFFFFFFFFull - kSizeFieldBytes;

// 20 + height * stride in 64 bits; 0 when it cannot be a payload.
std::uint64_t RowsPayload(std::int32_t height, std::int32_t stride)
{
    if (height <= 0 || stride < 0)
        return 0;
    const std::uint64_t payload = kImageHeaderBytes + std::uint64_t(height) * std::uint64_t(stride);
    return payload <= kMaxPayload ? payload : 0;
}

} // namespace

ExchangeObject::~ExchangeObject()
{
    Close();
}

bool ExchangeObject::Open(std::string_view name, bool read, bool write)
{
    Close();
    if (!read && !write)
        return false;
    if (!block_.Open(name, write ? platform::BlockAccess::ReadWrite : platform::BlockAccess::Read))
        return false;
    const std::size_t mapped = block_.size();
    if (mapped < kSizeFieldBytes) {
        Close();
        return false;
    }
    const std::uint32_t payload = platform::ReadU32LE(static_cast<const platform::SharedBlock&>(block_).data());
    if (payload == 0 || std::uint64_t(payload) + kSizeFieldBytes > mapped) {
        Close();
        return false;
    }
    payloadSize_ = payload;
    return true;
}

bool ExchangeObject::Create(std::string_view name, std::uint32_t payloadSize)
{
    Close();
    if (payloadSize == 0 || payloadSize > kMaxPayload || !block_.Create(name, payloadSize + kSizeFieldBytes))
        return false;
    platform::WriteU32LE(block_.data(), payloadSize);
    payloadSize_ = payloadSize;
    return true;
}

void ExchangeObject::Close()
{
    block_.Close();
    payloadSize_ = 0;
}

std::uint8_t* ExchangeObject::Payload()
{
    return IsOpen() && block_.writable() ? block_.data() + kSizeFieldBytes : nullptr;
}

std::u16string ExchangeObject::Text() const
{
    return IsOpen() ? platform::ReadUtf16Text(Payload(), payloadSize_) : std::u16string();
}

bool ExchangeObject::CreateText(std::string_view name, std::u16string_view text)
{
    const std::uint64_t bytes = platform::Utf16TextBytes(text);
    if (bytes > kMaxPayload || !Create(name, static_cast<std::uint32_t>(bytes)))
        return false;
    platform::WriteUtf16Text(Payload(), text);
    return true;
}

bool ExchangeImage::Create(std::string_view name, std::int32_t width, std::int32_t height, std::int32_t channels,
                           std::int32_t bitsPerChannel, std::int32_t stride, const void* rows)
{
    Close();
    if (width <= 0 || height <= 0 || channels < 1 || channels > 3 || (bitsPerChannel != 8 && bitsPerChannel != 16) ||
        rows == nullptr)
        return false;
    const std::int32_t bytes = bitsPerChannel / 8;
    if (std::int64_t(stride) < std::int64_t(width) * channels * bytes)
        return false;
    const std::uint64_t payload = RowsPayload(height, stride);
    if (payload == 0 || !ExchangeObject::Create(name, static_cast<std::uint32_t>(payload)))
        return false;
    std::uint8_t* header = Payload();
    platform::WriteI32LE(header, width);
    platform::WriteI32LE(header + 4, height);
    platform::WriteI32LE(header + 8, channels);
    platform::WriteI32LE(header + 12, bytes);
    platform::WriteI32LE(header + 16, stride);
    std::memcpy(header + kImageHeaderBytes, rows, static_cast<std::size_t>(payload - kImageHeaderBytes));
    return true;
}

ImageHeader ExchangeImage::Header() const
{
    ImageHeader header;
    if (!IsOpen() || PayloadSize() < kImageHeaderBytes)
        return header;
    const std::uint8_t* p = Payload();
    header.width = platform::ReadI32LE(p);
    header.height = platform::ReadI32LE(p + 4);
    header.channels = platform::ReadI32LE(p + 8);
    header.bytesPerSample = platform::ReadI32LE(p + 12);
    header.stride = platform::ReadI32LE(p + 16);
    return header;
}

bool ExchangeImage::HeaderFits() const
{
    const ImageHeader h = Header();
    if (h.width <= 0 || h.height <= 0 || h.channels < 1 || h.channels > 3 || h.bytesPerSample < 1 ||
        h.bytesPerSample > 2)
        return false;
    if (std::int64_t(h.stride) < std::int64_t(h.width) * h.channels * h.bytesPerSample)
        return false;
    const std::uint64_t payload = RowsPayload(h.height, h.stride);
    return payload != 0 && payload == PayloadSize();
}

bool ExchangeImage::IsValid() const
{
    return HeaderFits() && Header().channels != 2;
}

std::uint8_t* ExchangeImage::Rows()
{
    std::uint8_t* payload = Payload();
    return payload != nullptr ? payload + kImageHeaderBytes : nullptr;
}

bool ExchangeMask::Create(std::string_view name, std::int32_t left, std::int32_t top, std::int32_t width,
                          std::int32_t height, std::int32_t stride, const void* rows)
{
    Close();
    if (width <= 0 || height <= 0)
        return false;
    if (rows != nullptr && stride < width)
        return false;
    const std::uint64_t payload = rows != nullptr ? RowsPayload(height, stride) : kImageHeaderBytes;
    if (payload == 0 || !ExchangeObject::Create(name, static_cast<std::uint32_t>(payload)))
        return false;
    std::uint8_t* header = Payload();
    platform::WriteI32LE(header, left);
    platform::WriteI32LE(header + 4, top);
    platform::WriteI32LE(header + 8, width);
    platform::WriteI32LE(header + 12, height);
    platform::WriteI32LE(header + 16, rows != nullptr ? stride : 0);
    if (rows != nullptr)
        std::memcpy(header + kImageHeaderBytes, rows, static_cast<std::size_t>(payload - kImageHeaderBytes));
    return true;
}

MaskHeader ExchangeMask::Header() const
{
    MaskHeader header;
    if (!IsOpen() || PayloadSize() < kImageHeaderBytes)
        return header;
    const std::uint8_t* p = Payload();
    header.left = platform::ReadI32LE(p);
    header.top = platform::ReadI32LE(p + 4);
    header.width = platform::ReadI32LE(p + 8);
    header.height = platform::ReadI32LE(p + 12);
    header.stride = platform::ReadI32LE(p + 16);
    return header;
}

bool ExchangeMask::IsValid() const
{
    const MaskHeader h = Header();
    if (h.width <= 0 || h.height <= 0 || h.stride < 0)
        return false;
    if (h.stride == 0)
        return PayloadSize() == kImageHeaderBytes;
    return h.stride >= h.width && RowsPayload(h.height, h.stride) == PayloadSize();
}

std::string ExchangeName(std::uint32_t hostProcessId, std::string_view kind)
{
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "MV Morvane_%.8x_", static_cast<unsigned>(hostProcessId));
    return prefix + std::string(kind);
}

} // namespace NS_PSFILTER
