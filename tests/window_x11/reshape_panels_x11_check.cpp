// The reshape page's parts on an X display: "run <status file>" shows the preset strip over
// the eye, nose and face reshape panels, and beside them the red-eye and skin-mask panels,
// at 96 DPI. Once painted it writes "ready <x> <y>" (the screen point of the strip's Apply
// Preset button); a preset applied from the strip's menu writes "applied <name>". The key
// 'q' ends it.
#include <string>
#include <vector>

#include "imageview/pair_brush_tool.h"
#include "mainwindow/redeye_panel.h"
#include "mainwindow/reshape_adjust_panels.h"
#include "mainwindow/skin_mask_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/fixed_preset_panel.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Say;

UniqueID MakeId(std::uint32_t n)
{
    UniqueID id;
    id.guid.Data1 = n;
    return id;
}

// Three presets, the second the default; applying one reports its name.
class Presets : public IFixedPresetSource {
public:
    std::vector<PRESET_ENTRY> GetSortedPresets() override
    {
        return {{MakeId(1), "Natural"}, {MakeId(2), "Soft & Bright"}, {MakeId(3), "Studio"}};
    }
    UniqueID GetDefaultPresetId() override { return MakeId(2); }
    void ApplyPreset(const UniqueID& id) override
    {
        for (const PRESET_ENTRY& preset : GetSortedPresets())
            if (preset.id == id)
                Say("applied " + preset.name);
    }
    void NewPreset() override {}
    void ManagePresets() override {}
    void ApplyDefaultPreset() override {}
};

using MainWnd = x11check::EndsOnQ<CD2DBaseWnd>;

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    MainWnd main;
    main.colorIndex = 19;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 640, 420}, "Reshape panels check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);

    ADJUST_PARAM_RESHAPE reshape;
    std::int32_t reshapeCode = 0;
    reshape.values.enlarge_l = 30;
    reshape.values.enlarge_r = 10;
    reshape.values.corner_lift_l = -15;
    reshape.values.corner_lift_r = -15;
    reshape.values.slim_nose = 40;
    reshape.values.slim_jaw = 25;
    ADJUST_PARAM_MAKEOVER makeover;
    std::int32_t makeoverCode = 0;
    makeover.values.redeye_darken = 60;

    Presets presets;
    CFixedPresetPanel strip(&presets);
    CReshapeAdjustPanel_Eye eye(&reshape, &reshapeCode);
    CReshapeAdjustPanel_Nose nose(&reshape, &reshapeCode);
    CReshapeAdjustPanel_Face face(&reshape, &reshapeCode);
    CMVRedeyePanel redeye(&makeover, &makeoverCode);
    IMGWND_TOOL::CPairBrushTool brush;
    brush.m_paintSetting.size = 35;
    brush.m_paintSetting.feather = 60;
    CSkinMaskPanel skinMask;
    skinMask.SetTool(&brush);

    const int column = 300, gap = 8;
    if (!strip.CreatePanel(gap, gap, column, main.m_hWnd, 1))
        return 4;
    int top = gap + strip.GetHeight(strip.GetMetrics()) + gap;
    for (CSubPanel* panel : std::initializer_list<CSubPanel*>{&eye, &nose, &face}) {
        panel->colorIndex = 19;
        if (!panel->Create(gap, top, column, main.m_hWnd))
            return 5;
        platform::ShowWindow(panel->m_hWnd, SW_SHOW);
        top += panel->GetPanelHeight() + gap;
    }
    for (CSubPanel* panel : std::initializer_list<CSubPanel*>{&redeye, &skinMask})
        panel->colorIndex = 19;
    if (!redeye.Create(2 * gap + column, gap, 640 - 3 * gap - column, main.m_hWnd) ||
        !skinMask.Create(2 * gap + column, 2 * gap + redeye.GetPanelHeight(), 640 - 3 * gap - column, main.m_hWnd))
        return 6;
    platform::ShowWindow(redeye.m_hWnd, SW_SHOW);
    platform::ShowWindow(skinMask.m_hWnd, SW_SHOW);
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();

    Say("ready " + x11check::Text(x11check::WindowCentre(strip.applyButton.m_hWnd)));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    SetImageCaches(nullptr, nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
