// The preset framework shared by every kind of preset (adjustment presets, batch presets).
// A preset is one XML file in its kind's folder, named "<name><extension>", whose root element
// is the kind's type name and whose first child "id" holds the preset's identifier. The
// identifier is the preset's identity; the zero identifier never names a preset and stands
// for "no preset" wherever one is asked for. Names are the program's UTF-8 text; two names
// that differ only in case are the same name.
#pragma once

#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unique_id.h"

// The longest path a preset file may have, in bytes.
constexpr std::size_t MaxPresetPathLength = 511;

// Whether two preset names are the same name: equal without regard to case.
bool PresetNamesEqual(const std::string& a, const std::string& b);

// The file of a preset named `name` in `folder`: folder / (name + extension). False when the
// name is empty or holds a byte that no file name may hold ('/' or a zero byte), or when the
// path would be longer than MaxPresetPathLength.
bool ComposePresetPath(std::filesystem::path& out, const std::filesystem::path& folder, const std::string& name,
                       const std::string& extension);

class CAdjustmentPreset {
public:
    // A new preset: a fresh identifier, no name, no file.
    explicit CAdjustmentPreset(const char* typeName);
    virtual ~CAdjustmentPreset() = default;
    CAdjustmentPreset(const CAdjustmentPreset&) = delete;
    CAdjustmentPreset& operator=(const CAdjustmentPreset&) = delete;

    // Copies the identifier, and the name and path when the source is another object. The
    // type name stays.
    virtual void CopyFrom(const CAdjustmentPreset& source);
    // Writes the root, its "id" and the kind's content. The old file is replaced only once
    // the new one is complete: a failed save leaves it as it was.
    virtual bool SaveToFile(const std::filesystem::path& file);
    // Reads a file of this kind; with newIdentifier a fresh identifier is taken and the
    // file's "id" is not looked at. A failed load may already have changed the identifier
    // and the content.
    virtual bool LoadFromFile(const std::filesystem::path& file, bool newIdentifier);
    virtual void WriteContent(TiXmlElement& root) const = 0;
    // False rejects the file.
    virtual bool ReadContent(const TiXmlElement& root) = 0;

    // A non-empty name is taken as it is; an empty one becomes the identifier's text (after a
    // fresh identifier when the preset has the zero one).
    void SetName(const std::string& newName);
    // Saves to folder / (name + extension). False when the folder is not an existing folder,
    // the extension does not begin with ".", or the name cannot make a path
    // (ComposePresetPath).
    bool SaveToFolder(const std::filesystem::path& folder, const std::string& extension);

    UniqueID id;
    std::string name;
    std::filesystem::path path; // the file last saved or loaded; empty until then
    const std::string typeName; // the root element's name
};

// Writes a new identifier into a preset file in place, without parsing it: within the first
// 1024 bytes, the text between the first "<id>" and the first "</id>" is replaced when it is
// exactly as long as an identifier's text. Every other byte and the file's length stay; a
// link is never followed, and a file that cannot be opened for itself alone is left as it
// is. Always true.
bool RewritePresetFileId(const std::filesystem::path& file, const UniqueID& newId);

// Identifiers in the order of their 16 bytes compared as unsigned bytes from the first.
struct UniqueIDLess {
    bool operator()(const UniqueID& a, const UniqueID& b) const
    {
        return std::memcmp(&a.guid, &b.guid, sizeof a.guid) < 0;
    }
};

// The presets of one kind, by identifier; it owns them.
class CAdjustmentPresets {
public:
    using Map = std::map<UniqueID, std::unique_ptr<CAdjustmentPreset>, UniqueIDLess>;

    CAdjustmentPresets() = default;
    virtual ~CAdjustmentPresets() = default;
    CAdjustmentPresets(const CAdjustmentPresets&) = delete;
    CAdjustmentPresets& operator=(const CAdjustmentPresets&) = delete;

    // A new, empty preset of the collection's kind.
    virtual std::unique_ptr<CAdjustmentPreset> CreateEmptyPreset() const = 0;

    void Clear() { items.clear(); }
    // Clears, then loads every regular file of the folder whose name ends in the extension,
    // in name order. Files that do not load are skipped; of files sharing an identifier the
    // first keeps it and the others are skipped. Returns the number loaded.
    int LoadPresets(const std::filesystem::path& folder, const std::string& extension);
    // Every preset, sorted by name in the desktop's natural order (CompareLogicalW).
    void GetSortedList(std::vector<CAdjustmentPreset*>& out) const;
    // The identifier of the first preset, in identifier order, with that name without regard
    // to case; the zero identifier for none or an empty name.
    UniqueID FindByName(const std::string& name) const;
    // Deletes the preset's file (when there is one) and then the preset. False when no preset
    // has the identifier or its file cannot be deleted (the preset stays then).
    bool Remove(const UniqueID& id);

    CAdjustmentPreset* Find(const UniqueID& id) const;
    // Takes the preset unless its identifier is zero or already taken; on false the caller
    // keeps it.
    bool Insert(std::unique_ptr<CAdjustmentPreset>& preset);

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    Map::const_iterator begin() const { return items.begin(); }
    Map::const_iterator end() const { return items.end(); }

private:
    Map items;
};
