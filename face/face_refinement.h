// The searches that move a template-placed face onto the photo: colour edges along a line,
// the lid curvature chosen from a lid's samples, and the lip edge found by sliding a lip row.
#pragma once

#include <cstdint>

#include "face/face_model.h"

// Walks n + 1 samples from `start` along `direction` and compares two adjacent windows of W
// samples. True at the first clear peak of colour change whose type (1 darker after the
// boundary, 2 lighter, 3 neither) is allowed by edgeMode; then edgeMode holds the type and
// `out` the boundary sample. False, edgeMode unchanged, when none is found.
bool FindColorEdge(TPoint<double>& out, std::int32_t& edgeMode, const CImageDataInfo& image, std::int32_t n,
                   const TPoint<double>& start, const CVector& direction, std::int32_t window);

// The lid curvature from a lid's samples (list reordered by |f|, groups rewritten): the median
// of the good samples when there are three or more, else of the largest cluster of plausible
// curvatures; 0 when no three samples agree.
double SelectLidCurvature(CFace::EYE_SAMPLE_POINT** list, std::int32_t count, std::int32_t goodCount);

// Slides the lip row (five points, left to right) along `dir` from offset `start` to `end`
// until the colour under it changes from the start offset's colour to lip colour. The offset
// found, with the row moved there; 0, row unchanged, when none (or the edge lies at offset 0).
std::int32_t FindLipEdge(LandmarkPoint row[5], bool upper, const CImageDataInfo& image, const CVector& dir,
                         std::int32_t start, std::int32_t end);
