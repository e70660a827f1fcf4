#include "imageview/editor_main_wnd.h"

#include <cstdio>

#include "foundation/dictionary.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/resize.h"
#include "platform/appkit/menu_bar.h"
#include "platform/appkit/resources.h"
#include "platform/window/key_names.h"
#include "platform/window/window.h"
#include "platform/window/window_icon.h"
#include "uiframework/calvero_app.h"
#include "uiframework/display_context.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace CVCTRL {

namespace {

// The empty picture's texts: the font size at 96 DPI and the colour-scheme entry.
constexpr int kOpenTextSize96 = 30;
constexpr std::int32_t kOpenTextColor = 41;
// The resampling method of the empty picture (Lanczos when it grows).
constexpr std::int32_t kEmptyPictureResample = 6;

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

// A top-level title: its text with two spaces on either side.
std::string Title(const char* key) { return "  " + Text(key) + "  "; }

// "%s|%s  %s|%s" of the four texts.
std::string LayoutText(const char* a, const char* b, const char* c, const char* d)
{
    return Text(a) + "|" + Text(b) + "  " + Text(c) + "|" + Text(d);
}

void AppendItem(platform::appkit::CMenu& menu, UINT id, const std::string& label, bool ellipsis,
                const std::string& shortcut = {})
{
    // A text the dictionary already ends with an ellipsis does not get a second one.
    const std::string mark = "\xE2\x80\xA6";
    const bool hasOne = label.size() >= mark.size() && label.compare(label.size() - mark.size(), mark.size(), mark) == 0;
    menu.AppendMenu(MF_STRING, id, GetMenuItemTextWithShortcut(label, shortcut.c_str(), ellipsis && !hasOne));
}

bool IsFileExisting(const std::string& path)
{
    std::error_code failed;
    return !path.empty() && std::filesystem::is_regular_file(path, failed);
}

} // namespace

bool LoadBitmapImage(int id, CImageDataInfo& image)
{
    if (id != kEmptyPictureId || !LoadResourceBitmap(image, platform::appkit::AfxGetResourceHandle()))
        return false;
    // Bitmap rows come bottom-up; the view shows rows top-down.
    return image.Flip(true, nullptr);
}

CEditorMainWnd::CEditorMainWnd(bool acceptDroppedFiles, HWND owner) : m_owner(owner)
{
    // A filter run's window takes no dropped files.
    acceptFiles = acceptDroppedFiles && !owner ? 1 : 0;
    minTrackSize = {800, 600};
    if (LoadBitmapImage(kEmptyPictureId, m_emptyPicture))
        m_emptyBuffers[0] = m_emptyPicture;
}

CEditorMainWnd::~CEditorMainWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CEditorMainWnd::OnDestroyWnd()
{
    // The tools, the pictures and the menus go before the display area and the host.
    if (m_currentView) {
        m_currentView->RemoveTool(&m_showTextTool);
        m_currentView->RemoveTool(&m_hotAreaTool);
    }
    platform::appkit::SetMenu(m_hWnd, nullptr);
    CPanelHost::OnDestroyWnd();
}

bool CEditorMainWnd::Create(const RECT& rect, const std::string& title, HWND owner)
{
    return CreateMainWnd(rect, title, owner);
}

bool CEditorMainWnd::CreateMainWnd(const RECT& rect, const std::string& /*title*/, HWND owner)
{
    // The owner given at construction stands; one given here is kept for closing. A window
    // modal over an owner takes no dropped files.
    if (m_owner)
        owner = m_owner;
    else
        m_owner = owner;
    if (owner)
        acceptFiles = 0;
    // The application gives the window its caption once it is made.
    if (!CreateWndEx(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, rect, "PanelHost", owner, 0))
        return false;
    if (owner)
        platform::EnableWindow(owner, false);
    return true;
}

bool CEditorMainWnd::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CPanelHost::OnInitWindow(metrics, scheme))
        return false;
    if (const auto icon = LoadDpiAwareBitmap("icon_128", 96); icon && icon->gdiBitmap && icon->lock.data)
        platform::SetWindowIcon(m_hWnd, icon->gdiBitmap->GetWidth(), icon->gdiBitmap->GetHeight(), icon->lock.data,
                                static_cast<int>(icon->lock.stride));
    m_menuBar.CreateMenu();
    BuildMenus();
    platform::appkit::SetMenu(m_hWnd, &m_menuBar);
    platform::appkit::DrawMenuBar(m_hWnd);
    if (CCalveroApp* app = GetCalveroApp(); app && !app->m_fileList.empty())
        PostMessage(kMsgOpenFirstFile);
    return true;
}

