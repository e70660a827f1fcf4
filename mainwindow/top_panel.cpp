#include "mainwindow/top_panel.h"

#include <climits>
#include <utility>

#include "app/morvane_app.h"
#include "foundation/diagnostics.h"
#include "foundation/dictionary.h"
#include "platform/appkit/static.h"
#include "uiframework/display_context.h"
#include "uiframework/ui_texts.h"

namespace {

constexpr char kDeviceSource[] = "CTopPanel::CreateDeviceResources";
constexpr char kLinkSource[] = "CTopPanel::OpenDownloadPage";
constexpr std::int32_t kPanelFont = 0;
constexpr std::int32_t kBatchFont = 5;
constexpr std::int32_t kLinkFont = 3;
constexpr std::int32_t kPluginButtonFont = 1;
constexpr int kMakeoverStep = 3;
constexpr int kReshapeStep = 4;

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

std::string Shortcut(UINT key, UINT modifier1 = 0, UINT modifier2 = 0)
{
    return CVCTRL::GetShortcutText(key, modifier1, modifier2);
}

// An empty rectangle is a control the mode does not place; the link may be placed with no
// width while it has no text, so that it grows leftwards from its place once it has one.
void Place(HWND window, const RECT& r)
{
    if (window && (r.right != 0 || r.bottom != 0))
        platform::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}

void Show(HWND window, bool show)
{
    if (window)
        platform::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND window, bool enable)
{
    if (!window || platform::IsWindowEnabled(window) == enable)
        return;
    platform::EnableWindow(window, enable);
    platform::InvalidateRect(window, nullptr, false);
}

void AddGroupStyle(HWND window)
{
    if (window)
        platform::SetWindowLongPtr(window, GWL_STYLE, platform::GetWindowLongPtr(window, GWL_STYLE) | WS_GROUP);
}

} // namespace

CTopPanel::CTopPanel() { m_link.linkStyle = 1; }

int CTopPanel::GetDefaultSize(const CVCTRL::UI_METRICS* metrics) { return TopBarHeight(TopBarMetrics(metrics)); }

bool CTopPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CDockablePanel::OnInitWindow(metrics, scheme))
        return false;
    // The children take the panel's font when they are made.
    fontIndex = kPanelFont;
    m_logo = CVCTRL::LoadDpiAwareImage(CVCTRL::GetIconCache(), "icon_toppanel_icon");
    const CMVMorvaneApp* app = GetMorvaneApp();
    m_pluginMode = app && app->m_filterMode == CMVMorvaneApp::kFilterRun;
    if (!CreateChildren())
        return false;

    m_batch.fontIndex = kBatchFont;
    m_link.fontIndex = kLinkFont;
    m_firstArrow.fontIndex = m_secondArrow.fontIndex = kPanelFont;
    if (m_pluginMode)
        m_ok.fontIndex = m_cancel.fontIndex = kPluginButtonFont;
    // Tab stops: the file and edit buttons, the tabs, then the rest.
    for (HWND start : {m_open.m_hWnd, m_fitting.m_hWnd, m_firstArrow.m_hWnd})
        AddGroupStyle(start);
    for (HWND window : {m_open.m_hWnd, m_save.m_hWnd, m_saveAs.m_hWnd, m_batch.m_hWnd})
        Show(window, !m_pluginMode);
    for (HWND window : {m_ok.m_hWnd, m_cancel.m_hWnd})
        Show(window, m_pluginMode);

    UpdateButtons();
    platform::SetTimer(m_hWnd, kVersionTimer, kVersionTimerPeriod);
    return true;
}

