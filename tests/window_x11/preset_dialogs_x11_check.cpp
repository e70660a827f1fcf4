// The preset dialogs on an X display, with the English texts the build writes. Each mode opens
// a main window and one dialog over it; once the dialog shows it writes
// "shown <left> <top> <right> <bottom>" (its window on the screen) to the status file, and
// when the dialog ends "result <id> <what it gave>".
//   text-input <status>        the preset name dialog with its drop-down of names
//   create <status>            the groups dialog of a new preset
//   manage <status> <folder>   the management dialog over three presets made in the folder,
//                              "Portrait 10" the default, "Soft skin" selected
//   export <status> <folder>   the export of "Soft Glow", made in the folder, through the
//                              program's own file dialog; "result <1 or 0> <the export folder>"
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/create_preset_dlg.h"
#include "app/preset.h"
#include "app/presets_manage_dlg.h"
#include "app/preset_questions.h"
#include "app/presets_manager.h"
#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/base_wnd.h"
#include "uiframework/text_input_dlg.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

// Adjustment presets without a document: nothing to build, edit or apply.
class ShownManager : public CAdjustmentPresetsManager {
public:
    int CreatePreset(const std::string&, UniqueID*) override { return 0; }
    bool EditPreset(CAdjustmentPreset&) override { return false; }
    bool ApplyPreset(const UniqueID&) override { return false; }
    void ResetAdjustments() override {}
};

int TextInput()
{
    const std::vector<std::string> names{"New Preset", "New Preset-1", "Soft skin", "Warm evening"};
    CVCTRL::CTextInputDlg dialog;
    dialog.title = localization::GetDictionary().GetText("IDS_PRESET_NAME_TITLE");
    dialog.initialText = "New Preset-2";
    dialog.width = 150;
    dialog.illegalCharacters = PresetNameRefusedCharacters;
    dialog.suggestions = &names;
    dialog.cancelWhenUnchanged = false;
    x11check::ReportWhenShown();
    const std::intptr_t result = dialog.DoModal();
    Say("result " + std::to_string(result) + " " + dialog.text);
    return 0;
}

int Create()
{
    CCreatePresetDlg dialog;
    x11check::ReportWhenShown();
    const std::intptr_t result = dialog.DoModal();
    Say("result " + std::to_string(result) + " " + std::to_string(dialog.mask));
    return 0;
}

int Manage(const std::string& folder)
{
    ShownManager manager;
    manager.presets = std::make_unique<CPresets>();
    manager.folder = folder;
    manager.extension = AdjustmentPresetExtension;
    UniqueID last;
    for (const char* name : {"Soft skin", "Warm evening", "Portrait 10"}) {
        std::unique_ptr<CAdjustmentPreset> preset = std::make_unique<CPreset>();
        preset->SetName(name);
        last = preset->id;
        if (!manager.AddPreset(preset))
            return 4;
    }
    manager.defaultPresetId = last;
    CVCTRL::CPresetsManageDlg dialog(&manager, nullptr);
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        platform::appkit::SetModalIdleHook({});
        dialog.list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        dialog.list.SetSelectionMark(1);
        platform::SetFocus(dialog.list.m_hWnd);
        Say("shown " + x11check::Text(x11check::WindowRect(modal)));
    });
    const std::intptr_t result = dialog.DoModal();
    Say("result " + std::to_string(result) + " " + std::to_string(manager.presets->size()));
    return 0;
}

int Export(const std::string& folder)
{
    ShownManager manager;
    manager.presets = std::make_unique<CPresets>();
    manager.folder = folder;
    manager.extension = AdjustmentPresetExtension;
    manager.questions = PresetDialogQuestions();
    std::unique_ptr<CAdjustmentPreset> preset = std::make_unique<CPreset>();
    preset->SetName("Soft Glow");
    const UniqueID id = preset->id;
    if (!manager.AddPreset(preset))
        return 4;
    Say("asking");
    const bool exported = manager.ExportPreset(id);
    Say("result " + std::to_string(exported ? 1 : 0) + " " + manager.lastExportFolder.string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "text-input" && mode != "create" && !((mode == "manage" || mode == "export") && argc == 4)) {
        std::cerr << "usage: preset_dialogs_x11_check text-input|create <status> | manage|export <status> <folder>\n";
        return 1;
    }
    if (!x11check::StartX11(argv[2]))
        return 2;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
    platform::appkit::SetAppName("Morvane");
    CVCTRL::CBaseWnd main;
    main.colorIndex = 18;
    if (!main.CreateWnd(WS_VISIBLE | WS_POPUP, {40, 40, 840, 640}, "Main", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    int code = 0;
    if (mode == "text-input")
        code = TextInput();
    else if (mode == "create")
        code = Create();
    else if (mode == "manage")
        code = Manage(argv[3]);
    else
        code = Export(argv[3]);
    platform::appkit::SetMainWnd(nullptr);
    return code;
}
