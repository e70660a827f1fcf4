// The make-over panels headless, on a test face with the application's history and a view
// that records its preview calls: every slider's field, range, page step and change code read
// back from a store, the face-contour fan-out, left, right and both sides, the colorize box,
// the teeth rows, the resets, the rebuild for a profile face and the panels' heights.
#include "mainwindow/makeover_panels.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "foundation/dictionary.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/mainwindow/retouch_panel_helpers.h"
#include "uiframework/accordion.h"
#include "uiframework/panel_geometry.h"

namespace {

using namespace CVCTRL;
using namespace retouchtest;
using V = MAKEOVER_VALUES;

// The child control of a panel with the id.
template <class Control>
Control* Child(CSubPanel& panel, std::intptr_t id)
{
    for (HWND child = platform::GetWindow(panel.m_hWnd, GW_CHILD); child; child = platform::GetWindow(child, GW_HWNDNEXT))
        if (platform::GetWindowLongPtr(child, GWLP_ID) == id)
            if (auto* control = dynamic_cast<Control*>(platform::appkit::CWnd::FromHandlePermanent(child)))
                return control;
    return nullptr;
}

class MakeoverPanelsTest : public RetouchPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWithFace(3));
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 900}, "host", 0, 0));
    }

    CFace& Face() { return *app.m_faces.faces[0]; }
    V& Values() { return app.m_makeover.values; }
    int Snapshots() { return static_cast<int>(app.m_faceData[0]->makeoverHistory.GetCount()) - 1; }
    std::int32_t LastSnapshotCode() { return app.m_faceData[0]->makeoverHistory.records.back()->controlId; }

    CBaseWnd host;
};

// One recorded panel of each kind, none made yet.
struct EachPanel {
    explicit EachPanel(CMVMorvaneApp& app)
        : skinDetails(app), skinColor(app), contour(app), eye(app), eyebrow(app), mouth(app)
    {
    }
    Recorded<CMakeoverAdjustPanel_SkinDetails> skinDetails;
    Recorded<CMakeoverAdjustPanel_SkinColor> skinColor;
    Recorded<CMakeoverAdjustPanel_FaceContour> contour;
    Recorded<CMakeoverAdjustPanel_Eye> eye;
    Recorded<CMakeoverAdjustPanel_Eyebrow> eyebrow;
    Recorded<CMakeoverAdjustPanel_Mouth> mouth;
};

// What a slider must do, written out apart from the panels' own tables.
struct Expected {
    std::intptr_t id;
    MakeoverField field; // with both sides chosen: the left field
    MakeoverField right; // the right field of a two-sided row
    int minimum, maximum, page;
    std::int32_t code;
    std::optional<SliderTrack> track;
};

constexpr auto kNone = std::nullopt;
using enum SliderTrack;

