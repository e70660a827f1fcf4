// What the program and the face library `nivra` exchange: one detected face with its landmark
// points, and the table of the library's two functions that its export `GetFunctions` fills.
// Both sides are built by the same compiler against the same standard library, so the point
// list and the result list are std::vectors whose storage either side may free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "face/face_landmarks.h"

class CImageDataInfo;

// One face. The record is 72 bytes and its layout is shared with the library; the offsets are
// pinned below.
struct FACE_DETECT_RESULT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;  // width = right - left
    std::int32_t bottom = 0; // height = bottom - top
    std::uint8_t reserved[8] = {}; // the program neither writes nor reads these; a fit carries them
    double angle = 0;        // degrees; 0 for an upright face
    double size = 0;         // pixels, in the units of the rectangle
    std::vector<LandmarkPoint> points; // 87 points for a frontal face, 3 for a profile face
    std::uint8_t flag = 0;   // 0 when the program builds a request; a fit carries it
    std::uint8_t padding[7] = {};
};

static_assert(std::is_standard_layout_v<FACE_DETECT_RESULT>);
static_assert(sizeof(FACE_DETECT_RESULT) == 72);
static_assert(offsetof(FACE_DETECT_RESULT, reserved) == 16);
static_assert(offsetof(FACE_DETECT_RESULT, angle) == 24);
static_assert(offsetof(FACE_DETECT_RESULT, size) == 32);
static_assert(offsetof(FACE_DETECT_RESULT, points) == 40);
static_assert(sizeof(std::vector<LandmarkPoint>) == 24);
static_assert(offsetof(FACE_DETECT_RESULT, flag) == 64);

// The library reads the grey image (one channel, one byte per channel, rows top-down, a stride
// that is a multiple of 32) in place for the length of a call and keeps nothing of it.
//
// Detect: finds the faces of the whole image and replaces the contents of the result list with
// them; returns their number. The flag asks for the landmark points as well (the program always
// passes true).
using FaceDetectFunction = std::int32_t (*)(const CImageDataInfo* grey, std::vector<FACE_DETECT_RESULT>* results,
                                            bool withLandmarks);
// FitLandmarks: places the landmarks of the one face whose rectangle the record holds, replacing
// the record's point list; true on success, and the record is left alone on failure.
using FaceFitLandmarksFunction = bool (*)(const CImageDataInfo* grey, FACE_DETECT_RESULT* face);

struct FACE_DETECTOR_FUNCS {
    FaceDetectFunction Detect = nullptr;
    FaceFitLandmarksFunction FitLandmarks = nullptr;
};
static_assert(sizeof(FACE_DETECTOR_FUNCS) == 16);

// The library's one export, found by the name "GetFunctions": fills the 16-byte table.
using NivraGetFunctions = void (*)(FACE_DETECTOR_FUNCS* table);
constexpr const char* NIVRA_EXPORT_NAME = "GetFunctions";