bool CTopPanel::CreateChildren()
{
    const HWND self = m_hWnd;
    const RECT textButton{0, 0, 80, 22}, imageButton{0, 0, 32, 22};
    if (!m_ok.Create(Text("IDS_OK"), textButton, self, kOkId) ||
        !m_cancel.Create(Text("IDS_CANCEL"), textButton, self, kCancelId))
        return false;

    struct ImageButton {
        CVCTRL::CImagePushButton* button;
        const char* picture;
        int id;
        std::string tooltip;
    };
    const ImageButton images[] = {
        {&m_open, "open", kOpenId, TopBarTooltip(Shortcut('O', VK_CONTROL), Text("IDS_TOOLTIP_OPENFILE"), false)},
        {&m_save, "save", kSaveId, TopBarTooltip(Shortcut('S', VK_CONTROL), Text("IDS_SAVE"), false)},
        {&m_saveAs, "save_as", kSaveAsId, TopBarTooltip(Shortcut('S', VK_CONTROL, VK_SHIFT), Text("IDS_SAVEAS"), true)},
        {&m_undo, "undo", kUndoId, TopBarTooltip(Shortcut('Z', VK_CONTROL), Text("IDS_UNDO"), false)},
        {&m_redo, "redo", kRedoId, TopBarTooltip(Shortcut('Y', VK_CONTROL), Text("IDS_REDO"), false)},
        {&m_help, "help", kHelpId, TopBarTooltip(Shortcut(VK_F1), Text("IDS_HELP"), true)},
        {&m_about, "about", kAboutId, TopBarTooltip("", Text("IDS_ABOUT"), true)},
    };
    for (const ImageButton& b : images) {
        if (!b.button->Create(b.picture, imageButton, self, b.id))
            return false;
        CVCTRL::CBaseButton::SetToolTipText(b.button, b.tooltip);
    }
    if (!m_pluginMode) {
        if (!m_plugin.Create("plugin", imageButton, self, kPluginId))
            return false;
        CVCTRL::CBaseButton::SetToolTipText(&m_plugin, TopBarTooltip("", Text("IDS_TOOLTIP_INSTALLPLUGIN"), true));
    }

    if (!m_batch.Create(TopBarTooltip("", Text("IDS_BATCH"), true), textButton, self, kBatchId))
        return false;

    if (!m_link.Create("", textButton, self, kLinkId))
        return false;
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !app->UpdateNewVersionTooltip(&m_link))
        Show(m_link.m_hWnd, false);

    const RECT tab{0, 0, 100, 24}, arrow{0, 0, 20, 22};
    const UINT arrowStyle = SS_CENTER | SS_CENTERIMAGE;
    return m_fitting.Create(Text("IDS_STEP_FITTING"), tab, self, kFittingId) &&
           m_makeover.Create(Text("IDS_STEP_MAKEOVER"), tab, self, kMakeoverId) &&
           m_reshape.Create(Text("IDS_STEP_RESHAPE"), tab, self, kReshapeId) &&
           m_firstArrow.Create(">", arrowStyle, arrow, self, kFirstArrowId) &&
           m_secondArrow.Create(">", arrowStyle, arrow, self, kSecondArrowId);
}

TOP_BAR_TEXT_WIDTHS CTopPanel::MeasureTexts(const CVCTRL::UI_METRICS* metrics)
{
    TOP_BAR_TEXT_WIDTHS w;
    w.batch = m_batch.m_hWnd ? m_batch.CalcTextWidth(metrics, nullptr) : 0;
    w.fitting = m_fitting.m_hWnd ? m_fitting.CalcTextWidth(metrics, nullptr) : 0;
    w.makeover = m_makeover.m_hWnd ? m_makeover.CalcTextWidth(metrics, nullptr) : 0;
    w.reshape = m_reshape.m_hWnd ? m_reshape.CalcTextWidth(metrics, nullptr) : 0;
    w.link = m_link.m_hWnd ? m_link.CalcTextWidth(metrics, nullptr) : 0;
    return w;
}

void CTopPanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics)
{
    CDockablePanel::OnLayout(width, height, metrics);
    const TOP_BAR_LAYOUT l = ComputeTopBarLayout(TopBarMetrics(metrics), width, height, m_pluginMode, MeasureTexts(metrics));
    m_logoRect = l.logo;
    const std::pair<CVCTRL::CBaseWnd*, RECT> places[] = {
        {&m_open, l.open},       {&m_save, l.save},         {&m_saveAs, l.saveAs},
        {&m_undo, l.undo},       {&m_redo, l.redo},         {&m_help, l.help},
        {&m_about, l.about},     {&m_plugin, l.plugin},     {&m_batch, l.batch},
        {&m_ok, l.ok},           {&m_cancel, l.cancel},     {&m_fitting, l.fitting},
        {&m_firstArrow, l.firstArrow}, {&m_makeover, l.makeover}, {&m_secondArrow, l.secondArrow},
        {&m_reshape, l.reshape}, {&m_link, l.link},
    };
    for (const auto& [window, r] : places)
        Place(window->m_hWnd, r);
}

void CTopPanel::UpdateButtons()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !m_hWnd)
        return;
    TOP_BAR_STATE state;
    state.step = app->m_step;
    state.modified = app->IsModified();
    state.faces = app->m_faces.GetCount();
    state.pluginMode = m_pluginMode;
    state.canUndo = app->CanUndo();
    state.canRedo = app->CanRedo();
    const TOP_BAR_BUTTONS b = DecideTopBarButtons(state);

    for (HWND always : {m_open.m_hWnd, m_batch.m_hWnd, m_help.m_hWnd, m_about.m_hWnd, m_link.m_hWnd})
        Enable(always, true);
    Enable(m_save.m_hWnd, b.saveEnabled);
    Enable(m_saveAs.m_hWnd, b.saveAsEnabled);
    Enable(m_undo.m_hWnd, b.undoEnabled);
    Enable(m_redo.m_hWnd, b.redoEnabled);
    Enable(m_fitting.m_hWnd, b.fittingEnabled);
    Enable(m_firstArrow.m_hWnd, b.firstArrowEnabled);
    Enable(m_makeover.m_hWnd, b.makeoverEnabled);
    Enable(m_secondArrow.m_hWnd, b.secondArrowEnabled);
    Enable(m_reshape.m_hWnd, b.reshapeEnabled);
    if (m_pluginMode) {
        Show(m_batch.m_hWnd, false);
        Show(m_ok.m_hWnd, b.okShown);
    } else {
        Show(m_batch.m_hWnd, b.batchShown);
    }
    CVCTRL::CTextRadioButton* tabs[] = {&m_fitting, &m_makeover, &m_reshape};
    if (b.checkedTab != kTabNone && tabs[b.checkedTab]->m_hWnd)
        tabs[b.checkedTab]->SetCheck(true);
}

