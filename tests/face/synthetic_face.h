// An upright frontal detection drawn by hand: the 87 detector points of a face whose outer eye
// corners, nose tip, chin, iris rings and inner-lip gap the test chooses; the other points sit
// where a face has them, so boxes and measures come out plausible.
#pragma once

#include <vector>

#include "face/face_landmarks.h"

namespace facetest {

struct DetectionLayout {
    LandmarkPoint leftOuter{400, 400};
    LandmarkPoint rightOuter{600, 400};
    LandmarkPoint nose{500, 572};
    LandmarkPoint chin{500, 900};
    int ringDiameters[4] = {20, 22, 18, 21}; // |48-50|, |53-55|, |49-51|, |54-56|
    int lipGap = 0;                          // lower inner lip below the upper one
};

inline std::vector<LandmarkPoint> MakeDetection(const DetectionLayout& f)
{
    std::vector<LandmarkPoint> p(DETECTOR_POINT_COUNT);
    const int eyeY = f.leftOuter.y;
    const int midX = (f.leftOuter.x + f.rightOuter.x) / 2;
    const int halfSpan = (f.rightOuter.x - f.leftOuter.x) / 2;
    for (int k = 0; k <= 18; ++k) {
        const int fromChin = k <= 9 ? 9 - k : k - 9;
        const int side = k < 9 ? -1 : 1;
        p[k] = {f.chin.x + side * (halfSpan + 40) * fromChin / 9, f.chin.y - (f.chin.y - eyeY) * fromChin / 9};
    }
    const LandmarkPoint outer[2] = {f.leftOuter, f.rightOuter};
    for (int eye = 0; eye < 2; ++eye) {
        const int dir = eye == 0 ? 1 : -1; // towards the other eye
        const LandmarkPoint o = outer[eye];
        const int width = 2 * halfSpan / 5;
        const int e = eye == 0 ? DETECTOR_LEFT_EYE : DETECTOR_RIGHT_EYE;
        p[e + 0] = o;
        p[e + 1] = {o.x + dir * width, o.y + 2};
        p[e + 2] = {o.x + dir * width / 4, o.y - 8};
        p[e + 3] = {o.x + dir * 3 * width / 4, o.y - 7};
        p[e + 4] = {o.x + dir * width / 4, o.y + 8};
        p[e + 5] = {o.x + dir * 3 * width / 4, o.y + 8};
        const int b = eye == 0 ? DETECTOR_LEFT_BROW : DETECTOR_RIGHT_BROW;
        for (int k = 0; k < 8; ++k)
            p[b + k] = {o.x + dir * (width + 10 - 15 * (k < 5 ? k : 8 - k)), o.y - 40 - (k < 5 ? 10 : 0)};
        const LandmarkPoint pupil{o.x + dir * width / 2, o.y};
        const int pupilIndex = eye == 0 ? DETECTOR_LEFT_PUPIL : DETECTOR_RIGHT_PUPIL;
        const int ring = eye == 0 ? DETECTOR_LEFT_IRIS_RING : DETECTOR_RIGHT_IRIS_RING;
        const int across = f.ringDiameters[eye], down = f.ringDiameters[2 + eye];
        p[pupilIndex] = pupil;
        p[ring + 0] = {pupil.x - across / 2, pupil.y};
        p[ring + 2] = {pupil.x - across / 2 + across, pupil.y};
        p[ring + 1] = {pupil.x, pupil.y - down / 2};
        p[ring + 3] = {pupil.x, pupil.y - down / 2 + down};
    }
    const LandmarkPoint n = f.nose;
    const LandmarkPoint ringOffsets[7] = {{-20, -15}, {-30, 0}, {-20, 15}, {0, 18}, {20, 15}, {30, 0}, {20, -15}};
    p[DETECTOR_NOSE] = n;
    for (int k = 0; k < 7; ++k)
        p[DETECTOR_NOSE + 1 + k] = {n.x + ringOffsets[k].x, n.y + ringOffsets[k].y};
    const int mouthY = (n.y + f.chin.y) / 2;
    const int m = DETECTOR_MOUTH;
    p[m + MOUTH_LEFT_CORNER] = {midX - 60, mouthY};
    p[m + MOUTH_RIGHT_CORNER] = {midX + 60, mouthY};
    for (int k = 0; k < 5; ++k) {
        const int x = midX - 40 + 20 * k;
        p[m + MOUTH_UPPER_OUTER + k] = {x, mouthY - 15};
        p[m + MOUTH_UPPER_INNER + k] = {x, mouthY};
        p[m + MOUTH_LOWER_INNER + k] = {x, mouthY + f.lipGap};
        p[m + MOUTH_LOWER_OUTER + k] = {x, mouthY + f.lipGap + 18};
    }
    return p;
}

} // namespace facetest
