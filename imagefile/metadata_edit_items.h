// A metadata edit: for each of twelve fields of a photo (capture time, creators, copyright,
// title, headline, description, country, state, city, location, keywords, comment) whether
// the user changes it and to what. Stored as XML inside batch settings and presets, copied
// between owners, and applied to photos by the metadata edit writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "foundation/xml_file.h"
#include "imagefile/date_time.h"

namespace ImageFile {

// The text of one field. Kinds: 0 text, 1 list, 2 keywords.
class MetadataItemValue {
public:
    explicit MetadataItemValue(std::int32_t kind = 0) : kind(kind) {}
    virtual ~MetadataItemValue() = default;
    virtual void Clear() { text.clear(); }
    virtual void CopyFrom(const MetadataItemValue& other);
    virtual bool Equals(const MetadataItemValue& other) const;
    virtual void SetText(const std::string&) {}
    const std::string& GetText() const { return text; }

    std::int32_t kind;
    std::string text;
};

// A single text: with `multiLine` its line breaks become CR LF, without it each becomes a space.
class MetadataItemString : public MetadataItemValue {
public:
    MetadataItemString(bool multiLine, std::int32_t kind = 0) : MetadataItemValue(kind), multiLine(multiLine) {}
    void CopyFrom(const MetadataItemValue& other) override;
    bool Equals(const MetadataItemValue& other) const override;
    void SetText(const std::string& value) override;

    bool multiLine;
};

// A list of names on one line, separated by ", ".
class MetadataItemStringList : public MetadataItemString {
public:
    MetadataItemStringList() : MetadataItemString(false, 1) {}
    void SetText(const std::string& value) override;
};

// Keywords: unique without regard to case (the last spelling wins), in natural order.
class MetadataItemKeywords : public MetadataItemString {
public:
    MetadataItemKeywords() : MetadataItemString(false, 2) {}
    void SetText(const std::string& value) override;
};

// Keywords keyed by their spelling with A to Z lower-cased, in natural order; each keeps the
// spelling of its last occurrence.
struct KeywordOrder {
    bool operator()(const std::string& a, const std::string& b) const { return CompareLogicalW(a, b) < 0; }
};
using KeywordSet = std::map<std::string, std::string, KeywordOrder>;
KeywordSet BuildKeywordSet(const std::vector<std::string>& keywords);
std::string JoinKeywords(const KeywordSet& keywords);

// A change of the capture time: a new date, a new time of day or a shift, a new zone.
class CapTimeModify {
public:
    enum Flags : std::uint32_t { SetDate = 1, SetTime = 2, SetZone = 4 };

    virtual ~CapTimeModify() = default;
    // Appends "date", "time" or "timeShift", and "timeZone" to `parent` as the flags ask.
    void ToXml(TiXmlElement& parent) const;
    // Reads what ToXml wrote; false for a date, time, shift or zone out of range.
    bool FromXml(const TiXmlElement* element);
    // Changes the capture time; false (and the time as it was) when the result is no valid time.
    bool Apply(DATE_TIME& dateTime) const;
    // The one-line summary ("Date=2024-05-01, Time shift=-01:30, Time zone=+05:45") with the
    // dictionary's field names; false and an empty text when nothing is changed.
    bool Describe(std::string& text) const;

    std::uint32_t flags = 0;
    bool absoluteTime = false; // with SetTime: set the time of day; else shift by shiftMinutes
    SYSTEMTIME dateTime;
    std::int32_t shiftMinutes = 0; // -1440..1440
    std::int32_t zoneMinutes = 0;  // -720..840, east of UTC
};

// One field's modification; it takes part in an edit only when IsEnabled.
class MetadataModifyItem {
public:
    virtual ~MetadataModifyItem() = default;
    virtual void Reset() { enabled = false; }
    virtual void CopyFrom(const MetadataModifyItem& other) { enabled = other.enabled; }
    virtual std::int32_t GetKind() const = 0; // the value's kind; 3 for the capture time
    virtual bool HasChange() const = 0;
    bool IsEnabled() const { return enabled && HasChange(); }
    // A new element named `key` holding the modification.
    virtual XmlElementPtr ToXml(const char* key) const = 0;
    // Reads the modification from `element`; `enabled` is the caller's business.
    virtual bool FromXml(const TiXmlElement* element) = 0;

    bool enabled = false;
};

// A text field: a new text, or (with `clear`) an empty field.
class MetadataModifyString : public MetadataModifyItem {
public:
    explicit MetadataModifyString(std::unique_ptr<MetadataItemValue> value) : value(std::move(value)) {}
    void Reset() override;
    void CopyFrom(const MetadataModifyItem& other) override;
    std::int32_t GetKind() const override { return value->kind; }
    bool HasChange() const override { return clear || !value->GetText().empty(); }
    XmlElementPtr ToXml(const char* key) const override;
    bool FromXml(const TiXmlElement* element) override;

    bool clear = false;
    std::unique_ptr<MetadataItemValue> value;
};

class MetadataModifyCapTime : public MetadataModifyItem {
public:
    void Reset() override;
    void CopyFrom(const MetadataModifyItem& other) override;
    std::int32_t GetKind() const override { return 3; }
    bool HasChange() const override { return modify.flags != 0; }
    XmlElementPtr ToXml(const char* key) const override;
    bool FromXml(const TiXmlElement* element) override;

    CapTimeModify modify;
};

inline constexpr int kMetadataModifyItemCount = 12;

// The item indices.
enum MetadataModifyIndex : int {
    ModifyCapTime = 0,
    ModifyCreators,
    ModifyCopyright,
    ModifyTitle,
    ModifyHeadline,
    ModifyDescription,
    ModifyCountry,
    ModifyState,
    ModifyCity,
    ModifyLocation,
    ModifyKeywords,
    ModifyComment,
};

// The XML key of each item.
extern const std::array<const char*, kMetadataModifyItemCount> MetadataModifyKeys;

using MetadataModifyItems = std::array<std::unique_ptr<MetadataModifyItem>, kMetadataModifyItemCount>;

// Builds the twelve items, all reset.
void CreateMetadataModifyItems(MetadataModifyItems& items);
void FreeMetadataModifyItems(MetadataModifyItems& items);
MetadataModifyItems& CopyMetadataModifyItems(MetadataModifyItems& target, const MetadataModifyItems& source);
// Appends the element of every enabled item, in order; nothing when none is enabled.
void SaveMetadataModifyItems(const MetadataModifyItems& items, TiXmlElement* parent);
// Resets the items, then loads and enables each one whose element is present and valid.
void LoadMetadataModifyItems(MetadataModifyItems& items, const TiXmlElement* parent);

// Earlier entries of the eleven text fields (1 to 11) for the edit dialog: at most ten each,
// newest first, without repeats. Kept for the process's life only.
class MetadataModsHistory {
public:
    static constexpr std::size_t kLimit = 10;

    static MetadataModsHistory& Instance();
    // Ignores an empty text and a field outside 1..11.
    void Add(int field, const std::string& text);
    std::vector<std::string> List(int field) const;
    void Clear();

private:
    mutable std::mutex lock;
    std::array<std::vector<std::string>, kMetadataModifyItemCount - 1> lists;
};

} // namespace ImageFile
