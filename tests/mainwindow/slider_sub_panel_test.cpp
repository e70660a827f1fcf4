// The retouch slider panels' base headless: moves reach the live make-over record with their
// change code and preview at once, a click on the track previews only its new value, every
// finished change gives one undo step of the application's history (none when nothing
// changed), and the tracks' colour tables.
#include "mainwindow/slider_sub_panel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "imageview/image_wnd.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "uiframework/accordion.h"
#include "uiframework/slider_row.h"
#include "tests/mainwindow/retouch_panel_helpers.h"

namespace {

using namespace CVCTRL;
using namespace retouchtest;

// Two rows writing make-over fields; the view's preview calls are recorded in order.
class TestPanel : public Recorded<CSliderSubPanel> {
public:
    static constexpr std::int32_t kSmoothingCode = 7;
    static constexpr std::int32_t kTempCode = 16;
    static constexpr std::int32_t kResetCode = 99;

    TestPanel(ADJUST_PARAM_MAKEOVER& live, std::int32_t& code) : Recorded(&live, &code), live(live) {}

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!Recorded::OnInitWindow(metrics, scheme))
            return false;
        std::intptr_t id = 10;
        CreateSliderRow(smoothingLabel, smoothing, smoothingEdit, "Smoothing", m_hWnd, id);
        CreateSliderRow(tempLabel, temp, tempEdit, "Temperature", m_hWnd, id);
        SetSliderRange(smoothing, smoothingEdit, 0, 100, 10);
        SetSliderRange(temp, tempEdit, -100, 100, 10);
        SetSliderTrack(temp, SliderTrack::Temperature);
        // Filling the sliders during creation must not start a gesture.
        platform::SendMessage(m_hWnd, WM_HSCROLL, SB_THUMBTRACK, static_cast<LPARAM>(smoothing.m_hWnd));
        LoadValues();
        return true;
    }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        CSliderSubPanel::OnLayout(width, height, metrics);
        int top = metrics->margin;
        top = LayoutSliderRow(&smoothingLabel, &smoothing, &smoothingEdit, top, width);
        top = LayoutSliderRow(&tempLabel, &temp, &tempEdit, top, width);
        LayoutResetButton(LayoutSplit(line, top), width);
    }
    void LoadValues() override
    {
        smoothing.SetValue(live.values.smoothing);
        temp.SetValue(live.values.temp);
    }
    void StoreValue(CSlider* slider) override
    {
        ++stores;
        if (slider == &smoothing) {
            live.values.smoothing = slider->value;
            SetChangeCode(kSmoothingCode);
        } else if (slider == &temp) {
            live.values.temp = slider->value;
            SetChangeCode(kTempCode);
        }
    }
    bool ResetValues() override
    {
        if (live.values.smoothing == 0 && live.values.temp == 0)
            return false;
        live.values.smoothing = 0;
        live.values.temp = 0;
        SetChangeCode(kResetCode);
        return true;
    }

    ADJUST_PARAM_MAKEOVER& live;
    CLabel smoothingLabel, tempLabel;
    CSlider smoothing, temp;
    CValueEdit smoothingEdit, tempEdit;
    CSplitLine line;
    int stores = 0;
};

class SliderSubPanelTest : public RetouchPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWithFace(3));
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 300}, "host", 0, 0));
        ASSERT_TRUE(panel.Create(0, 0, 300, host.m_hWnd));
        panel.calls.clear();
        panel.stores = 0;
    }

    int Snapshots() { return static_cast<int>(app.m_faceData[0]->makeoverHistory.GetCount()) - 1; }
    static void Send(CSlider& slider, UINT message, int x, WPARAM wParam = 0)
    {
        platform::SendMessage(slider.m_hWnd, message, wParam, MakePointLParam(x, 4));
    }
    static WPARAM Wheel(int delta) { return static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16; }
    void Notify(CValueEdit& edit, UINT code) { SendNotify(edit.m_hWnd, panel.m_hWnd, code, nullptr); }
    void Timer() { platform::SendMessage(panel.m_hWnd, WM_TIMER, CSliderSubPanel::kIdleGestureTimer, 0); }

    CBaseWnd host;
    TestPanel panel{app.m_makeover, app.m_makeoverControl};
};

