// The face point tool: point sets, screen mapping, hover areas, hit tests and the stored
// edit state. The drag rules are in face_point_drag.cpp, the drawing in face_point_drawing.cpp.
#include "imageview/face_point_tool.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imageview/tool_geometry.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr int kHoverAreaGrowth = 5; // client pixels, whatever the DPI

void PutInt32(std::uint8_t* out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* in)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// Every field of the block in stored order, with its offset.
template <class State, class Fn>
void ForEachEditField(State& state, Fn fn)
{
    std::size_t offset = 0;
    auto run = [&](auto& values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, offset += 4)
            fn(offset, values[i]);
    };
    auto one = [&](auto& value) {
        fn(offset, value);
        offset += 4;
    };
    run(state.partEdited, 23);        // 0
    run(state.mouthPointEdited, 22);  // 92
    one(state.leftIrisEdited);        // 180
    one(state.rightIrisEdited);       // 184
    one(state.profileEyeEdited);      // 188
    one(state.noseFirstEdited);       // 192
    one(state.noseSecondEdited);      // 196
    run(state.contourPointEdited, 19); // 200
    one(state.pointsEdited);          // 276
}

struct Bounds {
    bool any = false;
    RECT rect;
    void Add(const LandmarkPoint& p)
    {
        if (!any) {
            rect = {p.x, p.y, p.x, p.y};
            any = true;
            return;
        }
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    void AddRun(const LandmarkPoint* points, int first, int count)
    {
        for (int i = 0; i < count; ++i)
            Add(points[first + i]);
    }
};

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

} // namespace

void WriteFacePointEditState(const FACEPOINT_EDIT_STATE& state, std::uint8_t (&block)[kFacePointEditStateSize])
{
    ForEachEditField(state, [&](std::size_t offset, const std::int32_t& value) { PutInt32(block + offset, value); });
}

bool ReadFacePointEditState(const std::uint8_t* block, std::size_t size, FACEPOINT_EDIT_STATE& state)
{
    if (!block || size != kFacePointEditStateSize)
        return false;
    ForEachEditField(state, [&](std::size_t offset, std::int32_t& value) { value = GetInt32(block + offset); });
    return true;
}

CFacePointTool::CFacePointTool()
{
    m_name = kToolNameFacePoint;
    m_uniqueName = 1;
    m_eventMask = 0x20485D;
    std::fill_n(m_hoverAreas, 4, RECT{});
    Reset();
}

bool CFacePointTool::GroupSlots(int group, int& first, int& count) const
{
    auto set = [&](int start, int end) {
        first = start;
        count = end - start;
        return true;
    };
    if (IsProfile()) {
        switch (group) {
        case kGroupContour: return set(PROFILE_CONTOUR, PROFILE_BROW);
        case kGroupLeftBrow: return set(PROFILE_BROW, PROFILE_EYE);
        case kGroupLeftEye: return set(PROFILE_EYE, PROFILE_IRIS);
        case kGroupLeftIris: return set(PROFILE_IRIS, PROFILE_NOSE);
        case kGroupNose: return set(PROFILE_NOSE, PROFILE_MOUTH);
        case kGroupMouth:
            return set(PROFILE_MOUTH, m_mouthOpen ? PROFILE_POINTS_MOUTH_OPEN : PROFILE_POINTS_MOUTH_CLOSED);
        default: return false;
        }
    }
    switch (group) {
    case kGroupContour: return set(FRONTAL_CONTOUR, FRONTAL_LEFT_BROW);
    case kGroupLeftBrow: return set(FRONTAL_LEFT_BROW, FRONTAL_RIGHT_BROW);
    case kGroupRightBrow: return set(FRONTAL_RIGHT_BROW, FRONTAL_LEFT_EYE);
    case kGroupLeftEye: return set(FRONTAL_LEFT_EYE, FRONTAL_RIGHT_EYE);
    case kGroupRightEye: return set(FRONTAL_RIGHT_EYE, FRONTAL_LEFT_IRIS);
    case kGroupLeftIris: return set(FRONTAL_LEFT_IRIS, FRONTAL_RIGHT_IRIS);
    case kGroupRightIris: return set(FRONTAL_RIGHT_IRIS, FRONTAL_NOSE);
    case kGroupNose: return set(FRONTAL_NOSE, FRONTAL_MOUTH);
    case kGroupMouth: return set(FRONTAL_MOUTH, FRONTAL_SLOT_COUNT);
    default: return false;
    }
}

const LandmarkPoint* CFacePointTool::GetFacePoints() const { return IsProfile() ? m_profilePoints : m_frontalPoints; }

int CFacePointTool::GetFacePointCount() const { return IsProfile() ? PROFILE_SLOT_COUNT : FRONTAL_SLOT_COUNT; }

void CFacePointTool::RedrawView(bool updateNow)
{
    if (m_owner && m_owner->m_hWnd)
        m_owner->Redraw(updateNow, false);
}

