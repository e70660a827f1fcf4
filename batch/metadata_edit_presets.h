// Metadata edit presets: the twelve modification items of the metadata edit dialog saved
// under a name as a ".mvmp" file (root "metaModsPreset", each applied item as an element
// named by its key), their collection and their manager, and the rules by which the dialog's
// fields show and read the items (the keep hint, the delete hint, the history).
//
// The manager is one for the process; the program gives it the data folder's "MetaPresets"
// folder and loads its presets at start-up (SetupMetadataEditPresets). While a metadata edit
// dialog is open it is linked to the manager, which reads and fills its fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/presets_manager.h"
#include "imagefile/metadata_edit_items.h"

namespace CVCTRL {

constexpr const char* MetadataPresetTypeName = "metaModsPreset";
constexpr const char* MetadataPresetExtension = ".mvmp";

class CMetadataEditPreset : public CAdjustmentPreset {
public:
    // A fresh identifier and twelve reset items.
    CMetadataEditPreset();
    void CopyFrom(const CAdjustmentPreset& source) override;
    // Every applied item, when at least one is.
    void WriteContent(TiXmlElement& root) const override;
    // Resets the items, then enables each one whose element is there and reads well.
    bool ReadContent(const TiXmlElement& root) override;

    ImageFile::MetadataModifyItems items;
};

class CMetadataEditPresets : public CAdjustmentPresets {
public:
    std::unique_ptr<CAdjustmentPreset> CreateEmptyPreset() const override;
};

// Reads a ".mvmp" file into `items`; on failure the items stay as they were and `error` says
// why in words.
bool LoadMetadataPresetFile(const std::filesystem::path& file, ImageFile::MetadataModifyItems& items,
                            std::string& error);

// What the manager needs of the open metadata edit dialog.
class IMetadataEditUI {
public:
    virtual ~IMetadataEditUI() = default;
    // The twelve items as the fields show them now.
    virtual void GetItems(ImageFile::MetadataModifyItems& items) = 0;
    // Shows the preset's applied items (null: nothing changes); 1 with a preset, 0 without.
    virtual int SetItems(const CMetadataEditPreset* preset) = 0;
    // Fills the preset list again, selecting the preset with the identifier.
    virtual void RefillPresets(const UniqueID& selected) = 0;
    // Resets every field to the keep hint.
    virtual void ResetAll() = 0;
};

class CMetadataEditPresetsManager : public CAdjustmentPresetsManager {
public:
    CMetadataEditPresetsManager();

    // Reads the open dialog's fields, lets the user choose which of them the preset keeps,
    // and adds a preset of the name: 1 (the identifier in newId), -1 when it could not be
    // added (it is deleted then), 0 when the user cancelled or no dialog is open.
    int CreatePreset(const std::string& name, UniqueID* newId) override;
    // The same choice on the open dialog's fields, copied into the preset on OK.
    bool EditPreset(CAdjustmentPreset& preset) override;
    bool HasDefaultPreset() const override { return false; }
    // Shows the preset in the open dialog (the zero identifier: nothing); false with no
    // dialog, while another preset is applied, or for an unknown identifier.
    bool ApplyPreset(const UniqueID& id) override;
    void OnPresetSaved(const UniqueID& id, bool overwritten) override;
    void ResetAdjustments() override;
    void OnPresetChanged(const UniqueID& id);

    IMetadataEditUI* dialog = nullptr;
    bool applying = false;
    // The choice of the items a preset keeps (the preset creation dialog unless a test sets
    // it); true on OK with the items' enabled flags as chosen.
    std::function<bool(ImageFile::MetadataModifyItems& items)> chooseItems;
};

// The process's manager.
CMetadataEditPresetsManager& GetMetadataEditPresetsManager();
// Gives the manager its folder (made when missing) and loads the presets there; the number
// loaded, or -1 when the folder cannot be made.
int SetupMetadataEditPresets(const std::filesystem::path& folder);

// ---- the fields of the edit dialog ----

// The text a field shows for an item: the keep hint without a change; a text item's value,
// or the delete hint for a cleared one; the capture time's summary (the keep hint when empty).
std::string MetadataFieldText(const ImageFile::MetadataModifyItem& item, const std::string& keepHint,
                              const std::string& deleteHint);
// The item a field's text gives: the text trimmed, the delete hint read as empty; any text
// other than the keep hint enables the item (a text item takes the normalised value, cleared
// when that is empty; the capture-time item takes `capTime`).
void MetadataItemFromField(ImageFile::MetadataModifyItem& item, const std::string& text,
                           const ImageFile::CapTimeModify& capTime, const std::string& keepHint,
                           const std::string& deleteHint);
// The text a field shows after the user leaves it: the value normalised by the item's kind,
// the delete hint when that is empty.
std::string NormalizeMetadataField(ImageFile::MetadataModifyItem& workingItem, const std::string& text,
                                   const std::string& deleteHint);
// On OK: each applied text item's value goes to the front of its field's history.
void AddMetadataHistory(const ImageFile::MetadataModifyItems& items);

} // namespace CVCTRL
