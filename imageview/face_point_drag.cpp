// The face point tool's drags: which points follow the dragged one while its part is still
// unedited, and how the end of a drag is recorded in the edit state.
//
// Two cases the rules leave open are settled here: a contour point whose initial position
// lies on the face axis moves nothing (like an undefined axis), and an iris ring point whose
// initial position is the initial centre keeps the other ring point at its current distance.
#include <algorithm>
#include <cmath>

#include "face/face_geometry.h"
#include "imageview/face_point_tool.h"
#include "imageview/tool_geometry.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// The face axis is the eye line turned by this much, as the stored faces were fitted with.
constexpr double kAxisTurn = 1.5708;
// Lip line weights by position in the line of five.
constexpr double kLipWeights[5] = {0.578, 0.875, 1.0, 0.875, 0.578};

CVector Vec(const LandmarkPoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
LandmarkPoint Round(const CVector& v) { return {RoundToPixel(v.x), RoundToPixel(v.y)}; }

} // namespace

int CFacePointTool::OnLDragBegin(WPARAM /*flags*/, POINT point)
{
    HitTest(point, m_dragGroup, m_dragIndex);
    if (m_dragIndex < 0)
        return 0;
    m_hoverGroup = m_dragGroup;
    m_editState.pointsEdited = 1;
    return 1;
}

void CFacePointTool::OnLDragMove(WPARAM /*flags*/, POINT point)
{
    int first = 0, count = 0;
    if (!m_owner || !m_owner->HasImage() || m_dragIndex < 0 || !GroupSlots(m_dragGroup, first, count) ||
        m_dragIndex >= count)
        return;
    const POINT image = ClientToImage(*m_owner, ClampToClient(*m_owner, point));
    const LandmarkPoint P{image.x, image.y};
    LandmarkPoint dragged = P;
    if (!ApplyFollowRules(P, dragged))
        return;
    CurrentPoints()[first + m_dragIndex] = dragged;
    UpdateScreenPoints();
    RedrawView(true);
}

bool CFacePointTool::ApplyFollowRules(LandmarkPoint P, LandmarkPoint& dragged)
{
    int first = 0, count = 0;
    GroupSlots(m_dragGroup, first, count);
    LandmarkPoint* points = CurrentPoints() + first;
    const int k = m_dragIndex;
    const LandmarkPoint G = points[k];
    const double dx = static_cast<double>(P.x) - G.x, dy = static_cast<double>(P.y) - G.y;
    auto translate = [&](int i) {
        if (i != k)
            points[i] = {RoundToPixel(points[i].x + dx), RoundToPixel(points[i].y + dy)};
    };
    auto translateRun = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            translate(i);
    };
    const bool profile = IsProfile();
    const FACEPOINT_EDIT_STATE& edited = m_editState;
    switch (m_dragGroup) {
    case kGroupLeftBrow:
    case kGroupRightBrow:
        if (!edited.partEdited[m_dragGroup])
            translateRun(0, count - 1);
        break;
    case kGroupLeftIris:
    case kGroupRightIris:
        if (k == 0)
            translateRun(1, 2);
        else
            MoveIrisRing(first, k, P);
        break;
    case kGroupLeftEye:
        if (profile && (k == 1 || k == 3 || k == 5) && !edited.profileEyeEdited)
            for (int i : {1, 3, 5})
                translate(i);
        break;
    case kGroupNose:
        if (profile) {
            if (k >= 4 && k <= 6 && !edited.noseFirstEdited)
                translateRun(4, 6);
        } else if (k >= 1 && k <= 3 && !edited.noseFirstEdited) {
            translateRun(1, 3);
        } else if (k >= 5 && k <= 7 && !edited.noseSecondEdited) {
            translateRun(5, 7);
        }
        break;
    case kGroupMouth:
        if (!profile && k >= 2)
            MoveLipLine(k, P);
        break;
    case kGroupContour:
        if (!profile && (k < 8 || k > 10))
            return ApplyContourSideRule(P, dragged);
        break;
    default: break;
    }
    return true;
}

void CFacePointTool::MoveIrisRing(int first, int k, LandmarkPoint P)
{
    LandmarkPoint* points = CurrentPoints() + first;
    const LandmarkPoint* initial = InitialPoints() + first;
    const int other = k == 1 ? 2 : 1;
    const CVector c = Vec(points[0]);
    const CVector toPointer = Vec(P) - c;
    const double theta = toPointer.GetAngle();
    const bool edited = m_dragGroup == kGroupRightIris ? m_editState.rightIrisEdited : m_editState.leftIrisEdited;
    const double initialK = (Vec(initial[k]) - Vec(initial[0])).Length();
    double radius = (Vec(points[other]) - c).Length();
    if (!edited && initialK > 0.0)
        radius = toPointer.Length() * (Vec(initial[other]) - Vec(initial[0])).Length() / initialK;
    CVector offset;
    offset.SetPolar(radius, k == 1 ? theta - kHalfPi : theta + kHalfPi);
    points[other] = Round(c + offset);
}

