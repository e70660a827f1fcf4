// Rows of a raw pixel buffer by number, whatever the sign of its stride: the kernels take a
// pointer to the start of the buffer's memory, and a negative stride means the rows lie
// bottom-up in it (row y at pointer + (height - 1 - y) × |stride|).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ImageProcess {

// Byte is unsigned char for a buffer written, const unsigned char for one read.
template <typename Byte>
struct BufferRows {
    Byte* first;           // row 0
    std::ptrdiff_t stride; // from one row to the next, signed
    Byte* Row(std::int64_t y) const { return first + y * stride; }
};

template <typename Byte>
BufferRows<Byte> MakeBufferRows(Byte* pixels, std::int32_t height, std::int32_t stride)
{
    if (stride < 0)
        return {pixels + static_cast<std::ptrdiff_t>(height - 1) * -static_cast<std::ptrdiff_t>(stride), stride};
    return {pixels, stride};
}

} // namespace ImageProcess
