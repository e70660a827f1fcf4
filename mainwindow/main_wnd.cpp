#include "mainwindow/main_wnd.h"

#include <filesystem>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/ipc/host_window.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/window.h"
#include "uiframework/display_context.h"
#include "uiframework/ui_texts.h"

using namespace CVCTRL;

namespace {

// The empty state's text sizes (96 DPI) and colour-scheme entries.
constexpr int kOpenTextSize96 = 30;
constexpr std::int32_t kOpenTextColor = 22;
constexpr int kStepTextSize96 = 16;
constexpr std::int32_t kStepTextColor = 42;

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

bool IsPluginMode(const CMVMorvaneApp* app) { return app && app->m_filterMode == CMVMorvaneApp::kFilterRun; }

// The application back at no step (previous -1, highest 0), told to the main window.
void ResetApplicationStep(CMVMorvaneApp* app, HWND main)
{
    if (!app || app->m_step == 0)
        return;
    app->m_previousStep = -1;
    app->m_highestStep = 0;
    app->m_step = 0;
    platform::SendMessage(main, WM_APP_STATE_CHANGED, 0, 0);
}

} // namespace

CMainWnd::CMainWnd(bool acceptDroppedFiles) : CEditorMainWnd(acceptDroppedFiles, 0)
{
    minTrackSize = kMinWindowSize;
    m_emptyHotRect = kHotRect;
    m_rightPanel.minTrackSize.x = kRightPanelMinWidth;
    m_rightPanel.maxTrackSize.x = kRightPanelMaxWidth;
}

CMainWnd::~CMainWnd()
{
    // The panels are members of this class: the window and its children go while they live.
    if (m_hWnd)
        DestroyWindow();
}

bool CMainWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CEditorMainWnd::OnInitWindow(metrics, scheme))
        return false;
    DockPanel(kDockTop, &m_topPanel, false);
    bars[kDockTop].ShowPanel();

    CMVMorvaneApp* app = GetMorvaneApp();
    if (IsPluginMode(app)) {
        // The host's layer comes next; there is no photo browser in this mode.
        ResetApplicationStep(app, m_hWnd);
        SetEmpty(0);
        return true;
    }
    DockPanel(kDockBottom, &m_bottomPanel, true);
    if (!app || app->m_bottomPanelDock)
        bars[kDockBottom].ShowPanel();
    RestoreBrowserFolders();

    ResetApplicationStep(app, m_hWnd);
    m_displayArea.m_beforeView.SetColorProfile(nullptr);
    m_displayArea.m_afterView.SetColorProfile(nullptr);
    SetEmpty(1);
    return true;
}

void CMainWnd::RestoreBrowserFolders()
{
    CPhotoBrowser& browser = m_bottomPanel.m_photoBrowser;
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!browser.m_hWnd || !app)
        return;
    CFolderComboBox& box = browser.folderBox;
    int accepted = 0;
    box.silent = 1;
    // The oldest first, so that the newest ends at the front of the box's history.
    for (auto folder = app->m_browserFolders.rbegin(); folder != app->m_browserFolders.rend(); ++folder)
        accepted += box.SetFolder(*folder) ? 1 : 0;
    box.silent = 0;
    if (accepted > 0)
        platform::SendMessage(browser.m_hWnd, WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(kBrowserFolderBoxId, CBN_SELCHANGE)),
                              static_cast<LPARAM>(box.m_hWnd));
    else
        box.SetFolder(app->m_lastOpenFolder.string());
}

void CMainWnd::SetEmpty(int empty)
{
    CEditorMainWnd::SetEmpty(empty);
    const ImageWndPreviewFunc function = empty ? nullptr : m_previewFunction;
    m_displayArea.m_previewCallback = function;
    m_displayArea.m_afterView.m_previewCallback = function;
}

void CMainWnd::OpenImage(const std::string& path)
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->OpenImage(path, false);
}

void CMainWnd::SetupHotAreas()
{
    m_hotAreaTool.ClearAreas();
    RECT area = kHotRect;
    if (const UI_METRICS* metrics = GetMetrics())
        ScaleRect(area, metrics->dpiX, metrics->dpiY);
    m_hotAreaTool.AddArea(area);
}