void CFacePointTool::MoveLipLine(int index, LandmarkPoint P)
{
    LandmarkPoint* points = CurrentPoints() + FRONTAL_MOUTH;
    const LandmarkPoint* initial = m_frontalInitial + FRONTAL_MOUTH;
    const int start = 2 + 5 * ((index - 2) / 5);
    const double wi = kLipWeights[index - start];
    const double ex = static_cast<double>(P.x) - initial[index].x, ey = static_cast<double>(P.y) - initial[index].y;
    for (int j = start; j < start + 5; ++j) {
        if (m_editState.mouthPointEdited[j])
            break;
        if (j == index)
            continue;
        const double w = kLipWeights[j - start] / wi;
        points[j] = {RoundToPixel(initial[j].x + ex * w), RoundToPixel(initial[j].y + ey * w)};
    }
}

bool CFacePointTool::ApplyContourSideRule(LandmarkPoint P, LandmarkPoint& dragged)
{
    const LandmarkPoint* initial = m_frontalInitial;
    CVector u;
    if (!UnitVectorBetween(Vec(initial[FRONTAL_LEFT_EYE]), Vec(initial[FRONTAL_RIGHT_EYE]), u))
        return false;
    CVector axis;
    axis.SetPolar(1.0, u.GetAngle() - kAxisTurn);
    double a = 0, b = 0, c = 0;
    const LandmarkPoint chin = initial[FRONTAL_CHIN];
    if (!CalcLineEquation(chin.x, chin.y, axis, a, b, c))
        return false;
    const double norm2 = a * a + b * b;
    const double norm = std::sqrt(norm2);
    auto f = [&](const CVector& X) { return a * X.x + b * X.y + c; };

    const int k = m_dragIndex;
    const bool firstSide = k <= 7;
    const CVector outward = firstSide ? -u : u;
    const CVector start = Vec(initial[FRONTAL_CONTOUR + k]);
    const double f0 = f(start), fP = f(Vec(P));
    // On the axis, across it, or at a point that sits on it: nothing moves.
    if (!(f0 * fP > 0.0) || !(norm > 0.0))
        return false;
    const double d = std::abs(f0) / norm;
    const double ratio = std::clamp((std::abs(fP) / norm) / d, 0.5, 1.5);
    auto place = [&](const CVector& X) {
        const double fx = f(X);
        const CVector foot = X - CVector(a, b) * (fx / norm2);
        return Round(foot + outward * (ratio * std::abs(fx) / norm));
    };
    dragged = place(start);

    const int lo = firstSide ? 0 : 11, hi = firstSide ? 7 : 18;
    const bool sideEdited = std::any_of(m_editState.contourPointEdited + lo, m_editState.contourPointEdited + hi + 1,
                                        [](std::int32_t flag) { return flag != 0; });
    if (!sideEdited) {
        LandmarkPoint* points = CurrentPoints() + FRONTAL_CONTOUR;
        for (int j = lo; j <= hi; ++j)
            if (j != k)
                points[j] = place(Vec(initial[FRONTAL_CONTOUR + j]));
    }
    return true;
}

void CFacePointTool::RecordDragEnd()
{
    FACEPOINT_EDIT_STATE& s = m_editState;
    const int k = m_dragIndex;
    const bool profile = IsProfile();
    switch (m_dragGroup) {
    case kGroupContour:
        if (profile)
            break;
        if (k <= 7)
            std::fill_n(s.contourPointEdited, 8, 1);
        else if (k <= 10)
            s.contourPointEdited[k] = 1;
        else
            std::fill_n(s.contourPointEdited + 11, 8, 1);
        break;
    case kGroupLeftIris:
        if (k > 0)
            s.leftIrisEdited = 1;
        break;
    case kGroupRightIris:
        if (k > 0)
            s.rightIrisEdited = 1;
        break;
    case kGroupNose:
        if (profile ? (k >= 4 && k <= 6) : (k >= 1 && k <= 3))
            s.noseFirstEdited = 1;
        else if (!profile && k >= 5 && k <= 7)
            s.noseSecondEdited = 1;
        break;
    case kGroupMouth:
        if (!profile && k >= 2)
            std::fill_n(s.mouthPointEdited + 2 + 5 * ((k - 2) / 5), 5, 1);
        break;
    case kGroupLeftEye:
        if (profile && (k == 1 || k == 3 || k == 5))
            s.profileEyeEdited = 1;
        break;
    default: break;
    }
    if (m_dragGroup >= 0 && m_dragGroup < 23)
        s.partEdited[m_dragGroup] = 1;
}

void CFacePointTool::OnLDragEnd(WPARAM /*flags*/, POINT /*point*/, int* /*releaseCapture*/)
{
    if (m_dragIndex < 0)
        return;
    RecordDragEnd();
    m_dragIndex = -1;
    RedrawView(true);
    Notify(kToolChanged, reinterpret_cast<LPARAM>(GetFacePoints()));
}

} // namespace CVCTRL::IMGWND_TOOL
