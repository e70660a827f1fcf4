// nivra: the face library the program loads at run time (libnivra.so, or libnivra_avx.so on
// processors with AVX) from its own folder. Its one export, GetFunctions, fills the program's
// table of two functions (face/face_detect_types.h):
//
//   Detect(grey, results, withLandmarks): finds the faces of the whole grey image with dlib's
//     HOG frontal face detector and replaces the result list with them, most certain first.
//     Each record holds the detector's box (right and bottom exclusive), the face's size (the
//     box's side), its roll angle (0 upright) and, asked for, its 87 landmark points. Every
//     face is reported frontal: the detector finds faces turned up to about half way, and the
//     landmark model fits all of them with its frontal shape; a three-point profile record,
//     which the program's face model could not fit a face from, is never returned.
//   FitLandmarks(grey, face): the 87 points of the face inside the record's box, replacing its
//     point list; box, angle, size and the other bytes are left as they are. A box that frames
//     the face differently from the detector's (as a box built from the user's key points does)
//     is corrected first, by the detector near the box or by fitting again.
//
// The landmarks come from dlib's 68-point model (the file Debian's libdlib-data installs; the
// variable NIVRA_LANDMARK_MODEL names another). GetFunctions starts reading it and the detector,
// once per process, on a thread of the library's own and returns at once, so binding the library
// delays nothing and the program's first detection finds them read or waits only for the rest.
// When the model cannot be read (missing, damaged) the library finds no faces and fits nothing.
// The library never throws into its caller.
//
// From the model's 68 points to the 87 detector points ("left" is the image's left, m[i] is the
// model's point i, points are rounded to whole pixels at the end):
//
//   0-18   contour: each half of the jaw line, m[0..8] and m[8..16], resampled by arc length to
//          ten points, so that 0 and 18 are the jaw's ends at ear level and 9 is the chin m[8].
//   19-26  left brow: 19 inner end = m[21] moved down the face by half the brow's thickness;
//          20-22 upper edge inner to outer = m[20], m[19], m[18]; 23 outer end = m[17] moved
//          down half a thickness; 24-26 lower edge outer to inner = m[18], m[19], m[20] moved
//          down a thickness. The model marks a brow along its top; its thickness is taken as
//          0.26 of the eye's width at the inner end, thinning to 0.16 at the outer end.
//   27-34  right brow, the same from m[22] (inner) to m[26] (outer).
//   35-40  left eye: outer corner m[36], inner corner m[39], upper lid m[37], m[38], lower lid
//          m[41], m[40].
//   41-46  right eye: m[45], m[42], m[44], m[43], m[46], m[47].
//   47     left pupil; 48-51 its iris ring: 48 towards the inner corner, 49 up the face, 50 and
//          51 opposite them. The iris radius is 0.22 of the eye's width. The pupil is the middle
//          of the lid points, moved onto the iris the image shows when the eye is open and at
//          least 10 pixels wide and a disc of iris size there is clearly darker than the whites.
//   52     right pupil; 53-56 its ring, the same.
//   57-64  nose: 57 tip m[30]; 58 upper left = m[29] + 0.55 (m[31] - m[33]); 59 left wing =
//          m[31] raised by 0.3 of the tip's height above m[33]; 60 lower left m[32]; 61 below
//          the tip m[33]; 62 lower right m[34]; 63 right wing (as 59, from m[35]); 64 upper
//          right (as 58, from m[35]).
//   65-86  mouth: 65 left corner m[48]; 66 right corner m[54]; 67-71 upper outer lip m[49..53];
//          72-76 upper inner lip: midpoint of m[60] and m[61], m[61], m[62], m[63], midpoint of
//          m[63] and m[64]; 77-81 lower inner lip: midpoint of m[60] and m[67], m[67], m[66],
//          m[65], midpoint of m[65] and m[64]; 82-86 lower outer lip m[59], m[58], m[57], m[56],
//          m[55].
#pragma once

#include "face/face_detect_types.h"

extern "C" {
// Fills the table's two members and starts reading the detector and the model; a null table is
// ignored.
__attribute__((visibility("default"))) void GetFunctions(FACE_DETECTOR_FUNCS* table);
}
