// The make-over of a photo: each face's make-over settings applied to its parts (eye and
// eyebrow sharpening, the per-pixel colour operations, eye-bag reduction, red and yellow
// reduction, skin smoothing and skin texture). The driver runs on the smallest area that the
// faces' stages can reach and writes back only where the faces' regions meet the target.
#pragma once

#include <cstdint>
#include <vector>

#include "app/adjust_param.h"
#include "face/face_model.h"
#include "face/step_callback.h"
#include "foundation/image_data_info.h"

// The make-over's areas within `bounds` (the source) for the target rectangle `target`
// (already cut to the bounds), in source coordinates: `work` is what the faces' stages read
// (each face region's part in the target grown by the face size, and further for red and
// yellow reduction and for the eye bags it reduces), `write` is where the face regions meet
// the target. Faces and records pair by index.
void MakeoverAreas(const IntRect& target, const IntRect& bounds, const std::vector<CFace*>& faces,
                   const std::vector<const ADJUST_PARAM_MAKEOVER*>& records, IntRect& work, IntRect& write);

// Retouches the rectangle (x, y, target width, target height) of the source into the target
// (the target's own pixel format; the source's 8 or 16 bits are converted) with one record
// per face, in list order, each face on the result of the faces before it. Faces are in source
// coordinates; each is moved into the work area for its turn and back to its origin after it,
// also when a stage throws. Pixels of the target outside the faces' regions are not written.
// Steps: one per face before it, five within it and one at the end; just one when no face
// region meets the target; none when the rectangle misses the source, the images are not
// valid or the lists differ in length or hold a null.
void MVQProcessMakeover(CImageDataInfo& target, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                        const std::vector<CFace*>& faces, const std::vector<const ADJUST_PARAM_MAKEOVER*>& records,
                        StepCallback step, TileProgressCallback progress);

// Retouches one face in place (image coordinates). A stage whose input is missing or invalid
// does nothing; the others still run.
void MVQProcessFace_Makeover(CImageDataInfo& image, CFace& face, const ADJUST_PARAM_MAKEOVER& record,
                             StepCallback step, TileProgressCallback progress);