const Expected kSkinDetailsRows[] = {
    {1000, &V::pores, nullptr, 0, 100, 5, 3, kNone},
    {1002, &V::wrinkles, nullptr, 0, 100, 5, 4, kNone},
    {1004, &V::shine, nullptr, 0, 100, 5, 5, kNone},
    {1006, &V::shadow, nullptr, 0, 100, 5, 6, kNone},
    {1008, &V::redness, nullptr, 0, 100, 5, 7, kNone},
    {1010, &V::yellow, nullptr, 0, 100, 5, 8, kNone},
    {1012, &V::smoothing, nullptr, 0, 100, 5, 9, kNone},
    {1014, &V::fine_details, nullptr, -100, 100, 5, 10, kNone},
    {1016, &V::medium_details, nullptr, -100, 100, 5, 11, kNone},
    {1018, &V::coarse_details, nullptr, -100, 100, 5, 12, kNone},
    {1020, &V::crows_feet, nullptr, 0, 100, 5, 20, kNone},
    {1022, &V::dark_circles, nullptr, 0, 100, 5, 21, DarkToLight},
    {1024, &V::eye_bag, nullptr, 0, 100, 5, 22, kNone},
    {1026, &V::texture_amount, nullptr, 0, 100, 5, 23, kNone},
    {1028, &V::texture_size, nullptr, -100, 100, 5, 24, kNone},
};
const Expected kSkinColorRows[] = {
    {1000, &V::temp, nullptr, -100, 100, 5, 13, Temperature},
    {1002, &V::tint, nullptr, -100, 100, 5, 14, Tint},
    {1004, &V::saturation, nullptr, -100, 100, 5, 15, Saturation},
    {1006, &V::lighting, nullptr, -100, 100, 5, 16, DarkToLight},
    {1008, &V::contrast, nullptr, -100, 100, 5, 17, DarkToLight},
    {1010, &V::color_shadow, nullptr, -100, 100, 5, 18, DarkToLight},
    {1012, &V::highlight, nullptr, -100, 100, 5, 19, DarkToLight},
    {1014, &V::cheek_saturation, nullptr, -100, 100, 5, 25, Saturation},
    {1016, &V::cheek_color, nullptr, -100, 100, 5, 26, CheekColor},
};
const Expected kEyeRows[] = {
    {1004, &V::eye_sharpen_l, &V::eye_sharpen_r, 0, 100, 5, 31, kNone},
    {1006, &V::iris_l, &V::iris_r, -100, 100, 5, 32, DarkToLight},
    {1008, &V::eye_sat_l, &V::eye_sat_r, -100, 100, 5, 33, Saturation},
    {1010, &V::whites_l, &V::whites_r, 0, 100, 5, 34, kNone},
    {1012, &V::eye_color_l, &V::eye_color_r, 0, 360, 10, 36, Hue},
    {1014, &V::eye_color_sat_l, &V::eye_color_sat_r, 0, 100, 5, 37, kNone},
};
const Expected kEyebrowRows[] = {
    {1003, &V::eyebrow_sharpen_l, &V::eyebrow_sharpen_r, 0, 100, 5, 39, kNone},
    {1005, &V::eyebrow_darken_l, &V::eyebrow_darken_r, 0, 100, 5, 40, kNone},
};
const Expected kMouthRows[] = {
    {1000, &V::teeth_whiten, nullptr, 0, 100, 5, 42, kNone},
    {1002, &V::teeth_brighten, nullptr, 0, 100, 5, 43, kNone},
    {1004, &V::lip_brightness, nullptr, -100, 100, 5, 44, DarkToLight},
    {1006, &V::lip_contrast, nullptr, -100, 100, 5, 45, DarkToLight},
    {1008, &V::lip_saturation, nullptr, -100, 100, 5, 46, Saturation},
    {1010, &V::lip_color, nullptr, 0, 360, 10, 47, Hue},
};

TEST_F(MakeoverPanelsTest, EverySliderStoresItsFieldWithItsCodeInItsRange)
{
    Face().mouthOpen = 1;
    Recorded<CMakeoverAdjustPanel_SkinDetails> skinDetails(app);
    Recorded<CMakeoverAdjustPanel_SkinColor> skinColor(app);
    Recorded<CMakeoverAdjustPanel_Eye> eye(app);
    Recorded<CMakeoverAdjustPanel_Eyebrow> eyebrow(app);
    Recorded<CMakeoverAdjustPanel_Mouth> mouth(app);
    struct Panel {
        const char* name;
        CSliderSubPanel* panel;
        std::span<const Expected> rows;
        int sliders; // every slider the panel has
    };
    const Panel panels[] = {{"skin details", &skinDetails, kSkinDetailsRows, 15},
                            {"skin colour", &skinColor, kSkinColorRows, 9},
                            {"eye", &eye, kEyeRows, 6},
                            {"eyebrow", &eyebrow, kEyebrowRows, 2},
                            {"mouth", &mouth, kMouthRows, 6}};
    for (const Panel& p : panels) {
        ASSERT_TRUE(p.panel->Create(0, 0, 320, host.m_hWnd)) << p.name;
        int sliders = 0;
        for (HWND c = platform::GetWindow(p.panel->m_hWnd, GW_CHILD); c; c = platform::GetWindow(c, GW_HWNDNEXT))
            sliders += dynamic_cast<CSlider*>(platform::appkit::CWnd::FromHandlePermanent(c)) != nullptr;
        EXPECT_EQ(sliders, p.sliders) << p.name;
        for (const Expected& row : p.rows) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(row.id));
            CSlider* slider = Child<CSlider>(*p.panel, row.id);
            ASSERT_NE(slider, nullptr);
            ASSERT_NE(Child<CValueEdit>(*p.panel, row.id + 1), nullptr) << "the edit follows its slider";
            EXPECT_EQ(slider->minimum, row.minimum);
            EXPECT_EQ(slider->maximum, row.maximum);
            EXPECT_EQ(slider->wheelStep, row.page);
            EXPECT_EQ(slider->defaultValue, 0) << "a double click goes to 0";
            EXPECT_EQ(slider->trackImage.width, row.track ? int(TrackColors(*row.track).size()) : 0);
            const int before = Snapshots();
            const int probe = row.maximum - 3;
            Move(*p.panel, *slider, probe);
            EXPECT_EQ(Values().*row.field, probe);
            if (row.right) {
                EXPECT_EQ(Values().*row.right, probe) << "both sides";
            }
            EXPECT_EQ(app.m_makeoverControl, row.code);
            EXPECT_EQ(Snapshots(), before + 1);
            EXPECT_EQ(LastSnapshotCode(), row.code);
        }
    }
}

