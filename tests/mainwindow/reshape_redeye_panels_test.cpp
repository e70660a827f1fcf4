// The reshape panels and the red-eye panel headless, with the application's live records and
// histories on a test face and a view that records its preview calls: every row's id, range,
// page, field and change code read back from a move, the sides of the eye panel, the profile
// variants, the heights, reset and Apply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "mainwindow/redeye_panel.h"
#include "mainwindow/reshape_adjust_panels.h"
#include "foundation/dictionary.h"
#include "platform/shell/folders.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "uiframework/accordion.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_metrics.h"
#include "uiframework/ui_texts.h"
#include "tests/mainwindow/retouch_panel_helpers.h"

namespace {

using namespace CVCTRL;
using namespace retouchtest;

class ReshapeRedeyePanels : public RetouchPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWithFace(4));
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 300}, "host", 0, 0));
    }

    int ReshapeSnapshots() { return static_cast<int>(app.m_faceData[0]->reshapeHistory.GetCount()) - 1; }
    int MakeoverSnapshots() { return static_cast<int>(app.m_faceData[0]->makeoverHistory.GetCount()) - 1; }
    void SetProfile(bool profile) { app.m_faces.faces[0]->profile = profile ? 1 : 0; }
    static RECT Place(platform::appkit::CWnd& window) { return RectInParent(window.m_hWnd); }

    Host host;
};

// Every row of every reshape panel, on a frontal face: the slider's id and range, and a move
// read back from the record with its change code and one undo step.
TEST_F(ReshapeRedeyePanels, EveryReshapeRowWritesItsFieldsWithItsCode)
{
    Recorded<CReshapeAdjustPanel_Eye> eye(&app.m_reshape, &app.m_reshapeControl);
    Recorded<CReshapeAdjustPanel_Nose> nose(&app.m_reshape, &app.m_reshapeControl);
    Recorded<CReshapeAdjustPanel_Mouth> mouth(&app.m_reshape, &app.m_reshapeControl);
    Recorded<CReshapeAdjustPanel_Face> face(&app.m_reshape, &app.m_reshapeControl);
    struct Panel {
        const char* name;
        CSliderSubPanel* panel;
        std::span<const RESHAPE_ROW> rows;
        std::function<SLIDER_ROW_CONTROLS*(std::size_t)> controls;
    };
    const Panel panels[] = {
        {"eye", &eye, ReshapeEyeRows(), [&](std::size_t i) { return eye.RowControls(i); }},
        {"nose", &nose, ReshapeNoseRows(), [&](std::size_t i) { return nose.RowControls(i); }},
        {"mouth", &mouth, ReshapeMouthRows(), [&](std::size_t i) { return mouth.RowControls(i); }},
        {"face", &face, ReshapeFaceRows(), [&](std::size_t i) { return face.RowControls(i); }},
    };
    // The table itself: the fields and codes each row stands for.
    struct Expected {
        const char* key;
        std::int32_t RESHAPE_VALUES::*field;
        std::int32_t code;
    };
    const Expected expected[] = {
        {"IDS_EYE", &RESHAPE_VALUES::enlarge, 2},
        {"IDS_EYE_CORNER", &RESHAPE_VALUES::corner_lift, 3},
        {"IDS_RESHAPEADJUSTPANEL_TEXT_SLIMNOSE", &RESHAPE_VALUES::slim_nose, 5},
        {"IDS_RESHAPEADJUSTPANEL_TEXT_SLIMTIP", &RESHAPE_VALUES::slim_tip, 6},
        {"IDS_RESHAPEADJUSTPANEL_TEXT_SMILE", &RESHAPE_VALUES::smile, 8},
        {"IDS_RESHAPEADJUSTPANEL_TEXT_SLIMFACE", &RESHAPE_VALUES::slim_face, 10},
        {"IDS_RESHAPEADJUSTPANEL_TEXT_SLIMCHIN", &RESHAPE_VALUES::slim_jaw, 11},
    };
    std::size_t next = 0;
    int value = 7;
    for (const Panel& p : panels) {
        ASSERT_TRUE(p.panel->Create(0, 0, 300, host.m_hWnd)) << p.name;
        for (std::size_t i = 0; i < p.rows.size(); ++i, ++next, value += 11) {
            const RESHAPE_ROW& row = p.rows[i];
            SCOPED_TRACE(row.textKey);
            ASSERT_LT(next, std::size(expected));
            EXPECT_STREQ(row.textKey, expected[next].key);
            EXPECT_EQ(row.field, expected[next].field);
            EXPECT_EQ(row.changeCode, expected[next].code);
            SLIDER_ROW_CONTROLS* c = p.controls(i);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->slider.GetDlgCtrlID(), row.control);
            EXPECT_EQ(c->edit.GetDlgCtrlID(), row.control + 1);
            EXPECT_EQ(c->slider.minimum, -100);
            EXPECT_EQ(c->slider.maximum, 100);
            EXPECT_EQ(c->slider.wheelStep, 5);
            EXPECT_EQ(c->slider.defaultValue, 0);
            const int before = ReshapeSnapshots();
            Move(*p.panel, c->slider, -value);
            if (row.HasSides()) {
                EXPECT_EQ(app.m_reshape.values.*row.left, -value) << "both sides selected";
                EXPECT_EQ(app.m_reshape.values.*row.right, -value);
            } else {
                EXPECT_EQ(app.m_reshape.values.*row.field, -value);
            }
            EXPECT_EQ(app.m_reshapeControl, row.changeCode);
            EXPECT_EQ(ReshapeSnapshots() - before, 1);
            EXPECT_EQ(app.m_faceData[0]->reshapeHistory.records.back()->controlId, row.changeCode);
        }
    }
    EXPECT_EQ(next, std::size(expected));
    EXPECT_EQ(eye.calls, "BUEBUE");
}

