#include "mainwindow/preset_strip_source.h"

#include "app/morvane_app.h"
#include "app/presets_manage_dlg.h"

std::vector<CVCTRL::IFixedPresetSource::PRESET_ENTRY> CAdjustmentPresetStripSource::GetSortedPresets()
{
    std::vector<PRESET_ENTRY> entries;
    if (!manager || !manager->presets)
        return entries;
    std::vector<CAdjustmentPreset*> sorted;
    manager->presets->GetSortedList(sorted);
    for (const CAdjustmentPreset* preset : sorted)
        entries.push_back({preset->id, preset->name});
    return entries;
}

UniqueID CAdjustmentPresetStripSource::GetDefaultPresetId()
{
    return manager ? manager->defaultPresetId : ZeroUniqueID();
}

void CAdjustmentPresetStripSource::ApplyPreset(const UniqueID& id)
{
    if (manager)
        manager->ApplyPreset(id);
}

void CAdjustmentPresetStripSource::NewPreset()
{
    if (manager)
        manager->NewPreset();
}

void CAdjustmentPresetStripSource::ManagePresets()
{
    if (!manager)
        return;
    CMVMorvaneApp* app = GetMorvaneApp();
    IMainWindow* main = app ? app->GetMainWindow() : nullptr;
    CVCTRL::CPresetsManageDlg dialog(manager, main ? main->GetWnd() : nullptr);
    dialog.DoModal();
}

void CAdjustmentPresetStripSource::ApplyDefaultPreset()
{
    if (manager)
        manager->ResetAdjustments();
}
