// Where the fourteen contour-shading shapes of a frontal face lie: every point they are drawn
// through, built from the landmark points and the face's axes alone. CFace::
// GenerateFaceContourRegions draws, feathers and sums them (face_contour_regions.cpp).
#pragma once

#include "face/face_model.h"

// The shapes built once for each half of the face.
struct CONTOUR_SIDE_LAYOUT {
    LandmarkPoint noseShadow[4];     // t0 - t3: polygon beside the nose bridge
    LandmarkPoint cheekHighlight[4]; // o0 - o3: curves o0, o1, o2 and o2, o3, o0 on the cheekbone
    LandmarkPoint cheekShadow[7];    // p0 - p6: polygon below the cheekbone
    LandmarkPoint jawShadow[6];      // the jaw curve, closed by its chord from the last to the first point
    bool jawHighlight = false;       // false when the lower cheek lies outside the jaw's chord
    LandmarkPoint jawHighlightCurve[4]; // a, f1, c, f2: closed curve on the lower cheek
    LandmarkPoint eyeShadow[8];      // S0 - S7; S1 - S3 the top edge from inner to outer
    LandmarkPoint eyeHighlightTail[2]; // the eyebrow's lower edge the eye highlight ends on
};

struct CONTOUR_LAYOUT {
    CONTOUR_SIDE_LAYOUT sides[2]; // left half, right half
    LandmarkPoint noseHighlight[4];
    bool foreheadOnLeft = true;   // the half whose nose wing sets the forehead's height
    LandmarkPoint forehead[5];    // T0 - T4: T0 right end, T1 top, T2 left end, T3 between the brows, T4 = T0
    LandmarkPoint foreheadControls[2]; // Bézier controls beside T1, to the right and to the left
    LandmarkPoint foreheadShadow[6];   // Q0 - Q5: lower arch Q0, Q1, Q2, upper arch Q3, Q4, Q5
    LandmarkPoint chinHighlight[4];    // H0 - H3: closed curve between the chin and the lower lip
    LandmarkPoint chinShadow[18];      // the chin contour and the same moved down the face
    LandmarkPoint lipShadow[7];        // U0 - U6: curves U0 - U4 and U4, U5, U6
    LandmarkPoint lipHighlight[8];     // the upper lip's outer row and the same moved up
};

// Lays out the shapes of a frontal face from its points and measures.
void CalcContourLayout(const CFace& face, CONTOUR_LAYOUT& layout);
