#include "uiframework/sub_panel.h"

#include "foundation/dictionary.h"
#include "platform/thread/thread_id.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

const char kPanelWndClassName[] = "MorvanePanel";

namespace {

constexpr std::intptr_t kSubPanelId = 1000;

const char* FooterTextKey(std::uint32_t command)
{
    switch (command) {
    case kCmdReset: return "IDS_RESET";
    case kCmdApply: return "IDS_APPLY";
    case kCmdCancel: return "IDS_CANCEL";
    case kCmdClose: return "IDS_CLOSE";
    default: return nullptr;
    }
}

} // namespace

bool CreatePanelWnd(CBaseWnd* window, UINT style, UINT exStyle, const RECT& rect, const std::string& name,
                    HWND parent, std::intptr_t id)
{
    if (!platform::appkit::RegisterWndClass(kPanelWndClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW))
        return false;
    window->created = 0;
    return window->CreateEx(exStyle, kPanelWndClassName, name, style, rect, parent, id);
}

LRESULT SendCloseRequest(HWND window)
{
    const auto id = platform::GetWindowLongPtr(window, GWLP_ID);
    return platform::SendMessage(platform::GetParent(window), kMsgCloseRequest, static_cast<WPARAM>(id),
                                 static_cast<LPARAM>(window));
}

CSubPanel::CSubPanel() = default;

bool CSubPanel::Create(int x, int y, int width, HWND parent)
{
    const UI_METRICS* metrics = GetDisplayContext(CWnd::FromHandlePermanent(parent))->metrics;
    const int height = GetHeight(metrics);
    return CreatePanelWnd(this, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                          RECT{x, y, x + width, y + height}, "SubPanel", parent, kSubPanelId);
}

int CSubPanel::GetPanelHeight() { return GetHeight(GetMetrics()); }

CTextPushButton* CSubPanel::FooterButton(std::uint32_t command)
{
    switch (command) {
    case kCmdReset: return &resetButton;
    case kCmdApply: return &applyButton;
    case kCmdCancel: return &cancelButton;
    case kCmdClose: return &closeButton;
    default: return nullptr;
    }
}

bool CSubPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CD2DBaseWnd::OnInitWindow(metrics, scheme))
        return false;
    fontIndex = 3;
    localization::dictionary& texts = localization::GetDictionary();
    if (helpCorner != 0 && helpButton.Create("subpanel_help", RECT{0, 0, 1, 1}, m_hWnd, kCmdHelp)) {
        RECT client{};
        platform::GetClientRect(helpButton.m_hWnd, client);
        helpButton.toolTip.AddTool(&helpButton, std::string(texts.GetText("IDS_HELP")) + "\u2026", client, 1);
    }
    for (std::uint32_t command : footerCommands) {
        CTextPushButton* button = FooterButton(command);
        if (!button)
            continue;
        button->Create(texts.GetText(FooterTextKey(command)), RECT{0, 0, 1, metrics->rowHeight}, m_hWnd,
                       static_cast<std::intptr_t>(command));
    }
    if (footerCommands.size() >= 2)
        separators[0].Create(m_hWnd, 0, 0, 0);
    if (footerCommands.size() >= 3)
        separators[1].Create(m_hWnd, 0, 0, 0);
    return true;
}

void CSubPanel::OnLayout(int width, int height, const UI_METRICS* m)
{
    if (!helpButton.m_hWnd)
        return;
    const int side = m->rowHeight;
    int x = 0, y = 0;
    if (helpCorner != 0) {
        x = (helpCorner == 1 || helpCorner == 3) ? m->margin : width - m->margin - side;
        y = (helpCorner == 1 || helpCorner == 2) ? m->margin : height - m->margin - side;
    }
    platform::MoveWindow(helpButton.m_hWnd, x, y, side, side, true);
}

void CSubPanel::LayoutFooterRow(int top, int right)
{
    std::vector<CTextPushButton*> row;
    for (std::uint32_t command : footerCommands)
        if (CTextPushButton* button = FooterButton(command); button && button->m_hWnd)
            row.push_back(button);
    if (row.empty())
        return;
    const UI_METRICS* m = GetDisplayContext(row.front())->metrics;
    int r = right;
    std::size_t separator = 0;
    for (auto at = row.rbegin(); at != row.rend(); ++at) {
        platform::MoveWindow((*at)->m_hWnd, r, top, 0, m->rowHeight, true);
        FitWndToText(*at, 0, false);
        const RECT placed = RectInParent((*at)->m_hWnd);
        const int w = placed.right - placed.left;
        if (at + 1 == row.rend())
            break;
        const int x = r - w - m->lineWidth - m->margin;
        if (separator < 2)
            PlaceSplitVLine(&separators[separator++], x, top);
        r = x - m->margin;
    }
}

void CSubPanel::Close()
{
    if (!m_hWnd)
        return;
    if (platform::GetWindowThreadId(m_hWnd) != platform::CurrentThreadId()) {
        platform::PostMessage(m_hWnd, kMsgSubPanelClose, 0, 0);
        return;
    }
    CSubPanel* acting = this;
    for (HWND up = platform::GetParent(m_hWnd); up; up = platform::GetParent(up)) {
        auto* outer = dynamic_cast<CSubPanel*>(CWnd::FromHandlePermanent(up));
        if (!outer)
            break;
        acting = outer;
    }
    if (acting != this) {
        acting->Close();
        return;
    }
    const RECT r = RectInParent(m_hWnd);
    const int height = GetPanelHeight();
    if (r.bottom - r.top != height)
        platform::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, height, true);
    else if (platform::IsWindowVisible(m_hWnd))
        RedrawWnd(m_hWnd, true, nullptr, false);
}

void CSubPanel::OnCancelCommand()
{
    if (IImageWndTool* tool = GetTool())
        tool->m_state = 1;
    SendCloseRequest(m_hWnd);
}

LRESULT CSubPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCmdApply:
        case kCmdClose: SendCloseRequest(m_hWnd); return 0;
        case kCmdCancel: OnCancelCommand(); return 0;
        case kCmdHelp:
            if (helpHandler)
                helpHandler(this, wParam, lParam);
            return 0;
        default: break;
        }
        break;
    case kMsgSubPanelClose: Close(); return 0;
    default: break;
    }
    return CD2DBaseWnd::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