TEST_F(MakeoverPanelsTest, ARecordValueOutsideTheRangeIsShownClampedAndKept)
{
    Recorded<CMakeoverAdjustPanel_SkinDetails> skin(app);
    Recorded<CMakeoverAdjustPanel_Eye> eye(app);
    ASSERT_TRUE(skin.Create(0, 0, 320, host.m_hWnd));
    ASSERT_TRUE(eye.Create(0, 0, 320, host.m_hWnd));
    Values().pores = 250;
    Values().fine_details = -400;
    Values().eye_color_l = Values().eye_color_r = 1000;
    skin.Refresh(false);
    eye.Refresh(false);
    EXPECT_EQ(Child<CSlider>(skin, 1000)->value, 100);
    EXPECT_EQ(Child<CSlider>(skin, 1014)->value, -100);
    EXPECT_EQ(Child<CSlider>(eye, 1012)->value, 360);
    EXPECT_EQ(Values().pores, 250);
    EXPECT_EQ(Values().fine_details, -400);
    EXPECT_EQ(Values().eye_color_l, 1000);
    EXPECT_EQ(skin.calls + eye.calls, "") << "loading previews nothing";
    // Moving another slider keeps them.
    Move(skin, *Child<CSlider>(skin, 1002), 10);
    EXPECT_EQ(Values().pores, 250);
}

