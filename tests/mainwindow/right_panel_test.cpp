// The right panel with its four step pages, headless, with the application started in a
// temporary data folder and a main window that holds only an image view and the panel: which
// page is made when, what each page holds, and what a page refreshes when it shows again.
#include "mainwindow/right_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dictionary.h"
#include "tests/app/app_run_fixture.h"
#include "tests/mainwindow/view_panel_main.h"
#include "uiframework/panel_geometry.h"

namespace {

using apprun::AppRun;
using apprun::TestApp;

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

// The main window: an image view showing a grey picture at the left and the right panel
// docked at the right. It counts the preview passes the view runs for it.
class PanelMain : public ViewPanelMain {
public:
    bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) override
    {
        return CreateWnd(WS_OVERLAPPEDWINDOW, rect, title, owner, 0) && image.New(400, 300, 3, 1) &&
               source.New(400, 300, 3, 1) && CreateViewAndPanel(300);
    }

    int previews = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header && header->code == CVCTRL::kNotifyImgWndPreview)
                ++previews;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class RightPanel : public AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<PanelMain>(); });
        app = MakeApp();
        ASSERT_TRUE(app->InitInstance());
        main = dynamic_cast<PanelMain*>(app->GetMainWindow());
        ASSERT_NE(main, nullptr);
        Pump();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        AppRun::TearDown();
    }
    static void Pump() { platform::DispatchPendingMessages(); }
    // The view runs a deferred preview of its own 250 ms after its zoomed copy is built or its
    // view changes; on a slow machine it can fall into a later page's count. Let it pass first.
    static void LetTheViewsDeferredPreviewPass()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    CRightPanel& Panel() { return main->right; }
    void Show(int page)
    {
        Panel().ShowChild(page);
        Pump();
    }
    static bool Visible(const platform::appkit::CWnd& window)
    {
        return window.m_hWnd && platform::IsWindowVisible(window.m_hWnd);
    }
    static int HeightOf(const platform::appkit::CWnd& window)
    {
        const RECT r = CVCTRL::RectInParent(window.m_hWnd);
        return r.bottom - r.top;
    }

    // Which sections of the page's accordion are open, one flag a section, and their titles.
    static std::string OpenSections(CVCTRL::CDockablePanelChild_3Part& page)
    {
        std::string flags;
        for (const CVCTRL::CAccordionTitlePanel* section : page.scrollPart.accordion.sections)
            flags += section->body.collapsed ? '0' : '1';
        return flags;
    }
    template <std::size_t N>
    static void ExpectTitles(CVCTRL::CDockablePanelChild_3Part& page, const std::array<const char*, N>& keys)
    {
        const auto& sections = page.scrollPart.accordion.sections;
        ASSERT_EQ(sections.size(), N);
        for (std::size_t i = 0; i < N; ++i) {
            EXPECT_EQ(sections[i]->GetWindowText(), Text(keys[i])) << i;
            EXPECT_NE(Text(keys[i]), keys[i]) << "the text is in the dictionary";
        }
    }
    // A click on the section's title bar.
    static void ClickTitle(CVCTRL::CAccordionTitlePanel& section)
    {
        const RECT r = section.titleRect;
        const LPARAM at = MakePointLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        platform::SendMessage(section.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        platform::SendMessage(section.m_hWnd, WM_LBUTTONUP, 0, at);
        Pump();
    }

    std::unique_ptr<TestApp> app;
    PanelMain* main = nullptr;
};

