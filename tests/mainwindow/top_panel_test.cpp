// The top bar: its height and layout at two DPIs in both modes, the enabled, shown and
// checked states for the application's state, the commands and tooltips of its buttons, the
// step tabs, and the new-version link with its timer and the addresses it opens.
#include "mainwindow/top_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/shell/launch.h"
#include "platform/system/debug_output.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using CVCTRL::RectInParent;

// ---- the arithmetic ----

TOP_BAR_METRICS Metrics(unsigned dpi)
{
    // The record's own values at the DPI, with a control height the test fixes (the record
    // measures its own from the font).
    return dpi == 96 ? TOP_BAR_METRICS{96, 96, 2, 6, 30, 16, 20} : TOP_BAR_METRICS{144, 144, 3, 9, 45, 24, 30};
}

TEST(TopBarLayout, PlacesTheBarAtTwoDpisInBothModes)
{
    EXPECT_EQ(TopBarHeight(Metrics(96)), 56);
    EXPECT_EQ(TopBarHeight(Metrics(144)), 84);

    struct Case {
        unsigned dpi;
        bool plugin;
        int width;
        TOP_BAR_TEXT_WIDTHS texts;
        RECT logo, open, undo, about, plugin_, batch, ok, cancel, fitting, firstArrow, makeover, secondArrow, reshape,
            link;
    };
    const RECT none{0, 0, 0, 0};
    const Case cases[] = {
        // Texts narrower than four control heights leave the batch button at that width.
        {96, false, 1000, {60, 70, 90, 80, 150},
         {15, 14, 47, 46}, {53, 24, 85, 46}, {149, 24, 181, 46}, {245, 24, 277, 46}, {277, 24, 309, 46},
         {315, 26, 395, 46}, none, none,
         {703, 22, 773, 46}, {773, 22, 791, 46}, {791, 22, 881, 46}, {881, 22, 899, 46}, {899, 22, 979, 46},
         {835, 0, 985, 22}},
        {96, true, 1000, {60, 70, 90, 80, 150},
         {15, 14, 47, 46}, none, {53, 24, 85, 46}, {149, 24, 181, 46}, none,
         none, {819, 16, 899, 46}, {905, 16, 985, 46},
         {537, 22, 607, 46}, {607, 22, 625, 46}, {625, 22, 715, 46}, {715, 22, 733, 46}, {733, 22, 813, 46},
         {835, 0, 985, 22}},
        // Wider texts widen the batch button and the tabs; the tabs stay right-aligned.
        {144, false, 1500, {150, 105, 135, 120, 200},
         {22, 21, 70, 69}, {79, 36, 127, 69}, {223, 36, 271, 69}, {367, 36, 415, 69}, {415, 36, 463, 69},
         {472, 39, 622, 69}, none, none,
         {1055, 33, 1160, 69}, {1160, 33, 1187, 69}, {1187, 33, 1322, 69}, {1322, 33, 1349, 69},
         {1349, 33, 1469, 69}, {1278, 0, 1478, 33}},
        {144, true, 1500, {150, 105, 135, 120, 0},
         {22, 21, 70, 69}, none, {79, 36, 127, 69}, {223, 36, 271, 69}, none,
         none, {1229, 24, 1349, 69}, {1358, 24, 1478, 69},
         {806, 33, 911, 69}, {911, 33, 938, 69}, {938, 33, 1073, 69}, {1073, 33, 1100, 69}, {1100, 33, 1220, 69},
         {1478, 0, 1478, 33}},
    };
    for (const Case& c : cases) {
        const TOP_BAR_METRICS m = Metrics(c.dpi);
        const TOP_BAR_LAYOUT l = ComputeTopBarLayout(m, c.width, TopBarHeight(m), c.plugin, c.texts);
        const std::string at = std::to_string(c.dpi) + (c.plugin ? " pn" : "");
        EXPECT_EQ(l.logo, c.logo) << at;
        EXPECT_EQ(l.open, c.open) << at;
        EXPECT_EQ(l.undo, c.undo) << at;
        EXPECT_EQ(l.about, c.about) << at;
        EXPECT_EQ(l.plugin, c.plugin_) << at;
        EXPECT_EQ(l.batch, c.batch) << at;
        EXPECT_EQ(l.ok, c.ok) << at;
        EXPECT_EQ(l.cancel, c.cancel) << at;
        EXPECT_EQ(l.fitting, c.fitting) << at;
        EXPECT_EQ(l.firstArrow, c.firstArrow) << at;
        EXPECT_EQ(l.makeover, c.makeover) << at;
        EXPECT_EQ(l.secondArrow, c.secondArrow) << at;
        EXPECT_EQ(l.reshape, c.reshape) << at;
        EXPECT_EQ(l.link, c.link) << at;
        // The image buttons follow each other without gaps.
        EXPECT_EQ(l.redo.left, l.undo.right) << at;
        EXPECT_EQ(l.help.left, l.redo.right) << at;
        if (!c.plugin) {
            EXPECT_EQ(l.saveAs.right, l.undo.left) << at;
        }
    }
}