TEST_F(MakeoverPanelsTest, FaceContourFansOutOverTheAreasInEachMode)
{
    Recorded<CMakeoverAdjustPanel_FaceContour> contour(app);
    ASSERT_TRUE(contour.Create(0, 0, 320, host.m_hWnd));
    platform::ShowWindow(contour.m_hWnd, SW_SHOW);
    const auto slider = [&](int group, int row) { return Child<CSlider>(contour, 1003 + 16 * group + 2 * row); };
    const auto visible = [&](int group) { return platform::IsWindowVisible(slider(group, 3)->m_hWnd); };
    for (int g = 0; g < 3; ++g)
        for (int j = 0; j < 8; ++j)
            ASSERT_NE(slider(g, j), nullptr) << g << " " << j;
    EXPECT_EQ(contour.mode, CMakeoverAdjustPanel_FaceContour::Both);
    EXPECT_TRUE(contour.modeButtons[0].checked);
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(1));
    EXPECT_FALSE(visible(2));

    // Both, nose: highlight +v, shadow -v; nothing else.
    Move(contour, *slider(0, 1), 40);
    EXPECT_EQ(Values().nose_highlight, 40);
    EXPECT_EQ(Values().nose_shadow, -40);
    EXPECT_EQ(Values().cheek_highlight, 0);
    EXPECT_EQ(app.m_makeoverControl, kMakeoverFaceContour);
    EXPECT_EQ(Snapshots(), 1);
    Click(contour.modeButtons[1]);
    EXPECT_EQ(contour.mode, CMakeoverAdjustPanel_FaceContour::Shadow);
    EXPECT_FALSE(visible(0));
    EXPECT_TRUE(visible(1));
    EXPECT_EQ(slider(1, 1)->value, -40);
    EXPECT_EQ(slider(1, 0)->value, -6) << "the mean of the seven shadows, -40 / 7";
    EXPECT_EQ(slider(2, 0)->value, 6);

    struct Case {
        int group, row, value;
        std::int32_t noseShadow, noseHighlight, lipShadow, lipHighlight;
    };
    const Case cases[] = {
        {0, 0, 30, -30, 30, -30, 30},  // both, all areas
        {1, 0, 20, 20, 30, 20, 30},    // shadow, all areas
        {2, 7, -15, 20, 30, 20, -15},  // highlight, the lip
        {1, 1, -5, -5, 30, 20, -15},   // shadow, the nose
        {2, 0, 0, -5, 0, 20, 0},       // highlight, all areas
    };
    for (const Case& c : cases) {
        Move(contour, *slider(c.group, c.row), c.value);
        EXPECT_EQ(Values().nose_shadow, c.noseShadow) << c.group << " " << c.row;
        EXPECT_EQ(Values().nose_highlight, c.noseHighlight) << c.group << " " << c.row;
        EXPECT_EQ(Values().lip_shadow, c.lipShadow) << c.group << " " << c.row;
        EXPECT_EQ(Values().lip_highlight, c.lipHighlight) << c.group << " " << c.row;
    }
    EXPECT_EQ(Values().forehead_shadow, 20);

    // The both rows show half the difference, a half going to the even neighbour.
    struct Shown {
        std::int32_t highlight, shadow, both;
    };
    for (const Shown s : {Shown{5, 0, 2}, Shown{3, 0, 2}, Shown{-3, 0, -2}, Shown{INT32_MAX, INT32_MIN, 100}}) {
        Values().chin_highlight = s.highlight;
        Values().chin_shadow = s.shadow;
        contour.Refresh(false);
        EXPECT_EQ(slider(0, 4)->value, s.both) << s.highlight << " " << s.shadow;
    }

    // A profile face disables the panel, which stays as it is built.
    Face().profile = 1;
    contour.Refresh(false);
    EXPECT_FALSE(platform::IsWindowEnabled(contour.m_hWnd));
    EXPECT_EQ(contour.builds, 1);
    Face().profile = 0;
    contour.Refresh(false);
    EXPECT_TRUE(platform::IsWindowEnabled(contour.m_hWnd));
}

TEST_F(MakeoverPanelsTest, SidesShowTheirFieldsAndBothShowsTheTruncatedMean)
{
    Recorded<CMakeoverAdjustPanel_Eye> eye(app);
    Recorded<CMakeoverAdjustPanel_Eyebrow> eyebrow(app);
    ASSERT_TRUE(eye.Create(0, 0, 320, host.m_hWnd));
    ASSERT_TRUE(eyebrow.Create(0, 0, 320, host.m_hWnd));
    CSlider& sharpen = *Child<CSlider>(eye, 1004);
    CSlider& iris = *Child<CSlider>(eye, 1006);
    EXPECT_TRUE(eye.sideButtons[0].checked) << "both to start with";

    struct Mean {
        std::int32_t left, right, shown;
    };
    for (const Mean m : {Mean{20, 41, 30}, Mean{-3, 0, -1}, Mean{3, 0, 1}, Mean{INT32_MAX, INT32_MAX, 100},
                         Mean{INT32_MIN, INT32_MAX, 0}}) {
        Values().iris_l = m.left;
        Values().iris_r = m.right;
        eye.Refresh(false);
        EXPECT_EQ(iris.value, m.shown) << m.left << " " << m.right;
    }
    Values().eye_sharpen_l = 20;
    Values().eye_sharpen_r = 41;
    eye.Refresh(false);
    EXPECT_EQ(sharpen.value, 30);
    Move(eye, sharpen, 50);
    EXPECT_EQ(Values().eye_sharpen_l, 50);
    EXPECT_EQ(Values().eye_sharpen_r, 50);

    // One side shows and writes only its own field; the plain field is for profile faces.
    Values().eye_sharpen_r = 12;
    Click(eye.sideButtons[2]);
    EXPECT_EQ(sharpen.value, 12);
    Move(eye, sharpen, 70);
    EXPECT_EQ(Values().eye_sharpen_r, 70);
    EXPECT_EQ(Values().eye_sharpen_l, 50);
    EXPECT_EQ(Values().eye_sharpen, 0);

    Values().eyebrow_sharpen_l = 9;
    Values().eyebrow_darken_l = 17;
    Click(eyebrow.sideButtons[1]);
    EXPECT_EQ(Child<CSlider>(eyebrow, 1003)->value, 9);
    EXPECT_EQ(Child<CSlider>(eyebrow, 1005)->value, 17);
}