void CFacePointTool::SetFacePoints(std::int32_t faceType, std::int32_t mouthOpen, const LandmarkPoint* points,
                                   std::uint16_t browFlags)
{
    m_faceType = faceType;
    m_mouthOpen = mouthOpen;
    m_browFlags = browFlags;
    if (points) {
        const int n = GetFacePointCount();
        LandmarkPoint* current = CurrentPoints();
        std::copy_n(points, n, current);
        std::copy_n(points, n, IsProfile() ? m_profileInitial : m_frontalInitial);
    }
    UpdateScreenPoints();
    m_editState.pointsEdited = 0;
    RedrawView(true);
}

void CFacePointTool::Reset()
{
    m_faceType = 0;
    m_mouthOpen = 0;
    m_browFlags = 0xFFFF;
    for (auto* set : {m_frontalPoints, m_frontalInitial, m_frontalScreenPoints})
        std::fill_n(set, FRONTAL_SLOT_COUNT, LandmarkPoint{});
    for (auto* set : {m_profilePoints, m_profileInitial, m_profileScreenPoints})
        std::fill_n(set, PROFILE_SLOT_COUNT, LandmarkPoint{});
    std::fill_n(m_hoverAreas, 4, RECT{});
    m_hoveredArea = -1;
    m_editState = FACEPOINT_EDIT_STATE{};
    if (m_owner && m_owner->HasImage()) {
        UpdateScreenPoints();
        RedrawView(true);
    }
}

void CFacePointTool::SetMouthOpen(std::int32_t mouthOpen)
{
    if (mouthOpen == m_mouthOpen)
        return;
    m_mouthOpen = mouthOpen;
    m_editState.pointsEdited = 1;
    UpdateScreenPoints();
    RedrawView(false);
}

void CFacePointTool::SetBrowFlags(std::uint16_t browFlags)
{
    if (browFlags == m_browFlags)
        return;
    m_browFlags = browFlags;
    m_editState.pointsEdited = 1;
    // A hidden eyebrow is neither drawn nor hit: a selection on it goes, and so does the guide
    // picture's highlight of its area (the pointer is on the check box, not on the face).
    if (!IsProfile()) {
        for (int side = 0; side < 2; ++side) {
            if (browFlags & (1 << side))
                continue;
            const int group = side == 0 ? kGroupLeftBrow : kGroupRightBrow;
            if (m_hoverGroup == group)
                m_hoverGroup = m_hoverIndex = -1;
            if (m_hoveredArea == side + 1) {
                m_hoveredArea = -1;
                Notify(kToolChangeBegan, reinterpret_cast<LPARAM>(&m_hoveredArea));
            }
        }
    }
    RedrawView(false);
}

int CFacePointTool::MarkerRadius() const { return ScaleLength(5, ToolDpi(m_owner)); }

void CFacePointTool::UpdateScreenPoints()
{
    if (!m_owner || !m_owner->HasImage())
        return;
    const bool profile = IsProfile();
    const LandmarkPoint* points = profile ? m_profilePoints : m_frontalPoints;
    LandmarkPoint* screen = profile ? m_profileScreenPoints : m_frontalScreenPoints;
    const int count = profile ? (m_mouthOpen ? PROFILE_POINTS_MOUTH_OPEN : PROFILE_POINTS_MOUTH_CLOSED)
                              : FRONTAL_SLOT_COUNT;
    for (int i = 0; i < count; ++i) {
        const POINT p = ImageToClient(*m_owner, points[i].x, points[i].y);
        screen[i] = {p.x, p.y};
    }
    for (int area = 0; area < 4; ++area)
        UpdateHoverArea(area);
}

void CFacePointTool::UpdateHoverArea(int area)
{
    if (area < 0 || area > 3)
        return;
    Bounds bounds;
    if (IsProfile()) {
        const LandmarkPoint* s = m_profileScreenPoints;
        if (area == 0) {
            bounds.AddRun(s, PROFILE_BROW, PROFILE_EYE - PROFILE_BROW);
            bounds.AddRun(s, PROFILE_EYE, PROFILE_IRIS - PROFILE_EYE);
        } else if (area == 3) {
            for (int i : {0, 4, 5, 6, 7, 8})
                bounds.Add(s[PROFILE_NOSE + i]);
            bounds.AddRun(s, PROFILE_MOUTH,
                          (m_mouthOpen ? PROFILE_POINTS_MOUTH_OPEN : PROFILE_POINTS_MOUTH_CLOSED) - PROFILE_MOUTH);
        }
    } else {
        const LandmarkPoint* s = m_frontalScreenPoints;
        if (area == 1) {
            bounds.AddRun(s, FRONTAL_LEFT_BROW, FRONTAL_RIGHT_BROW - FRONTAL_LEFT_BROW);
            bounds.AddRun(s, FRONTAL_LEFT_EYE, FRONTAL_RIGHT_EYE - FRONTAL_LEFT_EYE);
        } else if (area == 2) {
            bounds.AddRun(s, FRONTAL_RIGHT_BROW, FRONTAL_LEFT_EYE - FRONTAL_RIGHT_BROW);
            bounds.AddRun(s, FRONTAL_RIGHT_EYE, FRONTAL_LEFT_IRIS - FRONTAL_RIGHT_EYE);
        } else if (area == 3) {
            bounds.AddRun(s, FRONTAL_NOSE, FRONTAL_SLOT_COUNT - FRONTAL_NOSE);
        }
    }
    RECT& out = m_hoverAreas[area];
    if (!bounds.any) {
        out = RECT{};
        return;
    }
    out = {bounds.rect.left - kHoverAreaGrowth, bounds.rect.top - kHoverAreaGrowth,
           bounds.rect.right + kHoverAreaGrowth, bounds.rect.bottom + kHoverAreaGrowth};
}