TEST_F(SliderSubPanelTest, CreationIgnoresScrollsAndShowsOutOfRangeValuesClamped)
{
    EXPECT_EQ(panel.stores, 0) << "the scroll sent during creation is ignored";
    EXPECT_EQ(panel.calls, "");
    EXPECT_EQ(panel.GetHeight(panel.GetMetrics()), 100);
    EXPECT_EQ(panel.resetButton.GetDlgCtrlID(), int(kCmdReset));
    // Two rows from the top margin, the split line one margin under them, Reset one margin
    // under the line at the right margin (96 DPI).
    RECT reset{};
    platform::GetWindowRect(panel.resetButton.m_hWnd, reset);
    POINT corner{reset.right, reset.top};
    platform::ScreenToClient(panel.m_hWnd, corner);
    EXPECT_EQ(corner.x, 300 - 6);
    EXPECT_EQ(corner.y, 6 + 2 * 16 + 4 + 6 + 2 + 6);

    app.m_makeover.values.smoothing = 250;
    panel.Refresh(false);
    EXPECT_EQ(panel.smoothing.value, 100);
    EXPECT_EQ(app.m_makeover.values.smoothing, 250) << "the record keeps its value until the slider moves";
    EXPECT_EQ(panel.calls, "");
    panel.Refresh(true);
    EXPECT_EQ(panel.calls, "BUE") << "one preview pass";
}

TEST_F(SliderSubPanelTest, ADragStoresEveryMoveAndPushesOneSnapshotOnlyWhenTheValueChanged)
{
    const int grab = panel.smoothing.thumbRect.x + 1;
    Send(panel.smoothing, WM_LBUTTONDOWN, grab);
    Send(panel.smoothing, WM_MOUSEMOVE, grab + 40);
    const int moved = panel.smoothing.value;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(app.m_makeover.values.smoothing, moved) << "stored while the drag goes on";
    EXPECT_EQ(app.m_makeoverControl, TestPanel::kSmoothingCode);
    EXPECT_EQ(panel.dragging, 1);
    Send(panel.smoothing, WM_MOUSEMOVE, grab);
    Send(panel.smoothing, WM_LBUTTONUP, grab);
    EXPECT_EQ(app.m_makeover.values.smoothing, 0);
    EXPECT_EQ(panel.dragging, 0);
    EXPECT_EQ(panel.calls, "BUUUE") << "a pass per move, one run";
    EXPECT_EQ(Snapshots(), 0) << "released where it started";

    panel.calls.clear();
    Send(panel.smoothing, WM_LBUTTONDOWN, grab);
    Send(panel.smoothing, WM_MOUSEMOVE, grab + 20);
    Send(panel.smoothing, WM_MOUSEMOVE, grab + 60);
    Send(panel.smoothing, WM_LBUTTONUP, grab + 60);
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_EQ(app.m_faceData[0]->makeoverHistory.records.back()->controlId, TestPanel::kSmoothingCode);
    EXPECT_EQ(panel.calls.front(), 'B');
    EXPECT_EQ(panel.calls.back(), 'E');

    // A double click restores the default: one more snapshot.
    Send(panel.smoothing, WM_LBUTTONDBLCLK, grab);
    EXPECT_EQ(app.m_makeover.values.smoothing, 0);
    EXPECT_EQ(Snapshots(), 2);
    EXPECT_EQ(panel.dragging, 0);
    // An end without a gesture does nothing.
    platform::SendMessage(panel.m_hWnd, WM_HSCROLL, SB_ENDSCROLL, static_cast<LPARAM>(panel.temp.m_hWnd));
    EXPECT_EQ(Snapshots(), 2);
}