TEST_F(MakeoverPanelsTest, AProfileFaceRebuildsTheSidedPanelsOnceWithoutSideButtons)
{
    CCollapsibleWnd eyeBody, eyebrowBody;
    ASSERT_TRUE(eyeBody.Create(0, host.m_hWnd));
    ASSERT_TRUE(eyebrowBody.Create(300, host.m_hWnd));
    Recorded<CMakeoverAdjustPanel_Eye> eye(app);
    Recorded<CMakeoverAdjustPanel_Eyebrow> eyebrow(app);
    ASSERT_EQ(eyeBody.AddSubPanel(&eye), 0);
    ASSERT_EQ(eyebrowBody.AddSubPanel(&eyebrow), 0);
    eyeBody.Expand();
    eyebrowBody.Expand();
    const UI_METRICS* m = eye.GetMetrics();
    const auto height = [](CBaseWnd& w) {
        RECT r{};
        platform::GetClientRect(w.m_hWnd, r);
        return int(r.bottom);
    };
    EXPECT_EQ(height(eye), CMakeoverAdjustPanel_Eye::kFrontalHeight.Pixels(m));
    const int frontalBody = height(eyeBody);

    Face().profile = 1;
    for (int i = 0; i < 2; ++i) {
        eye.Refresh(false);
        eyebrow.Refresh(false);
    }
    EXPECT_EQ(eye.builds, 2) << "rebuilt once";
    EXPECT_EQ(eyebrow.builds, 2);
    EXPECT_EQ(eye.sideButtons[0].m_hWnd, HWND{}) << "no side buttons";
    EXPECT_EQ(eyebrow.sideButtons[0].m_hWnd, HWND{});
    EXPECT_EQ(height(eye), CMakeoverAdjustPanel_Eye::kProfileHeight.Pixels(m));
    EXPECT_EQ(height(eyeBody), frontalBody - m->rowHeight - m->gap) << "the section follows";
    EXPECT_TRUE(platform::IsWindowVisible(eye.m_hWnd));

    // The profile face writes the plain fields.
    Move(eye, *Child<CSlider>(eye, 1008), 25);
    Move(eyebrow, *Child<CSlider>(eyebrow, 1005), 35);
    EXPECT_EQ(Values().eye_sat, 25);
    EXPECT_EQ(Values().eye_sat_l, 0);
    EXPECT_EQ(Values().eyebrow_darken, 35);
    EXPECT_EQ(Values().eyebrow_darken_r, 0);
    EXPECT_EQ(Snapshots(), 2);

    // A panel made while the face is a profile one is built for it at once.
    Recorded<CMakeoverAdjustPanel_Eye> late(app);
    ASSERT_TRUE(late.Create(0, 0, 320, host.m_hWnd));
    late.Refresh(false);
    EXPECT_EQ(late.builds, 1);
    EXPECT_EQ(late.profile, 1);
}

