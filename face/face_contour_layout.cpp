#include "face/face_contour_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "face/face_lines.h"
#include "face/face_rounding.h"

namespace {

using Point = LandmarkPoint;

// One half of a frontal face as the shading shapes see it.
struct FaceHalf {
    bool left = true;
    const Point* E = nullptr; // eye: outer, inner corner, upper lid (outer, inner), lower lid (outer, inner)
    const Point* B = nullptr; // eyebrow: inner end, upper edge, outer end, lower edge from outer to inner
    Point N[5];               // nose half: tip, upper, wing, lower, below the tip
    Point C[10];              // contour from eye height down to the chin
    Point M;                  // mouth corner
    Point K;                  // contour point at eye height
    CVector wOut;             // away from the face's middle
};

FaceHalf MakeHalf(const Point* P, bool left, const CVector& rightAxis)
{
    FaceHalf h;
    h.left = left;
    h.E = P + (left ? 35 : 41);
    h.B = P + (left ? 19 : 27);
    static constexpr int kLeftNose[5] = {53, 54, 55, 56, 57};
    static constexpr int kRightNose[5] = {53, 60, 59, 58, 57};
    for (int i = 0; i < 5; ++i)
        h.N[i] = P[left ? kLeftNose[i] : kRightNose[i]];
    for (int i = 0; i < 10; ++i)
        h.C[i] = P[left ? i : 18 - i];
    h.M = P[left ? 61 : 62];
    h.K = P[left ? 0 : 18];
    h.wOut = left ? -rightAxis : rightAxis;
    return h;
}

CVector V(const Point& p) { return ToVector(p); }
Point Mid(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
// (a + 2 b) / 3
Point Third(const Point& a, const Point& b) { return {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3}; }
Point Plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
FaceLine Along(const CVector& p, const CVector& d) { return FaceLine::Along(p, d); }
double Distance(const CVector& a, const CVector& b) { return (a - b).Length(); }

// Twice the signed area of a, b, q: which side of the line from a to b the point q lies on.
double Side(const Point& a, const Point& b, const CVector& q)
{
    return (static_cast<double>(b.x) - a.x) * (q.y - a.y) - (static_cast<double>(b.y) - a.y) * (q.x - a.x);
}

// The crossing of the lines, or `last` (the step's previous crossing) when they are parallel;
// `last` becomes the answer.
const CVector& CrossOrLast(const FaceLine& l1, const FaceLine& l2, CVector& last)
{
    CrossLinesAt(l1, l2, last);
    return last;
}

void NoseShadow(const FaceHalf& h, const CVector& up, const CVector& right, CONTOUR_SIDE_LAYOUT& out)
{
    const Point* N = h.N;
    const Point& E1 = h.E[1];
    const CVector m = (V(N[3]) + V(N[4])) * 0.5;
    const FaceLine vertical = Along(m, up);
    const double eye = vertical.ValueAt(V(E1)), tip = vertical.ValueAt(V(N[0]));
    // The inner eye corner and the nose tip on opposite sides of the nose's lower middle.
    const bool across = h.left ? (eye >= 0 && tip < 0) : (eye < 0 && tip >= 0);
    out.noseShadow[0] = Mid(N[0], N[4]);
    out.noseShadow[1] = N[1];
    out.noseShadow[2] = across ? RoundToPoint(Along(V(E1), right).Foot(m)) : E1;
    out.noseShadow[3] = RoundToPoint({N[0].x + (N[1].x - N[0].x) / 3.0, N[0].y + (N[1].y - N[0].y) / 3.0});
}

void CheekHighlight(const FaceHalf& h, const CVector& up, const CVector& right, double s,
                    CONTOUR_SIDE_LAYOUT& out)
{
    const Point* E = h.E;
    const Point o0 = Third(h.N[1], E[1]);
    const Point o2 = RoundToPoint(V(E[0]) + h.wOut * (0.5 * s));
    out.cheekHighlight[0] = o0;
    out.cheekHighlight[1] = Plus(o0, Minus(E[4], E[1]));
    out.cheekHighlight[2] = o2;
    out.cheekHighlight[3] = RoundToPoint(CrossLines(Along((V(o2) + V(o0)) * 0.5, up), Along(V(h.N[2]), right)));
}

void CheekShadow(const FaceHalf& h, const Point& chin, const CVector& up, const CVector& right, double s,
                 CONTOUR_SIDE_LAYOUT& out)
{
    const CVector E0 = V(h.E[0]);
    const FaceLine eyeVertical = Along(E0, up);
    const FaceLine noseLevel = Along(V(h.N[3]), right);
    Point* p = out.cheekShadow;
    p[0] = RoundToPoint(CrossLines(Along(V(h.M), up), noseLevel));
    p[1] = RoundToPoint(CrossLines(eyeVertical, noseLevel));
    p[3] = RoundToPoint(E0 + h.wOut * s);
    p[2] = RoundToPoint(CrossLines(Along(E0 + h.wOut * (0.5 * s), up),
                                   Along({(p[3].x + 2.0 * p[1].x) / 3.0, (p[3].y + 2.0 * p[1].y) / 3.0}, right)));
    p[6] = RoundToPoint(CrossLines(
        Along({(h.N[4].x + 2.0 * h.M.x) / 3.0, (h.N[4].y + 2.0 * h.M.y) / 3.0}, right), eyeVertical));
    // Out to the face's side at eye height when the contour lies beyond p3.
    const double k = Along(V(p[3]), up).ValueAt(V(h.K));
    const bool beyond = h.left ? k >= 0 : k < 0;
    p[4] = beyond ? RoundToPoint(CrossLines(Along(V(h.K), up), Along(V(p[3]), right))) : p[3];
    const CVector low = ((V(h.M) + V(chin)) * 0.5 + E0) * 0.5;
    p[5] = RoundToPoint(CrossLines(Along(low, right), Along(V(p[4]), up)));
}

void JawShadow(const FaceHalf& h, CONTOUR_SIDE_LAYOUT& out)
{
    const Point* C = h.C;
    // A contour point inside the chord from C3 to C8 gives way to the point before it.
    out.jawShadow[0] = C[3];
    for (int k = 4; k <= 7; ++k) {
        const double side = Side(C[3], C[8], V(C[k]));
        const bool outer = h.left ? side >= 0 : side < 0;
        out.jawShadow[k - 3] = outer ? C[k] : out.jawShadow[k - 4];
    }
    out.jawShadow[5] = C[8];
}

void JawHighlight(const FaceHalf& h, const CVector& up, const CVector& right, CONTOUR_SIDE_LAYOUT& out)
{
    const Point* C = h.C;
    const Point a = RoundToPoint(CrossLines(Along(V(h.M), up), Along((V(C[8]) + V(h.M)) * 0.5, right)));
    const Point c = RoundToPoint(CrossLines(Along(V(h.E[0]), up), Along(V(h.M), right)));
    const CVector m = (V(a) + V(c)) * 0.5;
    const double t = Side(C[3], C[8], m);
    const double chord = Distance(V(C[8]), V(C[3]));
    out.jawHighlight = !(h.left ? t >= 0 : t < 0) && chord > 0;
    if (!out.jawHighlight)
        return;
    const double d = 0.5 * std::fabs(t) / chord;
    CVector u;
    u.SetPolar(1.0, (V(c) - V(a)).GetAngle() + (h.left ? -0.5 : 0.5) * std::numbers::pi);
    out.jawHighlightCurve[0] = a;
    out.jawHighlightCurve[1] = RoundToPoint(m + u * d);
    out.jawHighlightCurve[2] = c;
    out.jawHighlightCurve[3] = RoundToPoint(m - u * d);
}

void EyeShadow(const FaceHalf& h, const CVector& up, double s, CVector& lastCrossing, CONTOUR_SIDE_LAYOUT& out)
{
    const Point* E = h.E;
    const Point* B = h.B;
    CVector w20 = h.wOut;
    w20.Rotate((h.left ? 20.0 : -20.0) * std::numbers::pi / 180.0);
    const FaceLine L67 = FaceLine::Through(V(B[6]), V(B[7]));
    const FaceLine L56 = FaceLine::Through(V(B[5]), V(B[6]));
    const FaceLine L45 = FaceLine::Through(V(B[4]), V(B[5]));
    const CVector inner = V(E[1]), outer = V(E[0]);
    const CVector middle = (outer + inner) * 0.5;
    // How far each top point may rise: a fixed share of the face size, or less where the
    // eyebrow's lower edge is nearer.
    double d1 = 0.5 * s;
    d1 = std::min(d1, Distance(inner, CrossOrLast(Along(inner, up), L67, lastCrossing)));
    d1 = std::min(d1, Distance(inner, CrossOrLast(Along(inner, up), L56, lastCrossing)));
    double d2 = 0.75 * s;
    d2 = std::min(d2, Distance(middle, CrossOrLast(Along(middle, up), L67, lastCrossing)));
    d2 = std::min(d2, Distance(middle, CrossOrLast(Along(middle, up), L56, lastCrossing)));
    double d3 = 0.8 * s;
    d3 = std::min(d3, Distance(outer, CrossOrLast(Along(outer, w20), L45, lastCrossing)));
    Point* S = out.eyeShadow;
    S[0] = E[1];
    S[1] = RoundToPoint(inner + up * d1);
    S[2] = RoundToPoint(middle + up * d2);
    S[3] = RoundToPoint(outer + w20 * d3);
    S[4] = E[0];
    S[5] = E[2];
    S[6] = E[3];
    S[7] = E[1];
    out.eyeHighlightTail[0] = B[5];
    out.eyeHighlightTail[1] = B[6];
}

void Forehead(const Point* P, const FaceHalf& foreheadHalf, const FACE_MEASURES& m, const Point& EM,
              CONTOUR_LAYOUT& out)
{
    const CVector& up = m.upAxis;
    const CVector& right = m.rightAxis;
    const Point G = Mid(P[19], P[27]);
    const double h = Along(V(EM), right).DistanceTo(V(foreheadHalf.N[2]));
    const Point T1 = RoundToPoint(V(G) + up * h);
    const CVector Mf{static_cast<double>(RoundToInt32((G.x + T1.x) / 2.0)),
                     static_cast<double>(RoundToInt32((G.y + T1.y) / 2.0))};
    const CVector vR = right * (1.5 * m.rightEyeWidth);
    const CVector vL = right * (-1.5 * m.leftEyeWidth);
    Point* T = out.forehead;
    T[0] = RoundToPoint(Mf + vR);
    T[1] = T1;
    T[2] = RoundToPoint(Mf + vL);
    T[3] = G;
    T[4] = T[0];
    out.foreheadControls[0] = RoundToPoint(V(T1) + vR);
    out.foreheadControls[1] = RoundToPoint(V(T1) + vL);

    // The band over the upper forehead and the temples, from the outer cheek-shadow points.
    const double len = Distance(V(T1), V(G));
    Point* Q = out.foreheadShadow;
    Q[0] = out.sides[0].cheekShadow[3];
    Q[5] = out.sides[0].cheekShadow[4];
    Q[2] = out.sides[1].cheekShadow[3];
    Q[3] = out.sides[1].cheekShadow[4];
    Q[1] = RoundToPoint(V(T1) + up * (0.375 * len));
    Q[4] = RoundToPoint(V(Q[1]) + up * (0.5 * len));
}

void Chin(const Point* P, const FACE_MEASURES& m, CONTOUR_LAYOUT& out)
{
    const CVector& up = m.upAxis;
    const CVector chin = V(P[9]);
    const double D = Distance(chin, V(P[80]));
    CVector uc;
    UnitVectorBetween(chin, V(P[57]), uc);
    Point* H = out.chinHighlight;
    H[0] = RoundToPoint(chin + uc * (0.25 * D));
    H[2] = RoundToPoint(chin + uc * (0.75 * D));
    const CVector mc = (V(H[0]) + V(H[2])) * 0.5;
    const double r = Distance(V(H[0]), V(H[2]));
    H[1] = RoundToPoint(mc + m.rightAxis * r);
    H[3] = RoundToPoint(mc - m.rightAxis * r);

    for (int i = 0; i < 9; ++i) {
        out.chinShadow[i] = P[5 + i];
        out.chinShadow[9 + i] = RoundToPoint(V(P[13 - i]) - up * m.faceSize);
    }
}

void Lips(const Point* P, const CVector& up, CONTOUR_LAYOUT& out)
{
    Point* U = out.lipShadow;
    U[0] = Mid(P[61], P[79]);
    U[1] = P[79];
    U[2] = P[80];
    U[3] = P[81];
    U[4] = Mid(P[81], P[62]);
    U[5] = RoundToPoint(V(P[80]) - up * (0.125 * Distance(V(P[80]), V(P[9]))));
    U[6] = U[0];

    const CVector v = up * (0.0625 * Distance(V(P[65]), V(P[9])));
    Point* L = out.lipHighlight;
    for (int i = 0; i < 5; ++i)
        L[i] = P[63 + i];
    L[5] = RoundToPoint(V(P[66]) + v);
    L[6] = RoundToPoint(V(P[65]) + v);
    L[7] = RoundToPoint(V(P[64]) + v);
}

} // namespace

void CalcContourLayout(const CFace& face, CONTOUR_LAYOUT& layout)
{
    const Point* P = face.frontalPoints;
    const FACE_MEASURES& m = face.measures;
    const CVector& up = m.upAxis;
    const CVector& right = m.rightAxis;
    const double s = m.faceSize;
    const FaceHalf halves[2] = {MakeHalf(P, true, right), MakeHalf(P, false, right)};

    // The forehead follows the half whose side lies farther from the chin-to-eyes midline.
    const Point EM = Mid(P[35], P[41]);
    const FaceLine midline = FaceLine::Through(V(P[9]), V(EM));
    layout.foreheadOnLeft = midline.DistanceTo(V(P[0])) >= midline.DistanceTo(V(P[18]));

    CVector lastEyeCrossing;
    for (int k = 0; k < 2; ++k) {
        CONTOUR_SIDE_LAYOUT& side = layout.sides[k];
        NoseShadow(halves[k], up, right, side);
        CheekHighlight(halves[k], up, right, s, side);
        CheekShadow(halves[k], P[9], up, right, s, side);
        JawShadow(halves[k], side);
        JawHighlight(halves[k], up, right, side);
        EyeShadow(halves[k], up, s, lastEyeCrossing, side);
    }

    const Point& t2Left = layout.sides[0].noseShadow[2];
    const Point& t2Right = layout.sides[1].noseShadow[2];
    const Point mm = Mid(t2Left, t2Right);
    layout.noseHighlight[0] = Third(layout.sides[0].noseShadow[3], P[53]);
    layout.noseHighlight[1] = Third(layout.sides[1].noseShadow[3], P[53]);
    layout.noseHighlight[2] = Third(t2Right, mm);
    layout.noseHighlight[3] = Third(t2Left, mm);

    Forehead(P, halves[layout.foreheadOnLeft ? 0 : 1], m, EM, layout);
    Chin(P, m, layout);
    Lips(P, up, layout);
}
