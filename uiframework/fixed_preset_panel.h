// The one-row preset strip above the sliders of a retouch page: Apply Preset with its menu of
// presets, and three picture buttons that create a preset, manage the presets and go back to
// the default preset. The strip keeps no presets: every menu is built from its source's
// current presets, and every action goes to the source (in the program, the application's
// adjustment-preset manager).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/unique_id.h"
#include "platform/appkit/menu.h"
#include "uiframework/fixed_height_panel.h"
#include "uiframework/image_button.h"
#include "uiframework/push_button.h"

namespace CVCTRL {

// What the strip asks of the presets it serves.
class IFixedPresetSource {
public:
    struct PRESET_ENTRY {
        UniqueID id;
        std::string name;
    };

    virtual ~IFixedPresetSource() = default;
    // Every preset, sorted by name in the desktop's natural order ("p2" before "p10").
    virtual std::vector<PRESET_ENTRY> GetSortedPresets() = 0;
    // The default preset's identifier (the zero identifier for none).
    virtual UniqueID GetDefaultPresetId() = 0;
    virtual void ApplyPreset(const UniqueID& id) = 0;
    virtual void NewPreset() = 0;
    // The manage dialog, modal.
    virtual void ManagePresets() = 0;
    // Back to the default preset.
    virtual void ApplyDefaultPreset() = 0;
};

// The item text of a preset in the strip's menu: "* " before the default preset's name, two
// spaces before any other, and every "&" doubled so that it shows as itself.
std::string PresetMenuText(const std::string& name, bool isDefault);

class CFixedPresetPanel : public CFixedHeightPanel {
public:
    static constexpr std::intptr_t kApplyId = 1000;
    static constexpr std::intptr_t kCreateId = 1001;
    static constexpr std::intptr_t kManageId = 1002;
    static constexpr std::intptr_t kResetId = 1003;
    // The strip's background and frame entries of the colour scheme.
    static constexpr std::int64_t kStripColor = 21;
    static constexpr std::size_t kFrameColor = 19;

    explicit CFixedPresetPanel(IFixedPresetSource* source);

    // The icon-button size (20 at 96 DPI) and a margin above and below.
    int GetHeight(const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // Enables Apply Preset while there are presets to apply (the owner calls it when the
    // presets change; the strip sets it once when it is made).
    void EnableApply(bool enable);
    // The menu of presets, as the apply button's menu gets it.
    void FillPresetMenu(platform::appkit::CMenu& menu);
    // Applies the preset at the sorted position (id − 1) of the presets as they are now.
    void ApplyMenuItem(UINT id);

    // The icon buttons' side at 96 DPI.
    static constexpr int kIconButtonSize = 20;

    CPushButton applyButton;
    CImagePushButton createButton{true};
    CImagePushButton manageButton{true};
    CImagePushButton resetButton{true};
    // Put in front of the tooltip texts of create, manage and reset; empty unless the owner
    // sets them before the strip is made.
    std::string createTipPrefix;
    std::string manageTipPrefix;
    std::string resetTipPrefix;
    IFixedPresetSource* source;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
