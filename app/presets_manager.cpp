// The preset manager's operations: new preset, update, rename, export, import, removal and
// the three settings keys.
#include "app/presets_manager.h"

#include <tinyxml.h>

#include "app/free_file_name.h"
#include "app/preset_questions.h"
#include "foundation/dictionary.h"
#include "foundation/files.h"
#include "foundation/shell.h"
#include "foundation/xml_file.h"
#include "platform/shell/folders.h"

namespace fs = std::filesystem;

namespace {

const char* Text(const char* key)
{
    return localization::GetDictionary().GetText(key);
}

bool IsFolder(const fs::path& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A file name without its last extension.
std::string BaseName(const fs::path& file)
{
    std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool NewIdentifier(UniqueID& id)
{
    return platform::CreateGuid(id.guid) == S_OK && !(id == ZeroUniqueID());
}

} // namespace

CAdjustmentPresetsManager::CAdjustmentPresetsManager() : questions(PresetDialogQuestions()) {}

// ---- the kind's defaults ----

int CAdjustmentPresetsManager::RemovePresets(const std::vector<UniqueID>& ids)
{
    int removed = 0;
    for (const UniqueID& id : ids)
        if (presets && presets->Remove(id))
            ++removed;
    return removed;
}

int CAdjustmentPresetsManager::ImportPresets()
{
    if (!presets || !questions.askOpenFiles)
        return 0;
    PRESET_FILE_REQUEST request;
    request.titleKey = "IDS_PRESET_IMPORT_TITLE";
    request.filter = FileFilter();
    if (IsFolder(lastImportFolder))
        request.startFolder = lastImportFolder;
    std::vector<fs::path> chosen;
    if (!questions.askOpenFiles(request, chosen) || chosen.empty())
        return 0;
    lastImportFolder = chosen.front().parent_path();

    int imported = 0;
    for (const fs::path& file : chosen) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            continue;
        std::unique_ptr<CAdjustmentPreset> preset = presets->CreateEmptyPreset();
        if (!preset || !preset->LoadFromFile(file, true))
            continue;
        const UniqueID freshId = preset->id;
        // The copy always carries the kind's extension, so that it loads at the next start.
        const fs::path target = FreeFileName(folder, BaseName(file), extension);
        if (target.empty() || target.native().size() > MaxPresetPathLength || !IsFolder(folder) ||
            !CopyFileData(file, target, false))
            continue;
        RewritePresetFileId(target, freshId);
        // The reloaded preset must be what the copy holds; one whose identifier did not take
        // (or is in use) is not added, and its copy goes.
        if (!preset->LoadFromFile(target, false) || !presets->Insert(preset)) {
            fs::remove(target, ec);
            continue;
        }
        ++imported;
    }
    return imported;
}

void CAdjustmentPresetsManager::OnPresetSaved(const UniqueID&, bool) {}

// ---- operations ----

CAdjustmentPreset* CAdjustmentPresetsManager::FindPreset(const UniqueID& id) const
{
    return presets ? presets->Find(id) : nullptr;
}

bool CAdjustmentPresetsManager::AddPreset(std::unique_ptr<CAdjustmentPreset>& preset)
{
    if (!preset || !presets || preset->id == ZeroUniqueID() || presets->Find(preset->id) ||
        !(presets->FindByName(preset->name) == ZeroUniqueID()))
        return false;
    if (!preset->SaveToFolder(folder, extension)) {
        ++createFailuresShown;
        Show(PRESET_MESSAGE_KIND::Error, "IDS_MSG_PRESET_CREATE_FAIL", {preset->name});
        return false;
    }
    return presets->Insert(preset);
}

CAdjustmentPresetsManager::UpdateResult CAdjustmentPresetsManager::UpdatePresetOnce(const UniqueID& id)
{
    CAdjustmentPreset* preset = FindPreset(id);
    if (!preset)
        return UpdateResult::Failed;
    if (!EditPreset(*preset))
        return UpdateResult::Cancelled;
    if (preset->SaveToFolder(folder, extension))
        return UpdateResult::Saved;
    Show(PRESET_MESSAGE_KIND::Error, "IDS_MSG_PRESET_UPDATE_FAIL", {preset->name});
    return UpdateResult::Failed;
}

bool CAdjustmentPresetsManager::UpdatePreset(const UniqueID& id)
{
    return UpdatePresetOnce(id) != UpdateResult::Failed;
}

void CAdjustmentPresetsManager::NewPreset()
{
    if (!presets)
        return;
    const std::string base = Text("IDS_NEW_PRESET");
    std::string proposal = base;
    for (int n = 1; !(presets->FindByName(proposal) == ZeroUniqueID()) && n <= kMaxNameNumber; ++n)
        proposal = base + "-" + std::to_string(n);

    PRESET_NAME_REQUEST request;
    request.text = proposal;
    request.unchangedCancels = false;
    for (const auto& entry : *presets)
        request.choices.push_back(entry.second->name);

    for (;;) {
        std::string name;
        if (!AskName(request, name))
            return;
        const UniqueID existing = presets->FindByName(name);
        if (existing == ZeroUniqueID()) {
            UniqueID newId;
            const int failuresBefore = createFailuresShown;
            const int result = CreatePreset(name, &newId);
            if (result > 0)
                OnPresetSaved(newId, false);
            else if (result < 0 && createFailuresShown == failuresBefore)
                Show(PRESET_MESSAGE_KIND::Error, "IDS_MSG_PRESET_CREATE_FAIL", {name});
            return;
        }
        PRESET_MESSAGE question;
        question.key = "IDS_MSG_PRESET_EXIST";
        question.kind = PRESET_MESSAGE_KIND::Question;
        question.text = localization::FormatText(Text("IDS_MSG_PRESET_EXIST"), {name});
        question.text += '\n';
        question.text += Text("IDS_MSG_PRESET_OVERWRITE");
        if (questions.showMessage && questions.showMessage(question)) {
            // Only a preset that was really saved is reported.
            if (UpdatePresetOnce(existing) == UpdateResult::Saved)
                OnPresetSaved(existing, true);
            return;
        }
    }
}

std::optional<std::string> CAdjustmentPresetsManager::RenamePreset(const UniqueID& id)
{
    CAdjustmentPreset* preset = FindPreset(id);
    if (!preset)
        return std::nullopt;
    PRESET_NAME_REQUEST request;
    request.text = preset->name;
    std::string newName;
    for (;;) {
        if (!AskName(request, newName))
            return std::nullopt;
        bool taken = false;
        for (const auto& [otherId, other] : *presets)
            if (!(otherId == id) && PresetNamesEqual(other->name, newName))
                taken = true;
        if (!taken)
            break;
        Show(PRESET_MESSAGE_KIND::Information, "IDS_MSG_PRESET_EXIST", {newName});
    }
    // A name that would make too long a path is refused here too, so that the preset can
    // still be saved under it.
    fs::path newFile;
    if (!ComposePresetPath(newFile, folder, newName, extension))
        return std::nullopt;
    const std::string oldFileName = preset->name + extension;
    const std::string newFileName = newName + extension;
    if (!RenameFSObjects(folder, oldFileName.c_str(), newFileName.c_str(), false, false, false))
        return std::nullopt;
    // The file carries the identifier the collection knows the preset by; should it not,
    // the preset keeps its identifier and the rename is reported as failed.
    const UniqueID key = preset->id;
    if (!preset->LoadFromFile(newFile, false) || !(preset->id == key)) {
        preset->id = key;
        return std::nullopt;
    }
    return preset->name;
}

bool CAdjustmentPresetsManager::ExportPreset(const UniqueID& id)
{
    CAdjustmentPreset* preset = FindPreset(id);
    if (!preset || !questions.askSaveFile)
        return false;
    PRESET_FILE_REQUEST request;
    request.titleKey = "IDS_PRESET_EXPORT_TITLE";
    request.filter = FileFilter();
    request.fileName = preset->name;
    request.startFolder = ExportStartFolder();
    fs::path chosen;
    if (!questions.askSaveFile(request, chosen) || chosen.empty())
        return false;
    lastExportFolder = chosen.parent_path();
    // Exporting a preset onto its own file would give the preset's file a new identifier.
    std::error_code ec;
    const bool ownFile = !preset->path.empty() && fs::equivalent(chosen, preset->path, ec);
    UniqueID copyId;
    if (!ownFile && !preset->path.empty() && CopyFileData(preset->path, chosen, true) && NewIdentifier(copyId)) {
        RewritePresetFileId(chosen, copyId);
        Show(PRESET_MESSAGE_KIND::Information, "IDS_MSG_EXPORT_PRESET", {preset->name, lastExportFolder.string()});
        return true;
    }
    Show(PRESET_MESSAGE_KIND::Error, "IDS_MSG_PRESET_EXPORT_FAIL");
    return false;
}

int CAdjustmentPresetsManager::ExportPresets(const std::vector<UniqueID>& ids)
{
    if (ids.empty() || !questions.askFolder)
        return 0;
    PRESET_FILE_REQUEST request;
    request.titleKey = "IDS_PRESET_EXPORT_TITLE";
    request.startFolder = ExportStartFolder();
    fs::path chosen;
    if (!questions.askFolder(request, chosen) || chosen.empty())
        return 0;
    int exported = 0;
    if (IsFolder(chosen)) {
        for (const UniqueID& id : ids) {
            const CAdjustmentPreset* preset = FindPreset(id);
            if (!preset || preset->path.empty())
                continue;
            const fs::path target = FreeFileName(chosen, preset->name, extension);
            UniqueID copyId;
            if (!target.empty() && CopyFileData(preset->path, target, false) && NewIdentifier(copyId)) {
                RewritePresetFileId(target, copyId);
                ++exported;
            }
        }
    }
    lastExportFolder = chosen;
    if (exported > 0)
        Show(PRESET_MESSAGE_KIND::Information, "IDS_MSG_EXPORT_PRESETS", {std::to_string(exported), chosen.string()});
    else
        Show(PRESET_MESSAGE_KIND::Error, "IDS_MSG_PRESET_EXPORT_FAIL");
    return exported;
}

void CAdjustmentPresetsManager::WriteSettings(TiXmlElement& settings)
{
    ForgetMissingDefault();
    if (HasDefaultPreset()) {
        UniqueID text = defaultPresetId;
        settings.LinkEndChild(NewXmlTextElement(text.ToString(), "default_preset").release());
    }
    settings.LinkEndChild(NewXmlTextElementW(lastImportFolder.string().c_str(), "last_import_preset_folder").release());
    settings.LinkEndChild(NewXmlTextElementW(lastExportFolder.string().c_str(), "last_export_preset_folder").release());
}

void CAdjustmentPresetsManager::ReadSettings(const TiXmlElement& settings)
{
    std::string text;
    if (HasDefaultPreset() && GetXmlElementText(text, settings.FirstChildElement("default_preset"))) {
        UniqueID read;
        if (read.FromString(text.c_str()))
            defaultPresetId = read;
    }
    if (const TiXmlElement* element = settings.FirstChildElement("last_import_preset_folder")) {
        GetXmlElementText(text, element);
        lastImportFolder = text;
    }
    if (const TiXmlElement* element = settings.FirstChildElement("last_export_preset_folder")) {
        GetXmlElementText(text, element);
        lastExportFolder = text;
    }
    ForgetMissingDefault();
}

// ---- helpers ----

bool CAdjustmentPresetsManager::Show(PRESET_MESSAGE_KIND kind, const char* key,
                                     std::initializer_list<std::string_view> args)
{
    if (!questions.showMessage)
        return false;
    PRESET_MESSAGE message;
    message.key = key;
    message.kind = kind;
    message.text = localization::FormatText(Text(key), args);
    return questions.showMessage(message);
}

bool CAdjustmentPresetsManager::AskName(const PRESET_NAME_REQUEST& request, std::string& name)
{
    name.clear();
    if (!questions.askName || !questions.askName(request, name) || name.empty())
        return false;
    return !(request.unchangedCancels && name == request.text);
}

fs::path CAdjustmentPresetsManager::ExportStartFolder() const
{
    // Never the folder the program happens to run in.
    return IsFolder(lastExportFolder) ? lastExportFolder : platform::GetUserFolder(platform::UserFolder::Home);
}

std::string CAdjustmentPresetsManager::FileFilter() const
{
    return std::string(Text("IDS_PRESET")) + " (*" + extension + ")|*" + extension + "||";
}

void CAdjustmentPresetsManager::ForgetMissingDefault()
{
    if (!FindPreset(defaultPresetId))
        defaultPresetId = ZeroUniqueID();
}
