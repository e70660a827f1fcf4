// The reshape step of a photo: each face's warp items (built from its reshape settings by the
// application) are applied with the reshape warps, and what the last warp pass moved is then
// sharpened. Faces are only read; only the target image changes.
#pragma once

#include <cstdint>
#include <vector>

#include "face/reshape_warps.h"
#include "face/step_callback.h"
#include "foundation/image_data_info.h"

// One face's warp items, each kind in the order it was built.
struct FACE_RESHAPE_ITEMS {
    CIRCLE_SIZE_ITEM circleSize[3];
    CIRCLE_MOVE_ITEM circleMove[12];
    RECT_CIRCLE_MOVE_ITEM rectCircleMove[2];
    std::int32_t circleSizeCount = 0;
    std::int32_t circleMoveCount = 0;
    std::int32_t rectCircleMoveCount = 0;

    // Appends an item; false (nothing added) when that kind is full.
    bool Add(const CIRCLE_SIZE_ITEM& item);
    bool Add(const CIRCLE_MOVE_ITEM& item);
    bool Add(const RECT_CIRCLE_MOVE_ITEM& item);
    // Moves every centre and segment end by (dx, dy).
    void Offset(std::int32_t dx, std::int32_t dy);
};

// The widest reach of the items beyond their anchors: the largest ceil(radius) of the
// circle-size items and ceil(maximum shift) of the moving ones (0 without items).
std::int32_t ReshapeMargin(const std::vector<FACE_RESHAPE_ITEMS>& faces);

// Warps the rectangle (x, y, target width, target height) of the source into the target (same
// channels and depth), applying every face's items (source coordinates) in list order: each
// face one step before its own three. Pixels near the rectangle are read from the source as
// far as the items reach. False, target untouched, when the rectangle or the work area misses
// the source or the work image cannot be made.
bool MVQProcessReshape(CImageDataInfo& target, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                       const std::vector<FACE_RESHAPE_ITEMS>& faces, StepCallback step, TileProgressCallback progress);

// Applies one face's items in place (image coordinates): circle sizes, circle moves, capsule
// moves, one step after each pass, then an unsharp mask over what the last pass that ran
// changed. Each stage writes its time as a debug line. An invalid image is left alone.
void MVQProcessFace_Reshape(CImageDataInfo& image, const FACE_RESHAPE_ITEMS& items, StepCallback step,
                            TileProgressCallback progress);