TEST_F(MakeoverPanelsTest, EyeColourRowsFollowTheColourAndColorize)
{
    Recorded<CMakeoverAdjustPanel_Eye> eye(app);
    ASSERT_TRUE(eye.Create(0, 0, 320, host.m_hWnd));
    CSlider& strength = *Child<CSlider>(eye, 1014);
    const localization::dictionary& texts = localization::GetDictionary();
    const CLabel& label = eye.rows.Label(6);
    EXPECT_FALSE(platform::IsWindowEnabled(strength.m_hWnd)) << "no colour yet";
    EXPECT_EQ(platform::GetWindowText(label.m_hWnd), texts.GetText("IDS_OPACITY"));
    EXPECT_EQ(strength.value, 25);

    Move(eye, *Child<CSlider>(eye, 1012), 200);
    EXPECT_TRUE(platform::IsWindowEnabled(strength.m_hWnd));
    EXPECT_TRUE(platform::IsWindowEnabled(label.m_hWnd));

    const int before = Snapshots();
    eye.calls.clear();
    Click(eye.colorize);
    EXPECT_TRUE(Values().eye_colorize);
    EXPECT_EQ(app.m_makeoverControl, kMakeoverEyeColorize);
    EXPECT_EQ(Snapshots(), before + 1) << "one step per click";
    EXPECT_EQ(eye.calls, "BUE");
    EXPECT_EQ(platform::GetWindowText(label.m_hWnd), texts.GetText("IDS_SATURATION"));
    Click(eye.colorize);
    EXPECT_FALSE(Values().eye_colorize);
    EXPECT_EQ(Snapshots(), before + 2);

    // No colour, or one below the range (shown as 0), leaves nothing to saturate.
    for (const std::int32_t color : {0, 90, -30}) {
        Values().eye_color_l = Values().eye_color_r = color;
        eye.Refresh(false);
        EXPECT_EQ(platform::IsWindowEnabled(strength.m_hWnd), color > 0) << color;
    }
}

TEST_F(MakeoverPanelsTest, TeethRowsFollowTheMouthOpenFlag)
{
    Recorded<CMakeoverAdjustPanel_Mouth> mouth(app);
    ASSERT_TRUE(mouth.Create(0, 0, 320, host.m_hWnd));
    for (const int open : {0, 1, 0}) {
        Face().mouthOpen = open;
        mouth.Refresh(false);
        for (const std::intptr_t id : {1000, 1002}) {
            EXPECT_EQ(platform::IsWindowEnabled(Child<CSlider>(mouth, id)->m_hWnd), bool(open)) << open << " " << id;
            EXPECT_EQ(platform::IsWindowEnabled(Child<CValueEdit>(mouth, id + 1)->m_hWnd), bool(open));
        }
        EXPECT_TRUE(platform::IsWindowEnabled(Child<CSlider>(mouth, 1004)->m_hWnd)) << "lips always";
        EXPECT_TRUE(platform::IsWindowEnabled(Child<CSlider>(mouth, 1010)->m_hWnd));
    }
}

