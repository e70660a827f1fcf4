#include "platform/appkit/dialog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/appkit/app.h"
#include "platform/appkit/button.h"
#include "platform/appkit/control.h"
#include "platform/appkit/edit.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/activation.h"
#include "platform/window/backend.h"
#include "platform/window/control_paint.h"
#include "platform/window/frame.h"
#include "platform/window/gdi_text.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace platform::appkit {

const char kDialogClassName[] = "MorvaneDialog";

namespace {

struct Templates {
    std::mutex mutex;
    std::map<UINT, DialogTemplate> byId;
};

Templates& TemplateStore()
{
    static auto* store = [] {
        auto* t = new Templates; // lives until the process ends
        t->byId.emplace(kEmptyDialogTemplate, DialogTemplate{});
        return t;
    }();
    return *store;
}

thread_local std::function<void(HWND)> t_idleHook;

bool IsPushButton(HWND window)
{
    if (!window || GetClassName(window) != "Button")
        return false;
    const UINT kind = static_cast<UINT>(GetWindowLongPtr(window, GWL_STYLE)) & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

void SetPushStyle(HWND button, bool isDefault)
{
    const auto style = static_cast<UINT>(GetWindowLongPtr(button, GWL_STYLE));
    const UINT wanted = (style & ~BS_TYPEMASK) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (wanted != style) {
        SetWindowLongPtr(button, GWL_STYLE, static_cast<std::intptr_t>(wanted));
        InvalidateRect(button, nullptr, true);
    }
}

void CollectTabStops(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child))
            continue;
        if (GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabStops(child, out);
        else if (GetWindowLongPtr(child, GWL_STYLE) & WS_TABSTOP)
            out.push_back(child);
    }
}

// The dialog font's base units: its average character width and its line height.
SIZE BaseUnits(HFONT font)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const float width = ControlPainter::TextWidth(alphabet, font) / float(alphabet.size());
    return {std::max(1, static_cast<int>(std::lround(width))), std::max(1, ControlPainter::LineHeight(font))};
}

} // namespace

bool RegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate)
{
    Templates& t = TemplateStore();
    std::lock_guard<std::mutex> hold(t.mutex);
    return t.byId.emplace(id, dialogTemplate).second;
}

bool FindDialogTemplate(UINT id, DialogTemplate& out)
{
    Templates& t = TemplateStore();
    std::lock_guard<std::mutex> hold(t.mutex);
    auto it = t.byId.find(id);
    if (it == t.byId.end())
        return false;
    out = it->second;
    return true;
}

namespace {

// Focus the dialog gives (its first stop, Tab and Shift+Tab) selects the whole text of a
// control that asks for it, as an edit does: what is typed next replaces the value shown
// rather than joining it. A click places the caret where it lands instead.
void FocusStop(HWND control)
{
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
}

} // namespace

std::vector<HWND> DialogTabStops(HWND dialog)
{
    std::vector<HWND> stops;
    CollectTabStops(dialog, stops);
    return stops;
}

void SetModalIdleHook(std::function<void(HWND modal)> hook) { t_idleHook = std::move(hook); }

bool RunModalIdleHook(HWND modal)
{
    if (!t_idleHook)
        return false;
    // A copy: the hook may replace itself.
    std::function<void(HWND)> hook = t_idleHook;
    hook(modal);
    return true;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd && IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
    if (font_)
        DeleteObject(font_);
}