TEST_F(SliderSubPanelTest, ValueEditGesturesFollowTheFocus)
{
    struct Case {
        int typed; // the value the edit holds when left (0: untouched)
        int snapshots;
    };
    for (const Case c : {Case{40, 1}, Case{0, 0}}) {
        const int before = Snapshots();
        panel.calls.clear();
        Notify(panel.tempEdit, kValueEditFocused);
        EXPECT_EQ(panel.stores, 0) << "focus only begins";
        if (c.typed) {
            panel.temp.SetValue(c.typed);
            Notify(panel.tempEdit, kValueEditChanged);
            EXPECT_EQ(app.m_makeover.values.temp, c.typed);
            EXPECT_EQ(app.m_makeoverControl, TestPanel::kTempCode);
        }
        Notify(panel.tempEdit, kValueEditLeft);
        EXPECT_EQ(Snapshots() - before, c.snapshots) << c.typed;
        EXPECT_EQ(panel.calls, c.typed ? "BUE" : "BE");
        app.m_makeover.values.temp = 0;
        panel.Refresh(false);
        panel.stores = 0;
    }
    // A change without the focus is kept but neither previewed nor an undo step.
    const int before = Snapshots();
    panel.calls.clear();
    panel.smoothing.SetValue(30);
    Notify(panel.smoothingEdit, kValueEditChanged);
    EXPECT_EQ(app.m_makeover.values.smoothing, 30);
    EXPECT_EQ(panel.calls, "");
    EXPECT_EQ(Snapshots(), before);
}

TEST_F(SliderSubPanelTest, WheelStepsCloseTheirGestureAfterThePauseOrWhenAnotherBegins)
{
    for (int notch = 0; notch < 3; ++notch)
        Send(panel.smoothing, WM_MOUSEWHEEL, 0, Wheel(120));
    EXPECT_EQ(app.m_makeover.values.smoothing, 30);
    EXPECT_EQ(panel.dragging, 1);
    EXPECT_EQ(Snapshots(), 0);
    Timer();
    EXPECT_EQ(panel.dragging, 0);
    EXPECT_EQ(panel.calls, "BUUUE");
    EXPECT_EQ(Snapshots(), 1) << "three notches, one step";
    Timer();
    EXPECT_EQ(Snapshots(), 1);

    // Arrow keys on one slider, then the wheel on another: two separate steps.
    panel.calls.clear();
    platform::SendMessage(panel.smoothing.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    Send(panel.temp, WM_MOUSEWHEEL, 0, Wheel(-120));
    EXPECT_EQ(Snapshots(), 2) << "the key step ended when the wheel began elsewhere " << panel.calls;
    EXPECT_EQ(app.m_makeover.values.smoothing, 31);
    EXPECT_EQ(app.m_makeover.values.temp, -10);
    Timer();
    EXPECT_EQ(Snapshots(), 3);
    EXPECT_EQ(app.m_faceData[0]->makeoverHistory.records.back()->controlId, TestPanel::kTempCode);
    EXPECT_EQ(panel.calls, "BUEBUE");
}

TEST_F(SliderSubPanelTest, ResetPushesOneStepAndPreviewsOnlyWhenSomethingChanged)
{
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(Snapshots(), 0);
    EXPECT_EQ(panel.calls, "");

    app.m_makeover.values.temp = 35;
    panel.Refresh(false);
    platform::SendMessage(panel.m_hWnd, WM_COMMAND, kCmdReset, 0);
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_EQ(app.m_makeoverControl, TestPanel::kResetCode);
    EXPECT_EQ(panel.temp.value, 0);
    EXPECT_EQ(panel.calls, "BUE");
}

// One smoothing row whose preview calls reach a real image view.
class ViewedPanel : public CSliderSubPanel {
public:
    ViewedPanel(ADJUST_PARAM_MAKEOVER& live, std::int32_t& code, CImageWnd& view)
        : CSliderSubPanel(&live, &code), live(live), view(view)
    {
    }
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!CSliderSubPanel::OnInitWindow(metrics, scheme))
            return false;
        std::intptr_t id = 10;
        CreateSliderRow(label, smoothing, edit, "Smoothing", m_hWnd, id);
        SetSliderRange(smoothing, edit, 0, 100, 10);
        LoadValues();
        return true;
    }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        CSliderSubPanel::OnLayout(width, height, metrics);
        LayoutSliderRow(&label, &smoothing, &edit, metrics->margin, width);
    }
    void LoadValues() override { smoothing.SetValue(live.values.smoothing); }
    void StoreValue(CSlider* slider) override
    {
        if (slider == &smoothing)
            live.values.smoothing = slider->value;
    }

    ADJUST_PARAM_MAKEOVER& live;
    CImageWnd& view;
    CLabel label;
    CSlider smoothing;
    CValueEdit edit;

