// A retouch slider panel on an X display: "run <status file>" shows a panel of four slider
// rows with pictured tracks, a split line and the Reset button at 144 DPI. Once painted it
// writes "ready <x> <y> <width>" (the screen point of the first slider's thumb and the
// slider's width); each undo step the panel would push writes "snapshot <value>". The key
// 'q' ends it.
#include <string>

#include "mainwindow/slider_sub_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/slider_row.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Say;

struct RowSpec {
    const char* text;
    std::int32_t MAKEOVER_VALUES::*field;
    SliderTrack track;
};

constexpr RowSpec kRows[4] = {{"Temperature", &MAKEOVER_VALUES::temp, SliderTrack::Temperature},
                              {"Tint", &MAKEOVER_VALUES::tint, SliderTrack::Tint},
                              {"Saturation", &MAKEOVER_VALUES::saturation, SliderTrack::Saturation},
                              {"Lighting", &MAKEOVER_VALUES::lighting, SliderTrack::DarkToLight}};

struct Row {
    CLabel label;
    CSlider slider;
    CValueEdit edit;
};

class ColourPanel : public CSliderSubPanel {
public:
    ColourPanel() : CSliderSubPanel(&live, &code) {}

    int GetHeight(const UI_METRICS* m) override
    {
        return 4 * m->rowHeight + 3 * m->gap + 4 * m->margin + m->lineWidth + m->rowHeight;
    }
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!CSliderSubPanel::OnInitWindow(metrics, scheme))
            return false;
        std::intptr_t id = 10;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            Row& row = rows[i];
            if (!CreateSliderRow(row.label, row.slider, row.edit, kRows[i].text, m_hWnd, id))
                return false;
            SetSliderRange(row.slider, row.edit, -100, 100, 10);
            SetSliderTrack(row.slider, kRows[i].track);
        }
        line.Create(0, m_hWnd);
        LoadValues();
        return true;
    }
    void OnLayout(int width, int height, const UI_METRICS* m) override
    {
        CSliderSubPanel::OnLayout(width, height, m);
        int top = m->margin;
        for (Row& row : rows)
            top = LayoutSliderRow(&row.label, &row.slider, &row.edit, top, width);
        LayoutResetButton(LayoutSplit(line, top), width);
    }
    void LoadValues() override
    {
        for (std::size_t i = 0; i < std::size(rows); ++i)
            rows[i].slider.SetValue(live.values.*kRows[i].field);
    }
    void StoreValue(CSlider* slider) override
    {
        for (std::size_t i = 0; i < std::size(rows); ++i)
            if (&rows[i].slider == slider) {
                live.values.*kRows[i].field = slider->value;
                SetChangeCode(static_cast<std::int32_t>(i + 1));
            }
    }

    ADJUST_PARAM_MAKEOVER live;
    std::int32_t code = 0;
    Row rows[4];
    CSplitLine line;

protected:
    void PushUndoStep() override { Say("snapshot " + std::to_string(rows[0].slider.value)); }
};

using MainWnd = x11check::EndsOnQ<CD2DBaseWnd>;

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    MainWnd main;
    main.colorIndex = 19;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 480, 260}, "Slider panel check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    ColourPanel panel;
    panel.colorIndex = 19;
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    if (!panel.Create(0, 0, client.right, main.m_hWnd))
        return 4;
    platform::ShowWindow(panel.m_hWnd, SW_SHOW);
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();

    const CSlider& first = panel.rows[0].slider;
    Say("ready " + x11check::Text(x11check::BoxCentreOnScreen(first.m_hWnd, first.thumbRect)) + " " +
        std::to_string(first.clientSize.cx));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