std::intptr_t CDialog::DoModal()
{
    if (m_hWnd || running_)
        return -1;
    DialogTemplate form;
    if (!FindDialogTemplate(templateId_, form) ||
        !RegisterWndClass(kDialogClassName, CS_DBLCLKS, IDC_ARROW))
        return -1;
    // The owner: the parent's top-level window, else the thread's active window, else the
    // main window.
    HWND owner = parent_ ? parent_->m_hWnd : 0;
    if (!owner) {
        const HWND active = GetActiveWindow();
        if (active && GetWindowThreadId(active) == CurrentThreadId())
            owner = active;
        else if (CWnd* main = AfxGetMainWnd();
                 main && main->m_hWnd && GetWindowThreadId(main->m_hWnd) == CurrentThreadId())
            owner = main->m_hWnd;
    }
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);

    // The template's font at the DPI of the monitor the dialog opens on.
    const HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                   : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 96, dpiY = 96;
    GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    LOGFONT logFont;
    logFont.lfHeight = -static_cast<int>(std::lround(form.pointSize * double(dpiY) / 72.0));
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfFaceName = form.fontFace;
    if (font_)
        DeleteObject(font_);
    font_ = CreateFontIndirect(logFont);
    const SIZE units = BaseUnits(font_);
    RECT rect{0, 0, std::max(1, form.cx * units.cx / 4), std::max(1, form.cy * units.cy / 8)};
    AdjustWindowRect(rect, form.style, false);
    MONITORINFOEX info;
    GetMonitorInfo(monitor, info);
    rect = OffsetRect(rect, info.rcWork.left - rect.left, info.rcWork.top - rect.top);

    ended_ = false;
    result_ = -1;
    defId_ = IDOK;
    const HWND focusBefore = GetFocus();
    if (!CreateEx(form.exStyle, kDialogClassName, form.title, form.style & ~WS_VISIBLE, rect, owner, 0))
        return -1;
    const HWND dialog = m_hWnd;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    CenterWindow();
    RECT placed;
    GetWindowRect(dialog, placed);
    if (SendMessage(WM_INITDIALOG, 0, 0) && IsWindow(dialog)) {
        const std::vector<HWND> stops = DialogTabStops(dialog);
        if (!stops.empty())
            FocusStop(stops.front());
    }
    // A dialog that only sized itself while it initialised is centred at its new size.
    RECT initialised;
    if (IsWindow(dialog) && GetWindowRect(dialog, initialised) && initialised.left == placed.left &&
        initialised.top == placed.top && !(initialised == placed))
        CenterWindow();
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, false);
    running_ = true;
    if (IsWindow(dialog) && !ended_) {
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
        const HWND focus = GetFocus();
        if (!focus || (focus != dialog && !IsChild(dialog, focus))) {
            const std::vector<HWND> stops = DialogTabStops(dialog);
            if (stops.empty())
                SetFocus(dialog);
            else
                FocusStop(stops.front());
        }
        MarkDefault(GetFocus());
    }

    bool quit = false;
    WPARAM quitCode = 0;
    // Once the session ends (the display went away, a signal) nobody answers: the dialog ends
    // unanswered, unless it still shows work that end waits for.
    while (!ended_ && IsWindow(dialog) && !(SessionEnding() && !StaysAtTheSessionEnd())) {
        Message m;
        if (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == kQuitMessage) {
                quit = true;
                quitCode = m.wParam;
                if (SessionEnding() && StaysAtTheSessionEnd())
                    continue;
                break;
            }
            if (!PreTranslateInput(m))
                DispatchMessage(m);
            continue;
        }
        if (!RunModalIdleHook(dialog))
            WaitForMessage(-1);
    }
    running_ = false;

    // The owner comes back before the dialog goes, so the activation returns to it.
    if (disableOwner && IsWindow(owner))
        EnableWindow(owner, true);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        if (owner && IsWindow(owner) && IsWindowVisible(owner))
            SetActiveWindow(owner);
        platform::DestroyWindow(dialog);
    }
    if (focusBefore && IsWindow(focusBefore) && IsWindowEnabled(focusBefore))
        SetFocus(focusBefore);
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    if (font_) {
        DeleteObject(font_);
        font_ = nullptr;
    }
    return result_;
}

void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
}

HWND CDialog::GetDlgItemHandle(int id) const
{
    for (HWND child = m_hWnd ? GetWindow(m_hWnd, GW_CHILD) : 0; child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtr(child, GWLP_ID) == id)
            return child;
    return 0;
}

CWnd* CDialog::GetDlgItem(int id) const { return FromHandlePermanent(GetDlgItemHandle(id)); }