struct ButtonsCase {
    TOP_BAR_STATE state;
    bool save, saveAs, undo, redo, fitting, firstArrow, makeover, secondArrow, reshape, batch, ok;
    int checked;
};

// Step, modified, faces and mode; then what UpdateButtons sets.
const ButtonsCase kButtonsCases[] = {
    {{0, false, 0, false, false, false}, false, false, false, false, false, false, false, false, false, true, false, kTabNone},
    {{0, true, 0, false, true, false}, false, false, true, false, false, false, false, false, false, true, false, kTabNone},
    {{0, false, 0, true, false, true}, false, false, false, true, false, false, false, false, false, false, false, kTabNone},
    {{1, false, 0, false, false, false}, false, true, false, false, true, true, false, false, false, true, false, kTabFitting},
    {{1, true, 0, true, false, false}, true, true, false, false, true, true, false, false, false, false, false, kTabFitting},
    {{2, true, 2, false, false, false}, true, true, false, false, true, true, true, true, true, true, false, kTabFitting},
    {{2, false, 2, true, false, false}, false, true, false, false, true, true, true, true, true, false, true, kTabFitting},
    {{3, false, 2, false, true, true}, false, true, true, true, true, true, true, true, true, true, false, kTabMakeover},
    {{3, true, 2, true, false, false}, true, true, false, false, true, true, true, true, true, false, true, kTabMakeover},
    {{4, true, 2, false, false, false}, true, true, false, false, true, true, true, true, true, true, false, kTabReshape},
    {{4, false, 0, true, false, false}, false, true, false, false, true, true, false, false, false, false, false, kTabReshape},
    {{4, false, 2, true, false, true}, false, true, false, true, true, true, true, true, true, false, true, kTabReshape},
};

TEST(TopBarButtons, StatesFollowStepModifiedFacesAndMode)
{
    for (const ButtonsCase& c : kButtonsCases) {
        const TOP_BAR_BUTTONS b = DecideTopBarButtons(c.state);
        const std::string at = "step " + std::to_string(c.state.step) + (c.state.modified ? " modified" : "") + " faces " +
                               std::to_string(c.state.faces) + (c.state.pluginMode ? " pn" : "");
        EXPECT_EQ(b.saveEnabled, c.save) << at;
        EXPECT_EQ(b.saveAsEnabled, c.saveAs) << at;
        EXPECT_EQ(b.undoEnabled, c.undo) << at;
        EXPECT_EQ(b.redoEnabled, c.redo) << at;
        EXPECT_EQ(b.fittingEnabled, c.fitting) << at;
        EXPECT_EQ(b.firstArrowEnabled, c.firstArrow) << at;
        EXPECT_EQ(b.makeoverEnabled, c.makeover) << at;
        EXPECT_EQ(b.secondArrowEnabled, c.secondArrow) << at;
        EXPECT_EQ(b.reshapeEnabled, c.reshape) << at;
        EXPECT_EQ(b.batchShown, c.batch) << at;
        EXPECT_EQ(b.okShown, c.ok) << at;
        EXPECT_EQ(b.checkedTab, c.checked) << at;
    }
}