const LandmarkPoint* CFacePointTool::GetGroupScreenPoints(int group, int& count) const
{
    int first = 0;
    if (!GroupSlots(group, first, count)) {
        count = 0;
        return nullptr;
    }
    return (IsProfile() ? m_profileScreenPoints : m_frontalScreenPoints) + first;
}

LandmarkPoint CFacePointTool::GetGroupPoint(int group, int index) const
{
    int first = 0, count = 0;
    if (!GroupSlots(group, first, count) || index < 0 || index >= count)
        return {};
    return GetFacePoints()[first + index];
}

namespace {

// The running search of FindNearestPoint over a run of points: a point is taken when it is
// at most as far as the best so far.
void NearestInRun(const LandmarkPoint* points, int first, int count, POINT p, std::int64_t& best, int& bestIndex)
{
    for (int i = first; i < first + count; ++i) {
        const std::int64_t dx = static_cast<std::int64_t>(points[i].x) - p.x;
        const std::int64_t dy = static_cast<std::int64_t>(points[i].y) - p.y;
        const std::int64_t d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            bestIndex = i;
        }
    }
}

} // namespace

int CFacePointTool::FindNearestPoint(const LandmarkPoint* points, int count, POINT point, std::int64_t& distance) const
{
    const std::int64_t reach = 3 * MarkerRadius();
    distance = reach * reach;
    int index = -1;
    if (points)
        NearestInRun(points, 0, count, point, distance, index);
    return index;
}

void CFacePointTool::HitTest(POINT point, std::int32_t& group, std::int32_t& index) const
{
    group = -1;
    index = -1;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    auto search = [&](int part) {
        int count = 0;
        const LandmarkPoint* points = GetGroupScreenPoints(part, count);
        if (!points)
            return;
        std::int64_t distance = 0;
        int found = -1;
        if (part == kGroupMouth && !IsProfile() && !m_mouthOpen) {
            // Only the corners and the outer lips of a closed mouth.
            found = FindNearestPoint(points, MOUTH_UPPER_INNER, point, distance);
            NearestInRun(points, MOUTH_LOWER_OUTER, count - MOUTH_LOWER_OUTER, point, distance, found);
        } else {
            found = FindNearestPoint(points, count, point, distance);
        }
        if (found >= 0 && distance < best) {
            best = distance;
            group = part;
            index = found;
        }
    };
    search(kGroupContour);
    if (IsProfile()) {
        for (int part : {kGroupLeftBrow, kGroupLeftEye, kGroupLeftIris, kGroupNose, kGroupMouth})
            search(part);
        return;
    }
    if (m_browFlags & 1)
        search(kGroupLeftBrow);
    if (m_browFlags & 2)
        search(kGroupRightBrow);
    for (int part : {kGroupLeftEye, kGroupRightEye, kGroupLeftIris, kGroupRightIris, kGroupNose, kGroupMouth})
        search(part);
}

int CFacePointTool::OnSetCursor(POINT /*point*/)
{
    if (m_dragIndex == -1 && m_hoverIndex == -1)
        return 0;
    if (m_owner)
        m_owner->m_hCursor = 0;
    return 1;
}

int CFacePointTool::OnLClick(WPARAM /*flags*/, POINT point)
{
    std::int32_t group = -1, index = -1;
    HitTest(point, group, index);
    return index >= 0 ? 1 : 0;
}

void CFacePointTool::OnMouseMove(WPARAM /*flags*/, POINT point)
{
    std::int32_t group = -1, index = -1;
    HitTest(point, group, index);
    if (group != m_hoverGroup || index != m_hoverIndex) {
        m_hoverGroup = group;
        m_hoverIndex = index;
        RedrawView(true);
    }
    std::int32_t area = -1;
    for (int i = 0; i < 4; ++i)
        if (Contains(m_hoverAreas[i], point)) {
            area = i;
            break;
        }
    if (area != m_hoveredArea) {
        m_hoveredArea = area;
        Notify(kToolChangeBegan, reinterpret_cast<LPARAM>(&m_hoveredArea));
    }
}

} // namespace CVCTRL::IMGWND_TOOL
