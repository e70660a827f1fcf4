// The preset strip's presets in the program: an adjustment-preset manager (the application's,
// on the make-over and reshape pages). Applying goes through the manager's apply operation,
// the strip's reset through its default-preset operation, and managing opens the manage
// dialog over the application's main window.
#pragma once

#include "app/presets_manager.h"
#include "uiframework/fixed_preset_panel.h"

class CAdjustmentPresetStripSource : public CVCTRL::IFixedPresetSource {
public:
    explicit CAdjustmentPresetStripSource(CAdjustmentPresetsManager* manager) : manager(manager) {}

    std::vector<PRESET_ENTRY> GetSortedPresets() override;
    UniqueID GetDefaultPresetId() override;
    void ApplyPreset(const UniqueID& id) override;
    void NewPreset() override;
    void ManagePresets() override;
    void ApplyDefaultPreset() override;

    CAdjustmentPresetsManager* manager;
};