TEST(TopBarButtons, CommandsTooltipsAndTheFittingTabsStep)
{
    const std::pair<int, unsigned> commands[] = {{1000, 100}, {1004, 102}, {1005, 103}, {1006, 200}, {1007, 201},
                                                 {1008, 400}, {1009, 403}, {1003, 106}, {1010, 105}, {1001, 108},
                                                 {1002, 0},   {1012, 0},   {1013, 0},   {1016, 0}};
    for (const auto& [control, command] : commands)
        EXPECT_EQ(TopBarCommand(control), command) << control;

    EXPECT_EQ(FittingTabStep(0), 1);
    EXPECT_EQ(FittingTabStep(1), 1);
    EXPECT_EQ(FittingTabStep(2), 2);
    EXPECT_EQ(FittingTabStep(4), 2);

    EXPECT_EQ(TopBarTooltip("Ctrl+O", "Open", false), "[Ctrl+O]Open");
    EXPECT_EQ(TopBarTooltip("F1", "Help", true), "[F1]Help\u2026");
    EXPECT_EQ(TopBarTooltip("", "About", true), "About\u2026");
    EXPECT_EQ(TopBarTooltip("Ctrl+Shift+S", "Save As\u2026", true), "[Ctrl+Shift+S]Save As\u2026")
        << "a text that ends with an ellipsis gets no second one";

    for (const char* good : {"https://x.test/a", "http://x.test"})
        EXPECT_TRUE(IsWebPageAddress(good)) << good;
    for (const char* bad : {"", "https://", "file:///etc/passwd", "ftp://x.test", "javascript:alert(1)",
                            "-https://x.test", " https://x.test", "mailto:someone@x.test", "xhttps://x.test"})
        EXPECT_FALSE(IsWebPageAddress(bad)) << bad;
}

// ---- the panel ----

// Stands in for the main window: keeps the close requests it is sent.
class MainHost : public CVCTRL::CD2DBaseWnd {
public:
    int closes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

// The application with its commands recorded instead of run.
class RecordingApp : public CMVMorvaneApp {
public:
    std::vector<UINT> commands;
    void OnAppCommand(UINT command) override { commands.push_back(command); }
};

class TopPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 1000, 300}, "Host", 0, 0));
        app.m_pMainWnd = &host;
    }
    void TearDown() override
    {
        platform::SetSpawnHookForTesting({});
        platform::SetDebugSink({});
        app.m_faces.RemoveAll();
        app.m_faceData.clear();
        app.m_pMainWnd = nullptr;
        host.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    void MakePanel(CTopPanel& panel, bool plugin)
    {
        app.m_filterMode = plugin ? CMVMorvaneApp::kFilterRun : 0;
        ASSERT_TRUE(panel.Create(host.m_hWnd, CVCTRL::kDockTop, false));
        const int height = RectInParent(panel.m_hWnd).bottom;
        platform::MoveWindow(panel.m_hWnd, 0, 0, 1000, height, true);
        platform::ShowWindow(panel.m_hWnd, SW_SHOW);
        platform::appkit::PumpPendingMessages();
    }
    void SetFaces(int count)
    {
        app.m_faces.RemoveAll();
        app.m_faceData.clear();
        for (int i = 0; i < count; ++i) {
            auto* face = new CFace;
            face->fitted = 1;
            app.m_faces.Add(face);
            app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        }
    }
    static void Click(HWND button)
    {
        platform::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        platform::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        platform::appkit::PumpPendingMessages();
    }
    static bool Shown(HWND window) { return window && platform::IsWindowVisible(window); }
    static bool Enabled(HWND window) { return window && platform::IsWindowEnabled(window); }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    RecordingApp app;
    MainHost host;
};

