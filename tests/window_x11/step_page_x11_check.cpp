// A retouch step page on an X display: "run <status file>" shows a main window whose right
// panel holds a three-part page (make-over flags): a tool strip on top, a fixed panel at the
// bottom and three accordion sections whose sub-panels paint their own colours, the first
// open. Once painted it writes "ready <scroll part left> <top> <second title y> <first
// colour> <second colour> <hint line colour>" (screen coordinates, six hex digits each), and
// "position <n>" whenever the scroll bar's position changes. It runs until it is ended.
#include <string>

#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/thread/message_queue.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/three_part_page.h"
#include "uiframework/tools_panel.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Hex;
using x11check::Say;

// A retouch panel painted in one colour, with the step pages' footer.
class ColourPanel : public CSubPanel {
public:
    ColourPanel(ColorF colour, int height) : colour(colour), height96(height)
    {
        footerCommands = {kCmdApply, kCmdReset, kCmdCancel};
    }
    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(height96); }
    void OnLayout(int width, int height, const UI_METRICS* metrics) override
    {
        CSubPanel::OnLayout(width, height, metrics);
        LayoutFooterRow(height - metrics->margin - metrics->rowHeight, width - metrics->margin);
    }
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        CSubPanel::FillBackground(dc, width, height, update, metrics, scheme);
        if (!brush)
            return;
        brush->SetColor(colour);
        dc->FillRectangle({float(metrics->margin), float(metrics->margin), float(width - metrics->margin),
                           float(height - 2 * metrics->margin - metrics->rowHeight)},
                          *brush);
    }
    ColorF colour;
    int height96;
};

class GuidePanel : public CFixedHeightPanel {
public:
    int GetHeight(const UI_METRICS* metrics) override { return metrics->ScaleY(60); }
};

class MakeoverPage : public CDockablePanelChild_3Part {
public:
    MakeoverPage() : CDockablePanelChild_3Part(false, true) {}
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
            return false;
        tools.rowCount = 1;
        topPart.AddPanel(&tools);
        const char* names[] = {"icon_tool_blemish", "icon_tool_redeye", "icon_tool_skinarea"};
        for (int i = 0; i < 3; ++i)
            tools.AddTool(LoadDpiAwareImage(&icons, names[i]),
                          LoadDpiAwareImage(&icons, std::string(names[i]) + "_hot"), std::uint16_t(600 + i), nullptr,
                          names[i]);
        bottomPart.AddPanel(&guide);
        scrollPart.AddSection(&skin, "Skin");
        scrollPart.AddSection(&eyes, "Eyes");
        scrollPart.AddSection(&mouth, "Mouth");
        return true;
    }

    CImageCache icons;
    CToolsPanel tools;
    GuidePanel guide;
    ColourPanel skin{{0.80f, 0.25f, 0.25f, 1.0f}, 420};
    ColourPanel eyes{{0.25f, 0.65f, 0.25f, 1.0f}, 500};
    ColourPanel mouth{{0.25f, 0.35f, 0.80f, 1.0f}, 300};
};

class RightPanel : public CDockablePanel {
public:
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(320); }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CD2DBaseWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 1000, 600}, "Step page check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    RightPanel right;
    MakeoverPage page;
    if (!right.Create(main.m_hWnd, kDockRight, false))
        return 4;
    x11check::ShowAtRightEdge(right.m_hWnd);
    right.AddChild(&page);
    right.ShowChild(0);
    platform::SetFocus(0); // the wheel goes to the window under the pointer
    platform::appkit::PumpPendingMessages();

    const POINT scrollTop = x11check::OnScreen(page.scrollPart.m_hWnd, {0, 0});
    const POINT title = x11check::OnScreen(page.scrollPart.accordion.sections[1]->m_hWnd, {0, 0});
    const COLOR_SCHEME* scheme = page.GetColorScheme();
    Say("ready " + x11check::Text(scrollTop) + " " + std::to_string(title.y + page.GetMetrics()->titleHeight / 2) + " " +
        Hex(page.skin.colour) + " " + Hex(page.eyes.colour) + " " + Hex(scheme->entries[28]));
    int position = page.scrollPart.bar.position;
    x11check::RunMessageLoop([&](const platform::Message&) {
        if (page.scrollPart.bar.position != position) {
            position = page.scrollPart.bar.position;
            Say("position " + std::to_string(position));
        }
    });
    platform::appkit::SetMainWnd(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
