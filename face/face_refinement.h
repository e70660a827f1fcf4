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

// The iris's extent along the eye, as fractions of the eye width from the outer corner, from
// the edge c found from the outer corner and d found from the inner one (each with its
// validity). Edges too far apart for one iris lose the one farther off the eye's middle, whose
// validity is cleared; two valid edges far enough apart give an interval of the half-width
// around their middle. Neither valid gives [0, 0].
void SelectIrisInterval(double& c, bool& cValid, double& d, bool& dValid, double halfWidth, double& irisStart,
                        double& irisEnd);

// A lid curvature held to what a real lid can have: an upper lid within [-1.2, -0.8], a lower
// lid at most 0.85.
double ClampLidCurvature(double f, bool upper);

// Both eyebrows should move alike: when their offsets differ by more than half the margin, the
// side whose colour range is larger (the left one on a tie) takes the other side's offset.
void ReconcileEyebrowOffsets(std::int32_t& left, double leftRange, std::int32_t& right, double rightRange,
                             std::int32_t margin);

// Whether the mouth's height (upper to lower outer lip middle) is plausible for a face whose
// unit u is a quarter of its size: 1.5u to 4u closed, 2u to 7u open.
bool MouthHeightPlausible(double height, double u, bool open);
