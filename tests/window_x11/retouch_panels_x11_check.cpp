// The make-over eye panel on an X display: "run <status file>" shows a main window whose right
// panel holds a make-over page (exclusive sections, the bottom hint kept) with the eye panel
// open in its first section and the skin-details panel closed under it. Once painted it
// writes "ready <x> <y> <width>" (the screen point of the sharpen slider's thumb and the
// slider's width); each undo step the panel would push writes "snapshot <left> <right>"
// (the two eyes' sharpen values). The key 'g' shows all six make-over panels side by side in
// a window over it and writes "gallery"; the key 'q' ends it.
#include <memory>
#include <string>

#include "foundation/dictionary.h"
#include "mainwindow/makeover_panels.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/three_part_page.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Say;

ADJUST_PARAM_MAKEOVER g_live;
std::int32_t g_code = 0;

class EyePanel : public CMakeoverAdjustPanel_Eye {
public:
    EyePanel() : CMakeoverAdjustPanel_Eye(g_live, g_code) {}

protected:
    void PushUndoStep() override
    {
        Say("snapshot " + std::to_string(g_live.values.eye_sharpen_l) + " " +
            std::to_string(g_live.values.eye_sharpen_r));
    }
};

class MakeoverPage : public CDockablePanelChild_3Part {
public:
    MakeoverPage() : CDockablePanelChild_3Part(false, true) {}
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        if (!CDockablePanelChild_3Part::OnInitWindow(metrics, scheme))
            return false;
        const localization::dictionary& texts = localization::GetDictionary();
        scrollPart.AddSection(&eye, texts.GetText("IDS_EYE"));
        scrollPart.AddSection(&skin, texts.GetText("IDS_MAKEOVERADJUSTPANEL_SKIN_DETAILS_TITLE"));
        return true;
    }

    EyePanel eye;
    CMakeoverAdjustPanel_SkinDetails skin{g_live, g_code};
};

// All six panels side by side in three columns, in a window of their own over the page.
struct Gallery {
    bool Show()
    {
        g_live.values.pores = 35;
        g_live.values.temp = -20;
        g_live.values.nose_highlight = 30;
        g_live.values.nose_shadow = -30;
        g_live.values.lip_color = 300;
        window.colorIndex = 22;
        if (!window.CreateWnd(WS_VISIBLE, {0, 0, 1380, 990}, "Make-over panels", 0, 0))
            return false;
        CSliderSubPanel* columns[3][3] = {{&skinDetails, nullptr, nullptr},
                                          {&skinColor, &contour, nullptr},
                                          {&eye, &eyebrow, &mouth}};
        const int width = window.GetMetrics()->ScaleX(300);
        for (int c = 0; c < 3; ++c) {
            int top = 0;
            for (CSliderSubPanel* panel : columns[c]) {
                if (!panel)
                    continue;
                if (!panel->Create(c * (width + 8), top, width, window.m_hWnd))
                    return false;
                platform::ShowWindow(panel->m_hWnd, SW_SHOW);
                top += panel->GetPanelHeight() + 4;
            }
        }
        return true;
    }

    CD2DBaseWnd window;
    CMakeoverAdjustPanel_SkinDetails skinDetails{g_live, g_code};
    CMakeoverAdjustPanel_SkinColor skinColor{g_live, g_code};
    CMakeoverAdjustPanel_FaceContour contour{g_live, g_code};
    CMakeoverAdjustPanel_Eye eye{g_live, g_code};
    CMakeoverAdjustPanel_Eyebrow eyebrow{g_live, g_code};
    CMakeoverAdjustPanel_Mouth mouth{g_live, g_code};
};

class RightPanel : public CDockablePanel {
public:
    int GetDefaultSize(const UI_METRICS* metrics) override { return metrics->ScaleX(300); }
};

// 'g' shows the gallery; it goes before the window on 'q'.
class MainWnd : public x11check::EndsOnQ<CD2DBaseWnd> {
public:
    std::unique_ptr<Gallery> gallery;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && wParam == 'q') {
            gallery.reset();
        } else if (message == WM_CHAR && wParam == 'g' && !gallery) {
            gallery = std::make_unique<Gallery>();
            const bool shown = gallery->Show();
            platform::SetFocus(m_hWnd);
            platform::appkit::PumpPendingMessages();
            Say(shown ? "gallery" : "no gallery");
        }
        return EndsOnQ::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    // A colour already chosen, so that the whole panel shows enabled.
    g_live.values.eye_color_l = g_live.values.eye_color_r = 200;
    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 900, 700}, "Retouch panels check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    RightPanel right;
    MakeoverPage page;
    if (!right.Create(main.m_hWnd, kDockRight, false))
        return 4;
    const int rightWidth = x11check::ShowAtRightEdge(right.m_hWnd);
    right.AddChild(&page);
    right.ShowChild(0);
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();
    if (!page.eye.m_hWnd || !platform::IsWindowVisible(page.eye.m_hWnd))
        return 5;

    const CSlider& sharpen = page.eye.rows.Slider(0);
    const POINT thumb = x11check::BoxCentreOnScreen(sharpen.m_hWnd, sharpen.thumbRect);
    const POINT corner = x11check::OnScreen(right.m_hWnd, {0, 0});
    Say("ready " + x11check::Text(thumb) + " " + std::to_string(sharpen.clientSize.cx) + " " + std::to_string(corner.x) +
        " " + std::to_string(rightWidth));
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
