// What the user does with the presets of one kind: save the current settings as a new preset,
// rename, export, import and remove presets, and choose the default preset. The manager owns
// the kind's collection, knows its folder and extension and remembers the folders last used
// for import and export. It is abstract: each kind (adjustment presets, batch presets) builds,
// edits and applies its own presets.
//
// Every question the manager asks and every message it shows goes through its `questions`,
// which start as the program's own dialogs (app/preset_questions.h). An answer that is not filled in counts as Cancel (or No), and a
// message without a place to go is dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/adjustment_preset.h"

class TiXmlElement;

// The characters a preset name may not hold.
constexpr const char* PresetNameRefusedCharacters = "\\/:*?\"<>|";

enum class PRESET_MESSAGE_KIND {
    Error,       // an error, with the error icon
    Information, // a report, with the information icon
    Question,    // Yes and No, with the question icon
};

struct PRESET_MESSAGE {
    const char* key = nullptr; // the dictionary key of the text
    std::string text;          // the text as shown, its placeholders filled
    PRESET_MESSAGE_KIND kind = PRESET_MESSAGE_KIND::Information;
};

// The one-line name dialog.
struct PRESET_NAME_REQUEST {
    const char* titleKey = "IDS_PRESET_NAME_TITLE";
    std::string text;                 // the proposed name
    std::vector<std::string> choices; // offered in a drop-down list when not empty
    bool unchangedCancels = true;     // OK with the proposed name unchanged acts as Cancel
    int widthAt96Dpi = 150;           // the text box
    int maxLength = 0;                // 0: no limit
    const char* refused = PresetNameRefusedCharacters;
};

// The file and folder dialogs of export and import.
struct PRESET_FILE_REQUEST {
    const char* titleKey = nullptr;
    std::string filter;                 // "<kind> (*<ext>)|*<ext>||"
    std::string fileName;               // the proposed file name (save)
    std::filesystem::path startFolder;  // empty: the dialog's own choice
};

struct PRESET_QUESTIONS {
    // The name dialog; true on OK with the entered name.
    std::function<bool(const PRESET_NAME_REQUEST&, std::string& name)> askName;
    // A message; for a question, true when the answer is Yes.
    std::function<bool(const PRESET_MESSAGE&)> showMessage;
    // The save-file dialog (asking before it overwrites); true with the chosen path.
    std::function<bool(const PRESET_FILE_REQUEST&, std::filesystem::path& chosen)> askSaveFile;
    // The multi-select open-file dialog; true with the chosen files in the dialog's order.
    std::function<bool(const PRESET_FILE_REQUEST&, std::vector<std::filesystem::path>& chosen)> askOpenFiles;
    // The folder browser; true with a file-system folder.
    std::function<bool(const PRESET_FILE_REQUEST&, std::filesystem::path& chosen)> askFolder;
    // The groups dialog of a new (updateMode false) or updated adjustment preset; true on OK
    // with the ticked groups in `mask`.
    std::function<bool(std::int32_t& mask, bool updateMode)> chooseGroups;
};

class CAdjustmentPresetsManager {
public:
    CAdjustmentPresetsManager();
    virtual ~CAdjustmentPresetsManager() = default;
    CAdjustmentPresetsManager(const CAdjustmentPresetsManager&) = delete;
    CAdjustmentPresetsManager& operator=(const CAdjustmentPresetsManager&) = delete;

    // ---- what each kind supplies ----

    // Builds a preset of the kind named `name` and adds it with AddPreset: 1 (with its
    // identifier in newId) when it was added, -1 when that failed, 0 when the user cancelled.
    virtual int CreatePreset(const std::string& name, UniqueID* newId) = 0;
    // Lets the user change the preset's content; true when it changed and must be saved.
    virtual bool EditPreset(CAdjustmentPreset& preset) = 0;
    // False for a kind without a default preset.
    virtual bool HasDefaultPreset() const { return true; }
    // Removes each preset with its file; the number removed.
    virtual int RemovePresets(const std::vector<UniqueID>& ids);
    // Asks for preset files and copies them into the folder as new presets; the number
    // imported. An imported preset never replaces one: a taken name gets "-1", "-2", ...
    virtual int ImportPresets();
    // The zero identifier stands for the defaults.
    virtual bool ApplyPreset(const UniqueID& id) = 0;
    // Called after NewPreset saved a preset.
    virtual void OnPresetSaved(const UniqueID& id, bool overwritten);
    virtual void ResetAdjustments() = 0;

    // ---- operations ----

    CAdjustmentPreset* FindPreset(const UniqueID& id) const;
    // Saves a new preset into the folder and takes it. False without a message for a null
    // preset, an identifier in use or a name in use; false with the create-failure message
    // when the save fails. On false the caller keeps the preset.
    bool AddPreset(std::unique_ptr<CAdjustmentPreset>& preset);
    // EditPreset, then the save. True also when the user cancelled (nothing saved); false
    // with the update-failure message when the save fails or no preset has the identifier.
    bool UpdatePreset(const UniqueID& id);
    // Saves the current settings as a new preset, or over an existing one when the user
    // agrees.
    void NewPreset();
    // The new name, or nothing (no such preset, cancelled, or the rename failed).
    std::optional<std::string> RenamePreset(const UniqueID& id);
    bool ExportPreset(const UniqueID& id);
    // Into one folder the user chooses; a taken file name gets "-1", "-2", ... The number
    // exported.
    int ExportPresets(const std::vector<UniqueID>& ids);

    // "default_preset" (only for a kind with a default preset), "last_import_preset_folder"
    // and "last_export_preset_folder" as children of the settings element. A default preset
    // that names no loaded preset is forgotten before writing and after reading.
    void WriteSettings(TiXmlElement& settings);
    void ReadSettings(const TiXmlElement& settings);

    UniqueID defaultPresetId; // zero: none
    std::unique_ptr<CAdjustmentPresets> presets;
    std::filesystem::path folder;
    std::string extension; // with its leading "."
    std::filesystem::path lastImportFolder;
    std::filesystem::path lastExportFolder;
    PRESET_QUESTIONS questions;

protected:
    enum class UpdateResult { Saved, Cancelled, Failed };
    UpdateResult UpdatePresetOnce(const UniqueID& id);

    // A message through `questions`, its text from the dictionary with the arguments filled
    // in; for a question, whether the answer was Yes.
    bool Show(PRESET_MESSAGE_KIND kind, const char* key, std::initializer_list<std::string_view> args = {});
    bool AskName(const PRESET_NAME_REQUEST& request, std::string& name);
    std::string FileFilter() const;
    // Where the export dialogs open: the last export folder, else the user's home.
    std::filesystem::path ExportStartFolder() const;
    void ForgetMissingDefault();

private:
    // Counts the create-failure messages, so that NewPreset shows one at most.
    int createFailuresShown = 0;
};
