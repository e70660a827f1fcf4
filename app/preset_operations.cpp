// What the application adds to the adjustment-preset manager: presets made from and applied
// to the live records of the face being edited.
#include <cstring>

#include "app/morvane_app.h"
#include "app/preset.h"

int CMVMorvaneApp::CreatePreset(const std::string& name, UniqueID* newId)
{
    std::int32_t mask = static_cast<std::int32_t>(ADJUST_GROUPS_SELECTABLE);
    if (!questions.chooseGroups || !questions.chooseGroups(mask, false))
        return 0;
    auto preset = std::make_unique<CPreset>();
    ADJUST_PARAM_MAKEOVER makeover;
    ADJUST_PARAM_RESHAPE reshape;
    CopyLiveMakeover(makeover);
    CopyLiveReshape(reshape);
    preset->FillFromValues(name, mask, makeover.values, reshape.values);
    const UniqueID id = preset->id;
    std::unique_ptr<CAdjustmentPreset> taken = std::move(preset);
    if (!AddPreset(taken))
        return -1;
    if (newId)
        *newId = id;
    UpdatePresetButtons();
    return 1;
}

bool CMVMorvaneApp::EditPreset(CAdjustmentPreset& preset)
{
    auto* adjustment = dynamic_cast<CPreset*>(&preset);
    if (!adjustment)
        return false;
    std::int32_t mask = adjustment->category;
    if (!questions.chooseGroups || !questions.chooseGroups(mask, true))
        return false;
    ADJUST_PARAM_MAKEOVER makeover;
    ADJUST_PARAM_RESHAPE reshape;
    CopyLiveMakeover(makeover);
    CopyLiveReshape(reshape);
    adjustment->FillFromValues(adjustment->name, mask, makeover.values, reshape.values);
    return true;
}

int CMVMorvaneApp::RemovePresets(const std::vector<UniqueID>& ids)
{
    int removed = 0;
    for (const UniqueID& id : ids)
        if (presets && presets->Remove(id))
            ++removed;
    UpdatePresetButtons();
    return removed;
}

int CMVMorvaneApp::ImportPresets()
{
    const int imported = CAdjustmentPresetsManager::ImportPresets();
    UpdatePresetButtons();
    return imported;
}

bool CMVMorvaneApp::ApplyPreset(const UniqueID& id)
{
    if (m_step < 2)
        return false;
    CPreset defaults;
    const CPreset* source = &defaults;
    if (!(id == ZeroUniqueID())) {
        source = dynamic_cast<const CPreset*>(FindPreset(id));
        if (!source)
            return false;
    }
    ADJUST_PARAM_MAKEOVER makeover;
    ADJUST_PARAM_RESHAPE reshape;
    CopyLiveMakeover(makeover);
    CopyLiveReshape(reshape);
    MAKEOVER_VALUES newMakeover = makeover.values;
    RESHAPE_VALUES newReshape = reshape.values;
    const auto mask = static_cast<std::uint32_t>(source->category);
    for (const MAKEOVER_FIELD& field : MakeoverFields()) {
        if (field.group == 0 || !(field.group & mask))
            continue;
        if (field.field)
            newMakeover.*field.field = source->makeover.*field.field;
        else
            newMakeover.eye_colorize = source->makeover.eye_colorize;
    }
    if (mask & ADJUST_GROUP_RESHAPE)
        for (const RESHAPE_FIELD& field : ReshapeFields())
            newReshape.*field.field = source->reshape.*field.field;

    if (std::memcmp(&newMakeover, &makeover.values, sizeof newMakeover) != 0) {
        SetMakeoverValues(newMakeover, 0);
        PushHistory(3);
    }
    if (std::memcmp(&newReshape, &reshape.values, sizeof newReshape) != 0) {
        SetReshapeValues(newReshape, 0);
        PushHistory(4);
    }
    if (m_step == 4) {
        CImageDataInfo& made = *GetStepImage(2);
        m_workThread.PostProcessStep(made, *GetStepBaseImage(3));
        SetViewImages(&ShareStepImage(3, made), &made, nullptr);
    }
    if ((m_step == 3 || m_step == 4) && m_mainWindow)
        m_mainWindow->RefreshStepPanel();
    return true;
}

void CMVMorvaneApp::ResetAdjustments() { OnAppCommand(202); }

void CMVMorvaneApp::UpdatePresetButtons()
{
    if (m_step < 3 || !m_mainWindow)
        return;
    m_mainWindow->EnablePresetApply(presets && !presets->empty());
}
