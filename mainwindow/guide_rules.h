// The arithmetic of the two guide panels beside the view in the key-point and face-point
// steps, kept apart from their windows so it can be checked with numbers: where the view
// zooms once both eyes of a hand-marked face are placed, the left-right order of a frontal
// face's eyes and mouth corners, which frame of the animated guide picture shows, the photo
// information rows, and which picture explains the part of the face under the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/point.h"

// The six key points of a hand-marked face, in placing order.
constexpr int kKeyPointCount = 6;

// The rectangle {left, top, width, height} (image pixels) spanning both eyes and the point
// one and a half eye distances below their middle, square to the eye line: for an upright
// face it holds the nose, the mouth and the chin.
std::array<int, 4> KeyPointZoomRect(POINT eye0, POINT eye1);

// Puts a frontal face's first eye and first mouth corner (points 0 and 3 of the first five)
// on the same side, the image's left for an upright face: the eyes change places unless
// mouth corner 3 lies to the left of the line from eye 0 to eye 1 (on screen, y down), then
// the mouth corners change places when eye 0 lies to the left of the line from corner 3 to
// corner 4. The products are taken in double, so no coordinate can overflow them. Fewer than
// five points are left alone. Returns whether anything changed.
struct KEYPOINT_SWAPS {
    bool eyes = false;
    bool mouth = false;
};
KEYPOINT_SWAPS OrderFrontalKeyPoints(std::vector<POINT>& points);

// The frame of the guide picture strip (twelve frames, two a key point) for the tip and the
// blink phase: 2 × tip + blink. Past the last point (all six placed) the strip has no frame;
// the last point's still frame stays.
int GuideFrame(int tip, int blink);

// The ten information rows' tags (row 0 is the size, from tags 256 and 257).
inline constexpr std::array<std::uint16_t, 10> kPhotoInfoTags{256, 315, 306, 272, 40961, 37386, 33437, 33434, 34855,
                                                              37380};
// The value texts of the rows from a photo's tag map: each row its tag's text, the size row
// "<width> x <height>" when both tags exist; anything missing shows `unknown`.
std::array<std::string, 10> PhotoInfoTexts(const std::map<std::uint16_t, std::string>& tags,
                                           const std::string& unknown);

// Pictures of the face-point guide (bitmap resources): the frontal face whole (mouth closed,
// open), its left and right eye, nose and mouth (closed, open); the profile whole (closed,
// open), its eye, nose and mouth (closed, open).
constexpr int kFacePictureFrontal = 3002;
constexpr int kFacePictureProfile = 3008;
constexpr int kFacePictureFirst = 3002;
constexpr int kFacePictureLast = 3012;
// The picture for the hovered point group (0 to 3, -1 none) of the face tool, by the key-point
// face type (1 profile) and the face's mouth-open flag.
int FacePointPicture(int faceType, int group, int mouthOpen);
