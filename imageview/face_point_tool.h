// The face point tool: the fitted landmark points of one face over the image view, which the
// user drags into place. Each face record owns one; it is a plain object until attached.
//
// The tool works on a private copy of the face's points in image pixels, keeps a client-pixel
// copy for hit tests and drawing, and remembers the points given by the last SetFacePoints
// (the initial points), from which the follow rules of a drag measure: until a part has been
// edited once, dragging one of its points carries others along (a whole eyebrow, a lip line
// with fixed weights, a contour side rescaled about the face axis); afterwards its points
// move one by one. What has been edited is the 280-byte FACEPOINT_EDIT_STATE, which travels
// with the face into its saved data.
//
// Groups are named by the face model's part numbers (0 contour, 3 and 4 eyebrows, 6 and 7
// eyes, 9 and 10 irises, 20 nose, 21 mouth; a profile face has one of each side part, under
// the left-hand number). The point layouts are those of face/face_landmarks.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "face/face_landmarks.h"
#include "imageview/image_wnd.h"

namespace CVCTRL::IMGWND_TOOL {

// Every field an int32, 0 not yet edited, 1 edited; stored as is (little-endian).
struct FACEPOINT_EDIT_STATE {
    std::int32_t partEdited[23];       // by face-part number
    std::int32_t mouthPointEdited[22]; // by frontal mouth point, five at a time per lip line
    std::int32_t leftIrisEdited;       // a ring point of the left (profile: the) iris was dragged
    std::int32_t rightIrisEdited;
    std::int32_t profileEyeEdited;     // profile eye point 1, 3 or 5
    std::int32_t noseFirstEdited;      // frontal nose 1-3, profile nose 4-6
    std::int32_t noseSecondEdited;     // frontal nose 5-7
    std::int32_t contourPointEdited[19]; // by frontal contour point: a whole side or one chin point
    std::int32_t pointsEdited;         // points or options changed since the last SetFacePoints
};

constexpr std::size_t kFacePointEditStateSize = 280;
static_assert(sizeof(FACEPOINT_EDIT_STATE) == kFacePointEditStateSize);

// The stored block: every field at its offset, little-endian. The reader refuses a block of
// another size, leaving the state untouched.
void WriteFacePointEditState(const FACEPOINT_EDIT_STATE& state, std::uint8_t (&block)[kFacePointEditStateSize]);
bool ReadFacePointEditState(const std::uint8_t* block, std::size_t size, FACEPOINT_EDIT_STATE& state);

// Face-part numbers of the point groups.
enum FACE_POINT_GROUP : int {
    kGroupContour = 0,
    kGroupLeftBrow = 3,
    kGroupRightBrow = 4,
    kGroupLeftEye = 6,
    kGroupRightEye = 7,
    kGroupLeftIris = 9,
    kGroupRightIris = 10,
    kGroupNose = 20,
    kGroupMouth = 21,
};

constexpr std::int32_t kProfileFace = 1;

class CFacePointTool : public IImageWndTool {
public:
    CFacePointTool();

    // Takes the face's type (1 profile), mouth-open flag, point block (83 or 48 points by the
    // type) and eyebrow flags (bit 0 left, bit 1 right shown); the points become the current
    // and the initial ones. The edit flags of earlier drags stay; pointsEdited is cleared.
    void SetFacePoints(std::int32_t faceType, std::int32_t mouthOpen, const LandmarkPoint* points,
                       std::uint16_t browFlags);
    void Reset() override;
    // An option that changes sets pointsEdited and redraws; an equal value changes nothing.
    void SetMouthOpen(std::int32_t mouthOpen);
    void SetBrowFlags(std::uint16_t browFlags);

