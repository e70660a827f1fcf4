// The numbered pictures of the two guide panels beside the view, drawn like the rest of the
// interface from code: eleven 200 × 200 pictures of a face with one part's points marked
// (3002 to 3012: the frontal face whole with the mouth closed and open, its left eye, its
// right eye, nose and mouth closed and open; the profile whole closed and open, its eye, nose
// and mouth closed and open), and two strips of twelve 200 × 200 frames that show which key
// point to place (3013 frontal, 3014 profile): key point i in frames 2i and 2i + 1, the
// second with the point lit for the blink. "Left" is the image's left, as the points are.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/uipictures/ui_pictures.h"

namespace uipictures {

const std::vector<BitmapSpec>& GuideBitmaps();
bool IsGuideBitmap(int id);
// Draws the picture into 24-bit BGR rows, top-down, `stride` bytes apart, on the guide
// panels' background grey.
bool DrawGuideBitmap(const BitmapSpec& spec, std::vector<std::uint8_t>& rows, std::uint32_t stride);

} // namespace uipictures