void CDialog::CenterWindow(CWnd* alternate)
{
    if (!m_hWnd)
        return;
    RECT own;
    GetWindowRect(m_hWnd, own);
    const HWND around = alternate ? alternate->m_hWnd : GetWindow(m_hWnd, GW_OWNER);
    MONITORINFOEX info;
    GetMonitorInfo(MonitorFromWindow(around && IsWindow(around) ? around : m_hWnd, MONITOR_DEFAULTTONEAREST), info);
    RECT centre = info.rcWork;
    if (around && IsWindowVisible(around) && !IsIconic(around))
        GetWindowRect(around, centre);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int left = (centre.left + centre.right) / 2 - width / 2;
    int top = (centre.top + centre.bottom) / 2 - height / 2;
    left = std::max<int>(info.rcWork.left, std::min<int>(left, info.rcWork.right - width));
    top = std::max<int>(info.rcWork.top, std::min<int>(top, info.rcWork.bottom - height));
    SetWindowPos(m_hWnd, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::SendDialogCommand(int id)
{
    const HWND control = GetDlgItemHandle(id);
    if (control && !IsWindowEnabled(control))
        return;
    SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(static_cast<std::uint16_t>(id), BN_CLICKED)),
                static_cast<LPARAM>(control));
}

void CDialog::MoveFocus(bool back)
{
    const std::vector<HWND> stops = DialogTabStops(m_hWnd);
    if (stops.empty())
        return;
    const HWND focus = GetFocus();
    auto at = std::find(stops.begin(), stops.end(), focus);
    HWND next;
    if (at == stops.end())
        next = back ? stops.back() : stops.front();
    else if (back)
        next = at == stops.begin() ? stops.back() : *(at - 1);
    else
        next = at + 1 == stops.end() ? stops.front() : *(at + 1);
    FocusStop(next);
    MarkDefault(next);
}

// A focused push button shows as the default (Enter presses it); elsewhere the default
// button does.
void CDialog::MarkDefault(HWND focus)
{
    const HWND marked = IsPushButton(focus) && IsChild(m_hWnd, focus) ? focus : GetDlgItemHandle(defId_);
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsPushButton(child))
            SetPushStyle(child, child == marked);
}

bool CDialog::PreTranslateMessage(Message& message)
{
    if (!m_hWnd || (message.window != m_hWnd && !IsChild(m_hWnd, message.window)))
        return CWnd::PreTranslateMessage(message);
    if (message.message != WM_KEYDOWN && message.message != WM_CHAR)
        return CWnd::PreTranslateMessage(message);
    const bool dialogKey = message.wParam == VK_TAB || message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
    if (!dialogKey)
        return CWnd::PreTranslateMessage(message);
    const LRESULT code =
        message.window != m_hWnd ? platform::SendMessage(message.window, WM_GETDLGCODE, message.wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS)
        return false;
    if (message.message == WM_CHAR) // the characters of the keys handled below
        return true;
    switch (message.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN: {
        const HWND focus = GetFocus();
        int id = defId_;
        if (IsPushButton(focus) && IsChild(m_hWnd, focus))
            id = static_cast<int>(GetWindowLongPtr(focus, GWLP_ID));
        if (id)
            SendDialogCommand(id);
        return true;
    }
    case VK_ESCAPE: SendDialogCommand(IDCANCEL); return true;
    default: return false;
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            if (LOWORD(wParam) == IDOK)
                OnOK();
            else
                OnCancel();
            return 0;
        }
        break;
    case WM_CLOSE: OnCancel(); return 0;
    case WM_WINDOWLOSTFROMDISPLAY:
        // Another program destroyed the dialog on the display: a running dialog ends as
        // cancelled, without asking its OnCancel (nobody could answer it there).
        if (running_) {
            EndDialog(IDCANCEL);
            return 0;
        }
        break;
    case DM_SETDEFID: {
        defId_ = static_cast<int>(wParam);
        MarkDefault(GetFocus());
        return 1;
    }
    case DM_GETDEFID: return defId_ ? MAKELPARAM(static_cast<std::uint16_t>(defId_), DC_HASDEFID) : 0;
    case WM_SETFONT: return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_ERASEBKGND: {
        HDC dc = GetDC(m_hWnd);
        RECT client;
        GetClientRect(m_hWnd, client);
        FillSolidRect(dc, client, GetSysColor(COLOR_BTNFACE));
        ReleaseDC(m_hWnd, dc);
        return 1;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
