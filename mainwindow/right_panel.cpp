#include "mainwindow/right_panel.h"

#include <string>
#include <type_traits>
#include <utility>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "uiframework/dpi_aware_image.h"

namespace {

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

// The main window's after view, which the navigators follow and the panels preview on.
CVCTRL::CImageWnd* CurrentView()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    IMainWindow* main = app ? app->GetMainWindow() : nullptr;
    return main ? main->GetAfterView() : nullptr;
}

// What every page does first, after the three parts are made: the navigator section on top,
// following the current view and filled from it at once.
void StartPage(CVCTRL::CDockablePanelChild_3Part& page, CVCTRL::CNaviPanel& navigator)
{
    page.topPart.AddPanel(&navigator);
    CVCTRL::CImageWnd* view = CurrentView();
    if (view && navigator.m_view != view) {
        navigator.m_view = view;
        if (view->m_hWnd) {
            view->NotifyNavigators(CVCTRL::kNaviUpdated);
            view->NotifyNavigators(CVCTRL::kNaviViewChanged);
        }
    }
    navigator.FitToBody();
}

// The live records the retouch panels write and the change codes beside them: the
// application's, or (in a program without one) records of their own that nothing reads.
template <auto Member>
auto& AppRecord()
{
    using Record = std::remove_reference_t<decltype(std::declval<CMVMorvaneApp&>().*Member)>;
    static Record unused{};
    CMVMorvaneApp* app = GetMorvaneApp();
    return app ? app->*Member : unused;
}

ADJUST_PARAM_MAKEOVER& LiveMakeover() { return AppRecord<&CMVMorvaneApp::m_makeover>(); }
std::int32_t& MakeoverCode() { return AppRecord<&CMVMorvaneApp::m_makeoverControl>(); }
ADJUST_PARAM_RESHAPE& LiveReshape() { return AppRecord<&CMVMorvaneApp::m_reshape>(); }
std::int32_t& ReshapeCode() { return AppRecord<&CMVMorvaneApp::m_reshapeControl>(); }

// The section titles' texts into the accordion, each showing its panel.
template <std::size_t N, class Panels>
void AddSections(CVCTRL::CScrollAccordionPanelHost& scroll, const std::array<const char*, N>& titles,
                 const Panels& panels)
{
    for (std::size_t i = 0; i < N; ++i)
        scroll.AddSection(panels[i], Text(titles[i]).c_str());
}

} // namespace

// ---- key points ----

CRightPanel_KeyPoint::CRightPanel_KeyPoint(CRightPanel* owner) : CDockablePanelChild_3Part(true, false), owner_(owner)
{
}

bool CRightPanel_KeyPoint::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
        return false;
    StartPage(*this, m_navigator);
    scrollPart.SetContentWnd(&m_guide);
    return true;
}

void CRightPanel_KeyPoint::OnActivate()
{
    owner_->SetToolsPanel(nullptr);
    m_guide.OnAfterLayout();
}

// ---- face points ----

CRightPanel_FacePoint::CRightPanel_FacePoint(CRightPanel* owner) : CDockablePanelChild_3Part(true, true), owner_(owner)
{
}

bool CRightPanel_FacePoint::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
        return false;
    StartPage(*this, m_navigator);
    scrollPart.SetContentWnd(&m_guide);
    bottomPart.ReplacePanels(&m_prevNext);
    // The way back to the key points is the top bar's, never this strip's.
    if (m_prevNext.m_previous.m_hWnd)
        platform::ShowWindow(m_prevNext.m_previous.m_hWnd, SW_HIDE);
    return true;
}

void CRightPanel_FacePoint::OnActivate() { m_guide.OnAfterLayout(); }

// ---- make-over ----

CRightPanel_Makeover::CRightPanel_Makeover(CRightPanel* owner)
    : CDockablePanelChild_3Part(false, true),
      m_presetSource(GetMorvaneApp()),
      m_redeye(&LiveMakeover(), &MakeoverCode()),
      m_skinDetails(LiveMakeover(), MakeoverCode()),
      m_skinColor(LiveMakeover(), MakeoverCode()),
      m_faceContour(LiveMakeover(), MakeoverCode()),
      m_eye(LiveMakeover(), MakeoverCode()),
      m_eyebrow(LiveMakeover(), MakeoverCode()),
      m_mouth(LiveMakeover(), MakeoverCode()),
      owner_(owner)
{
}

void CRightPanel_Makeover::BindToolPanels()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    if (CVCTRL::IMGWND_TOOL::CBlemishTool* tool = app->m_blemishTool.get()) {
        m_blemish.SetTool(tool);
        if (m_blemish.m_hWnd)
            m_blemish.UpdateControls();
        tool->m_notifyWnd = m_blemish.m_hWnd;
    }
    if (CVCTRL::IMGWND_TOOL::CPairBrushTool* brush = app->m_pairBrush.get()) {
        m_skinMask.SetTool(brush);
        if (m_skinMask.m_hWnd)
            m_skinMask.UpdateFromTool();
        brush->m_notifyWnd = m_skinMask.m_hWnd;
    }
}