LRESULT CTopPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        OnCommand(LOWORD(wParam));
        return 0;
    }
    if (message == WM_TIMER && wParam == kVersionTimer) {
        OnVersionTimer();
        return 0;
    }
    return CDockablePanel::WindowProc(message, wParam, lParam);
}

void CTopPanel::OnCommand(int id)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    if (const unsigned command = TopBarCommand(id)) {
        app->OnAppCommand(command);
        return;
    }
    switch (id) {
    case kCancelId:
        if (const HWND main = app->GetMainHwnd())
            platform::SendMessage(main, WM_CLOSE, 0, 0);
        return;
    case kLinkId: OpenDownloadPage(); return;
    case kFittingId:
    case kMakeoverId:
    case kReshapeId: {
        const int step = id == kFittingId ? FittingTabStep(app->m_highestStep)
                                          : id == kMakeoverId ? kMakeoverStep : kReshapeStep;
        app->GoToStep(step);
        // The tab pressed is checked already; a refused step puts the check back.
        UpdateButtons();
        return;
    }
    default: return;
    }
}

void CTopPanel::OnVersionTimer()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !m_link.m_hWnd || !app->UpdateNewVersionTooltip(&m_link))
        return;
    m_link.FitToText(GetMetrics(), false, 0, INT_MAX);
    Show(m_link.m_hWnd, true);
    platform::KillTimer(m_hWnd, kVersionTimer);
}

void CTopPanel::OpenDownloadPage()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    // The address format is a setting: only a web page reaches the browser.
    const std::string address = app->GetPageAddress("download");
    if (!IsWebPageAddress(address)) {
        ReportError(kLinkSource, "Refused to open \"%s\": not an http or https address", address.c_str());
        return;
    }
    if (!app->OpenPage("download"))
        ReportError(kLinkSource, "Could not open \"%s\" in the browser", address.c_str());
}

HRESULT CTopPanel::CreateDeviceResources()
{
    if (HRESULT hr = CDockablePanel::CreateDeviceResources(); Failed(hr))
        return CVCTRL::ReportButtonFailure(kDeviceSource, hr, "super");
    if (HRESULT hr = CVCTRL::CreateButtonRenderer(device, m_iconRenderer, m_drawingContext); Failed(hr))
        return CVCTRL::ReportButtonFailure(kDeviceSource, hr, "iconRenderer");
    const CVCTRL::DISPLAY_CONTEXT* display = GetContextInUse();
    CVCTRL::SetButtonRendererColor(m_iconRenderer, display && display->profile ? &display->profile->colorContext : nullptr);
    return S_OK;
}

void CTopPanel::DiscardDeviceResources()
{
    m_iconRenderer.DiscardDeviceResources();
    m_drawingContext.reset();
    CDockablePanel::DiscardDeviceResources();
}

void CTopPanel::OnColorContextChanged(const CWICColorContext* displayContext)
{
    CVCTRL::SetButtonRendererColor(m_iconRenderer, displayContext);
}

void CTopPanel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                               const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    CDockablePanel::FillBackground(dc, width, height, update, metrics, scheme);
    DrawLogo(dc);
}

void CTopPanel::DrawLogo(platform::gfx::RenderTarget* dc)
{
    // A picture without its 96-DPI step has nothing to scale from.
    if (!dc || !m_logo || !m_logo->Get(96))
        return;
    const int width = m_logoRect.right - m_logoRect.left, height = m_logoRect.bottom - m_logoRect.top;
    const CVCTRL::__DPIAWAREBITMAP* step = m_logo->Find(GetMetrics()->dpiX);
    if (width <= 0 || height <= 0 || !step || !step->bitmap)
        return;
    const auto source = AsBitmapSource(step->bitmap);
    if (m_iconRenderer.GetSource() != source && Failed(m_iconRenderer.SetBitmap(source)))
        return;
    if (Failed(m_iconRenderer.SetOutputSize(float(width), float(height))) || !m_iconRenderer.GetOutput())
        return;
    dc->DrawImage(*m_iconRenderer.GetOutput(), {float(m_logoRect.left), float(m_logoRect.top)},
                  platform::gfx::InterpolationMode::Linear);
}
