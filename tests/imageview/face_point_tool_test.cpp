// The face point tool on headless views shown one to one: hit and hover priorities, the drag
// rules of every part with what each records, the stored edit block, and the drawing read
// back from the window's buffer at 96 and 192 DPI.
#include <algorithm>
#include <functional>
#include <set>

#include "face_points_fixture.h"
#include "imageview/navigator.h"
#include "imageview/tool_geometry.h"

namespace viewtest {
namespace {

using namespace CVCTRL::IMGWND_TOOL;

int FirstSlot(bool profile, int group)
{
    if (profile) {
        switch (group) {
        case kGroupContour: return PROFILE_CONTOUR;
        case kGroupLeftBrow: return PROFILE_BROW;
        case kGroupLeftEye: return PROFILE_EYE;
        case kGroupLeftIris: return PROFILE_IRIS;
        case kGroupNose: return PROFILE_NOSE;
        default: return PROFILE_MOUTH;
        }
    }
    switch (group) {
    case kGroupContour: return FRONTAL_CONTOUR;
    case kGroupLeftBrow: return FRONTAL_LEFT_BROW;
    case kGroupRightBrow: return FRONTAL_RIGHT_BROW;
    case kGroupLeftEye: return FRONTAL_LEFT_EYE;
    case kGroupRightEye: return FRONTAL_RIGHT_EYE;
    case kGroupLeftIris: return FRONTAL_LEFT_IRIS;
    case kGroupRightIris: return FRONTAL_RIGHT_IRIS;
    case kGroupNose: return FRONTAL_NOSE;
    default: return FRONTAL_MOUTH;
    }
}

// Offsets of the stored block's fields.
constexpr int Part(int group) { return 4 * group; }
constexpr int MouthPoint(int i) { return 92 + 4 * i; }
constexpr int kLeftIris = 180, kRightIris = 184, kProfileEye = 188, kNoseFirst = 192, kNoseSecond = 196;
constexpr int ContourPoint(int i) { return 200 + 4 * i; }
constexpr int kPointsEdited = 276;

std::vector<int> Offsets(int first, int last, int (*offset)(int))
{
    std::vector<int> offsets;
    for (int i = first; i <= last; ++i)
        offsets.push_back(offset(i));
    return offsets;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::int32_t> g_hoverReports;
void CaptureHover(CVCTRL::IImageWndTool*, int code, LPARAM parameter)
{
    if (code == CVCTRL::kToolChangeBegan)
        g_hoverReports.push_back(*reinterpret_cast<const std::int32_t*>(parameter));
}

class FacePoints : public PointToolView {
protected:
    void Show(unsigned dpi = 96)
    {
        ASSERT_NO_FATAL_FAILURE(ShowOneToOne(tool, Grey(400, 400), 500, 450, dpi));
        SyntheticFrontal(frontal);
        SyntheticProfile(profile);
    }
    // The client point of a slot of the set shown.
    POINT At(int slot) const
    {
        if (!tool.IsProfile())
            return Client(tool.m_frontalPoints[slot]);
        // Frontal slots run past the profile set's end; an optimiser that follows both
        // branches with one constant slot would otherwise see a read beyond it.
        EXPECT_LT(slot, PROFILE_SLOT_COUNT);
        return Client(tool.m_profilePoints[std::clamp(slot, 0, PROFILE_SLOT_COUNT - 1)]);
    }
    // Drags from the slot's point to the image point, through the tool's drag operations.
    void Drag(int slot, LandmarkPoint to)
    {
        ASSERT_EQ(tool.OnLDragBegin(0, At(slot)), 1);
        tool.OnLDragMove(0, Client(to));
        int release = 1;
        tool.OnLDragEnd(0, Client(to), &release);
    }

    CFacePointTool tool;
    LandmarkPoint frontal[FRONTAL_SLOT_COUNT];
    LandmarkPoint profile[PROFILE_SLOT_COUNT];
};

// ---- The stored block ----

TEST(FacePointEditState, EveryFieldIsWrittenAtItsOffsetLittleEndianAndReadBack)
{
    struct Field {
        const char* name;
        std::function<std::int32_t&(FACEPOINT_EDIT_STATE&)> field;
        int offset;
    };
    const Field fields[] = {
        {"face part 0 edited", [](auto& s) -> std::int32_t& { return s.partEdited[0]; }, 0},
        {"face part 22 edited", [](auto& s) -> std::int32_t& { return s.partEdited[22]; }, 88},
        {"mouth point 0", [](auto& s) -> std::int32_t& { return s.mouthPointEdited[0]; }, 92},
        {"mouth point 21", [](auto& s) -> std::int32_t& { return s.mouthPointEdited[21]; }, 176},
        {"left iris", [](auto& s) -> std::int32_t& { return s.leftIrisEdited; }, 180},
        {"right iris", [](auto& s) -> std::int32_t& { return s.rightIrisEdited; }, 184},
        {"profile eye", [](auto& s) -> std::int32_t& { return s.profileEyeEdited; }, 188},
        {"nose first", [](auto& s) -> std::int32_t& { return s.noseFirstEdited; }, 192},
        {"nose second", [](auto& s) -> std::int32_t& { return s.noseSecondEdited; }, 196},
        {"contour 0", [](auto& s) -> std::int32_t& { return s.contourPointEdited[0]; }, 200},
        {"contour 18", [](auto& s) -> std::int32_t& { return s.contourPointEdited[18]; }, 272},
        {"points edited", [](auto& s) -> std::int32_t& { return s.pointsEdited; }, 276},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        FACEPOINT_EDIT_STATE state{};
        f.field(state) = 0x01020304;
        std::uint8_t block[kFacePointEditStateSize];
        WriteFacePointEditState(state, block);
        for (int i = 0; i < 280; ++i) {
            const int expected = i >= f.offset && i < f.offset + 4 ? 4 - (i - f.offset) : 0;
            ASSERT_EQ(block[i], expected) << "byte " << i;
        }
        FACEPOINT_EDIT_STATE back{};
        ASSERT_TRUE(ReadFacePointEditState(block, sizeof block, back));
        EXPECT_EQ(f.field(back), 0x01020304);
        EXPECT_EQ(std::memcmp(&back, &state, sizeof state), 0);
    }
    // A block of another size is refused and changes nothing.
    std::uint8_t block[281] = {1};
    FACEPOINT_EDIT_STATE kept{};
    kept.pointsEdited = 1;
    EXPECT_FALSE(ReadFacePointEditState(block, 281, kept));
    EXPECT_FALSE(ReadFacePointEditState(block, 279, kept));
    EXPECT_FALSE(ReadFacePointEditState(nullptr, 280, kept));
    EXPECT_EQ(kept.pointsEdited, 1);
    EXPECT_EQ(kept.partEdited[0], 0);
}

// ---- Hits and hovering ----

TEST_F(FacePoints, HitTestPrioritiesAtBothDpis)
{
    struct Case {
        const char* name;
        std::function<void(LandmarkPoint*)> shape;
        std::int32_t mouthOpen;
        std::uint16_t browFlags;
        LandmarkPoint at;
        int group96, index96, group192, index192;
    };
    const Case cases[] = {
        {"on an eye corner", nullptr, 1, 3, {120, 140}, 6, 0, 6, 0},
        {"14 pixels above the nose tip", nullptr, 1, 3, {200, 196}, 20, 0, 20, 0},
        {"22 pixels from the contour: only at 192 DPI", nullptr, 1, 3, {78, 170}, -1, -1, 0, 0},
        {"far from everything", nullptr, 1, 3, {20, 390}, -1, -1, -1, -1},
        {"a hidden right eyebrow is not hit (the eye is, from further)", nullptr, 1, 1, {225, 110}, -1, -1, 7, 3},
        {"a shown right eyebrow is", nullptr, 1, 3, {225, 110}, 4, 0, 4, 0},
        {"an inner lip of a closed mouth is not hit; the outer lip next to it is", nullptr, 0, 3, {200, 262}, 21, 4,
         21, 4},
        {"an inner lip of an open mouth is hit", nullptr, 1, 3, {200, 262}, 21, 9, 21, 9},
        {"equally near in one part: the later point", nullptr, 1, 3, {173, 250}, 21, 3, 21, 3},
        {"equally near in two parts: the earlier part",
         [](LandmarkPoint* p) { p[FRONTAL_LEFT_BROW + 5] = {138, 118}; }, 1, 3, {138, 123}, 3, 5, 3, 5},
        {"the same with that eyebrow hidden: the eye",
         [](LandmarkPoint* p) { p[FRONTAL_LEFT_BROW + 5] = {138, 118}; }, 1, 2, {138, 123}, 6, 2, 6, 2},
    };
    for (unsigned dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        Show(dpi);
        EXPECT_EQ(tool.MarkerRadius(), dpi == 96 ? 5 : 10);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LandmarkPoint points[FRONTAL_SLOT_COUNT];
            SyntheticFrontal(points);
            if (c.shape)
                c.shape(points);
            tool.SetFacePoints(0, c.mouthOpen, points, c.browFlags);
            std::int32_t group = 0, index = 0;
            tool.HitTest(Client(c.at), group, index);
            EXPECT_EQ(group, dpi == 96 ? c.group96 : c.group192);
            EXPECT_EQ(index, dpi == 96 ? c.index96 : c.index192);
            // A click is swallowed exactly when it hits.
            EXPECT_EQ(tool.OnLClick(0, Client(c.at)), index >= 0 ? 1 : 0);
        }
        view->RemoveAllTools();
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

TEST_F(FacePoints, AProfileWithItsMouthClosedUsesFortyThreePoints)
{
    Show();
    tool.SetFacePoints(kProfileFace, 0, profile, 0xFFFF);
    std::int32_t group = 0, index = 0;
    tool.HitTest(Client(profile[PROFILE_MOUTH + 9]), group, index);
    EXPECT_EQ(group, kGroupMouth);
    EXPECT_EQ(index, 9);
    for (int slot = PROFILE_POINTS_MOUTH_CLOSED; slot < PROFILE_POINTS_MOUTH_OPEN; ++slot) {
        tool.HitTest(Client(profile[slot]), group, index);
        EXPECT_EQ(index, -1) << slot;
        EXPECT_EQ(tool.m_profileScreenPoints[slot], LandmarkPoint{}) << "not mapped: " << slot;
    }
    tool.SetMouthOpen(1);
    tool.HitTest(Client(profile[PROFILE_MOUTH + 14]), group, index);
    EXPECT_EQ(group, kGroupMouth);
    EXPECT_EQ(index, 14);
    EXPECT_EQ(tool.m_profileScreenPoints[PROFILE_MOUTH + 14].x, Client(profile[PROFILE_MOUTH + 14]).x);
}

TEST_F(FacePoints, HoverAreasAndTheirReports)
{
    Show();
    tool.m_callback = CaptureHover;
    g_hoverReports.clear();
    tool.SetFacePoints(0, 1, frontal, 1); // the right eyebrow hidden
    EXPECT_EQ(tool.m_hoverAreas[0], RECT{});
    const POINT o{view->m_originX, view->m_originY};
    // Left eyebrow and eye: x 120..178, y 96..152, grown by 5.
    EXPECT_EQ(tool.m_hoverAreas[1], (RECT{o.x + 115, o.y + 91, o.x + 183, o.y + 157}));

    struct Move {
        const char* name;
        POINT at;
        int area, hoverGroup, hoverIndex;
    };
    const Move moves[] = {
        {"on the left eyebrow", Client({150, 96}), 1, kGroupLeftBrow, 2},
        {"still area 1, no point", Client({118, 95}), 1, -1, -1},
        {"the hidden right eyebrow still counts in area 2", Client({225, 110}), 2, -1, -1},
        {"the nose", Client({200, 210}), 3, kGroupNose, 0},
        {"right edge of area 1 is outside it", {o.x + 183, o.y + 92}, -1, -1, -1},
        {"left edge is inside", {o.x + 115, o.y + 92}, 1, -1, -1},
        {"beside the face", Client({20, 20}), -1, -1, -1},
    };
    std::vector<std::int32_t> expected;
    std::int32_t last = -1;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        tool.OnMouseMove(0, m.at);
        EXPECT_EQ(tool.m_hoveredArea, m.area);
        EXPECT_EQ(tool.m_hoverGroup, m.hoverGroup);
        EXPECT_EQ(tool.m_hoverIndex, m.hoverIndex);
        if (m.area != last)
            expected.push_back(m.area);
        last = m.area;
        // Over a point the view's default cursor shows and no later tool chooses one.
        view->m_hCursor = CVCTRL::LoadViewCursor(1105);
        EXPECT_EQ(tool.OnSetCursor(m.at), m.hoverIndex >= 0 ? 1 : 0);
        EXPECT_EQ(view->m_hCursor == 0, m.hoverIndex >= 0);
    }
    EXPECT_EQ(g_hoverReports, expected);

    // A profile face: area 0 is the eyebrow and eye; areas 1 and 2 stay empty.
    tool.SetFacePoints(kProfileFace, 1, profile, 0xFFFF);
    EXPECT_EQ(tool.m_hoverAreas[1], RECT{});
    EXPECT_EQ(tool.m_hoverAreas[2], RECT{});
    tool.OnMouseMove(0, Client(profile[PROFILE_EYE + 2]));
    EXPECT_EQ(tool.m_hoveredArea, 0);
    EXPECT_EQ(g_hoverReports.back(), 0);
}

TEST_F(FacePoints, OptionsAndNewPointsKeepEarlierEditsButTrackPointsEdited)
{
    Show();
    tool.SetFacePoints(0, 1, frontal, 0xFFFF);
    Drag(FRONTAL_LEFT_BROW + 3, {147, 92});
    EXPECT_EQ(tool.m_editState.partEdited[kGroupLeftBrow], 1);
    EXPECT_EQ(tool.m_editState.pointsEdited, 1);
    // The guide panel writes the edited points back and shows the face again.
    LandmarkPoint edited[FRONTAL_SLOT_COUNT];
    std::copy_n(tool.GetFacePoints(), FRONTAL_SLOT_COUNT, edited);
    tool.SetFacePoints(0, 1, edited, 0xFFFF);
    EXPECT_EQ(tool.m_editState.partEdited[kGroupLeftBrow], 1);
    EXPECT_EQ(tool.m_editState.pointsEdited, 0);
    EXPECT_EQ(tool.m_frontalInitial[FRONTAL_LEFT_BROW + 3], (LandmarkPoint{147, 92}));

    tool.SetMouthOpen(1);
    tool.SetBrowFlags(0xFFFF);
    EXPECT_EQ(tool.m_editState.pointsEdited, 0) << "equal values change nothing";
    tool.SetBrowFlags(2);
    EXPECT_EQ(tool.m_editState.pointsEdited, 1);
    tool.m_editState.pointsEdited = 0;
    tool.SetMouthOpen(0);
    EXPECT_EQ(tool.m_editState.pointsEdited, 1);

    tool.Reset();
    EXPECT_EQ(tool.m_faceType, 0);
    EXPECT_EQ(tool.m_mouthOpen, 0);
    EXPECT_EQ(tool.m_browFlags, 0xFFFF);
    EXPECT_EQ(tool.m_editState.partEdited[kGroupLeftBrow], 0);
    EXPECT_EQ(tool.m_frontalPoints[FRONTAL_LEFT_BROW + 3], LandmarkPoint{});
}

// ---- Drag rules ----

TEST_F(FacePoints, DragRulesMoveTheirFollowersAndRecordTheEdit)
{
    Show();
    LandmarkPoint f[FRONTAL_SLOT_COUNT];
    SyntheticFrontal(f);
    // The side rule on the synthetic face: the axis is x = 200 and the side moves along x.
    auto widened = [&](int lo, int hi, double ratio) {
        std::vector<std::pair<int, LandmarkPoint>> moved;
        for (int j = lo; j <= hi; ++j)
            moved.push_back({j, {static_cast<int>(std::lround(200 + ratio * (f[j].x - 200))), f[j].y}});
        return moved;
    };
    const LandmarkPoint c2 = f[2], c14 = f[14];

    struct Case {
        const char* name;
        bool profile;
        int group, index;
        std::function<void(FACEPOINT_EDIT_STATE&)> before;
        std::function<void(LandmarkPoint*)> shape;
        LandmarkPoint to;
        std::vector<std::pair<int, LandmarkPoint>> moved; // slot and where it ends; all others stay
        std::vector<int> flags;                           // block offsets that end up set
    };
    auto translated = [](const LandmarkPoint* set, std::initializer_list<int> slots, int dx, int dy) {
        std::vector<std::pair<int, LandmarkPoint>> moved;
        for (int s : slots)
            moved.push_back({s, {set[s].x + dx, set[s].y + dy}});
        return moved;
    };
    constexpr int B = FRONTAL_LEFT_BROW, I = FRONTAL_LEFT_IRIS, N = FRONTAL_NOSE, M = FRONTAL_MOUTH;
    const Case cases[] = {
        {"first drag of an eyebrow point moves the whole eyebrow", false, kGroupLeftBrow, 3, nullptr, nullptr,
         {147, 92}, translated(f, {B, B + 1, B + 2, B + 3, B + 4, B + 5, B + 6, B + 7}, 12, -8),
         {Part(kGroupLeftBrow)}},
        {"an edited eyebrow's point moves alone", false, kGroupLeftBrow, 3,
         [](auto& s) { s.partEdited[kGroupLeftBrow] = 1; }, nullptr, {147, 92}, {{B + 3, {147, 92}}},
         {Part(kGroupLeftBrow)}},
        {"an iris centre carries both ring points, edited or not", false, kGroupLeftIris, 0,
         [](auto& s) { s.leftIrisEdited = 1; }, nullptr, {155, 143}, translated(f, {I, I + 1, I + 2}, 5, 3),
         {Part(kGroupLeftIris), kLeftIris}},
        {"ring point 1 of an unedited iris: ring point 2 at -90 degrees at the initial ratio", false,
         kGroupLeftIris, 1, nullptr, nullptr, {150, 150}, {{I + 1, {150, 150}}, {I + 2, {170, 140}}},
         {Part(kGroupLeftIris), kLeftIris}},
        {"ring point 2 of an edited iris: ring point 1 keeps its distance, at +90 degrees", false, kGroupLeftIris,
         2, [](auto& s) { s.leftIrisEdited = 1; }, nullptr, {130, 140}, {{I + 2, {130, 140}}, {I + 1, {150, 132}}},
         {Part(kGroupLeftIris), kLeftIris}},
        {"a ring point that started on the centre: the other keeps its distance", false, kGroupLeftIris, 1, nullptr,
         [](LandmarkPoint* p) { p[I + 1] = p[I]; }, {150, 150}, {{I + 1, {150, 150}}, {I + 2, {166, 140}}},
         {Part(kGroupLeftIris), kLeftIris}},
        {"the right iris records its own flag", false, kGroupRightIris, 1, nullptr, nullptr, {250, 150},
         {{FRONTAL_RIGHT_IRIS + 1, {250, 150}}, {FRONTAL_RIGHT_IRIS + 2, {265, 140}}},
         {Part(kGroupRightIris), kRightIris}},
        {"the middle of a lip line: its neighbours by the weights", false, kGroupMouth, 4, nullptr, nullptr,
         {210, 250}, {{M + 2, {170, 250}}, {M + 3, {191, 250}}, {M + 4, {210, 250}}, {M + 5, {227, 250}},
                      {M + 6, {242, 250}}},
         std::vector<int>{Part(kGroupMouth)} + Offsets(2, 6, MouthPoint)},
        {"the end of a lip line pulls the others further", false, kGroupMouth, 17, nullptr, nullptr, {164, 300},
         {{M + 17, {164, 300}}, {M + 18, {182, 305}}, {M + 19, {200, 307}}, {M + 20, {218, 305}},
          {M + 21, {236, 300}}},
         std::vector<int>{Part(kGroupMouth)} + Offsets(17, 21, MouthPoint)},
        {"an edited lip line's point moves alone", false, kGroupMouth, 4,
         [](auto& s) { std::fill_n(s.mouthPointEdited + 2, 5, 1); }, nullptr, {210, 250}, {{M + 4, {210, 250}}},
         std::vector<int>{Part(kGroupMouth)} + Offsets(2, 6, MouthPoint)},
        {"a mouth corner moves alone", false, kGroupMouth, 0, nullptr, nullptr, {146, 272}, {{M, {146, 272}}},
         {Part(kGroupMouth)}},
        {"nose point 1 carries 2 and 3", false, kGroupNose, 1, nullptr, nullptr, {189, 177},
         translated(f, {N + 1, N + 2, N + 3}, 4, -3), {Part(kGroupNose), kNoseFirst}},
        {"nose point 6 carries 5 and 7", false, kGroupNose, 6, nullptr, nullptr, {226, 205},
         translated(f, {N + 5, N + 6, N + 7}, 4, 0), {Part(kGroupNose), kNoseSecond}},
        {"nose point 4 moves alone and sets no nose flag", false, kGroupNose, 4, nullptr, nullptr, {200, 235},
         {{N + 4, {200, 235}}}, {Part(kGroupNose)}},
        {"a contour point dragged across the face axis moves nothing", false, kGroupContour, 2, nullptr, nullptr,
         {250, c2.y}, {}, std::vector<int>{Part(kGroupContour)} + Offsets(0, 7, ContourPoint)},
        {"a contour point out to twice its distance: its side at 1.5 times (clamped)", false, kGroupContour, 2,
         nullptr, nullptr, {200 - 2 * (200 - c2.x), c2.y}, widened(0, 7, 1.5),
         std::vector<int>{Part(kGroupContour)} + Offsets(0, 7, ContourPoint)},
        {"a contour point pulled near the axis: its side at half (clamped)", false, kGroupContour, 2, nullptr,
         nullptr, {190, c2.y + 20}, widened(0, 7, 0.5),
         std::vector<int>{Part(kGroupContour)} + Offsets(0, 7, ContourPoint)},
        {"the other side moves the other way", false, kGroupContour, 14, nullptr, nullptr,
         {200 + 2 * (c14.x - 200), c14.y}, widened(11, 18, 1.5),
         std::vector<int>{Part(kGroupContour)} + Offsets(11, 18, ContourPoint)},
        {"with its side edited a contour point moves alone, still by the ratio", false, kGroupContour, 2,
         [](auto& s) { s.contourPointEdited[5] = 1; }, nullptr, {200 - 2 * (200 - c2.x), c2.y},
         {{2, {200 - 3 * (200 - c2.x) / 2, c2.y}}},
         std::vector<int>{Part(kGroupContour)} + Offsets(0, 7, ContourPoint)},
        {"without an eye line there is no axis: nothing moves", false, kGroupContour, 2, nullptr,
         [](LandmarkPoint* p) { p[FRONTAL_RIGHT_EYE] = p[FRONTAL_LEFT_EYE]; }, {20, c2.y}, {},
         std::vector<int>{Part(kGroupContour)} + Offsets(0, 7, ContourPoint)},
        {"the chin point moves alone and records only itself", false, kGroupContour, 9, nullptr, nullptr,
         {205, 340}, {{9, {205, 340}}}, {Part(kGroupContour), ContourPoint(9)}},
        {"profile: eye point 3 carries 1 and 5", true, kGroupLeftEye, 3, nullptr, nullptr, {126, 124},
         translated(profile, {PROFILE_EYE + 1, PROFILE_EYE + 3, PROFILE_EYE + 5}, 6, 4),
         {Part(kGroupLeftEye), kProfileEye}},
        {"profile: an edited eye point moves alone", true, kGroupLeftEye, 3,
         [](auto& s) { s.profileEyeEdited = 1; }, nullptr, {126, 124}, {{PROFILE_EYE + 3, {126, 124}}},
         {Part(kGroupLeftEye), kProfileEye}},
        {"profile: eye corner 0 moves alone", true, kGroupLeftEye, 0, nullptr, nullptr, {320, 90},
         {{PROFILE_EYE, {320, 90}}}, {Part(kGroupLeftEye)}},
        {"profile: nose point 5 carries 4 and 6", true, kGroupNose, 5, nullptr, nullptr, {250, 167},
         translated(profile, {PROFILE_NOSE + 4, PROFILE_NOSE + 5, PROFILE_NOSE + 6}, 10, 7),
         {Part(kGroupNose), kNoseFirst}},
        {"profile: the eyebrow moves whole", true, kGroupLeftBrow, 0, nullptr, nullptr, {320, 45},
         translated(profile, {7, 8, 9, 10, 11, 12, 13, 14}, 0, 5), {Part(kGroupLeftBrow)}},
        {"profile: a contour point moves alone and records no contour point", true, kGroupContour, 2, nullptr,
         nullptr, {110, 30}, {{2, {110, 30}}}, {Part(kGroupContour)}},
        {"profile: an iris ring point records the left iris", true, kGroupLeftIris, 2, nullptr, nullptr,
         {profile[PROFILE_IRIS + 2].x, profile[PROFILE_IRIS + 2].y + 3},
         {{PROFILE_IRIS + 2, {profile[PROFILE_IRIS + 2].x, profile[PROFILE_IRIS + 2].y + 3}},
          {PROFILE_IRIS + 1, {0, 0}}},
         {Part(kGroupLeftIris), kLeftIris}},
        {"profile: a lip point moves alone", true, kGroupMouth, 4, nullptr, nullptr, {210, 280},
         {{PROFILE_MOUTH + 4, {210, 280}}}, {Part(kGroupMouth)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFacePointTool t;
        t.m_notifyWnd = host.m_hWnd;
        view->AddTool(&t);
        LandmarkPoint points[FRONTAL_SLOT_COUNT];
        if (c.profile)
            SyntheticProfile(points);
        else
            SyntheticFrontal(points);
        if (c.shape)
            c.shape(points);
        t.SetFacePoints(c.profile ? kProfileFace : 0, 1, points, 0xFFFF);
        if (c.before)
            c.before(t.m_editState);
        const int slot = FirstSlot(c.profile, c.group) + c.index;
        host.toolNotes.clear();
        ASSERT_EQ(t.OnLDragBegin(0, Client(points[slot])), 1);
        ASSERT_EQ(t.m_dragGroup, c.group);
        ASSERT_EQ(t.m_dragIndex, c.index);
        t.OnLDragMove(0, Client(c.to));
        int release = 1;
        t.OnLDragEnd(0, Client(c.to), &release);

        const int n = t.GetFacePointCount();
        std::vector<LandmarkPoint> expected(points, points + n);
        std::set<int> free;
        for (const auto& [s, p] : c.moved) {
            if (p == LandmarkPoint{0, 0})
                free.insert(s); // placed by a rule checked elsewhere
            else
                expected[s] = p;
        }
        for (int s = 0; s < n; ++s) {
            if (!free.count(s)) {
                EXPECT_EQ(t.GetFacePoints()[s], expected[s])
                    << "slot " << s << ": " << t.GetFacePoints()[s].x << "," << t.GetFacePoints()[s].y;
            }
        }

        std::uint8_t block[kFacePointEditStateSize];
        WriteFacePointEditState(t.m_editState, block);
        std::set<int> set(c.flags.begin(), c.flags.end());
        set.insert(kPointsEdited);
        for (int offset = 0; offset < 280; offset += 4)
            EXPECT_EQ(block[offset], set.count(offset) ? 1 : 0) << "offset " << offset;

        EXPECT_EQ(t.m_dragIndex, -1);
        EXPECT_EQ(t.m_dragGroup, c.group);
        ASSERT_EQ(host.toolNotes.size(), 1u);
        EXPECT_EQ(host.toolNotes[0].first, static_cast<WPARAM>(CVCTRL::kToolChanged));
        EXPECT_EQ(host.toolNotes[0].second, reinterpret_cast<LPARAM>(t.GetFacePoints()));
        view->RemoveTool(&t);
    }
}

TEST_F(FacePoints, AContourPointThatStartsOnTheFaceAxisMovesNothing)
{
    Show();
    frontal[2] = frontal[FRONTAL_CHIN];
    tool.SetFacePoints(0, 1, frontal, 0xFFFF);
    // Points 2 and 9 share a place, where the later one is hit: take point 2 by hand.
    tool.m_dragGroup = kGroupContour;
    tool.m_dragIndex = 2;
    tool.OnLDragMove(0, Client({150, 330}));
    tool.OnLDragMove(0, Client({250, 330}));
    for (int s = 0; s < FRONTAL_SLOT_COUNT; ++s)
        EXPECT_EQ(tool.m_frontalPoints[s], frontal[s]) << s;
}

TEST_F(FacePoints, FirstDragWholeThenAloneAndADragBackStillCounts)
{
    Show();
    tool.SetFacePoints(0, 1, frontal, 0xFFFF);
    constexpr int B = FRONTAL_LEFT_BROW;
    Drag(B + 3, {147, 92});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tool.m_frontalPoints[B + i], (LandmarkPoint{frontal[B + i].x + 12, frontal[B + i].y - 8})) << i;
    Drag(B + 3, {140, 92});
    EXPECT_EQ(tool.m_frontalPoints[B + 3], (LandmarkPoint{140, 92}));
    EXPECT_EQ(tool.m_frontalPoints[B + 2], (LandmarkPoint{162, 88}));

    // Out and back to the press point before the release: recorded, and reported.
    host.toolNotes.clear();
    const POINT press = At(FRONTAL_NOSE + 2);
    ASSERT_EQ(tool.OnLDragBegin(0, press), 1);
    tool.OnLDragMove(0, {press.x + 20, press.y});
    tool.OnLDragMove(0, press);
    int release = 1;
    tool.OnLDragEnd(0, press, &release);
    EXPECT_EQ(tool.m_editState.noseFirstEdited, 1);
    EXPECT_EQ(tool.m_frontalPoints[FRONTAL_NOSE + 1], frontal[FRONTAL_NOSE + 1]);
    ASSERT_EQ(host.toolNotes.size(), 1u);
    EXPECT_EQ(host.toolNotes[0].first, static_cast<WPARAM>(CVCTRL::kToolChanged));

    // A press on no point does not take the drag; a pointer outside the view stops at its edge.
    EXPECT_EQ(tool.OnLDragBegin(0, Client({20, 390})), 0);
    EXPECT_EQ(tool.m_dragIndex, -1);
    ASSERT_EQ(tool.OnLDragBegin(0, At(FRONTAL_MOUTH)), 1);
    tool.OnLDragMove(0, {-300, 5000});
    const POINT edge = CVCTRL::IMGWND_TOOL::ClientToImage(*view, {0, view->clientSize.cy - 1});
    EXPECT_EQ(tool.m_frontalPoints[FRONTAL_MOUTH], (LandmarkPoint{edge.x, edge.y}));
}

// ---- Drawing ----

class FacePointDrawing : public FacePoints {
protected:
    // Where the nose tip's marker is: no outline passes above the tip.
    void ExpectMarker(int slot, bool highlighted, int r, int t, const std::string& where)
    {
        const POINT c = At(slot);
        const std::uint32_t inside = Pixel(c.x, c.y - r + t);
        const std::uint32_t border = Pixel(c.x, c.y - r);
        EXPECT_TRUE(highlighted ? IsAzure(inside) : IsDarkGreen(inside)) << where << " inside " << Hex(inside);
        EXPECT_TRUE(highlighted ? IsBlack(border) : IsWhite(border)) << where << " border " << Hex(border);
        EXPECT_TRUE(highlighted ? IsBlack(Pixel(c.x, c.y - r + t - 1)) : IsWhite(Pixel(c.x, c.y - r + t - 1)))
            << where << " border's inner row";
    }
    // Orange pixels in a rectangle of image pixels.
    int Orange(int left, int top, int right, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += IsOrange(Pixel(view->m_originX + x, view->m_originY + y)) ? 1 : 0;
        return n;
    }
    bool Background(LandmarkPoint p)
    {
        const POINT c = Client(p);
        return Near(Pixel(c.x, c.y), 90, 90, 90, 2);
    }
};

TEST_F(FacePointDrawing, MarkersAreElevenPixelsAtNinetySixAndTwentyOneAtOneNinetyTwo)
{
    for (unsigned dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        Show(dpi);
        tool.SetFacePoints(0, 1, frontal, 0xFFFF);
        Paint();
        const int r = dpi == 96 ? 5 : 10, t = dpi == 96 ? 1 : 2;
        const POINT tip = At(FRONTAL_NOSE);
        EXPECT_TRUE(IsDarkGreen(Pixel(tip.x, tip.y)));
        // The column above the tip: background, then the border's t rows, then the inside.
        EXPECT_TRUE(Near(Pixel(tip.x, tip.y - r - 1), 90, 90, 90, 2)) << Hex(Pixel(tip.x, tip.y - r - 1));
        for (int k = 0; k < t; ++k)
            EXPECT_TRUE(IsWhite(Pixel(tip.x, tip.y - r + k))) << k;
        EXPECT_TRUE(IsDarkGreen(Pixel(tip.x, tip.y - r + t)));
        // The right edge is the point's plus r, inclusive.
        EXPECT_TRUE(IsWhite(Pixel(tip.x + r, tip.y - r)));
        EXPECT_TRUE(Near(Pixel(tip.x + r + 1, tip.y - r), 90, 90, 90, 2));
        EXPECT_TRUE(IsDarkGreen(Pixel(tip.x + r - t, tip.y - r + t)));
        // Nothing is selected: no outline is orange.
        EXPECT_EQ(Orange(90, 80, 310, 340), 0);
        view->RemoveAllTools();
        view.reset();
        host.DestroyWindow();
        Pump();
    }
}

TEST_F(FacePointDrawing, HoverHighlightsTheCarriedPointsAndTheOutlinesOfThePoint)
{
    Show();
    tool.SetFacePoints(0, 1, frontal, 0xFFFF);
    struct Case {
        const char* name;
        std::function<void(FACEPOINT_EDIT_STATE&)> before;
        int slot;                       // hovered
        std::vector<int> highlighted;   // slots drawn highlighted
        std::vector<int> normal;        // slots drawn normal
    };
    constexpr int B = FRONTAL_LEFT_BROW, E = FRONTAL_LEFT_EYE, N = FRONTAL_NOSE, M = FRONTAL_MOUTH;
    const Case cases[] = {
        {"an unedited eyebrow: all eight", nullptr, B + 2, {B, B + 1, B + 2, B + 3, B + 4, B + 5, B + 6, B + 7},
         {E + 2}},
        {"an edited eyebrow: only the point", [](auto& s) { s.partEdited[kGroupLeftBrow] = 1; }, B + 2, {B + 2},
         {B, B + 1, B + 3, B + 7}},
        {"an eye point: only itself", nullptr, E + 2, {E + 2}, {E + 3, E}},
        {"contour point 3 of an unedited side: 0 to 7", nullptr, 3, {0, 1, 2, 3, 4, 5, 6, 7}, {8, 11}},
        {"contour point 3 with point 5 edited: the run 0 to 4",
         [](auto& s) { s.contourPointEdited[5] = 1; }, 3, {0, 1, 2, 3, 4}, {5, 6, 7}},
        {"the chin: only itself", nullptr, 9, {9}, {8, 10}},
        {"nose point 6: 5 to 7", nullptr, N + 6, {N + 5, N + 6, N + 7}, {N, N + 4}},
        {"a lip point: its line", nullptr, M + 8, {M + 7, M + 8, M + 9, M + 10, M + 11}, {M + 4, M + 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool.m_editState = FACEPOINT_EDIT_STATE{};
        if (c.before)
            c.before(tool.m_editState);
        tool.OnMouseMove(0, At(c.slot));
        Paint();
        for (int s : c.highlighted) {
            const POINT p = At(s);
            EXPECT_TRUE(IsAzure(Pixel(p.x, p.y))) << "slot " << s << " " << Hex(Pixel(p.x, p.y));
        }
        for (int s : c.normal) {
            const POINT p = At(s);
            EXPECT_TRUE(IsDarkGreen(Pixel(p.x, p.y))) << "slot " << s << " " << Hex(Pixel(p.x, p.y));
        }
        tool.OnMouseMove(0, Client({20, 390}));
    }

    // The outlines: an upper lid point turns the first lid orange, not the second; an eyebrow
    // point its closed outline.
    tool.OnMouseMove(0, At(E + 2));
    Paint();
    EXPECT_GT(Orange(118, 118, 182, 137), 20);
    EXPECT_EQ(Orange(118, 143, 182, 162), 0);
    EXPECT_EQ(Orange(90, 80, 120, 340), 0) << "the contour stays";
    tool.OnMouseMove(0, At(B + 2));
    Paint();
    EXPECT_GT(Orange(120, 90, 182, 124), 20);
    EXPECT_EQ(Orange(118, 126, 182, 162), 0);
}

TEST_F(FacePointDrawing, HiddenEyebrowsAndTheInnerLipsOfAClosedMouthAreAbsent)
{
    Show();
    tool.SetFacePoints(0, 0, frontal, 1);
    Paint();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Background(frontal[FRONTAL_RIGHT_BROW + i])) << "right eyebrow " << i;
    EXPECT_FALSE(Background(frontal[FRONTAL_LEFT_BROW + 2]));
    for (int i = 7; i <= 16; ++i)
        EXPECT_TRUE(Background(frontal[FRONTAL_MOUTH + i])) << "inner lip " << i;
    // A mouth corner turns both outer lips orange.
    tool.OnMouseMove(0, At(FRONTAL_MOUTH));
    Paint();
    EXPECT_GT(Orange(170, 240, 230, 256), 20) << "upper outer lip";
    EXPECT_GT(Orange(170, 284, 230, 300), 20) << "lower outer lip";

    tool.SetMouthOpen(1);
    tool.SetBrowFlags(3);
    tool.OnMouseMove(0, Client({20, 390}));
    Paint();
    EXPECT_TRUE(IsDarkGreen(Pixel(At(FRONTAL_MOUTH + 9).x, At(FRONTAL_MOUTH + 9).y)));
    EXPECT_TRUE(IsDarkGreen(Pixel(At(FRONTAL_RIGHT_BROW + 2).x, At(FRONTAL_RIGHT_BROW + 2).y)));
}

// The pointer on an eyebrow point, then that eyebrow hidden from the guide panel's check box:
// neither the point nor its highlight stays, and the guide picture is told its area is gone.
TEST_F(FacePointDrawing, HidingTheSelectedEyebrowDropsItsSelectionAndItsArea)
{
    Show();
    tool.m_callback = CaptureHover;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const int first = side == 0 ? FRONTAL_LEFT_BROW : FRONTAL_RIGHT_BROW;
        tool.SetFacePoints(0, 1, frontal, 3);
        tool.OnMouseMove(0, At(first + 2));
        ASSERT_EQ(tool.m_hoverGroup, side == 0 ? kGroupLeftBrow : kGroupRightBrow);
        ASSERT_EQ(tool.m_hoveredArea, side + 1);
        g_hoverReports.clear();
        tool.SetBrowFlags(static_cast<std::uint16_t>(side == 0 ? 2 : 1));
        Paint();
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(Background(frontal[first + i])) << "eyebrow point " << i;
        EXPECT_EQ(tool.m_hoverGroup, -1);
        EXPECT_EQ(g_hoverReports, std::vector<std::int32_t>{-1});
        // The other eyebrow's selection is not touched by hiding this one.
        tool.SetBrowFlags(3);
        tool.OnMouseMove(0, At(FRONTAL_NOSE));
        g_hoverReports.clear();
        tool.SetBrowFlags(static_cast<std::uint16_t>(side == 0 ? 2 : 1));
        EXPECT_EQ(tool.m_hoverGroup, kGroupNose);
        EXPECT_TRUE(g_hoverReports.empty());
        tool.OnMouseMove(0, Client({20, 390}));
    }
}

TEST_F(FacePointDrawing, DraggingShowsTheDraggedPointHighlighted)
{
    Show();
    tool.SetFacePoints(kProfileFace, 1, profile, 0xFFFF);
    const int slot = PROFILE_EYE + 3;
    ASSERT_EQ(tool.OnLDragBegin(0, At(slot)), 1);
    tool.OnMouseMove(0, Client({390, 390}));
    tool.OnLDragMove(0, Client({profile[slot].x + 6, profile[slot].y + 4}));
    Paint();
    for (int s : {PROFILE_EYE + 1, PROFILE_EYE + 3, PROFILE_EYE + 5})
        EXPECT_TRUE(IsAzure(Pixel(At(s).x, At(s).y))) << s;
    EXPECT_TRUE(IsDarkGreen(Pixel(At(PROFILE_EYE).x, At(PROFILE_EYE).y)));
    int release = 1;
    tool.OnLDragEnd(0, {0, 0}, &release);
}

} // namespace
} // namespace viewtest