bool CEditorMainWnd::CreateCenterWnd()
{
    RECT client{0, 0, 1, 1};
    platform::GetClientRect(m_hWnd, client);
    if (!m_displayArea.Create(client, m_hWnd, kEditorDisplayAreaId))
        return false;
    m_currentView = &m_displayArea.m_afterView;
    m_displayArea.m_beforeView.SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
    m_displayArea.m_afterView.SetColorProfile(&ImageProcess::ColorProfile::CameraRGBProfile);
    // The display area's bar follows the after view.
    m_currentView->m_notifyNavigators = 1;
    platform::SetFocus(m_currentView->m_hWnd);
    if (centerWnd && centerWnd != &m_displayArea) {
        platform::ShowWindow(m_displayArea.m_hWnd, SW_HIDE);
        platform::ShowWindow(centerWnd->m_hWnd, SW_SHOW);
    } else {
        SetCenterWnd(&m_displayArea);
        platform::ShowWindow(m_displayArea.m_hWnd, SW_SHOW);
    }
    return true;
}

bool CEditorMainWnd::FocusDefaultCtrl()
{
    if (centerWnd == &m_displayArea && m_displayArea.m_afterView.m_hWnd)
        platform::SetFocus(m_displayArea.m_afterView.m_hWnd);
    else if (centerWnd && centerWnd->m_hWnd)
        platform::SetFocus(centerWnd->m_hWnd);
    return true;
}

void CEditorMainWnd::OnDropFiles(const std::vector<std::string>& paths)
{
    if (!paths.empty())
        OpenImage(paths.front());
}

void CEditorMainWnd::EnableBarPanels(bool enable)
{
    for (CDockableBar& bar : bars)
        if (bar.panel && bar.panel->m_hWnd)
            platform::EnableWindow(bar.panel->m_hWnd, enable);
}

void CEditorMainWnd::ApplyClippingFlags()
{
    m_displayArea.m_beforeView.SetClippingWarning(m_clippingFlags);
    m_displayArea.m_afterView.SetClippingWarning(m_clippingFlags);
}

void CEditorMainWnd::SetEmpty(int empty)
{
    m_empty = empty;
    if (!m_currentView || !m_currentView->m_hWnd)
        return;
    auto enablePanel = [](CDockableBar& bar, bool enable) {
        if (bar.panel && bar.panel->m_hWnd)
            platform::EnableWindow(bar.panel->m_hWnd, enable);
    };
    if (empty) {
        m_currentView->RemoveAllTools();
        m_currentView->ShowTags(0);
        m_displayArea.m_beforeView.SetClippingWarning(0);
        m_displayArea.m_afterView.SetClippingWarning(0);
        if (m_displayArea.m_layout == kIdaLeftRight || m_displayArea.m_layout == kIdaTopBottom) {
            m_displayArea.SetLayout(kIdaSingle);
            m_displayArea.m_afterView.ClearTags();
        }
        m_currentView->SetZoom(kZoomFit, nullptr, nullptr);
        if (m_displayArea.m_bar.m_hWnd)
            platform::EnableWindow(m_displayArea.m_bar.m_hWnd, false);
        // The navigators do not show the empty picture.
        m_currentView->m_notifyNavigators = 0;
        m_hotAreaTool.m_notifyWnd = m_hWnd;
        m_showTextTool.m_notifyWnd = m_hWnd;
        m_currentView->AddTool(&m_hotAreaTool);
        m_currentView->AddTool(&m_showTextTool);
        UpdateEmptyImage();
        enablePanel(bars[kDockLeft], false);
        enablePanel(bars[kDockRight], false);
    } else {
        m_currentView->ShowTags(1);
        m_currentView->RemoveTool(&m_hotAreaTool);
        m_currentView->RemoveTool(&m_showTextTool);
        m_displayArea.m_beforeView.ClearImage(true);
        m_displayArea.m_afterView.ClearImage(true);
        ApplyClippingFlags();
        m_currentView->m_notifyNavigators = 1;
        if (m_displayArea.m_bar.m_hWnd)
            platform::EnableWindow(m_displayArea.m_bar.m_hWnd, true);
        enablePanel(bars[kDockLeft], true);
        enablePanel(bars[kDockRight], true);
    }
}