void CMainWnd::SetupEmptyTexts()
{
    m_showTextTool.RemoveAll();
    const UI_METRICS* metrics = GetMetrics();
    const auto add = [&](RECT area, int size96, const char* key, std::int32_t color) {
        int size = size96;
        if (metrics) {
            ScaleRect(area, metrics->dpiX, metrics->dpiY);
            size = metrics->ScaleY(size96);
        }
        m_showTextTool.AddText(area, size, Text(key), color);
    };
    add(kOpenTextRect, kOpenTextSize96, "IDS_OPENIMAGE", kOpenTextColor);
    RECT step = kFirstStepTextRect;
    for (const char* key : {"IDS_STEP_FITTING", "IDS_STEP_MAKEOVER", "IDS_STEP_RESHAPE"}) {
        add(step, kStepTextSize96, key, kStepTextColor);
        step.left += kStepTextSpacing;
        step.right += kStepTextSpacing;
    }
}

void CMainWnd::BuildMenus()
{
    CEditorMainWnd::BuildMenus();
    m_editMenu.AppendMenu(MF_SEPARATOR);
    m_editMenu.AppendMenu(MF_STRING, 206, Text("IDS_STEP_FITTING"));
    m_editMenu.AppendMenu(MF_STRING, 207, Text("IDS_STEP_MAKEOVER"));
    m_editMenu.AppendMenu(MF_STRING, 208, Text("IDS_STEP_RESHAPE"));
    m_editMenu.AppendMenu(MF_SEPARATOR);
    m_editMenu.AppendMenu(MF_STRING, 209, Text("IDS_TOOLTIP_PREVIOUS"));
    m_editMenu.AppendMenu(MF_STRING, 210, Text("IDS_TOOLTIP_NEXT"));
}

void CMainWnd::OnInitMenuPopup(platform::appkit::CMenu* popup)
{
    CEditorMainWnd::OnInitMenuPopup(popup);
    if (popup == &m_fileMenu)
        UpdateFileMenu();
    else if (popup == &m_editMenu)
        RebuildEditMenu();
}

void CMainWnd::UpdateFileMenu()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    const bool modified = app && app->IsModified();
    const bool photo = app && app->m_step != 0;
    m_fileMenu.EnableMenuItem(102, MF_BYCOMMAND | (modified ? MF_ENABLED : MF_GRAYED));
    m_fileMenu.EnableMenuItem(103, MF_BYCOMMAND | (photo ? MF_ENABLED : MF_GRAYED));
    m_fileMenu.EnableMenuItem(104, MF_BYCOMMAND | (photo ? MF_ENABLED : MF_GRAYED));
}