    // The current points of the face type, and how many there are (83 or 48).
    const LandmarkPoint* GetFacePoints() const;
    int GetFacePointCount() const;
    bool IsProfile() const { return m_faceType == kProfileFace; }

    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnZoomChanged() override { UpdateScreenPoints(); }
    void OnViewChanged() override { UpdateScreenPoints(); }
    void OnSize(int /*width*/, int /*height*/) override { UpdateScreenPoints(); }
    int OnSetCursor(POINT point) override;
    int OnLClick(WPARAM flags, POINT point) override;
    void OnMouseMove(WPARAM flags, POINT point) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    void OnLDragMove(WPARAM flags, POINT point) override;
    void OnLDragEnd(WPARAM flags, POINT point, int* releaseCapture) override;

    // The point under a client point: its group and index, or -1 and -1. Earlier parts win
    // ties between parts, later points ties within a part; hidden eyebrows and inner lips of
    // a closed mouth are not hit.
    void HitTest(POINT point, std::int32_t& group, std::int32_t& index) const;
    // The index of the nearest of the screen points within 3r of the point (the later of
    // equally near ones), -1 for none; `distance` takes its squared distance.
    int FindNearestPoint(const LandmarkPoint* points, int count, POINT point, std::int64_t& distance) const;
    // The client-pixel points of a group for the face type and their count (0 for a group the
    // face type lacks; the profile mouth has 10 or 15 by the mouth flag).
    const LandmarkPoint* GetGroupScreenPoints(int group, int& count) const;
    // The current image point of a group's index.
    LandmarkPoint GetGroupPoint(int group, int index) const;
    void UpdateScreenPoints();
    void UpdateHoverArea(int area);
    // Marker radius and hit distance follow the DPI of the view's metrics.
    int MarkerRadius() const;

    std::int32_t m_faceType = 0;
    std::int32_t m_mouthOpen = 0;
    std::uint16_t m_browFlags = 0xFFFF;
    LandmarkPoint m_frontalPoints[FRONTAL_SLOT_COUNT];
    LandmarkPoint m_profilePoints[PROFILE_SLOT_COUNT];
    LandmarkPoint m_frontalScreenPoints[FRONTAL_SLOT_COUNT];
    LandmarkPoint m_profileScreenPoints[PROFILE_SLOT_COUNT];
    LandmarkPoint m_frontalInitial[FRONTAL_SLOT_COUNT];
    LandmarkPoint m_profileInitial[PROFILE_SLOT_COUNT];
    RECT m_hoverAreas[4];
    std::int32_t m_hoveredArea = -1;
    std::int32_t m_hoverGroup = -1;
    std::int32_t m_hoverIndex = -1;
    std::int32_t m_dragGroup = -1;
    std::int32_t m_dragIndex = -1;
    FACEPOINT_EDIT_STATE m_editState{};

private:
    LandmarkPoint* CurrentPoints() { return IsProfile() ? m_profilePoints : m_frontalPoints; }
    const LandmarkPoint* InitialPoints() const { return IsProfile() ? m_profileInitial : m_frontalInitial; }
    // The first slot of a group in the face type's layout and its size; false when the face
    // type has no such group.
    bool GroupSlots(int group, int& first, int& count) const;
    // Follow rules of one move to the image point P; false when nothing may move.
    bool ApplyFollowRules(LandmarkPoint P, LandmarkPoint& dragged);
    void MoveIrisRing(int first, int k, LandmarkPoint P);
    void MoveLipLine(int index, LandmarkPoint P);
    bool ApplyContourSideRule(LandmarkPoint P, LandmarkPoint& dragged);
    void RecordDragEnd();
    void RedrawView(bool updateNow);

    // Drawing (face_point_drawing.cpp).
    void DrawOutlines(platform::gfx::RenderTarget* dc, const COLOR_SCHEME& scheme, int group, int index, float width);
    void DrawMarkers(platform::gfx::RenderTarget* dc, const LandmarkPoint* points, int count, bool highlighted,
                     const COLOR_SCHEME& scheme, int r, int t);
    void DrawMarker(platform::gfx::RenderTarget* dc, LandmarkPoint point, bool highlighted, const COLOR_SCHEME& scheme,
                    int r, int t);
    // The points a drag of the selection would carry along, as indices within its group.
    int CarriedSet(int group, int index, int (&indices)[19]) const;
};

} // namespace CVCTRL::IMGWND_TOOL