TEST_F(ReshapeRedeyePanels, TheEyePanelShowsAndWritesTheChosenSide)
{
    app.m_reshape.values.enlarge_l = 10;
    app.m_reshape.values.enlarge_r = -5;
    Recorded<CReshapeAdjustPanel_Eye> eye(&app.m_reshape, &app.m_reshapeControl);
    ASSERT_TRUE(eye.Create(0, 0, 300, host.m_hWnd));
    CSlider& size = eye.RowControls(0)->slider;
    EXPECT_TRUE(eye.sides[0].checked);
    EXPECT_EQ(eye.sides[0].GetDlgCtrlID(), 1000);
    EXPECT_EQ(size.value, 2) << "the mean of both sides, truncated";
    Move(eye, size, 50);
    EXPECT_EQ(app.m_reshape.values.enlarge_l, 50);
    EXPECT_EQ(app.m_reshape.values.enlarge_r, 50);
    EXPECT_EQ(app.m_reshape.values.enlarge, 0) << "the plain field is a profile face's";

    app.m_reshape.values.enlarge_r = -30;
    Click(eye.sides[2]);
    EXPECT_EQ(size.value, -30) << "the right side shown";
    Move(eye, size, 12);
    EXPECT_EQ(app.m_reshape.values.enlarge_r, 12);
    EXPECT_EQ(app.m_reshape.values.enlarge_l, 50);
    Click(eye.sides[1]);
    EXPECT_EQ(size.value, 50);
    EXPECT_FALSE(eye.sides[2].checked);
}

