// Slider rows on an X display: "run <status file>" shows a panel at (100, 100) with a caption,
// three slider rows and a text row with a check box, and writes what a session script needs to drive and check it:
//   shown                                  once the rows are laid out and painted
//   thumb <row> <x> <y>                    the thumb centre of a row (screen) after each change
//   edit <row> <x> <y>                     the centre of a row's value edit (screen)
//   scroll <code> <value>                  each WM_HSCROLL of a slider
//   left <row> <value> <text> <focus>      a value edit lost the focus: its value, its text,
//                                          and "edit" when the keyboard focus is still in it
// The key 'q' on the panel ends it.
#include <memory>
#include <string>

#include "platform/appkit/static.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/slider_row.h"

namespace {

using x11check::Say;

struct Row {
    CVCTRL::CLabel label;
    CVCTRL::CSlider slider;
    CVCTRL::CValueEdit edit;
};

class RowsPanel : public x11check::EndsOnQ<CVCTRL::CD2DBaseWnd> {
public:
    static constexpr int kRows = 3;

    bool Build()
    {
        const char* names[kRows] = {"Smoothing", "Skin tone", "Eye brightening"};
        std::intptr_t nextId = 100;
        if (!caption.Create("Retouch", SS_LEFT | SS_CENTERIMAGE, {0, 0, 10, 10}, m_hWnd, 0xFFFF))
            return false;
        for (int i = 0; i < kRows; ++i) {
            if (!CVCTRL::CreateSliderRow(rows[i].label, rows[i].slider, rows[i].edit, names[i], m_hWnd, nextId))
                return false;
            CVCTRL::SetSliderRange(rows[i].slider, rows[i].edit, -100, 100, 5);
        }
        if (!maskText.Create("Show mask", SS_LEFT | SS_CENTERIMAGE, {0, 0, 10, 10}, m_hWnd, 0xFFFF) ||
            !maskCheck.Create("On", {0, 0, 10, 10}, m_hWnd, nextId++))
            return false;
        maskCheck.SetCheck(true);
        rows[1].slider.SetValue(-40);
        rows[2].slider.SetValue(65);
        built = true;
        Layout();
        return true;
    }
    bool FocusDefaultCtrl() override
    {
        platform::SetFocus(m_hWnd);
        return true;
    }
    void OnLayout(int /*width*/, int /*height*/, const CVCTRL::UI_METRICS* /*metrics*/) override { Layout(); }

    void ReportPlaces()
    {
        for (int i = 0; i < kRows; ++i) {
            ReportThumb(i);
            Say("edit " + std::to_string(i) + " " + x11check::Text(x11check::WindowCentre(rows[i].edit.m_hWnd)));
        }
    }
    void ReportThumb(int i)
    {
        const CVCTRL::CSlider& s = rows[i].slider;
        Say("thumb " + std::to_string(i) + " " + x11check::Text(x11check::BoxCentreOnScreen(s.m_hWnd, s.thumbRect)));
    }

    CVCTRL::CLabel caption;
    Row rows[kRows];
    CVCTRL::CLabel maskText;
    CVCTRL::CTextCheckButton maskCheck;
    bool built = false;
    bool shown = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_HSCROLL:
            Say("scroll " + std::to_string(LOWORD(wParam)) + " " +
                std::to_string(static_cast<std::int16_t>(HIWORD(wParam))));
            for (int i = 0; i < kRows; ++i)
                if (static_cast<HWND>(lParam) == rows[i].slider.m_hWnd)
                    ReportThumb(i);
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            for (int i = 0; i < kRows; ++i)
                if (header && header->hwndFrom == rows[i].edit.m_hWnd && header->code == CVCTRL::kValueEditLeft) {
                    const bool focused = platform::GetFocus() == rows[i].edit.editCtrl.m_hWnd;
                    Say("left " + std::to_string(i) + " " + std::to_string(rows[i].slider.value) + " " +
                        rows[i].edit.editCtrl.GetWindowText() + " " + (focused ? "edit" : "out"));
                    ReportThumb(i);
                }
            break;
        }
        case WM_PAINT: {
            const LRESULT result = EndsOnQ::WindowProc(message, wParam, lParam);
            if (built && !shown) {
                shown = true;
                ReportPlaces();
                Say("shown");
            }
            return result;
        }
        default: break;
        }
        return EndsOnQ::WindowProc(message, wParam, lParam);
    }

private:
    void Layout()
    {
        if (!built)
            return;
        const CVCTRL::UI_METRICS* m = GetMetrics();
        platform::MoveWindow(caption.m_hWnd, m->margin, m->gap, clientSize.cx - 2 * m->margin, m->rowHeight, true);
        int top = m->gap + m->rowHeight + 2 * m->gap;
        for (Row& row : rows)
            top = CVCTRL::LayoutSliderRow(&row.label, &row.slider, &row.edit, top, clientSize.cx);
        CVCTRL::LayoutTextAndCheck(&maskText, &maskCheck, top + m->gap, m->margin);
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    RowsPanel panel;
    if (!panel.CreateWnd(WS_VISIBLE, {100, 100, 460, 220}, "Slider rows", 0, 0) || !panel.Build())
        return 3;
    platform::SetFocus(panel.m_hWnd);
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