void CEditorMainWnd::UpdateEmptyImage()
{
    if (!m_currentView || !m_currentView->m_hWnd || !m_emptyPicture.IsValid())
        return;
    const UI_METRICS* metrics = GetMetrics();
    const int width = metrics ? metrics->ScaleX(kEmptyPictureWidth) : kEmptyPictureWidth;
    const int height = metrics ? metrics->ScaleY(kEmptyPictureHeight) : kEmptyPictureHeight;
    CImageDataInfo* shown = &m_emptyBuffers[m_emptyBufferIndex];
    if (shown->width == width && shown->height == height) {
        if (m_currentView->HasImage())
            return;
    } else {
        // The view may still show the other buffer: the picture goes into the free one.
        m_emptyBufferIndex ^= 1;
        shown = &m_emptyBuffers[m_emptyBufferIndex];
        if (width == m_emptyPicture.width && height == m_emptyPicture.height)
            *shown = m_emptyPicture;
        else if (!ImageProcess::ResizeImage(m_emptyPicture, *shown, width, height, kEmptyPictureResample, nullptr))
            return;
    }
    m_currentView->UpdateImage(shown, nullptr, nullptr);
    SetupHotAreas();
    SetupEmptyTexts();
}

void CEditorMainWnd::SetupHotAreas()
{
    m_hotAreaTool.ClearAreas();
    RECT area = m_emptyHotRect;
    const UI_METRICS* metrics = GetMetrics();
    if (metrics)
        ScaleRect(area, metrics->dpiX, metrics->dpiY);
    m_hotAreaTool.AddArea(area);
}

void CEditorMainWnd::SetupEmptyTexts()
{
    m_showTextTool.RemoveAll();
    RECT area = m_emptyHotRect;
    const UI_METRICS* metrics = GetMetrics();
    int size = kOpenTextSize96;
    if (metrics) {
        ScaleRect(area, metrics->dpiX, metrics->dpiY);
        size = metrics->ScaleY(kOpenTextSize96);
    }
    m_showTextTool.AddText(area, size, Text("IDS_OPENIMAGE"), kOpenTextColor);
}

