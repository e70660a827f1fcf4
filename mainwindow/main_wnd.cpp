#include "mainwindow/main_wnd.h"

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/window.h"

CMainWnd::CMainWnd(bool normalRun) : m_normalRun(normalRun) {}

CMainWnd::~CMainWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

bool CMainWnd::CreateMainWnd(const RECT& rect, const std::string& title, HWND owner)
{
    if (!platform::appkit::RegisterWndClass("PanelHost", 0, IDC_ARROW))
        return false;
    if (!CreateEx(0, "PanelHost", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, owner, 0))
        return false;
    // A filter run's window is modal over its host's.
    m_owner = owner;
    if (owner)
        platform::EnableWindow(owner, false);
    return true;
}

void CMainWnd::SetEmpty(bool empty)
{
    m_empty = empty;
    const CVCTRL::ImageWndPreviewFunc function = empty ? nullptr : m_previewFunction;
    m_displayArea.m_previewCallback = function;
    m_displayArea.m_afterView.m_previewCallback = function;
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

CVCTRL::CImageWnd* CMainWnd::GetAfterView()
{
    return m_displayArea.m_afterView.m_hWnd ? &m_displayArea.m_afterView : nullptr;
}

CVCTRL::CImageWnd* CMainWnd::GetBeforeView()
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

void CMainWnd::LayoutClient()
{
    RECT client;
    if (!m_displayArea.m_hWnd || !platform::GetClientRect(m_hWnd, client))
        return;
    platform::MoveWindow(m_displayArea.m_hWnd, 0, 0, client.right - client.left, client.bottom - client.top, true);
}

bool CMainWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Menus and accelerators only (no control, code 0 or 1), while no modal state holds the
    // window disabled.
    if (lParam != 0 || code > 1 || id < 100 || !platform::IsWindowEnabled(m_hWnd))
        return false;
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->OnAppCommand(id);
    return true;
}

bool CMainWnd::OnClose()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (app && m_normalRun && app->IsModified()) {
        const int answer = app->ShowMessage(localization::GetDictionary().GetText("IDS_MSG_UNSAVE_WARNING"),
                                            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            app->SaveImage();
            // Still modified: the save failed or was cancelled, and the photo stays open.
            if (app->IsModified())
                return false;
        } else if (answer != IDNO) {
            return false;
        }
    }
    if (m_owner) {
        // The host gets its window back before this one goes.
        platform::EnableWindow(m_owner, true);
        platform::SetWindowPos(m_owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        platform::ShowWindow(m_hWnd, SW_HIDE);
    }
    if (app)
        app->CloseImage();
    return true;
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (result == -1 || !m_displayArea.Create({0, 0, 1, 1}, m_hWnd, kDisplayAreaId))
            return -1;
        // The display area's bar follows the after view.
        m_displayArea.m_afterView.m_notifyNavigators = 1;
        LayoutClient();
        CMVMorvaneApp* app = GetMorvaneApp();
        if (app && !app->m_fileList.empty())
            PostMessage(WM_APP_OPEN_FIRST_FILE);
        return result;
    }
    case WM_SIZE:
        LayoutClient();
        break;
    case WM_SETFOCUS:
        if (m_displayArea.m_afterView.m_hWnd)
            platform::SetFocus(m_displayArea.m_afterView.m_hWnd);
        return 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_APP_OPEN_FIRST_FILE: {
        CMVMorvaneApp* app = GetMorvaneApp();
        if (app && !app->m_fileList.empty())
            app->OpenImage(app->m_fileList.front(), false);
        return 0;
    }
    case WM_APP_STEP_CHANGING:
    case WM_APP_STATE_CHANGED:
        return 0;
    case WM_CLOSE:
        if (OnClose())
            DestroyWindow();
        return 0;
    case WM_DESTROY: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The main window's end is the program's.
        platform::PostQuitMessage(0);
        return result;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