TEST_F(MakeoverPanelsTest, ResetRunsOnlyOffTheDefaultsAndGivesOneStep)
{
    EachPanel each(app);
    auto& [skinDetails, skinColor, contour, eye, eyebrow, mouth] = each;
    struct Case {
        const char* name;
        CSliderSubPanel* panel;
        std::string* calls;
        void (*change)(V&); // null: leave the record at its defaults
        std::int32_t code;
        bool (*check)(const V&);
    };
    const Case cases[] = {
        {"skin details at defaults", &skinDetails, &skinDetails.calls, nullptr, 0, nullptr},
        {"skin details", &skinDetails, &skinDetails.calls, [](V& v) { v.fine_details = 0; v.pores = 7; }, 28,
         [](const V& v) { return v.fine_details == 50 && v.medium_details == -50 && v.pores == 0; }},
        {"skin colour with only pores", &skinColor, &skinColor.calls, [](V& v) { v.pores = 5; }, 29,
         [](const V& v) { return v.pores == 5 && v.temp == 0; }},
        {"face contour at defaults", &contour, &contour.calls, nullptr, 0, nullptr},
        {"face contour", &contour, &contour.calls, [](V& v) { v.jaw_shadow = 3; v.lip_highlight = -8; }, 30,
         [](const V& v) { return v.jaw_shadow == 0 && v.lip_highlight == 0; }},
        {"eye at defaults", &eye, &eye.calls, nullptr, 0, nullptr},
        {"eye", &eye, &eye.calls, [](V& v) { v.eye_colorize = true; v.eye_color_sat_l = 0; v.whites_r = 4; }, 38,
         [](const V& v) {
             return !v.eye_colorize && v.eye_color_sat_l == 25 && v.eye_color_sat == 25 && v.whites_r == 0;
         }},
        {"eyebrow at defaults", &eyebrow, &eyebrow.calls, [](V& v) { v.eye_sharpen = 9; }, 0, nullptr},
        {"eyebrow", &eyebrow, &eyebrow.calls, [](V& v) { v.eyebrow_darken_r = 9; v.eye_sharpen = 9; }, 41,
         [](const V& v) { return v.eyebrow_darken_r == 0 && v.eye_sharpen == 9; }},
        {"mouth at defaults", &mouth, &mouth.calls, nullptr, 0, nullptr},
        {"mouth", &mouth, &mouth.calls, [](V& v) { v.lip_color = 200; }, 48,
         [](const V& v) { return v.lip_color == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.panel->m_hWnd) {
            ASSERT_TRUE(c.panel->Create(0, 0, 320, host.m_hWnd));
        }
        Values().Reset();
        if (c.change)
            c.change(Values());
        c.calls->clear();
        app.m_makeoverControl = 0;
        const int before = Snapshots();
        platform::SendMessage(c.panel->m_hWnd, WM_COMMAND, kCmdReset, 0);
        const bool ran = c.code != 0;
        EXPECT_EQ(Snapshots() - before, ran ? 1 : 0);
        EXPECT_EQ(*c.calls, ran ? "BUE" : "") << "one preview pass, or none";
        EXPECT_EQ(app.m_makeoverControl, c.code);
        if (c.check) {
            EXPECT_TRUE(c.check(Values()));
        }
    }

    // A double click on fine details stores 0; reset brings back 50.
    Values().Reset();
    skinDetails.Refresh(false);
    CSlider& fine = *Child<CSlider>(skinDetails, 1014);
    EXPECT_EQ(fine.value, 50);
    platform::SendMessage(fine.m_hWnd, WM_LBUTTONDBLCLK, 0, MakePointLParam(fine.thumbRect.x + 1, 4));
    EXPECT_EQ(Values().fine_details, 0);
    platform::SendMessage(skinDetails.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(Values().fine_details, 50);
    EXPECT_EQ(fine.value, 50);
}

TEST_F(MakeoverPanelsTest, HeightsFollowTheCountsAtBothDensitiesAndHoldTheLayout)
{
    EachPanel each(app);
    auto& [skinDetails, skinColor, contour, eye, eyebrow, mouth] = each;
    struct Case {
        const char* name;
        CSliderSubPanel* panel;
        int profile;
        int rows, gaps, margins, lines;
    };
    const Case cases[] = {
        {"skin details", &skinDetails, 0, 20, 15, 10, 4}, {"skin colour", &skinColor, 0, 12, 9, 6, 2},
        {"face contour", &contour, 0, 10, 8, 4, 1},       {"eye", &eye, 0, 9, 7, 6, 2},
        {"eye, profile", &eye, 1, 8, 6, 6, 2},            {"eyebrow", &eyebrow, 0, 4, 2, 4, 1},
        {"eyebrow, profile", &eyebrow, 1, 3, 1, 4, 1},    {"mouth", &mouth, 0, 9, 6, 6, 2},
    };
    for (const unsigned dpi : {96u, 144u}) {
        const UI_METRICS* m = GetUIMetrics(dpi, dpi);
        for (const Case& c : cases) {
            auto* typed = dynamic_cast<CFaceTypeSliderSubPanel*>(c.panel);
            if (typed) {
                typed->profile = c.profile;
            }
            EXPECT_EQ(c.panel->GetHeight(m),
                      c.rows * m->rowHeight + c.gaps * m->gap + c.margins * m->margin + c.lines * m->lineWidth)
                << c.name << " at " << dpi;
        }
    }
    EXPECT_EQ(GetUIMetrics(144, 144)->lineWidth, 3);

    // Made for a frontal and for a profile face, every panel's controls end inside it.
    for (const int profile : {0, 1}) {
        Face().profile = profile;
        for (const Case& c : cases) {
            if (c.profile != profile)
                continue;
            SCOPED_TRACE(c.name);
            if (c.panel->m_hWnd)
                platform::DestroyWindow(c.panel->m_hWnd);
            ASSERT_TRUE(c.panel->Create(0, 0, 320, host.m_hWnd));
            const RECT reset = RectInParent(c.panel->resetButton.m_hWnd);
            const int height = c.panel->GetPanelHeight();
            EXPECT_LE(reset.bottom + c.panel->GetMetrics()->margin, height);
            EXPECT_GE(reset.bottom + c.panel->GetMetrics()->margin + c.panel->GetMetrics()->gap, height);
        }
    }
}

} // namespace