void CEditorMainWnd::BuildMenus()
{
    using platform::appkit::CMenu;
    CCalveroApp* app = GetCalveroApp();
    const bool filterRun = app && !app->CanUseFileCommands();
    const bool batch = app && app->CanRunBatch();
    const bool install = app && app->CanInstallPlugin();

    m_fileMenu.CreatePopupMenu();
    m_recentMenu.CreatePopupMenu();
    if (!filterRun) {
        AppendItem(m_fileMenu, 100, Text("IDS_OPEN"), true, GetShortcutText('O', VK_CONTROL, 0));
        m_fileMenu.AppendMenu(MF_POPUP, &m_recentMenu, Text("IDS_MENUITEM_OPEN_RECENT"));
        AppendItem(m_fileMenu, 102, Text("IDS_SAVE"), false, GetShortcutText('S', VK_CONTROL, 0));
        AppendItem(m_fileMenu, 103, Text("IDS_SAVEAS"), true, GetShortcutText('S', VK_CONTROL, VK_SHIFT));
        AppendItem(m_fileMenu, 104, Text("IDS_CLOSE"), false);
    }
    if (batch || install)
        m_fileMenu.AppendMenu(MF_SEPARATOR);
    if (batch)
        AppendItem(m_fileMenu, 105, Text("IDS_BATCH"), true);
    if (install)
        AppendItem(m_fileMenu, 106, Text("IDS_TOOLTIP_INSTALLPLUGIN"), true);
    if (!filterRun) {
        m_fileMenu.AppendMenu(MF_SEPARATOR);
        std::string quit = Text("IDS_MENUITEM_QUIT_APP");
        if (const std::size_t at = quit.find("%s"); at != std::string::npos)
            quit.replace(at, 2, app ? app->m_localTitle : std::string());
        AppendItem(m_fileMenu, 107, quit, false, GetShortcutText(VK_F4, VK_MENU, 0));
    } else {
        AppendItem(m_fileMenu, 108, Text("IDS_OK"), false, GetShortcutText(VK_RETURN, 0, 0));
        AppendItem(m_fileMenu, 109, Text("IDS_CANCEL"), false, GetShortcutText(VK_ESCAPE, 0, 0));
        if (app && app->HasFilterOptions()) {
            m_fileMenu.AppendMenu(MF_SEPARATOR);
            AppendItem(m_fileMenu, 110, Text("IDS_FILTEROPTION_DUPLICATE_LAYER"), false);
            AppendItem(m_fileMenu, 111, Text("IDS_FILTEROPTION_SMART_FILTER"), false);
            if (app->HasOutputMaskOption())
                AppendItem(m_fileMenu, 112, Text("IDS_FILTEROPTION_OUTPUT_MASK"), false);
        }
    }

    m_editMenu.CreatePopupMenu();
    AppendItem(m_editMenu, 200, Text("IDS_UNDO"), false, GetShortcutText('Z', VK_CONTROL, 0));
    AppendItem(m_editMenu, 201, Text("IDS_REDO"), false, GetShortcutText('Y', VK_CONTROL, 0));

    m_viewMenu.CreatePopupMenu();
    AppendItem(m_viewMenu, 300, Text("IDS_IDAPANEL_TIP_SINGLE_VIEW"), false);
    AppendItem(m_viewMenu, 301, LayoutText("IDS_BEFORE", "IDS_AFTER", "IDS_LEFT", "IDS_RIGHT"), false);
    AppendItem(m_viewMenu, 302, LayoutText("IDS_BEFORE", "IDS_AFTER", "IDS_TOP", "IDS_BOTTOM"), false);
    m_viewMenu.AppendMenu(MF_SEPARATOR);
    AppendItem(m_viewMenu, 303, Text("IDS_IDAPANEL_TIP_FIT"), false);
    AppendItem(m_viewMenu, 304, Text("IDS_IDAPANEL_TIP_FILL"), false);
    AppendItem(m_viewMenu, 305, Text("IDS_IDAPANEL_TIP_1_1"), false);
    AppendItem(m_viewMenu, 306, Text("IDS_IDAPANEL_TIP_ZOOM_IN"), false, GetShortcutText(platform::VK_ADD, 0, 0));
    AppendItem(m_viewMenu, 307, Text("IDS_IDAPANEL_TIP_ZOOM_OUT"), false, GetShortcutText(platform::VK_SUBTRACT, 0, 0));

    m_helpMenu.CreatePopupMenu();
    AppendItem(m_helpMenu, 400, Text("IDS_HELP"), true, GetShortcutText(VK_F1, 0, 0));
    m_helpMenu.AppendMenu(MF_SEPARATOR);
    AppendItem(m_helpMenu, 403, Text("IDS_ABOUT"), true);

    m_menuBar.AppendMenu(MF_POPUP, &m_fileMenu, Title("IDS_MENUITEM_FILE"));
    m_menuBar.AppendMenu(MF_POPUP, &m_editMenu, Title("IDS_MENUITEM_EDIT"));
    m_menuBar.AppendMenu(MF_POPUP, &m_viewMenu, Title("IDS_MENUITEM_VIEW"));
    m_menuBar.AppendMenu(MF_POPUP, &m_helpMenu, Title("IDS_MENUITEM_HELP"));
}

void CEditorMainWnd::FillRecentFiles()
{
    CCalveroApp* app = GetCalveroApp();
    int shown = 0;
    if (app) {
        std::size_t position = 0;
        while (position < app->GetRecentFiles().size() && shown < CCalveroApp::kRecentFileCount) {
            const std::string path = app->GetRecentFiles()[position];
            if (!IsFileExisting(path)) {
                // Gone files leave the list; the next entry moves up into this position.
                app->RemoveRecentFile(position);
                continue;
            }
            const UINT id = 1100 + static_cast<UINT>(shown);
            if (shown < m_recentMenu.GetMenuItemCount())
                m_recentMenu.ModifyMenu(static_cast<UINT>(shown), MF_BYPOSITION | MF_STRING, id, path);
            else
                m_recentMenu.AppendMenu(MF_STRING, id, path);
            ++shown;
            ++position;
        }
    }
    while (m_recentMenu.GetMenuItemCount() > shown)
        m_recentMenu.DeleteMenu(static_cast<UINT>(shown), MF_BYPOSITION);
}