TEST_F(TopPanel, MakesItsControlsForTheModeAndLaysThemOutRightAligned)
{
    CTopPanel normal;
    MakePanel(normal, false);
    EXPECT_EQ(RectInParent(normal.m_hWnd).bottom, TopBarHeight(TopBarMetrics(normal.GetMetrics())));
    EXPECT_EQ(normal.fontIndex, 0);
    EXPECT_EQ(normal.m_batch.fontIndex, 5);
    EXPECT_EQ(normal.m_link.fontIndex, 3);
    EXPECT_EQ(normal.m_fitting.fontIndex, 0) << "the tabs take the panel's font";
    EXPECT_TRUE(normal.m_plugin.m_hWnd);
    EXPECT_TRUE(Shown(normal.m_open.m_hWnd) && Shown(normal.m_batch.m_hWnd));
    EXPECT_FALSE(Shown(normal.m_ok.m_hWnd) || Shown(normal.m_cancel.m_hWnd));
    EXPECT_FALSE(Shown(normal.m_link.m_hWnd)) << "no newer version is known";
    for (HWND group : {normal.m_open.m_hWnd, normal.m_fitting.m_hWnd, normal.m_firstArrow.m_hWnd})
        EXPECT_TRUE(platform::GetWindowLongPtr(group, GWL_STYLE) & WS_GROUP);
    EXPECT_FALSE(platform::GetWindowLongPtr(normal.m_makeover.m_hWnd, GWL_STYLE) & WS_GROUP);
    // The placed rectangles are the layout's for the measured texts.
    const TOP_BAR_LAYOUT l = ComputeTopBarLayout(TopBarMetrics(normal.GetMetrics()), 1000,
                                                 RectInParent(normal.m_hWnd).bottom, false,
                                                 normal.MeasureTexts(normal.GetMetrics()));
    EXPECT_EQ(RectInParent(normal.m_batch.m_hWnd), l.batch);
    EXPECT_EQ(RectInParent(normal.m_reshape.m_hWnd), l.reshape);
    EXPECT_EQ(RectInParent(normal.m_fitting.m_hWnd), l.fitting);
    EXPECT_EQ(l.reshape.right, 1000 - 15 - 6);
    EXPECT_GT(l.fitting.right - l.fitting.left, 20) << "a tab is as wide as its text";

    CTopPanel plugin;
    MakePanel(plugin, true);
    EXPECT_FALSE(plugin.m_plugin.m_hWnd) << "no install button in the plug-in mode";
    for (HWND hidden : {plugin.m_open.m_hWnd, plugin.m_save.m_hWnd, plugin.m_saveAs.m_hWnd, plugin.m_batch.m_hWnd})
        EXPECT_FALSE(Shown(hidden));
    EXPECT_EQ(plugin.m_ok.fontIndex, 1);
    EXPECT_FALSE(Shown(plugin.m_ok.m_hWnd)) << "OK waits for a face";
    EXPECT_TRUE(Shown(plugin.m_cancel.m_hWnd));
    EXPECT_EQ(RectInParent(plugin.m_reshape.m_hWnd).right, RectInParent(plugin.m_ok.m_hWnd).left - 6);
    normal.DestroyWindow();
    plugin.DestroyWindow();
}

