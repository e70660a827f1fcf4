#include "platform/appkit/wnd.h"

#include <map>
#include <mutex>

#include "platform/appkit/app.h"
#include "platform/window/backend.h"

namespace platform::appkit {

namespace {

struct HandleMap {
    std::mutex mutex;
    std::map<HWND, CWnd*> objects;
};

HandleMap& Map()
{
    static auto* map = new HandleMap; // lives until the process ends
    return *map;
}

// The object whose window the calling thread is making: it takes the first message.
thread_local CWnd* t_creating = nullptr;

void Attach(HWND window, CWnd* object)
{
    std::lock_guard<std::mutex> hold(Map().mutex);
    Map().objects[window] = object;
    object->m_hWnd = window;
}

void Detach(HWND window)
{
    std::lock_guard<std::mutex> hold(Map().mutex);
    Map().objects.erase(window);
}

} // namespace

LRESULT AppkitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object && t_creating) {
        object = t_creating;
        t_creating = nullptr;
        Attach(window, object);
    }
    if (!object)
        return platform::DefWindowProc(window, message, wParam, lParam);
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        Detach(window);
        object->m_hWnd = 0;
        object->PostNcDestroy();
    }
    return result;
}

bool RegisterWndClass(const std::string& className, UINT classStyle, int cursorShape)
{
    WNDCLASS existing;
    if (GetClassInfo(className, existing))
        return existing.procedure == &AppkitWindowProcedure;
    WNDCLASS cls;
    cls.style = classStyle;
    cls.procedure = &AppkitWindowProcedure;
    cls.cursor = cursorShape ? LoadCursor(cursorShape) : 0;
    cls.className = className;
    return RegisterClass(cls) || (GetClassInfo(className, existing) && existing.procedure == &AppkitWindowProcedure);
}

CWnd::~CWnd()
{
    if (m_hWnd && IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
    if (m_hWnd)
        Detach(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    std::lock_guard<std::mutex> hold(Map().mutex);
    auto it = Map().objects.find(window);
    return it == Map().objects.end() ? nullptr : it->second;
}

bool CWnd::CreateEx(UINT exStyle, const std::string& className, const std::string& windowName, UINT style,
                    const RECT& rect, HWND parent, std::intptr_t id)
{
    if (m_hWnd)
        return false;
    WNDCLASS cls;
    if (!GetClassInfo(className, cls))
        return false;
    const bool ours = cls.procedure == &AppkitWindowProcedure;
    CWnd* outer = t_creating;
    t_creating = ours ? this : nullptr;
    const HWND made = CreateWindowEx(exStyle, className, windowName, style, rect.left, rect.top,
                                     rect.right - rect.left, rect.bottom - rect.top, parent, id);
    t_creating = outer;
    if (!made)
        return false;
    if (!ours) {
        // A built-in class: its procedure stays below this object.
        superProcedure_ = cls.procedure;
        Attach(made, this);
        SetWindowLongPtr(made, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&AppkitWindowProcedure));
    }
    // The application's main window is the session's: its end from outside ends the program.
    if (m_hWnd == made && AfxGetMainWnd() == this)
        SetSessionWindow(made);
    return m_hWnd == made;
}

bool CWnd::DestroyWindow() { return m_hWnd && platform::DestroyWindow(m_hWnd); }

CWnd* CWnd::GetParent() const { return FromHandlePermanent(platform::GetParent(m_hWnd)); }
int CWnd::GetDlgCtrlID() const { return static_cast<int>(GetWindowLongPtr(m_hWnd, GWLP_ID)); }
UINT CWnd::GetStyle() const { return static_cast<UINT>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
UINT CWnd::GetExStyle() const { return static_cast<UINT>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
std::string CWnd::GetWindowText() const { return platform::GetWindowText(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return platform::SendMessage(m_hWnd, message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return platform::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::Invalidate(bool erase) const { InvalidateRect(m_hWnd, nullptr, erase); }

bool CWnd::PreTranslateMessage(Message& /*message*/) { return false; }

bool CWnd::OnChildNotify(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*result*/)
{
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = 0;
    if (message == WM_COMMAND || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT)
        control = static_cast<HWND>(lParam);
    else if (message == WM_NOTIFY && lParam)
        control = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    if (control && control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control)) {
            LRESULT answer = 0;
            if (child->OnChildNotify(message, wParam, lParam, &answer))
                return answer;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (superProcedure_)
        return CallWindowProc(superProcedure_, m_hWnd, message, wParam, lParam);
    return platform::DefWindowProc(m_hWnd, message, wParam, lParam);
}

} // namespace platform::appkit
