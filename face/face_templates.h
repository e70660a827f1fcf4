// The face model's built-in shape model: nine frontal pose templates (a centre and a ring of
// eight poses around it) and two profile pose templates, the two pose values measured from a
// face, and the blends of the templates at a pose.
//
// Template coordinates are scale-free, in units of the face scale S, with y pointing down the
// face. The left-eye frame starts at the left outer eye corner with x towards the right eye;
// the right-eye frame starts at the right outer eye corner with x towards the left eye; the
// nose frame starts at the nose key point with x from the left eye towards the right one; the
// mouth frame runs x from the left mouth corner (0) to the right one (1). Profile templates use
// the unit (nose bridge to chin) / 5, y from the bridge towards the chin, x towards the face
// front.
#pragma once

#include "face/face_geometry.h"

struct FACE_TEMPLATE {
    double keyTurn = 0;     // turn value the template applies at (a face's copy: where it was blended)
    double keyVertical = 0; // vertical value the template applies at
    double ratio = 0;       // the template's own head ratio; not blended
    double scaleLeft = 0;   // S = outer eye corner distance × max(scaleLeft, scaleRight)
    double scaleRight = 0;
    double midline = 0;     // fraction of the eye-corner line where the face's midline starts
    double contourWidth[19] = {}; // horizontal distance of each contour slot from the midline
    CVector leftEye[6];
    CVector rightEye[6];
    CVector leftIris[3];  // pupil in the eye frame, then two offsets from the pupil to the iris edge
    CVector rightIris[3];
    CVector leftEyebrow[8];
    CVector rightEyebrow[8];
    CVector nose[8];         // entry 0 is the nose key point (0, 0)
    CVector closedMouth[22]; // entries 0 and 1 are the corners (0, 0) and (1, 0)
    CVector openMouth[22];
};

struct PROFILE_TEMPLATE {
    double key = 0;
    CVector contour[7];      // 0, 1 from the nose bridge; 3 - 6 from the chin; 2 unused
    CVector nose[9];         // 0, 1 unused; 2 the fractions from bridge to tip; 3 - 8 from the tip
    CVector eye[6];          // from the eye key point
    CVector iris[3];         // pupil from the eye key point, then two offsets from the pupil
    CVector eyebrow[8];      // from the eye key point
    CVector closedMouth[10]; // from the mouth corner (0, 0) to the lip front (1, 0)
    CVector openMouth[15];
};

constexpr int FRONTAL_TEMPLATE_COUNT = 9;
constexpr int PROFILE_TEMPLATE_COUNT = 2;

// T0 (straight ahead) then the ring T1 - T8, which runs clockwise around T0 in the key plane.
// T1, T2 and T8 are turned one way (T2 also tilted, T8 tilted the other way), T3 and T7 are
// tilted, and T4, T5, T6 are the mirror images of T2, T1, T8.
extern const FACE_TEMPLATE FrontalTemplates[FRONTAL_TEMPLATE_COUNT];
// W0 and W1.
extern const PROFILE_TEMPLATE ProfileTemplates[PROFILE_TEMPLATE_COUNT];

// The head ratio of T0 and of T7: the pivot and the upper bound of the vertical value.
constexpr double HEAD_RATIO_CENTRE = 0.343930636;
constexpr double HEAD_RATIO_MAX = 0.647058824;

// Where P's foot on the line A-B lies, from -1 (at or before A) to 1 (at or beyond B). The
// distance from A is unsigned, so a foot beyond A on the far side counts as lying inside.
// Coinciding A and B give 0.
double CalcTurnValue(const CVector& P, const CVector& A, const CVector& B);
// The head ratio (distance of the nose N from the eye line A-B over that of the chin C),
// mapped onto [-1, 1]: 1 with the nose on the eye line, 0 at T0's ratio, -1 at T7's or more.
// A chin on the eye line counts as the largest ratio (and a nose there too as ratio 0).
double CalcVerticalValue(const CVector& N, const CVector& C, const CVector& A, const CVector& B);

// Blends the nine frontal templates at (turn, vertical) into the target: inside the ring by
// barycentric weights in the triangle of T0 and the two ring templates around the pose; outside
// it the pose moves onto the ring's edge. The key becomes the pose used; ratio and the two mouth
// corners of the target are left as they were.
void BlendFrontalTemplate(FACE_TEMPLATE& target, double turn, double vertical);
// Blends W0 and W1 at the value, clamped to their keys; nose entries 0 and 1 are left alone.
void BlendProfileTemplate(PROFILE_TEMPLATE& target, double value);

// The template of the mirrored face: turn negated, sides swapped, x mirrored within each frame.
void MirrorFrontalTemplate(const FACE_TEMPLATE& source, FACE_TEMPLATE& target);