TEST_F(ReshapeRedeyePanels, ProfileFacesGetTheirOwnRowsAndHeights)
{
    // Heights at 96 DPI: rows × 16 + gaps × 4 + margins × 6 + split lines × 2.
    const auto Height = [](int rows, int gaps, int margins, int lines) {
        return rows * 16 + gaps * 4 + margins * 6 + lines * 2;
    };
    struct Case {
        bool profile;
        int eye, nose, mouth, face;
    };
    for (const Case c : {Case{false, Height(4, 2, 4, 1), Height(3, 1, 4, 1), Height(2, 0, 4, 1), Height(3, 1, 4, 1)},
                         Case{true, Height(3, 1, 4, 1), Height(3, 1, 4, 1), Height(2, 0, 4, 1), Height(2, 0, 4, 1)}}) {
        SCOPED_TRACE(c.profile ? "profile" : "frontal");
        SetProfile(c.profile);
        app.m_reshape.values = {};
        app.m_reshape.values.enlarge = 33;
        app.m_reshape.values.enlarge_l = 44;
        app.m_reshape.values.enlarge_r = 44;
        Recorded<CReshapeAdjustPanel_Eye> eye(&app.m_reshape, &app.m_reshapeControl);
        Recorded<CReshapeAdjustPanel_Nose> nose(&app.m_reshape, &app.m_reshapeControl);
        Recorded<CReshapeAdjustPanel_Mouth> mouth(&app.m_reshape, &app.m_reshapeControl);
        Recorded<CReshapeAdjustPanel_Face> face(&app.m_reshape, &app.m_reshapeControl);
        for (CSliderSubPanel* panel : std::initializer_list<CSliderSubPanel*>{&eye, &nose, &mouth, &face})
            ASSERT_TRUE(panel->Create(0, 0, 300, host.m_hWnd));
        EXPECT_EQ(eye.GetPanelHeight(), c.eye);
        EXPECT_EQ(nose.GetPanelHeight(), c.nose);
        EXPECT_EQ(mouth.GetPanelHeight(), c.mouth);
        EXPECT_EQ(face.GetPanelHeight(), c.face);
        EXPECT_EQ(eye.sides[0].m_hWnd != 0, !c.profile) << "side buttons for a frontal face only";
        EXPECT_EQ(eye.RowControls(0)->slider.value, c.profile ? 33 : 44);
        EXPECT_EQ(eye.RowControls(0)->slider.GetDlgCtrlID(), 1003);
        EXPECT_EQ(face.RowControls(0) != nullptr, !c.profile) << "slim face for a frontal face only";
        EXPECT_EQ(face.RowControls(1)->slider.GetDlgCtrlID(), c.profile ? 1000 : 1002);
        Move(eye, eye.RowControls(0)->slider, -8);
        EXPECT_EQ(app.m_reshape.values.enlarge, c.profile ? -8 : 33);
        EXPECT_EQ(app.m_reshape.values.enlarge_l, c.profile ? 44 : -8);
        // The reset button one margin under the split line, at the right margin.
        const RECT reset = Place(face.resetButton);
        EXPECT_EQ(reset.right, 300 - 6);
        EXPECT_EQ(reset.bottom, c.face - 6);
    }
}