void CEditorMainWnd::UpdateViewMenu()
{
    CIDAPanel& bar = m_displayArea.m_bar;
    const bool isArea = centerWnd == &m_displayArea && m_displayArea.m_hWnd;
    if (!isArea) {
        for (UINT id = 300; id <= 307; ++id)
            m_viewMenu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        return;
    }
    const int layout = m_displayArea.m_layout;
    m_viewMenu.CheckMenuRadioItem(300, 302, layout == kIdaLeftRight ? 301 : layout == kIdaTopBottom ? 302 : 300,
                                  MF_BYCOMMAND);
    const bool barEnabled = bar.m_hWnd && platform::IsWindowEnabled(bar.m_hWnd);
    auto enabled = [&](CWnd& button) { return barEnabled && button.m_hWnd && platform::IsWindowEnabled(button.m_hWnd); };
    const UINT layouts = enabled(bar.m_singleViewButton) ? MF_ENABLED : MF_GRAYED;
    const UINT zooms = enabled(bar.m_fillButton) ? MF_ENABLED : MF_GRAYED;
    for (UINT id = 300; id <= 302; ++id)
        m_viewMenu.EnableMenuItem(id, MF_BYCOMMAND | layouts);
    for (UINT id = 303; id <= 307; ++id)
        m_viewMenu.EnableMenuItem(id, MF_BYCOMMAND | zooms);
}

void CEditorMainWnd::OnInitMenuPopup(platform::appkit::CMenu* popup)
{
    if (popup == &m_recentMenu)
        FillRecentFiles();
    else if (popup == &m_viewMenu)
        UpdateViewMenu();
}

bool CEditorMainWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Menus and accelerators only: no control, code 0 or 1, and not while a modal state
    // keeps the window disabled.
    if (lParam != 0 || code > 1 || id < 100 || !platform::IsWindowEnabled(m_hWnd))
        return false;
    if (CCalveroApp* app = GetCalveroApp())
        app->OnAppCommand(id);
    return true;
}

bool CEditorMainWnd::PreTranslateMessage(platform::Message& message)
{
    // Our window layer reports Alt as a plain key: either form closes what is open.
    if ((message.message == WM_SYSKEYDOWN || message.message == WM_KEYDOWN) && message.wParam == VK_MENU &&
        !(message.lParam & (LPARAM{1} << 30)))
        PostMessage(WM_CANCELMODE);
    return CPanelHost::PreTranslateMessage(message);
}

LRESULT CEditorMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        if (static_cast<HWND>(wParam) != m_hWnd)
            FocusDefaultCtrl();
        else
            RedrawWnd(m_hWnd, false, nullptr, true);
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<platform::appkit::CMenu*>(wParam));
        return 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case kMsgDisablePanels:
        EnableBarPanels(false);
        return 0;
    case kMsgEnablePanels:
    case kMsgEnablePanels2:
        EnableBarPanels(true);
        return 0;
    case kMsgOpenFirstFile:
        if (CCalveroApp* app = GetCalveroApp(); app && !app->m_fileList.empty())
            OpenImage(app->m_fileList.front());
        return 0;
    case kMsgShadowClipping:
    case kMsgHighlightClipping: {
        const int bit = message == kMsgShadowClipping ? 1 : 2;
        m_clippingFlags = wParam ? (m_clippingFlags | bit) : (m_clippingFlags & ~bit);
        ApplyClippingFlags();
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<std::uintptr_t>(kEditorDisplayAreaId) &&
            header->code == kNotifyChildResized) {
            if (m_empty)
                UpdateEmptyImage();
            return 0;
        }
        break;
    }
    case WM_IMGWNDTOOL_NOTIFY:
        if (wParam == kToolChanged && lParam && *reinterpret_cast<const std::int64_t*>(lParam) == 0) {
            OpenImage(std::string());
            return 0;
        }
        return 0;
    default:
        break;
    }
    return CPanelHost::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
