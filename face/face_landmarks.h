// The landmark vocabulary every part of the face model speaks: the order of the 87 points the
// face library reports, the 83 slots of a frontal face, the 48 slots of a profile face, and
// which detector point lands in which frontal slot. Header only: the face library uses it too.
//
// Left and right are the sides of the left and right eye key points; on an upright face in a
// photo the left eye is the one nearer the image's left edge. Image coordinates throughout:
// x grows to the right, y downwards.
#pragma once

#include <cstdint>

// One landmark: a pixel position in the image the face was fitted on.
struct LandmarkPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const LandmarkPoint&, const LandmarkPoint&) = default;
};

// A detection carries this many points for a frontal face, and exactly three for a profile
// face; any other count is unusable.
constexpr int DETECTOR_POINT_COUNT = 87;
constexpr int DETECTOR_PROFILE_POINT_COUNT = 3;

// Detector order: first index of each group.
constexpr int DETECTOR_CONTOUR = 0;        // 19 points, one side over the chin to the other
constexpr int DETECTOR_CHIN = 9;
constexpr int DETECTOR_LEFT_BROW = 19;     // 8 points
constexpr int DETECTOR_RIGHT_BROW = 27;    // 8 points
constexpr int DETECTOR_LEFT_EYE = 35;      // 6 points
constexpr int DETECTOR_RIGHT_EYE = 41;     // 6 points
constexpr int DETECTOR_LEFT_PUPIL = 47;
constexpr int DETECTOR_LEFT_IRIS_RING = 48; // 4 points; 48/50 and 49/51 are opposite
constexpr int DETECTOR_RIGHT_PUPIL = 52;
constexpr int DETECTOR_RIGHT_IRIS_RING = 53; // 4 points; 53/55 and 54/56 are opposite
constexpr int DETECTOR_NOSE = 57;          // 8 points
constexpr int DETECTOR_MOUTH = 65;         // 22 points

// Frontal layout, 83 slots: first slot of each group.
constexpr int FRONTAL_SLOT_COUNT = 83;
constexpr int FRONTAL_CONTOUR = 0;    // 19: left side at eye height, down to the chin at 9, up the right side
constexpr int FRONTAL_CHIN = 9;
constexpr int FRONTAL_LEFT_BROW = 19; // 8: inner end, upper edge inner to outer (3), outer end, lower edge outer to inner (3)
constexpr int FRONTAL_RIGHT_BROW = 27;
constexpr int FRONTAL_LEFT_EYE = 35;  // 6: outer corner, inner corner, upper lid outer, inner, lower lid outer, inner
constexpr int FRONTAL_RIGHT_EYE = 41;
constexpr int FRONTAL_LEFT_IRIS = 47; // 3: pupil centre, iris edge towards the inner corner, iris edge straight up
constexpr int FRONTAL_RIGHT_IRIS = 50;
constexpr int FRONTAL_NOSE = 53;      // 8: tip, then a ring: upper left, left wing, lower left, below the tip,
                                      //    lower right, right wing, upper right
constexpr int FRONTAL_MOUTH = 61;     // 22: left corner, right corner, then rows of five from left to right:
                                      //     upper outer, upper inner, lower inner, lower outer lip

// Offsets inside the groups.
constexpr int EYE_OUTER_CORNER = 0, EYE_INNER_CORNER = 1, EYE_UPPER_OUTER = 2, EYE_UPPER_INNER = 3,
              EYE_LOWER_OUTER = 4, EYE_LOWER_INNER = 5;
constexpr int BROW_INNER_END = 0, BROW_UPPER_EDGE = 1, BROW_OUTER_END = 4, BROW_LOWER_EDGE = 5;
constexpr int NOSE_TIP = 0, NOSE_UPPER_LEFT = 1, NOSE_LEFT_WING = 2, NOSE_LOWER_LEFT = 3, NOSE_BELOW_TIP = 4,
              NOSE_LOWER_RIGHT = 5, NOSE_RIGHT_WING = 6, NOSE_UPPER_RIGHT = 7;
constexpr int MOUTH_LEFT_CORNER = 0, MOUTH_RIGHT_CORNER = 1, MOUTH_UPPER_OUTER = 2, MOUTH_UPPER_INNER = 7,
              MOUTH_LOWER_INNER = 12, MOUTH_LOWER_OUTER = 17;

// Profile layout, 48 slots: first slot of each group. A closed mouth uses only the first ten
// mouth slots, so a profile face walks 43 points with its mouth closed and 48 with it open.
constexpr int PROFILE_SLOT_COUNT = 48;
constexpr int PROFILE_CONTOUR = 0; // 7: forehead, brow ridge, between lip and chin, chin front, chin, under the chin, jaw end
constexpr int PROFILE_CHIN = 4;
constexpr int PROFILE_BROW = 7;    // 8: closed outline of the visible eyebrow
constexpr int PROFILE_EYE = 15;    // 6: eye key corner, other corner, upper lid (2), lower lid (2)
constexpr int PROFILE_IRIS = 21;   // 3: pupil centre, two points on the iris edge
constexpr int PROFILE_NOSE = 24;   // 9: tip, bridge, point on the bridge 0.4 of the way to the tip, nostril and wing (6)
constexpr int PROFILE_MOUTH = 33;  // 15: corner, ..., front of the lips at +3
constexpr int PROFILE_POINTS_MOUTH_CLOSED = 43;
constexpr int PROFILE_POINTS_MOUTH_OPEN = 48;

// The frontal slot a detector point goes to, or -1 for the points of the two iris rings, which
// only give the iris radius (the iris edge slots are computed from it).
constexpr int FrontalSlotOfDetectorPoint(int detectorIndex)
{
    if (detectorIndex < 0 || detectorIndex >= DETECTOR_POINT_COUNT)
        return -1;
    if (detectorIndex <= DETECTOR_LEFT_PUPIL)
        return detectorIndex;
    if (detectorIndex == DETECTOR_RIGHT_PUPIL)
        return FRONTAL_RIGHT_IRIS;
    if (detectorIndex >= DETECTOR_NOSE)
        return detectorIndex - DETECTOR_NOSE + FRONTAL_NOSE;
    return -1;
}
