// The face point tool's drawing: smooth outlines of every face part, then a square marker on
// every point; the selected point (dragged, else hovered) is shown highlighted with the points
// its drag would carry along, and the outlines it lies on turn orange. Sizes follow the DPI
// of the view's metrics: markers of radius 5 with a border of one unit, outlines 4 units.
#include <algorithm>
#include <initializer_list>

#include "imageprocess/region_drawing.h"
#include "imageview/face_point_tool.h"
#include "imageview/tool_geometry.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

// Colour-scheme entries.
constexpr int kBlack = 0, kWhite = 1, kOrange = 4, kDarkGreen = 7, kAzure = 8;
constexpr int kMaxCurvePoints = 32;

bool In(int value, int low, int high) { return value >= low && value <= high; }

// Strokes one outline through the listed slots of the screen points: open curves with
// tension 0.7, closed ones with 0.5, through the pixel centres.
class OutlinePainter {
public:
    OutlinePainter(platform::gfx::RenderTarget* dc, platform::gfx::SolidColorBrush& brush, const COLOR_SCHEME& scheme,
                   float width)
        : dc_(dc), brush_(brush), width_(width), normal_(scheme.entries[kDarkGreen]),
          highlighted_(scheme.entries[kOrange])
    {
        normal_.a *= 0.5f;
    }

    void Open(const LandmarkPoint* screen, std::initializer_list<int> slots, bool highlighted)
    {
        POINT points[kMaxCurvePoints];
        int n = 0;
        for (int slot : slots)
            if (n < kMaxCurvePoints)
                points[n++] = {screen[slot].x, screen[slot].y};
        brush_.SetColor(highlighted ? highlighted_ : normal_);
        DrawSmoothCurve(dc_, &brush_, width_, points, n);
    }
    void Closed(const LandmarkPoint* points, int count, bool highlighted)
    {
        platform::gfx::PointF centres[kMaxCurvePoints];
        const int n = std::min(count, kMaxCurvePoints);
        for (int i = 0; i < n; ++i)
            centres[i] = {static_cast<float>(points[i].x) + 0.5f, static_cast<float>(points[i].y) + 0.5f};
        brush_.SetColor(highlighted ? highlighted_ : normal_);
        DrawSmoothCurveGeometry(dc_, &brush_, width_, centres, n, 0.5f);
    }
    // The ring through the two ring points and their reflections through the centre.
    void IrisRing(const LandmarkPoint* iris, bool highlighted)
    {
        const LandmarkPoint c = iris[0], r1 = iris[1], r2 = iris[2];
        const LandmarkPoint ring[4] = {r1, r2, {2 * c.x - r1.x, 2 * c.y - r1.y}, {2 * c.x - r2.x, 2 * c.y - r2.y}};
        Closed(ring, 4, highlighted);
    }

private:
    platform::gfx::RenderTarget* dc_;
    platform::gfx::SolidColorBrush& brush_;
    float width_;
    ColorF normal_;
    ColorF highlighted_;
};

} // namespace

void CFacePointTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                          const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!dc || !m_owner || !m_owner->brush || !scheme || scheme->entries.size() <= kAzure)
        return;
    const unsigned dpi = metrics ? metrics->dpiX : 96;
    const int t = ScaleLength(1, dpi), r = ScaleLength(5, dpi);
    const bool dragging = m_dragIndex >= 0;
    const int group = dragging ? m_dragGroup : m_hoverGroup;
    const int index = dragging ? m_dragIndex : m_hoverIndex;

    DrawOutlines(dc, *scheme, group, index, static_cast<float>(4 * t));

    if (IsProfile()) {
        DrawMarkers(dc, m_profileScreenPoints,
                    m_mouthOpen ? PROFILE_POINTS_MOUTH_OPEN : PROFILE_POINTS_MOUTH_CLOSED, false, *scheme, r, t);
    } else {
        const LandmarkPoint* s = m_frontalScreenPoints;
        DrawMarkers(dc, s + FRONTAL_CONTOUR, FRONTAL_LEFT_BROW - FRONTAL_CONTOUR, false, *scheme, r, t);
        if (m_browFlags & 1)
            DrawMarkers(dc, s + FRONTAL_LEFT_BROW, FRONTAL_RIGHT_BROW - FRONTAL_LEFT_BROW, false, *scheme, r, t);
        if (m_browFlags & 2)
            DrawMarkers(dc, s + FRONTAL_RIGHT_BROW, FRONTAL_LEFT_EYE - FRONTAL_RIGHT_BROW, false, *scheme, r, t);
        DrawMarkers(dc, s + FRONTAL_LEFT_EYE, FRONTAL_MOUTH - FRONTAL_LEFT_EYE, false, *scheme, r, t);
        DrawMarkers(dc, s + FRONTAL_MOUTH, MOUTH_UPPER_INNER, false, *scheme, r, t);
        DrawMarkers(dc, s + FRONTAL_MOUTH + MOUTH_LOWER_OUTER, FRONTAL_SLOT_COUNT - FRONTAL_MOUTH - MOUTH_LOWER_OUTER,
                    false, *scheme, r, t);
        if (m_mouthOpen)
            DrawMarkers(dc, s + FRONTAL_MOUTH + MOUTH_UPPER_INNER, MOUTH_LOWER_OUTER - MOUTH_UPPER_INNER, false,
                        *scheme, r, t);
    }

    int count = 0;
    const LandmarkPoint* points = group >= 0 ? GetGroupScreenPoints(group, count) : nullptr;
    if (!points || index < 0 || index >= count)
        return;
    int carried[19];
    const int n = CarriedSet(group, index, carried);
    for (int i = 0; i < n; ++i)
        DrawMarker(dc, points[carried[i]], true, *scheme, r, t);
    DrawMarker(dc, points[index], true, *scheme, r, t);
}