TEST_F(TopPanel, UpdateButtonsSetsTheWindowsFromTheApplication)
{
    CTopPanel normal, plugin;
    MakePanel(normal, false);
    MakePanel(plugin, true);
    for (const ButtonsCase& c : kButtonsCases) {
        // Without undo records the application can neither undo nor redo.
        if (c.state.canUndo || c.state.canRedo || (c.state.step == 0 && c.state.faces > 0))
            continue;
        app.m_step = c.state.step;
        app.m_modified = c.state.modified;
        SetFaces(c.state.faces);
        CTopPanel& panel = c.state.pluginMode ? plugin : normal;
        panel.UpdateButtons();
        const std::string at = "step " + std::to_string(c.state.step) + (c.state.modified ? " modified" : "") + " faces " +
                               std::to_string(c.state.faces) + (c.state.pluginMode ? " pn" : "");
        EXPECT_TRUE(Enabled(panel.m_open.m_hWnd) && Enabled(panel.m_help.m_hWnd) && Enabled(panel.m_about.m_hWnd) &&
                    Enabled(panel.m_link.m_hWnd) && Enabled(panel.m_batch.m_hWnd))
            << at;
        EXPECT_EQ(Enabled(panel.m_save.m_hWnd), c.save) << at;
        EXPECT_EQ(Enabled(panel.m_saveAs.m_hWnd), c.saveAs) << at;
        EXPECT_FALSE(Enabled(panel.m_undo.m_hWnd) || Enabled(panel.m_redo.m_hWnd)) << at;
        EXPECT_EQ(Enabled(panel.m_fitting.m_hWnd), c.fitting) << at;
        EXPECT_EQ(Enabled(panel.m_firstArrow.m_hWnd), c.firstArrow) << at;
        EXPECT_EQ(Enabled(panel.m_makeover.m_hWnd), c.makeover) << at;
        EXPECT_EQ(Enabled(panel.m_secondArrow.m_hWnd), c.secondArrow) << at;
        EXPECT_EQ(Enabled(panel.m_reshape.m_hWnd), c.reshape) << at;
        EXPECT_EQ(Shown(panel.m_batch.m_hWnd), c.batch) << at;
        EXPECT_EQ(Shown(panel.m_ok.m_hWnd), c.ok) << at;
        if (c.checked != kTabNone) {
            const CVCTRL::CTextRadioButton* tabs[] = {&panel.m_fitting, &panel.m_makeover, &panel.m_reshape};
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(tabs[t]->checked != 0, t == c.checked) << at << " tab " << t;
        }
    }
    // Step 0 leaves the check marks where they were.
    app.m_step = 4;
    normal.UpdateButtons();
    app.m_step = 0;
    normal.UpdateButtons();
    EXPECT_TRUE(normal.m_reshape.checked);
    normal.DestroyWindow();
    plugin.DestroyWindow();
}

TEST_F(TopPanel, ButtonsReachTheApplicationWithTheirTooltips)
{
    CTopPanel panel;
    MakePanel(panel, false);
    app.m_step = 2;
    app.m_modified = 1;
    SetFaces(2);
    panel.UpdateButtons();
    for (CVCTRL::CBaseWnd* button : std::initializer_list<CVCTRL::CBaseWnd*>{
             &panel.m_open, &panel.m_save, &panel.m_saveAs, &panel.m_help, &panel.m_about, &panel.m_plugin,
             &panel.m_batch})
        Click(button->m_hWnd);
    EXPECT_EQ(app.commands, (std::vector<UINT>{100, 102, 103, 400, 403, 106, 105}));

    EXPECT_EQ(panel.m_open.toolTipText, "[Ctrl+O]Open a photo");
    EXPECT_EQ(panel.m_save.toolTipText, "[Ctrl+S]Save");
    EXPECT_EQ(panel.m_saveAs.toolTipText, "[Ctrl+Shift+S]Save As\u2026");
    EXPECT_EQ(panel.m_undo.toolTipText, "[Ctrl+Z]Undo");
    EXPECT_EQ(panel.m_redo.toolTipText, "[Ctrl+Y]Redo");
    EXPECT_EQ(panel.m_help.toolTipText, "[F1]Help\u2026");
    EXPECT_EQ(panel.m_about.toolTipText, "About\u2026");
    EXPECT_EQ(panel.m_plugin.toolTipText, "Install the filter plug-in\u2026");
    EXPECT_EQ(platform::GetWindowText(panel.m_batch.m_hWnd), "Batch Process\u2026");
    EXPECT_EQ(platform::GetWindowText(panel.m_fitting.m_hWnd), "Fitting");
    EXPECT_EQ(platform::GetWindowText(panel.m_makeover.m_hWnd), "Make-over");
    EXPECT_EQ(platform::GetWindowText(panel.m_reshape.m_hWnd), "Reshape");
    panel.DestroyWindow();

    // In the plug-in mode OK confirms the run and Cancel asks the main window to close.
    CTopPanel plugin;
    MakePanel(plugin, true);
    app.commands.clear();
    Click(plugin.m_ok.m_hWnd);
    Click(plugin.m_cancel.m_hWnd);
    EXPECT_EQ(app.commands, (std::vector<UINT>{108}));
    EXPECT_EQ(host.closes, 1);
    plugin.DestroyWindow();
}