protected:
    CImageWnd* GetView() override { return &view; }
};

// The view's parent: the view has no preview function, so each pass is the parent's work on
// the region, done at once; the host notes the smoothing value every pass saw.
class PreviewHost : public CBaseWnd {
public:
    explicit PreviewHost(const ADJUST_PARAM_MAKEOVER& live) : live(live) {}
    std::vector<int> passes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY &&
            reinterpret_cast<const platform::appkit::NMHDR*>(lParam)->code == kNotifyImgWndPreview) {
            passes.push_back(live.values.smoothing);
            return 0;
        }
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }

private:
    const ADJUST_PARAM_MAKEOVER& live;
};

TEST_F(SliderSubPanelTest, AClickOnTheTrackPreviewsOnlyTheNewValueOnceThePressIsHandled)
{
    CImageDataInfo image(64, 48, 3, 2), source(64, 48, 3, 2);
    std::memset(image.GetData(), 0, static_cast<std::size_t>(image.stride) * image.height);
    std::memset(source.GetData(), 0, static_cast<std::size_t>(source.stride) * source.height);
    PreviewHost viewHost(app.m_makeover);
    ASSERT_TRUE(viewHost.CreateWnd(WS_VISIBLE, {0, 0, 200, 150}, "view host", 0, 0));
    CImageWnd view;
    ASSERT_TRUE(view.Create({0, 0, 200, 150}, viewHost.m_hWnd, 1));
    ASSERT_TRUE(view.SetImage(&image, &source, nullptr, nullptr));
    ViewedPanel viewed(app.m_makeover, app.m_makeoverControl, view);
    ASSERT_TRUE(viewed.Create(0, 0, 300, host.m_hWnd));
    CSlider& slider = viewed.smoothing;
    // Far from the thumb at 0: the slider reports a move to 0, then jumps and reports 80.
    const int far = slider.trackMargin + static_cast<int>(80 * slider.pixelsPerUnit);

    // Released at once, and released after the press was handled.
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "press handled first" : "released at once");
        app.m_makeover.values.smoothing = 0;
        viewed.Refresh(false);
        viewHost.passes.clear();
        Send(slider, WM_LBUTTONDOWN, far);
        const int jumped = slider.value;
        ASSERT_GT(jumped, 40);
        EXPECT_EQ(app.m_makeover.values.smoothing, jumped);
        EXPECT_TRUE(viewHost.passes.empty()) << "no pass while the press is handled";
        if (handled) {
            platform::appkit::PumpPendingMessages();
            EXPECT_EQ(viewHost.passes, std::vector<int>{jumped}) << "the pass follows the press";
        }
        Send(slider, WM_LBUTTONUP, far);
        platform::appkit::PumpPendingMessages();
        EXPECT_EQ(viewHost.passes, std::vector<int>{jumped}) << "one pass, of the new value";
        EXPECT_EQ(view.m_previewActive, 0);
    }
}

// A panel with one more row for profile faces; it counts how often its controls are built.
class FaceTypePanel : public CFaceTypeSliderSubPanel {
public:
    FaceTypePanel(ADJUST_PARAM_MAKEOVER& live, std::int32_t& code) : CFaceTypeSliderSubPanel(&live, &code) {}
    int GetHeight(const UI_METRICS* m) override { return (profile ? 3 : 2) * m->rowHeight + 2 * m->margin; }
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        ++builds;
        builtProfile = profile;
        return CFaceTypeSliderSubPanel::OnInitWindow(metrics, scheme);
    }
    void LoadValues() override
    {
        if (UpdateFaceType())
            ++rebuilds;
    }
    int builds = 0, builtProfile = -1, rebuilds = 0;
};