void CMainWnd::RebuildEditMenu()
{
    using platform::appkit::CMenu;
    CMenu& menu = m_editMenu;
    // What follows "next step" is made anew each time the menu opens.
    int last = menu.GetMenuItemCount() - 1;
    while (last >= 0 && menu.GetMenuItemID(last) != 210)
        --last;
    if (last < 0)
        return;
    while (menu.GetMenuItemCount() > last + 1)
        menu.DeleteMenu(static_cast<UINT>(last + 1), MF_BYPOSITION);

    CMVMorvaneApp* app = GetMorvaneApp();
    const int step = app ? app->m_step : 0;
    const bool faces = app && app->m_faces.GetCount() > 0;
    const auto item = [&](UINT id, const char* key, bool ellipsis, const std::string& shortcut) {
        // The tool texts are tooltips, which carry a leading space.
        std::string label = Text(key);
        label.erase(0, label.find_first_not_of(' '));
        menu.AppendMenu(MF_STRING, id, GetMenuItemTextWithShortcut(label, shortcut.c_str(), ellipsis));
    };
    if (step > 2) {
        menu.AppendMenu(MF_SEPARATOR);
        item(202, "IDS_PRESETSPANEL_TOOLTIP_RESET", false, GetShortcutText(VK_F5, 0, 0));
        menu.AppendMenu(MF_SEPARATOR);
        item(204, "IDS_PRESETSPANEL_TOOLTIP_CREATE", true, GetShortcutText('P', 0, 0));
        item(205, "IDS_MANAGE_PRESETS", true, GetShortcutText('P', VK_CONTROL, 0));
    }
    if (step == 3) {
        menu.AppendMenu(MF_SEPARATOR);
        item(211, "IDS_TOOLTIP_BLEMISH", false, GetShortcutText('B', 0, 0));
        item(212, "IDS_TOOLTIP_REDEYE", false, GetShortcutText('E', 0, 0));
        item(213, "IDS_TOOLTIP_SKINMASK", false, GetShortcutText('S', 0, 0));
    }

    const auto enable = [&](UINT id, bool on) { menu.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(200, app && app->CanUndo());
    enable(201, app && app->CanRedo());
    enable(206, step > 0);
    enable(207, step > 0 && faces);
    enable(208, step > 0 && faces);
    menu.CheckMenuRadioItem(206, 208, step == 3 ? 207 : step == 4 ? 208 : 206, MF_BYCOMMAND);
    enable(209, step == 3 || step == 4);
    enable(210, step >= 1 && step <= 3 && faces);
}

void CMainWnd::DockAndShow(int side, CDockablePanel& panel, bool resizable)
{
    DockPanel(side, &panel, resizable);
    bars[side].ShowPanel();
}

void CMainWnd::Detach(int side)
{
    CDockablePanel* previous = bars[side].SetPanel(nullptr);
    if (previous && previous->m_hWnd)
        platform::ShowWindow(previous->m_hWnd, SW_HIDE);
    RecalcLayout();
}

void CMainWnd::LeaveToNoPhoto()
{
    // One view again: the before view hidden, the after view's tags cleared, the button checked.
    if (m_displayArea.m_layout == kIdaLeftRight || m_displayArea.m_layout == kIdaTopBottom)
        m_displayArea.SetLayout(kIdaSingle);
    if (CMVMorvaneApp* app = GetMorvaneApp()) {
        if (app->m_beforeNavigator)
            m_displayArea.m_beforeView.RemoveTool(app->m_beforeNavigator.get());
        if (app->m_afterNavigator)
            m_displayArea.m_afterView.RemoveTool(app->m_afterNavigator.get());
    }
    if (m_currentView)
        m_currentView->ShowTags(0);
    Detach(kDockRight);
    if (m_displayArea.m_bar.m_hWnd)
        platform::EnableWindow(m_displayArea.m_bar.m_hWnd, false);
}

void CMainWnd::OnStateChanged()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !m_hWnd)
        return;
    const int step = app->m_step;
    if (app->m_previousStep == 0) {
        DockAndShow(kDockRight, m_rightPanel, true);
        if (m_displayArea.m_bar.m_hWnd)
            platform::EnableWindow(m_displayArea.m_bar.m_hWnd, true);
    }
    const bool hasFace = app->GetCurrentFace() != nullptr;
    if (hasFace && !bars[kDockLeft].panel)
        DockAndShow(kDockLeft, m_leftPanel, false);
    if (!hasFace || step <= 1)
        Detach(kDockLeft);
    if (step >= 1 && step <= 4)
        m_rightPanel.ShowChild(step - 1);
    else if (step == 0)
        LeaveToNoPhoto();
    m_topPanel.UpdateButtons();
    FocusDefaultCtrl();
}