TEST_F(TopPanel, TheFittingTabGoesBackAsFarAsTheHighestStepAllows)
{
    CTopPanel panel;
    MakePanel(panel, false);
    SetFaces(2);
    struct Case {
        int highest;
        int expected;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}}) {
        app.m_step = 3;
        app.m_highestStep = c.highest;
        panel.UpdateButtons();
        ASSERT_TRUE(panel.m_makeover.checked);
        Click(panel.m_fitting.m_hWnd);
        EXPECT_EQ(app.m_step, c.expected) << "highest step " << c.highest;
        EXPECT_TRUE(panel.m_fitting.checked && !panel.m_makeover.checked) << c.highest;
    }
    // A step the application refuses leaves the check on the current step's tab.
    app.m_step = 1;
    app.m_highestStep = 1;
    panel.UpdateButtons();
    Click(panel.m_reshape.m_hWnd);
    EXPECT_EQ(app.m_step, 1);
    EXPECT_TRUE(panel.m_fitting.checked && !panel.m_reshape.checked);
    panel.DestroyWindow();
}

TEST_F(TopPanel, TheLinkShowsTheNewVersionOnTheTimerAndOpensOnlyWebPages)
{
    CTopPanel panel, other;
    MakePanel(panel, false);
    MakePanel(other, false);
    EXPECT_TRUE(platform::KillTimer(other.m_hWnd, CTopPanel::kVersionTimer)) << "the timer starts with the panel";
    platform::SendMessage(panel.m_hWnd, WM_TIMER, CTopPanel::kVersionTimer, 0);
    EXPECT_FALSE(Shown(panel.m_link.m_hWnd));
    EXPECT_EQ(platform::GetWindowText(panel.m_link.m_hWnd), "");

    {
        std::lock_guard<std::mutex> hold(app.m_versionLock);
        app.m_newVersion = 1;
        app.m_newVersionText = "7.1.0";
    }
    platform::SendMessage(panel.m_hWnd, WM_TIMER, CTopPanel::kVersionTimer, 0);
    const std::string text = "A new version is available (7.1.0)";
    EXPECT_TRUE(Shown(panel.m_link.m_hWnd));
    EXPECT_EQ(platform::GetWindowText(panel.m_link.m_hWnd), text);
    EXPECT_EQ(panel.m_link.toolTipText, text);
    const RECT link = RectInParent(panel.m_link.m_hWnd);
    EXPECT_EQ(link.right, 1000 - 15) << "the link grows leftwards from its place";
    EXPECT_EQ(link.right - link.left, panel.m_link.CalcTextWidth(panel.GetMetrics(), nullptr));
    EXPECT_EQ(link.bottom, RectInParent(panel.m_fitting.m_hWnd).top);
    EXPECT_FALSE(platform::KillTimer(panel.m_hWnd, CTopPanel::kVersionTimer)) << "the timer stopped";

    // A panel made after the check found the version shows the link at once.
    CTopPanel later;
    MakePanel(later, false);
    EXPECT_TRUE(Shown(later.m_link.m_hWnd));
    EXPECT_EQ(RectInParent(later.m_link.m_hWnd), link);

    std::vector<std::vector<std::string>> started;
    platform::SetSpawnHookForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    std::vector<std::string> lines;
    platform::SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
    app.m_pageAddressFormat = "https://pages.test/%s?v=%s&to=%s";
    const std::string address = app.GetPageAddress("download");
    ASSERT_EQ(address.rfind("https://pages.test/", 0), 0u);
    Click(panel.m_link.m_hWnd);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", address}}));

    for (const char* format : {"file:///etc/%s%s%s", "ftp://pages.test/%s/%s/%s", "--help%s%s%s"}) {
        started.clear();
        lines.clear();
        app.m_pageAddressFormat = format;
        Click(panel.m_link.m_hWnd);
        EXPECT_TRUE(started.empty()) << format;
        // Other diagnostics (slow scopes under load) may share the output.
        const auto refusals = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("CTopPanel") != std::string::npos && line.find("Refused") != std::string::npos;
        });
        EXPECT_EQ(refusals, 1) << format;
    }
    panel.DestroyWindow();
    other.DestroyWindow();
    later.DestroyWindow();
}

} // namespace
