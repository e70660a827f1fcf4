// Rows of a reduced image enlarged as they are read.
#include "imageprocess/enlarged_rows.h"

#include <algorithm>

namespace ImageProcess {

namespace {

// Columns made at least at a time: a pixel's worth costs the cursor's set-up for each call.
constexpr std::int32_t kRun = 256;

} // namespace

CEnlargedRows::CEnlargedRows(const ResampleRowPlan& plan, std::int32_t width_, std::int32_t pixelBytes_)
    : cursor(plan), width(width_), pixelBytes(pixelBytes_),
      pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(pixelBytes_))
{
}

void CEnlargedRows::Make(std::int32_t y, std::int32_t from, std::int32_t to)
{
    const auto at = [&](std::int32_t x) { return pixels.data() + static_cast<std::ptrdiff_t>(x) * pixelBytes; };
    if (y != row) {
        row = y;
        first = from;
        last = std::min(width, std::max(to, from + kRun));
        cursor.Row(y, first, last, at(first));
        return;
    }
    if (from < first) {
        const std::int32_t start = std::max(0, std::min(from, first - kRun));
        cursor.Row(y, start, first, at(start));
        first = start;
    }
    if (to > last) {
        const std::int32_t end = std::min(width, std::max(to, last + kRun));
        cursor.Row(y, last, end, at(last));
        last = end;
    }
}

} // namespace ImageProcess
