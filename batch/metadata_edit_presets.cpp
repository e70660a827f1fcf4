#include "batch/metadata_edit_presets.h"

#include <tinyxml.h>

#include <system_error>

namespace CVCTRL {

namespace fs = std::filesystem;
using ImageFile::MetadataModifyItem;
using ImageFile::MetadataModifyItems;

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \r\n\t";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

CMetadataEditPreset::CMetadataEditPreset() : CAdjustmentPreset(MetadataPresetTypeName)
{
    ImageFile::CreateMetadataModifyItems(items);
}

void CMetadataEditPreset::CopyFrom(const CAdjustmentPreset& source)
{
    CAdjustmentPreset::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CMetadataEditPreset*>(&source); other && other != this)
        ImageFile::CopyMetadataModifyItems(items, other->items);
}

void CMetadataEditPreset::WriteContent(TiXmlElement& root) const { ImageFile::SaveMetadataModifyItems(items, &root); }

bool CMetadataEditPreset::ReadContent(const TiXmlElement& root)
{
    ImageFile::LoadMetadataModifyItems(items, &root);
    return true;
}

std::unique_ptr<CAdjustmentPreset> CMetadataEditPresets::CreateEmptyPreset() const
{
    return std::make_unique<CMetadataEditPreset>();
}

bool LoadMetadataPresetFile(const fs::path& file, MetadataModifyItems& items, std::string& error)
{
    // Into a preset of its own: a file that does not read leaves the caller's items alone.
    CMetadataEditPreset preset;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = '"' + file.string();
        error += "\" is not a file.";
        return false;
    }
    if (!preset.LoadFromFile(file, true)) {
        error = '"' + file.string();
        error += "\" is not a metadata preset (a \"";
        error += MetadataPresetTypeName;
        error += "\" file).";
        return false;
    }
    ImageFile::CopyMetadataModifyItems(items, preset.items);
    return true;
}

CMetadataEditPresetsManager::CMetadataEditPresetsManager()
{
    presets = std::make_unique<CMetadataEditPresets>();
    extension = MetadataPresetExtension;
}

int CMetadataEditPresetsManager::CreatePreset(const std::string& name, UniqueID* newId)
{
    if (!dialog || !chooseItems)
        return 0;
    MetadataModifyItems chosen;
    ImageFile::CreateMetadataModifyItems(chosen);
    dialog->GetItems(chosen);
    if (!chooseItems(chosen))
        return 0;
    auto preset = std::make_unique<CMetadataEditPreset>();
    preset->SetName(name);
    ImageFile::CopyMetadataModifyItems(preset->items, chosen);
    const UniqueID id = preset->id;
    std::unique_ptr<CAdjustmentPreset> added = std::move(preset);
    if (!AddPreset(added))
        return -1; // the preset goes with `added`
    if (newId)
        *newId = id;
    return 1;
}

bool CMetadataEditPresetsManager::EditPreset(CAdjustmentPreset& preset)
{
    auto* metadata = dynamic_cast<CMetadataEditPreset*>(&preset);
    if (!dialog || !chooseItems || !metadata)
        return false;
    MetadataModifyItems chosen;
    ImageFile::CreateMetadataModifyItems(chosen);
    dialog->GetItems(chosen);
    if (!chooseItems(chosen))
        return false;
    ImageFile::CopyMetadataModifyItems(metadata->items, chosen);
    return true;
}

bool CMetadataEditPresetsManager::ApplyPreset(const UniqueID& id)
{
    if (!dialog || applying)
        return false;
    applying = true;
    int result = 0;
    if (id == ZeroUniqueID()) {
        result = dialog->SetItems(nullptr);
    } else if (const auto* preset = dynamic_cast<const CMetadataEditPreset*>(FindPreset(id))) {
        result = dialog->SetItems(preset);
    }
    applying = false;
    return result != 0;
}

void CMetadataEditPresetsManager::OnPresetSaved(const UniqueID& id, bool) { OnPresetChanged(id); }

void CMetadataEditPresetsManager::ResetAdjustments()
{
    if (dialog)
        dialog->ResetAll();
}

void CMetadataEditPresetsManager::OnPresetChanged(const UniqueID& id)
{
    if (dialog)
        dialog->RefillPresets(id);
}

CMetadataEditPresetsManager& GetMetadataEditPresetsManager()
{
    static CMetadataEditPresetsManager manager;
    return manager;
}

int SetupMetadataEditPresets(const fs::path& folder)
{
    CMetadataEditPresetsManager& manager = GetMetadataEditPresetsManager();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return -1;
    manager.folder = folder;
    return manager.presets->LoadPresets(folder, manager.extension);
}

std::string MetadataFieldText(const MetadataModifyItem& item, const std::string& keepHint, const std::string& deleteHint)
{
    if (!item.HasChange())
        return keepHint;
    if (const auto* capTime = dynamic_cast<const ImageFile::MetadataModifyCapTime*>(&item)) {
        std::string summary;
        return capTime->modify.Describe(summary) ? summary : keepHint;
    }
    const auto& text = static_cast<const ImageFile::MetadataModifyString&>(item);
    return text.clear || text.value->GetText().empty() ? deleteHint : text.value->GetText();
}

void MetadataItemFromField(MetadataModifyItem& item, const std::string& fieldText, const ImageFile::CapTimeModify& capTime,
                           const std::string& keepHint, const std::string& deleteHint)
{
    item.Reset();
    std::string text = Trim(fieldText);
    if (text == deleteHint)
        text.clear();
    if (text == keepHint)
        return;
    item.enabled = true;
    if (auto* time = dynamic_cast<ImageFile::MetadataModifyCapTime*>(&item)) {
        time->modify = capTime;
        return;
    }
    auto& value = static_cast<ImageFile::MetadataModifyString&>(item);
    value.value->SetText(text);
    value.clear = value.value->GetText().empty();
    if (value.clear)
        value.value->Clear();
}

std::string NormalizeMetadataField(MetadataModifyItem& workingItem, const std::string& text, const std::string& deleteHint)
{
    auto* value = dynamic_cast<ImageFile::MetadataModifyString*>(&workingItem);
    if (!value)
        return text;
    // The delete hint typed by hand deletes the field too.
    value->value->SetText(Trim(text) == deleteHint ? std::string() : text);
    const std::string normal = value->value->GetText();
    return normal.empty() ? deleteHint : normal;
}

void AddMetadataHistory(const MetadataModifyItems& items)
{
    ImageFile::MetadataModsHistory& history = ImageFile::MetadataModsHistory::Instance();
    for (int field = 1; field < ImageFile::kMetadataModifyItemCount; ++field) {
        const MetadataModifyItem* item = items[std::size_t(field)].get();
        if (!item || !item->IsEnabled())
            continue;
        const auto& text = static_cast<const ImageFile::MetadataModifyString&>(*item);
        if (!text.clear)
            history.Add(field, text.value->GetText());
    }
}

} // namespace CVCTRL