bool CRightPanel_Makeover::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
        return false;
    StartPage(*this, m_navigator);
    topPart.AddPanel(&m_tools);
    topPart.AddPanel(&m_presets);

    // The tools talk to their panels through window handles, so the panels are made (hidden,
    // inside the strip) before they are bound, not when the strip first shows them.
    if (m_tools.m_hWnd) {
        RECT strip{};
        platform::GetClientRect(m_tools.m_hWnd, strip);
        for (CVCTRL::CSubPanel* panel : std::initializer_list<CVCTRL::CSubPanel*>{&m_blemish, &m_skinMask})
            if (!panel->m_hWnd)
                panel->Create(0, 0, strip.right, m_tools.m_hWnd);
    }
    BindToolPanels();

    CVCTRL::CSubPanel* const panels[] = {&m_blemish, &m_redeye, &m_skinMask};
    for (std::size_t i = 0; i < kTools.size(); ++i) {
        const TOOL_ENTRY& entry = kTools[i];
        CVCTRL::CImageCache* icons = CVCTRL::GetIconCache();
        const std::string name = std::string("icon_") + entry.image;
        // A tool without pictures is refused by the strip; the others still join.
        m_tools.AddTool(CVCTRL::LoadDpiAwareImage(icons, name), CVCTRL::LoadDpiAwareImage(icons, name + "_hot"),
                        entry.command, panels[i], entry.key + Text(entry.tooltip));
    }
    owner_->SetToolsPanel(&m_tools);
    m_navigator.FitToBody();

    // Exclusive sections: only skin details starts open.
    AddSections(scrollPart, kSectionTitles, AdjustPanels());
    bottomPart.AddPanel(&m_prevNext);
    return true;
}

void CRightPanel_Makeover::OnActivate()
{
    owner_->SetToolsPanel(&m_tools);
    // The live record may have changed while another page showed (an undo, a preset, another
    // face): every slider reads it again, and the view previews the result once, at the end.
    m_redeye.Refresh(false);
    for (CSliderSubPanel* panel : AdjustPanels())
        panel->Refresh(panel == &m_mouth);
}

// ---- reshape ----

CRightPanel_Reshape::CRightPanel_Reshape(CRightPanel* owner)
    : CDockablePanelChild_3Part(true, true),
      m_presetSource(GetMorvaneApp()),
      m_eye(&LiveReshape(), &ReshapeCode()),
      m_nose(&LiveReshape(), &ReshapeCode()),
      m_mouth(&LiveReshape(), &ReshapeCode()),
      m_face(&LiveReshape(), &ReshapeCode()),
      owner_(owner)
{
}

bool CRightPanel_Reshape::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
        return false;
    StartPage(*this, m_navigator);
    topPart.AddPanel(&m_presets);
    const std::array<CSliderSubPanel*, 4> panels{&m_face, &m_eye, &m_nose, &m_mouth};
    AddSections(scrollPart, kSectionTitles, panels);
    bottomPart.AddPanel(&m_prevNext);
    // A filter run for the host's dialog ends with the host's OK, not with a file.
    const CMVMorvaneApp* app = GetMorvaneApp();
    if (app && app->m_filterMode == CMVMorvaneApp::kFilterRun && m_prevNext.m_next.m_hWnd)
        platform::ShowWindow(m_prevNext.m_next.m_hWnd, SW_HIDE);
    return true;
}

void CRightPanel_Reshape::OnActivate()
{
    // As on the make-over page: every slider from the live record, one preview at the end.
    for (CSliderSubPanel* panel : std::initializer_list<CSliderSubPanel*>{&m_eye, &m_nose, &m_mouth})
        panel->Refresh(false);
    m_face.Refresh(true);
}

// ---- the panel ----

CRightPanel::CRightPanel() = default;

bool CRightPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanel::OnInitWindow(metrics, scheme))
        return false;
    platform::SetWindowPos(m_hWnd, 0, 0, 0, metrics->ScaleX(kWidth), 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (CVCTRL::CDockablePanelChild* page :
         std::initializer_list<CVCTRL::CDockablePanelChild*>{&m_keyPoint, &m_facePoint, &m_makeover, &m_reshape})
        AddChild(page);
    return true;
}

void CRightPanel::RefreshCurrentPage()
{
    if (currentPage >= 0 && currentPage < std::int64_t(pages.size()))
        if (CVCTRL::CDockablePanelChild* page = pages[std::size_t(currentPage)]; page->m_hWnd)
            page->OnActivate();
}

void CRightPanel::EnableAdjustSections(bool enable)
{
    if (const HWND sections = m_makeover.scrollPart.accordion.m_hWnd)
        platform::EnableWindow(sections, enable);
}

void CRightPanel::ResetAdjustPanels()
{
    for (CVCTRL::CDockablePanelChild_3Part* page : {static_cast<CVCTRL::CDockablePanelChild_3Part*>(&m_makeover),
                                                    static_cast<CVCTRL::CDockablePanelChild_3Part*>(&m_reshape)})
        if (page->m_hWnd)
            page->scrollPart.ShowFirstSection();
}

void CRightPanel::EnablePresetApply(bool enable)
{
    m_makeover.m_presets.EnableApply(enable);
    m_reshape.m_presets.EnableApply(enable);
}
