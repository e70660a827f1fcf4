// Rows of an image kept at a reduced size, read at the size it stands for: each row is enlarged
// by a ResampleRowPlan as a reader asks for its columns, so that the reader holds one row where
// the enlarged image would cost the whole of it. The rows are byte for byte those of ResizeImage.
#pragma once

#include <cstdint>
#include <vector>

#include "imageprocess/resize.h"

namespace ImageProcess {

class CEnlargedRows {
public:
    // `plan` (prepared, outliving these rows) enlarges to `width` pixels of `pixelBytes` bytes.
    CEnlargedRows(const ResampleRowPlan& plan, std::int32_t width, std::int32_t pixelBytes);

    // Row y of the enlarged image with at least its columns [from, to) made (0 <= from < to <=
    // width), column 0 at the start. While the reader stays on a row, each of its columns is
    // made once, in runs wide enough that a reader asking pixel by pixel pays little for it.
    const unsigned char* Row(std::int32_t y, std::int32_t from, std::int32_t to)
    {
        if (y != row || from < first || to > last)
            Make(y, from, to);
        return pixels.data();
    }

private:
    void Make(std::int32_t y, std::int32_t from, std::int32_t to);

    ResampleRowCursor cursor;
    std::int32_t width, pixelBytes;
    std::vector<unsigned char> pixels;
    std::int32_t row = -1, first = 0, last = 0; // the columns [first, last) of `row` are made
};

} // namespace ImageProcess