bool CMainWnd::OnClose()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (app && !IsPluginMode(app)) {
        app->m_bottomPanelDock = bars[kDockBottom].state == kBarDocked ? 1 : 0;
        const CFolderComboBox& box = m_bottomPanel.m_photoBrowser.folderBox;
        if (!box.groups.empty())
            app->m_browserFolders.assign(box.groups[0].begin(), box.groups[0].end());
        if (!app->AskToSaveChanges())
            return false;
    }
    if ((app && app->m_filterMode != NS_PSFILTER::kModeNone) || m_owner) {
        // The host gets its window back before this one goes. A host of a filter run is
        // another program's window: the desktop is asked to activate it.
        if (m_owner) {
            platform::EnableWindow(m_owner, true);
            platform::SetWindowPos(m_owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        if (app && app->m_hostWindow)
            platform::ActivateHostWindow(app->m_hostWindow);
        platform::ShowWindow(m_hWnd, SW_HIDE);
    }
    if (app)
        app->CloseImage();
    return true;
}

void CMainWnd::FitThumbsToFaceCount()
{
    if (m_leftPanel.m_list.m_thumbs.m_hWnd)
        m_leftPanel.m_list.m_thumbs.FitToFaceCount();
}

void CMainWnd::RefreshFaceThumbs()
{
    if (m_leftPanel.m_list.m_thumbs.m_hWnd)
        platform::InvalidateRect(m_leftPanel.m_list.m_thumbs.m_hWnd, nullptr, false);
}

void CMainWnd::RefreshFacePointGuide()
{
    if (m_rightPanel.m_facePoint.m_guide.m_hWnd)
        m_rightPanel.m_facePoint.m_guide.OnAfterLayout();
}

void CMainWnd::BrowseToFileLater(const std::string& path, bool show)
{
    const bool posted = m_browseLater.has_value();
    m_browseLater = BrowseRequest{path, show};
    if (!posted && !(m_hWnd && PostMessage(WM_APP_BROWSE_LATER)))
        BrowseToFile(path, show);
}

void CMainWnd::BrowseToFile(const std::string& path, bool show)
{
    m_browseLater.reset();
    CPhotoBrowser& browser = m_bottomPanel.m_photoBrowser;
    if (!browser.m_hWnd)
        return;
    if (show && !path.empty()) {
        const std::filesystem::path file(path);
        // Setting the box lists its folder.
        if (browser.folderBox.SetFolder(file.parent_path().string())) {
            const std::int64_t index = browser.list.FindItem(file.filename().string());
            if (index >= 0)
                browser.list.EnsureVisible(index, true);
        }
    }
    browser.list.SetCurrentFile(path);
}

void CMainWnd::ShowSavedFile(const std::string& path, bool showFolder)
{
    m_browseLater.reset();
    CPhotoBrowser& browser = m_bottomPanel.m_photoBrowser;
    if (!browser.m_hWnd || path.empty())
        return;
    // Setting the box lists the folder (nothing is read again when it is the one shown).
    if (showFolder)
        browser.folderBox.SetFolder(std::filesystem::path(path).parent_path().string());
    browser.list.TakeWrittenFile(path);
}

void CMainWnd::SetDisplayLayout(int layout)
{
    if (m_displayArea.m_hWnd)
        m_displayArea.SetLayout(layout);
}

bool CMainWnd::HasZoomableView()
{
    const HWND view = m_displayArea.m_afterView.m_hWnd;
    return view && platform::IsWindowEnabled(view);
}

void CMainWnd::SetViewZoom(int mode)
{
    if (HasZoomableView())
        m_displayArea.m_afterView.SetZoom(mode, nullptr, nullptr);
}

void CMainWnd::ZoomViewStep(bool in)
{
    if (HasZoomableView())
        m_displayArea.m_afterView.ZoomStep(in, nullptr);
}

CImageWnd* CMainWnd::GetAfterView()
{
    return m_displayArea.m_afterView.m_hWnd ? &m_displayArea.m_afterView : nullptr;
}

CImageWnd* CMainWnd::GetBeforeView()
{
    return m_displayArea.m_beforeView.m_hWnd ? &m_displayArea.m_beforeView : nullptr;
}

bool CMainWnd::SetImages(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* original,
                         const CImageDataInfo* mask)
{
    return m_displayArea.m_hWnd && m_displayArea.SetImages(image, previewSource, original, mask) != 0;
}

void CMainWnd::ClearImages()
{
    if (m_displayArea.m_hWnd)
        m_displayArea.ClearImages();
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<platform::appkit::CMenu*>(wParam));
        return 0;
    case WM_APP_STATE_CHANGED:
        OnStateChanged();
        return 0;
    case WM_APP_STEP_CHANGING:
        return 0;
    case WM_APP_BROWSE_LATER:
        if (const std::optional<BrowseRequest> request = m_browseLater)
            BrowseToFile(request->path, request->show);
        return 0;
    case WM_CLOSE:
        if (OnClose())
            DestroyWindow();
        return 0;
    case WM_DESTROY: {
        const LRESULT result = CEditorMainWnd::WindowProc(message, wParam, lParam);
        // The main window's end is the program's.
        platform::PostQuitMessage(0);
        return result;
    }
    default:
        break;
    }
    return CEditorMainWnd::WindowProc(message, wParam, lParam);
}
