#include "uiframework/image_wnd_tool.h"

#include <atomic>

#include "platform/window/window.h"

namespace CVCTRL {

namespace {

std::atomic<void (*)(CImageWnd*)> g_takeOver{nullptr};
std::atomic<void (*)(CImageWnd*)> g_giveBack{nullptr};

} // namespace

void SetImageWndToolViewHooks(const IMGWND_TOOL_VIEW_HOOKS& hooks)
{
    g_takeOver = hooks.takeOver;
    g_giveBack = hooks.giveBack;
}

IImageWndTool::~IImageWndTool() = default;

void IImageWndTool::Attach(CImageWnd* view)
{
    m_state = 0;
    m_owner = view;
    if (Wants(kToolEventDraw))
        CreateDeviceResources();
    if (m_takeOverView && view)
        if (auto takeOver = g_takeOver.load())
            takeOver(view);
    Notify(kToolAttached, reinterpret_cast<LPARAM>(this));
}

void IImageWndTool::Detach()
{
    if (m_takeOverView && m_owner)
        if (auto giveBack = g_giveBack.load())
            giveBack(m_owner);
    if (Wants(kToolEventDraw))
        DiscardDeviceResources();
    m_owner = nullptr;
    Notify(kToolDetached, reinterpret_cast<LPARAM>(this));
}

void IImageWndTool::Notify(int code, LPARAM parameter)
{
    if (!m_notifyWnd || !platform::IsWindow(m_notifyWnd))
        return;
    const LRESULT accepted =
        platform::SendMessage(m_notifyWnd, WM_IMGWNDTOOL_NOTIFY, static_cast<WPARAM>(code), parameter);
    if (accepted && m_callback)
        m_callback(this, code, parameter);
}

} // namespace CVCTRL