void CFacePointTool::DrawMarker(platform::gfx::RenderTarget* dc, LandmarkPoint p, bool highlighted,
                                const COLOR_SCHEME& scheme, int r, int t)
{
    platform::gfx::SolidColorBrush& brush = *m_owner->brush;
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    const float fr = static_cast<float>(r), ft = static_cast<float>(t);
    brush.SetColor(scheme.entries[highlighted ? kBlack : kWhite]);
    dc->FillRectangle({x - fr, y - fr, x + fr + 1, y + fr + 1}, brush);
    brush.SetColor(scheme.entries[highlighted ? kAzure : kDarkGreen]);
    dc->FillRectangle({x - fr + ft, y - fr + ft, x + fr + 1 - ft, y + fr + 1 - ft}, brush);
}

void CFacePointTool::DrawMarkers(platform::gfx::RenderTarget* dc, const LandmarkPoint* points, int count,
                                 bool highlighted, const COLOR_SCHEME& scheme, int r, int t)
{
    for (int i = 0; i < count; ++i)
        DrawMarker(dc, points[i], highlighted, scheme, r, t);
}

int CFacePointTool::CarriedSet(int group, int index, int (&indices)[19]) const
{
    int n = 0;
    auto add = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            indices[n++] = i;
    };
    const FACEPOINT_EDIT_STATE& s = m_editState;
    if (IsProfile()) {
        if (group == kGroupLeftBrow && !s.partEdited[group])
            add(0, 7);
        else if (group == kGroupLeftIris && index > 0 && !s.leftIrisEdited)
            add(1, 2);
        else if (group == kGroupLeftEye && (index == 1 || index == 3 || index == 5))
            for (int i : {1, 3, 5})
                indices[n++] = i;
        else if (group == kGroupNose && In(index, 4, 6) && !s.noseFirstEdited)
            add(4, 6);
        return n;
    }
    switch (group) {
    case kGroupContour: {
        if (In(index, 8, 10))
            break;
        const int lo = index <= 7 ? 0 : 11, hi = index <= 7 ? 7 : 18;
        int from = index, to = index;
        while (from > lo && !s.contourPointEdited[from - 1])
            --from;
        while (to < hi && !s.contourPointEdited[to + 1])
            ++to;
        add(from, to);
        break;
    }
    case kGroupLeftBrow:
    case kGroupRightBrow:
        if (!s.partEdited[group])
            add(0, 7);
        break;
    case kGroupLeftIris:
    case kGroupRightIris:
        if (index > 0 && !(group == kGroupLeftIris ? s.leftIrisEdited : s.rightIrisEdited))
            add(1, 2);
        break;
    case kGroupNose:
        if (In(index, 1, 3) && !s.noseFirstEdited)
            add(1, 3);
        else if (In(index, 5, 7) && !s.noseSecondEdited)
            add(5, 7);
        break;
    case kGroupMouth:
        if (In(index, 2, 21) && !s.mouthPointEdited[index]) {
            const int start = 2 + 5 * ((index - 2) / 5);
            add(start, start + 4);
        }
        break;
    default: break;
    }
    return n;
}