TEST_F(RightPanel, PagesAreListedInStepOrderAndMadeOnTheirFirstShowing)
{
    CRightPanel& panel = Panel();
    const std::vector<CVCTRL::CDockablePanelChild*> order{&panel.m_keyPoint, &panel.m_facePoint, &panel.m_makeover,
                                                          &panel.m_reshape};
    EXPECT_EQ(panel.pages, order);
    EXPECT_EQ(panel.GetDefaultSize(panel.GetMetrics()), 300);
    for (CVCTRL::CDockablePanelChild* page : order)
        EXPECT_EQ(page->m_hWnd, HWND{}) << "no page is made before it shows";

    Show(CRightPanel::kMakeoverPage);
    EXPECT_NE(panel.m_makeover.m_hWnd, HWND{});
    EXPECT_EQ(panel.m_keyPoint.m_hWnd, HWND{});
    EXPECT_EQ(panel.m_reshape.m_hWnd, HWND{});
    EXPECT_EQ(panel.GetToolsPanel(), &panel.m_makeover.m_tools) << "the make-over tools follow the commands";
    EXPECT_EQ(main->GetToolsPanel(), &panel.m_makeover.m_tools);

    Show(CRightPanel::kKeyPointPage);
    EXPECT_TRUE(Visible(panel.m_keyPoint));
    EXPECT_FALSE(Visible(panel.m_makeover)) << "one page at a time";
    EXPECT_EQ(panel.GetToolsPanel(), nullptr) << "the key points have no tools to check";

    Show(CRightPanel::kMakeoverPage);
    EXPECT_EQ(panel.GetToolsPanel(), &panel.m_makeover.m_tools) << "showing it again takes its strip back";
    Show(CRightPanel::kFacePointPage);
    Show(CRightPanel::kReshapePage);
    // Every page's navigator follows the main window's view and shows its whole top part.
    for (CVCTRL::CNaviPanel* navigator : {&panel.m_keyPoint.m_navigator, &panel.m_facePoint.m_navigator,
                                          &panel.m_makeover.m_navigator, &panel.m_reshape.m_navigator}) {
        EXPECT_EQ(navigator->m_view, &main->view);
        EXPECT_EQ(CVCTRL::RectInParent(navigator->m_hWnd).top, 0);
        EXPECT_GT(HeightOf(*navigator), HeightOf(navigator->body)) << "the small view shows under its title";
    }
}

TEST_F(RightPanel, CheckingPagesShowTheirGuideWithoutTheWayBack)
{
    CRightPanel& panel = Panel();
    Show(CRightPanel::kKeyPointPage);
    CRightPanel_KeyPoint& keys = panel.m_keyPoint;
    EXPECT_EQ(keys.topPart.panels, std::vector<CVCTRL::CFixedHeightPanel*>{&keys.m_navigator});
    EXPECT_EQ(keys.scrollPart.content, &keys.m_guide) << "the guide in place of the accordion";
    EXPECT_TRUE(keys.bottomPart.panels.empty());
    EXPECT_EQ(HeightOf(keys.bottomPart), 0) << "no bottom part";
    EXPECT_EQ(app->m_keyPointTool->m_notifyWnd, keys.m_guide.m_hWnd) << "the guide refreshed itself on showing";
    EXPECT_EQ(keys.scrollPart.bottomHintPinned, 0);

    Show(CRightPanel::kFacePointPage);
    CRightPanel_FacePoint& faces = panel.m_facePoint;
    EXPECT_EQ(faces.scrollPart.content, &faces.m_guide);
    EXPECT_EQ(faces.bottomPart.panels, std::vector<CVCTRL::CFixedHeightPanel*>{&faces.m_prevNext});
    EXPECT_FALSE(Visible(faces.m_prevNext.m_previous)) << "no previous button";
    EXPECT_TRUE(Visible(faces.m_prevNext.m_next));
    EXPECT_EQ(faces.scrollPart.bottomHintPinned, 1);
    const RECT page = CVCTRL::RectInParent(faces.m_hWnd);
    EXPECT_EQ(CVCTRL::RectInParent(faces.bottomPart.m_hWnd).bottom, page.bottom - page.top) << "at the bottom edge";
}

