// The list control on an X display: "run <status file>" shows a window with a report list of
// presets (columns "*" and "Presets", the default marked, rows 1 and 3 selected, the focus
// elsewhere) and writes "shown <x> <y> <row height> <left> <top> <right> <bottom>": the
// screen point of the first row's middle, then the list's screen rectangle. After every
// change of selection it writes "selected" and the selected rows. It runs until killed.
#include <string>

#include "platform/appkit/button.h"
#include "platform/appkit/list_view.h"
#include "platform/window/gdi.h"
#include "platform/window/gdi_text.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"

namespace {

using x11check::Say;

class ListWindow : public platform::appkit::CWnd {
public:
    platform::appkit::CListCtrl list;
    platform::appkit::CButton button;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_ERASEBKGND: {
            platform::HDC dc = platform::GetDC(m_hWnd);
            RECT client;
            platform::GetClientRect(m_hWnd, client);
            platform::FillSolidRect(dc, client, platform::GetSysColor(COLOR_BTNFACE));
            platform::ReleaseDC(m_hWnd, dc);
            return 1;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header->code == LVN_ITEMCHANGED) {
                std::string line = "selected";
                for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
                    line.append(" ").append(std::to_string(i));
                Say(line);
            }
            return 0;
        }
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    ListWindow window;
    if (!platform::appkit::RegisterWndClass("ListViewCheck", 0, IDC_ARROW) ||
        !window.CreateEx(0, "ListViewCheck", "Presets", WS_POPUP | WS_VISIBLE, {100, 100, 420, 360}, 0, 0))
        return 3;
    auto& list = window.list;
    if (!list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, {10, 10, 210, 250},
                     &window, 1001))
        return 4;
    window.button.Create("Rename", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, {220, 10, 310, 34}, &window, 1002);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE | LVS_EX_DOUBLEBUFFER);
    list.InsertColumn(0, "*", LVCFMT_LEFT, 20);
    list.InsertColumn(1, "Presets");
    list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    const char* names[] = {"Soft skin", "Studio portrait", "Natural light", "Wedding", "Outdoor warm",
                           "Black and white", "High key", "Evening glow"};
    for (int i = 0; i < 8; ++i) {
        list.InsertItem(i, i == 2 ? "*" : "", 100 + i);
        list.SetItemText(i, 1, names[i]);
    }
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(3);
    platform::SetFocus(window.button.m_hWnd);
    RECT row;
    list.GetRowRect(0, row);
    Say("shown " + x11check::Text(x11check::CentreOnScreen(list.m_hWnd, row)) + " " +
        std::to_string(row.bottom - row.top) + " " + x11check::Text(x11check::WindowRect(list.m_hWnd)));
    x11check::RunMessageLoop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