void CFacePointTool::DrawOutlines(platform::gfx::RenderTarget* dc, const COLOR_SCHEME& scheme, int g, int i,
                                  float width)
{
    OutlinePainter paint(dc, *m_owner->brush, scheme, width);
    if (IsProfile()) {
        const LandmarkPoint* s = m_profileScreenPoints;
        constexpr int C = PROFILE_CONTOUR, N = PROFILE_NOSE, M = PROFILE_MOUTH, E = PROFILE_EYE;
        paint.Open(s, {C + 0, C + 1, N + 1, N + 2, N + 3, N + 0, N + 8, N + 7, M + 3},
                   (g == kGroupContour && In(i, 0, 1)) || (g == kGroupNose && !In(i, 4, 6)) ||
                       (g == kGroupMouth && i == 3));
        paint.Open(s, {N + 4, N + 5, N + 6, N + 7}, g == kGroupNose && In(i, 4, 7));
        const int m = m_mouthOpen ? 12 : 8;
        paint.Open(s, {M + m, C + 2, C + 3, C + 4, C + 5, C + 6},
                   (g == kGroupContour && In(i, 2, 6)) || (g == kGroupMouth && i == m));
        paint.IrisRing(s + PROFILE_IRIS, g == kGroupLeftIris);
        paint.Open(s, {E + 0, E + 2, E + 3, E + 1, E + 5, E + 4, E + 0}, g == kGroupLeftEye);
        paint.Closed(s + PROFILE_BROW, PROFILE_EYE - PROFILE_BROW, g == kGroupLeftBrow);
        const bool mouth = g == kGroupMouth;
        if (m_mouthOpen) {
            paint.Open(s, {M + 0, M + 1, M + 2, M + 3, M + 4, M + 5, M + 6, M + 7, M + 0}, mouth && In(i, 0, 7));
            paint.Open(s, {M + 0, M + 8, M + 9, M + 10, M + 11, M + 12, M + 13, M + 14, M + 0},
                       mouth && (i == 0 || In(i, 8, 14)));
        } else {
            paint.Open(s, {M + 0, M + 1, M + 2, M + 3, M + 4, M + 5}, mouth && In(i, 0, 5));
            paint.Open(s, {M + 0, M + 6, M + 7, M + 8, M + 9, M + 5}, mouth && (i == 0 || In(i, 5, 9)));
        }
        return;
    }
    const LandmarkPoint* s = m_frontalScreenPoints;
    paint.Open(s, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, g == kGroupContour);
    paint.IrisRing(s + FRONTAL_LEFT_IRIS, g == kGroupLeftIris);
    paint.IrisRing(s + FRONTAL_RIGHT_IRIS, g == kGroupRightIris);
    for (int eye : {kGroupLeftEye, kGroupRightEye}) {
        const int E = eye == kGroupLeftEye ? FRONTAL_LEFT_EYE : FRONTAL_RIGHT_EYE;
        paint.Open(s, {E + 0, E + 2, E + 3, E + 1}, g == eye && In(i, 0, 3));
        paint.Open(s, {E + 0, E + 4, E + 5, E + 1}, g == eye && (In(i, 0, 1) || In(i, 4, 5)));
    }
    if (m_browFlags & 1)
        paint.Closed(s + FRONTAL_LEFT_BROW, FRONTAL_RIGHT_BROW - FRONTAL_LEFT_BROW, g == kGroupLeftBrow);
    if (m_browFlags & 2)
        paint.Closed(s + FRONTAL_RIGHT_BROW, FRONTAL_LEFT_EYE - FRONTAL_RIGHT_BROW, g == kGroupRightBrow);
    constexpr int N = FRONTAL_NOSE, M = FRONTAL_MOUTH;
    paint.Open(s, {N + 1, N + 2, N + 3, N + 4, N + 5, N + 6, N + 7}, g == kGroupNose);
    const bool mouth = g == kGroupMouth;
    const bool corner = mouth && In(i, 0, 1);
    paint.Open(s, {M + 0, M + 2, M + 3, M + 4, M + 5, M + 6, M + 1}, mouth && In(i, 0, 6));
    if (m_mouthOpen) {
        paint.Open(s, {M + 0, M + 7, M + 8, M + 9, M + 10, M + 11, M + 1}, corner || (mouth && In(i, 7, 11)));
        paint.Open(s, {M + 0, M + 12, M + 13, M + 14, M + 15, M + 16, M + 1}, corner || (mouth && In(i, 12, 16)));
    }
    paint.Open(s, {M + 0, M + 17, M + 18, M + 19, M + 20, M + 21, M + 1}, corner || (mouth && In(i, 17, 21)));
}

} // namespace CVCTRL::IMGWND_TOOL