TEST_F(SliderSubPanelTest, AFaceTypePanelIsRebuiltOnceForAFaceOfTheOtherType)
{
    CCollapsibleWnd body;
    ASSERT_TRUE(body.Create(0, host.m_hWnd));
    FaceTypePanel faceType(app.m_makeover, app.m_makeoverControl);
    ASSERT_EQ(body.AddSubPanel(&faceType), 0);
    body.Expand();
    const auto BodyHeight = [&] {
        RECT r{};
        platform::GetClientRect(body.m_hWnd, r);
        return r.bottom;
    };
    const int frontalHeight = BodyHeight();
    EXPECT_EQ(faceType.builds, 1);

    faceType.Refresh(false);
    EXPECT_EQ(faceType.rebuilds, 0) << "same type";
    app.m_faces.faces[0]->profile = 1;
    faceType.Refresh(false);
    faceType.Refresh(false);
    EXPECT_EQ(faceType.rebuilds, 1);
    EXPECT_EQ(faceType.builds, 2);
    EXPECT_EQ(faceType.builtProfile, 1);
    EXPECT_EQ(BodyHeight() - frontalHeight, faceType.GetMetrics()->rowHeight) << "the section follows";
    EXPECT_TRUE(platform::IsWindowVisible(faceType.m_hWnd));

    // Outside an accordion section nothing is rebuilt.
    FaceTypePanel loose(app.m_makeover, app.m_makeoverControl);
    ASSERT_TRUE(loose.Create(0, 0, 200, host.m_hWnd));
    loose.Refresh(false);
    EXPECT_EQ(loose.builds, 1);
    EXPECT_EQ(loose.profile, 0);
}

TEST(SliderSides, MeansNeverOverflowAndTruncateTowardZero)
{
    struct Case {
        std::int32_t left, right, mean;
    };
    const Case cases[] = {{10, 20, 15}, {-3, 0, -1}, {3, 0, 1}, {INT32_MAX, INT32_MAX, INT32_MAX},
                          {INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MeanOfSides(c.left, c.right), c.mean) << c.left << " " << c.right;
}

TEST(SliderTracks, ColourTablesAndTheTrackImage)
{
    struct Case {
        SliderTrack track;
        std::vector<std::uint32_t> colors;
    };
    const Case cases[] = {
        {SliderTrack::Temperature, {0xFF323296, 0xFF969632}},
        {SliderTrack::Tint, {0xFF329632, 0xFF963296}},
        {SliderTrack::Saturation, {0xFF808080, 0xFF969664, 0xFF4B9164, 0xFF326EA5, 0xFFB91996, 0xFF960000}},
        {SliderTrack::DarkToLight, {0xFF000000, 0xFFC8C8C8}},
        {SliderTrack::LightToDark, {0xFFC8C8C8, 0xFF000000}},
        {SliderTrack::CheekColor, {0xFFBF6080, 0xFFBF6060, 0xFFBF8060, 0xFFBF9F60}},
        {SliderTrack::Hue, {0xFFBF0000, 0xFFBFBF00, 0xFF00BF00, 0xFF00BFBF, 0xFF0000BF, 0xFFBF00BF, 0xFFBF0000}},
    };
    for (const Case& c : cases) {
        const auto colors = TrackColors(c.track);
        EXPECT_EQ(std::vector<std::uint32_t>(colors.begin(), colors.end()), c.colors);
        CSlider slider;
        ASSERT_TRUE(SetSliderTrack(slider, c.track));
        const CImageDataInfo& image = slider.trackImage;
        ASSERT_EQ(image.width, static_cast<int>(c.colors.size()));
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.channels, 4);
        for (std::size_t i = 0; i < c.colors.size(); ++i) {
            const unsigned char* bgra = image.GetData() + 4 * i;
            const std::uint32_t argb = std::uint32_t(bgra[3]) << 24 | std::uint32_t(bgra[2]) << 16 |
                                       std::uint32_t(bgra[1]) << 8 | bgra[0];
            EXPECT_EQ(argb, c.colors[i]) << i;
        }
    }
}

} // namespace