TEST_F(ReshapeRedeyePanels, ReshapeResetClearsThePanelsFieldsOnce)
{
    SetProfile(true);
    app.m_reshape.values.slim_face = 25; // kept from a frontal face: the profile reset clears it too
    app.m_reshape.values.slim_jaw = -40;
    app.m_reshape.values.smile = 9; // another panel's
    Recorded<CReshapeAdjustPanel_Face> face(&app.m_reshape, &app.m_reshapeControl);
    ASSERT_TRUE(face.Create(0, 0, 300, host.m_hWnd));
    EXPECT_EQ(face.RowControls(1)->slider.value, -40);
    face.calls.clear();
    platform::SendMessage(face.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(app.m_reshape.values.slim_face, 0);
    EXPECT_EQ(app.m_reshape.values.slim_jaw, 0);
    EXPECT_EQ(app.m_reshape.values.smile, 9);
    EXPECT_EQ(app.m_reshapeControl, kReshapeFaceReset);
    EXPECT_EQ(ReshapeSnapshots(), 1);
    EXPECT_EQ(face.calls, "BUE");
    EXPECT_EQ(face.RowControls(1)->slider.value, 0);
    platform::SendMessage(face.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(ReshapeSnapshots(), 1) << "already at the defaults";
    EXPECT_EQ(face.calls, "BUE");

    // The eye panel's reset covers all six eye fields.
    SetProfile(false);
    Recorded<CReshapeAdjustPanel_Eye> eye(&app.m_reshape, &app.m_reshapeControl);
    ASSERT_TRUE(eye.Create(0, 0, 300, host.m_hWnd));
    app.m_reshape.values.corner_lift_r = 3;
    platform::SendMessage(eye.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(app.m_reshape.values.corner_lift_r, 0);
    EXPECT_EQ(app.m_reshapeControl, kReshapeEyeReset);
    EXPECT_EQ(ReshapeSnapshots(), 2);
}

TEST_F(ReshapeRedeyePanels, TheEyePanelInASectionIsRebuiltForAProfileFace)
{
    CCollapsibleWnd body;
    ASSERT_TRUE(body.Create(0, host.m_hWnd));
    Recorded<CReshapeAdjustPanel_Eye> eye(&app.m_reshape, &app.m_reshapeControl);
    ASSERT_EQ(body.AddSubPanel(&eye), 0);
    body.Expand();
    ASSERT_NE(eye.sides[0].m_hWnd, HWND(0));
    SetProfile(true);
    eye.Refresh(false);
    EXPECT_EQ(eye.profile, 1);
    EXPECT_EQ(eye.sides[0].m_hWnd, HWND(0));
    EXPECT_EQ(eye.GetPanelHeight(), 3 * 16 + 4 + 4 * 6 + 2);
    ASSERT_NE(eye.RowControls(1), nullptr);
    Move(eye, eye.RowControls(1)->slider, 60);
    EXPECT_EQ(app.m_reshape.values.corner_lift, 60);
}

TEST_F(ReshapeRedeyePanels, RedeyeDarkenRowResetAndApply)
{
    app.m_step = 3;
    Recorded<CMVRedeyePanel> redeye(&app.m_makeover, &app.m_makeoverControl);
    ASSERT_TRUE(redeye.Create(0, 0, 300, host.m_hWnd));
    ASSERT_EQ(RedeyeRows().size(), 1u);
    const MAKEOVER_ROW& row = RedeyeRows()[0];
    EXPECT_EQ(row.field, &MAKEOVER_VALUES::redeye_darken);
    EXPECT_TRUE(row.hasTrack);
    EXPECT_EQ(row.track, SliderTrack::LightToDark);
    CSlider& darken = redeye.darken.slider;
    EXPECT_EQ(darken.GetDlgCtrlID(), 1000);
    EXPECT_EQ(redeye.darken.edit.GetDlgCtrlID(), 1001);
    EXPECT_EQ(darken.minimum, 0);
    EXPECT_EQ(darken.maximum, 100);
    EXPECT_EQ(darken.wheelStep, 5);
    EXPECT_EQ(darken.defaultValue, 0);
    EXPECT_EQ(darken.trackImage.width, 2);
    EXPECT_EQ(redeye.GetPanelHeight(), 2 * 16 + 4 * 6 + 2);

    platform::SendMessage(redeye.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(MakeoverSnapshots(), 0);
    EXPECT_EQ(redeye.calls, "");

    Move(redeye, darken, 40);
    EXPECT_EQ(app.m_makeover.values.redeye_darken, 40);
    EXPECT_EQ(app.m_makeoverControl, kRedeyeDarken);
    EXPECT_EQ(MakeoverSnapshots(), 1);

    // Apply only closes: the value stays as stored.
    platform::SendMessage(redeye.m_hWnd, WM_COMMAND, kCmdApply, 0);
    EXPECT_EQ(host.closeRequests, 1);
    EXPECT_EQ(app.m_makeover.values.redeye_darken, 40);

    redeye.calls.clear();
    platform::SendMessage(redeye.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(app.m_makeover.values.redeye_darken, 0);
    EXPECT_EQ(app.m_makeoverControl, kRedeyeReset);
    EXPECT_EQ(MakeoverSnapshots(), 2);
    EXPECT_EQ(redeye.calls, "BUE");
    EXPECT_EQ(darken.value, 0);

    // Reset at the right margin, the line and Apply left of it, one row under the split line.
    const RECT reset = Place(redeye.resetButton), apply = Place(redeye.applyButton);
    EXPECT_EQ(reset.right, 300 - 6);
    EXPECT_LT(apply.right, reset.left);
    EXPECT_EQ(reset.top, apply.top);
    EXPECT_EQ(reset.bottom, redeye.GetPanelHeight() - 6);
}

} // namespace

namespace {

// Every row label of the reshape pages shows its whole English text, frontal and profile, at
// 96, 120 and 144 DPI, with the label width the language file gives (as the start-up takes it).
TEST_F(ReshapeRedeyePanels, EveryLabelShowsItsWholeTextAtEachDpi)
{
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
    const int before = GetLabelWidthBase();
    if (const char* width = localization::GetDictionary().GetText("IDS_LABEL_WIDTH"); std::string(width) != "IDS_LABEL_WIDTH")
        SetLabelWidthFromText(width);
    for (unsigned dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE(::testing::Message() << dpi << " dpi");
        const RECT screen{0, 0, 1920, 1080};
        platform::SetMonitors({{"M", screen, screen, true, dpi, ""}});
        // The records of a DPI are made once a process, here before the width was read.
        UI_METRICS& metrics = *GetUIMetrics(dpi, dpi);
        const int kept = metrics.labelWidth;
        metrics.labelWidth = metrics.ScaleX(GetLabelWidthBase());
        for (bool profile : {false, true}) {
            SetProfile(profile);
            Host page;
            ASSERT_TRUE(page.CreateWnd(WS_VISIBLE, {0, 0, 400, 300}, "page", 0, 0));
            CReshapeAdjustPanel_Eye eye(&app.m_reshape, &app.m_reshapeControl);
            CReshapeAdjustPanel_Nose nose(&app.m_reshape, &app.m_reshapeControl);
            CReshapeAdjustPanel_Mouth mouth(&app.m_reshape, &app.m_reshapeControl);
            CReshapeAdjustPanel_Face face(&app.m_reshape, &app.m_reshapeControl);
            const struct {
                CSliderSubPanel* panel;
                std::function<SLIDER_ROW_CONTROLS*(std::size_t)> controls;
            } panels[] = {
                {&eye, [&](std::size_t i) { return eye.RowControls(i); }},
                {&nose, [&](std::size_t i) { return nose.RowControls(i); }},
                {&mouth, [&](std::size_t i) { return mouth.RowControls(i); }},
                {&face, [&](std::size_t i) { return face.RowControls(i); }},
            };
            for (const auto& p : panels) {
                ASSERT_TRUE(p.panel->Create(0, 0, dpi * 300 / 96, page.m_hWnd));
                for (std::size_t i = 0; i < 2; ++i) {
                    SLIDER_ROW_CONTROLS* row = p.controls(i);
                    if (!row || !row->label.m_hWnd)
                        continue;
                    const std::string text = platform::GetWindowText(row->label.m_hWnd);
                    const int need = row->label.CalcTextWidth(row->label.GetMetrics(), nullptr);
                    const RECT box = Place(row->label);
                    EXPECT_LE(need, box.right - box.left) << (profile ? "profile: " : "") << text;
                }
            }
            for (CSliderSubPanel* panel : {static_cast<CSliderSubPanel*>(&eye), static_cast<CSliderSubPanel*>(&nose),
                                           static_cast<CSliderSubPanel*>(&mouth), static_cast<CSliderSubPanel*>(&face)})
                panel->DestroyWindow();
            page.DestroyWindow();
        }
        metrics.labelWidth = kept;
    }
    SetLabelWidthBase(before);
    platform::SetMonitors({});
}

} // namespace