TEST_F(RightPanel, MakeoverToolStripHoldsTheThreeToolsWithTheirKeys)
{
    Show(CRightPanel::kMakeoverPage);
    CRightPanel_Makeover& page = Panel().m_makeover;
    const std::vector<CVCTRL::CFixedHeightPanel*> top{&page.m_navigator, &page.m_tools, &page.m_presets};
    EXPECT_EQ(page.topPart.panels, top);
    EXPECT_EQ(page.m_presetSource.manager, app.get()) << "the application's presets";
    ASSERT_EQ(page.m_tools.tools.size(), 3u) << "each tool's pictures are drawn by the build";
    const char* tips[] = {"IDS_TOOLTIP_BLEMISH", "IDS_TOOLTIP_REDEYE", "IDS_TOOLTIP_SKINMASK"};
    const char* keys[] = {"[B]", "[E]", "[S]"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& tool = page.m_tools.tools[i];
        EXPECT_EQ(tool.command, 211 + i);
        EXPECT_EQ(tool.toolTipText, keys[i] + Text(tips[i]));
        EXPECT_NE(Text(tips[i]), tips[i]) << "the text is in the dictionary";
        EXPECT_NE(tool.hotImage, tool.image);
    }
    EXPECT_EQ(page.m_tools.tools[0].panel, &page.m_blemish);
    EXPECT_EQ(page.m_tools.tools[1].panel, &page.m_redeye);
    EXPECT_EQ(page.m_tools.tools[2].panel, &page.m_skinMask);
    EXPECT_EQ(page.m_blemish.m_tool, app->m_blemishTool.get());
    EXPECT_EQ(page.m_skinMask.brush, app->m_pairBrush.get());
    for (CVCTRL::CSubPanel* panel : std::initializer_list<CVCTRL::CSubPanel*>{&page.m_blemish, &page.m_skinMask}) {
        EXPECT_NE(panel->m_hWnd, HWND{});
        EXPECT_FALSE(Visible(*panel)) << "until the tool is chosen";
    }
    EXPECT_EQ(app->m_blemishTool->m_notifyWnd, page.m_blemish.m_hWnd) << "each tool reports to its panel";
    EXPECT_EQ(app->m_pairBrush->m_notifyWnd, page.m_skinMask.m_hWnd);
    const std::vector<std::uint32_t> footer{2001, 2000, 2002};
    EXPECT_EQ(page.m_blemish.footerCommands, footer) << "apply, reset, cancel";

    // Choosing the blemish tool shows its panel under the icons and sends its command.
    const RECT icon = page.m_tools.tools[0].rect;
    const LPARAM at = MakePointLParam((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    platform::SendMessage(page.m_tools.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    platform::SendMessage(page.m_tools.m_hWnd, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_TRUE(Visible(page.m_blemish));
    EXPECT_EQ(page.m_tools.GetCheckedCommand(), 211);
    EXPECT_EQ(page.bottomPart.panels, std::vector<CVCTRL::CFixedHeightPanel*>{&page.m_prevNext});
    EXPECT_TRUE(Visible(page.m_prevNext.m_previous));
}

TEST_F(RightPanel, MakeoverOpensOnSkinDetailsAloneAndOpensOneSectionAtATime)
{
    Show(CRightPanel::kMakeoverPage);
    CRightPanel_Makeover& page = Panel().m_makeover;
    ExpectTitles(page, CRightPanel_Makeover::kSectionTitles);
    EXPECT_EQ(OpenSections(page), "100000");
    const auto& sections = page.scrollPart.accordion.sections;
    EXPECT_EQ(sections[0]->body.Current(), &page.m_skinDetails);
    EXPECT_EQ(sections[5]->body.Current(), &page.m_mouth);

    ClickTitle(*sections[5]);
    EXPECT_EQ(OpenSections(page), "000001") << "opening mouth closes skin details";
    ClickTitle(*sections[5]);
    EXPECT_EQ(OpenSections(page), "000000");

    // The application's reset brings the first section back.
    ClickTitle(*sections[2]);
    Panel().ResetAdjustPanels();
    Pump();
    EXPECT_EQ(OpenSections(page), "100000");
    EXPECT_EQ(page.scrollPart.bar.position, 0);
}

TEST_F(RightPanel, ReshapeOpensAllFourSectionsFaceFirst)
{
    Show(CRightPanel::kReshapePage);
    CRightPanel_Reshape& page = Panel().m_reshape;
    ExpectTitles(page, CRightPanel_Reshape::kSectionTitles);
    EXPECT_EQ(OpenSections(page), "1111");
    const auto& sections = page.scrollPart.accordion.sections;
    EXPECT_EQ(sections[0]->body.Current(), &page.m_face);
    EXPECT_EQ(sections[3]->body.Current(), &page.m_mouth);
    ClickTitle(*sections[1]);
    EXPECT_EQ(OpenSections(page), "1011") << "each section opens and closes by itself";
    EXPECT_EQ(page.topPart.panels, (std::vector<CVCTRL::CFixedHeightPanel*>{&page.m_navigator, &page.m_presets}));
    EXPECT_EQ(page.m_presetSource.manager, app.get());
}

TEST_F(RightPanel, ReturningToAPageReadsItsSlidersAgainAndPreviewsOnce)
{
    Show(CRightPanel::kMakeoverPage);
    Show(CRightPanel::kReshapePage);
    {
        life_lock hold(app->m_makeover.lock);
        app->m_makeover.values.redeye_darken = 30;
        app->m_makeover.values.pores = 40;
        app->m_makeover.values.teeth_whiten = 20;
    }
    LetTheViewsDeferredPreviewPass();
    main->previews = 0;
    Show(CRightPanel::kMakeoverPage);
    CRightPanel_Makeover& makeover = Panel().m_makeover;
    EXPECT_EQ(makeover.m_skinDetails.rows.Slider(1).value, 40);
    EXPECT_EQ(makeover.m_mouth.rows.Slider(1).value, 20);
    EXPECT_EQ(main->previews, 1) << "one preview, however many panels reloaded";
    makeover.m_tools.SetToolCheck(1, true, false);
    Pump();
    EXPECT_EQ(makeover.m_redeye.darken.slider.value, 30) << "the red-eye panel reads the record as it opens";
    {
        life_lock hold(app->m_makeover.lock);
        app->m_makeover.values.redeye_darken = 60;
    }
    Show(CRightPanel::kReshapePage);
    Show(CRightPanel::kMakeoverPage);
    EXPECT_EQ(makeover.m_redeye.darken.slider.value, 60) << "and again when the page shows with it open";

    {
        life_lock hold(app->m_reshape.lock);
        app->m_reshape.values.slim_nose = -25;
        app->m_reshape.values.slim_jaw = 15;
    }
    LetTheViewsDeferredPreviewPass();
    main->previews = 0;
    Show(CRightPanel::kReshapePage);
    CRightPanel_Reshape& reshape = Panel().m_reshape;
    EXPECT_EQ(reshape.m_nose.controls[0].slider.value, -25);
    EXPECT_EQ(reshape.m_face.controls[1].slider.value, 15);
    EXPECT_EQ(main->previews, 1);
}

TEST_F(RightPanel, TheApplicationRefreshesTheShownPageAndSwitchesTheSectionsOff)
{
    CRightPanel& panel = Panel();
    panel.RefreshCurrentPage(); // nothing shows yet
    panel.EnableAdjustSections(false);
    Show(CRightPanel::kKeyPointPage);
    app->m_keyPointTool->m_notifyWnd = 0;
    panel.RefreshCurrentPage();
    EXPECT_EQ(app->m_keyPointTool->m_notifyWnd, panel.m_keyPoint.m_guide.m_hWnd);

    Show(CRightPanel::kMakeoverPage);
    const HWND sections = panel.m_makeover.scrollPart.accordion.m_hWnd;
    EXPECT_TRUE(platform::IsWindowEnabled(sections));
    panel.EnableAdjustSections(false);
    EXPECT_FALSE(platform::IsWindowEnabled(sections)) << "while a tool of the strip is on";
    panel.EnableAdjustSections(true);
    EXPECT_TRUE(platform::IsWindowEnabled(sections));
}

TEST_F(RightPanel, ReshapeOffersNoSaveAsInTheHostDialogRun)
{
    app->m_step = 4;
    app->m_filterMode = CMVMorvaneApp::kFilterRun;
    Show(CRightPanel::kReshapePage);
    app->m_filterMode = 0;
    CRightPanel_Reshape& page = Panel().m_reshape;
    EXPECT_EQ(page.m_prevNext.m_next.GetWindowText(), Text("IDS_SAVEAS"));
    EXPECT_FALSE(Visible(page.m_prevNext.m_next));
    EXPECT_TRUE(Visible(page.m_prevNext.m_previous));
}

TEST_F(RightPanel, ReshapeOffersSaveAsOnTheDesktop)
{
    app->m_step = 4;
    Show(CRightPanel::kReshapePage);
    CRightPanel_Reshape& page = Panel().m_reshape;
    EXPECT_EQ(page.m_prevNext.m_next.GetWindowText(), Text("IDS_SAVEAS"));
    EXPECT_TRUE(Visible(page.m_prevNext.m_next));
}

} // namespace
