#include "imagefile/metadata_edit_items.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

#include "imagefile/metadata.h"

namespace ImageFile {

const std::array<const char*, kMetadataModifyItemCount> MetadataModifyKeys = {
    "capTime",      "creators",   "copyright",    "title",         "headline", "description",
    "imageCountry", "imageState", "imageCity",    "imageLocation", "keywords", "comment"};

namespace {

// Every line break (CR LF or a lone LF) as CR LF, or as one space.
std::string JoinLines(const std::string& text, bool multiLine)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (pair || text[i] == '\n') {
            out += multiLine ? "\r\n" : " ";
            i += pair ? 1 : 0;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ReadDecimal(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool HasText(const TiXmlElement* element)
{
    std::string text;
    return GetXmlElementText(text, element) && !text.empty();
}

// A calendar date as 1800-01-01 .. 9999-12-31, with its day of the week.
bool ReadDate(const std::string& text, SYSTEMTIME& date)
{
    std::vector<std::string> parts;
    if (SplitStringW(parts, text.c_str(), "-") != 3)
        return false;
    int year = 0, month = 0, day = 0;
    if (!ReadDecimal(parts[0], year) || !ReadDecimal(parts[1], month) || !ReadDecimal(parts[2], day) || year < 1800 ||
        year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    SYSTEMTIME candidate;
    candidate.year = static_cast<std::uint16_t>(year);
    candidate.month = static_cast<std::uint16_t>(month);
    candidate.day = static_cast<std::uint16_t>(day);
    platform::FileTime time = 0;
    if (!platform::SystemTimeToFileTime(candidate, time) || !platform::FileTimeToSystemTime(time, candidate))
        return false;
    date.year = candidate.year;
    date.month = candidate.month;
    date.day = candidate.day;
    date.dayOfWeek = candidate.dayOfWeek;
    return true;
}

void Append(TiXmlElement& parent, XmlElementPtr child)
{
    if (child)
        parent.LinkEndChild(child.release());
}

} // namespace

// ---- values ----

void MetadataItemValue::CopyFrom(const MetadataItemValue& other)
{
    kind = other.kind;
    text = other.text;
}

bool MetadataItemValue::Equals(const MetadataItemValue& other) const
{
    return kind == other.kind && text == other.text;
}

void MetadataItemString::CopyFrom(const MetadataItemValue& other)
{
    MetadataItemValue::CopyFrom(other);
    if (const auto* string = dynamic_cast<const MetadataItemString*>(&other))
        multiLine = string->multiLine;
}

bool MetadataItemString::Equals(const MetadataItemValue& other) const
{
    const auto* string = dynamic_cast<const MetadataItemString*>(&other);
    return string != nullptr && MetadataItemValue::Equals(other) && multiLine == string->multiLine;
}

void MetadataItemString::SetText(const std::string& value) { text = JoinLines(value, multiLine); }

void MetadataItemStringList::SetText(const std::string& value)
{
    MetadataItemString::SetText(value);
    NormalizeListText(text);
}

void MetadataItemKeywords::SetText(const std::string& value)
{
    MetadataItemString::SetText(value);
    NormalizeListText(text);
    std::vector<std::string> pieces;
    SplitStringW(pieces, text.c_str(), ", ");
    text = JoinKeywords(BuildKeywordSet(pieces));
}

KeywordSet BuildKeywordSet(const std::vector<std::string>& keywords)
{
    KeywordSet set;
    for (const auto& keyword : keywords) {
        std::string key = keyword;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        set[key] = keyword;
    }
    return set;
}

std::string JoinKeywords(const KeywordSet& keywords)
{
    std::string text;
    for (const auto& [key, spelling] : keywords) {
        if (!text.empty())
            text += ", ";
        text += spelling;
    }
    return text;
}

// ---- capture-time change ----

void CapTimeModify::ToXml(TiXmlElement& parent) const
{
    if (flags & SetDate) {
        char date[32];
        std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", dateTime.year, dateTime.month, dateTime.day);
        Append(parent, NewXmlTextElement(date, "date"));
    }
    if (flags & SetTime) {
        if (absoluteTime)
            Append(parent, NewXmlIntElement(dateTime.hour * 3600 + dateTime.minute * 60 + dateTime.second, "time"));
        else
            Append(parent, NewXmlIntElement(shiftMinutes, "timeShift"));
    }
    if (flags & SetZone)
        Append(parent, NewXmlIntElement(zoneMinutes, "timeZone"));
}

bool CapTimeModify::FromXml(const TiXmlElement* element)
{
    flags = 0;
    absoluteTime = false;
    dateTime = SYSTEMTIME{};
    shiftMinutes = 0;
    zoneMinutes = 0;
    if (element == nullptr)
        return false;

    if (const TiXmlElement* date = element->FirstChildElement("date")) {
        std::string text;
        GetXmlElementText(text, date);
        if (text.size() == 10) {
            if (!ReadDate(text, dateTime))
                return false;
            flags |= SetDate;
        }
    }
    if (const TiXmlElement* time = element->FirstChildElement("time")) {
        // Midnight (0) is a time like any other; a negative or missing number sets nothing.
        const std::int32_t seconds = GetXmlElementInt(time, -1, INT32_MIN, INT32_MAX);
        if (seconds > 86399)
            return false;
        if (seconds >= 0 && HasText(time)) {
            flags |= SetTime;
            absoluteTime = true;
            dateTime.hour = static_cast<std::uint16_t>(seconds / 3600);
            dateTime.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
            dateTime.second = static_cast<std::uint16_t>(seconds % 60);
        }
    } else if (const TiXmlElement* shift = element->FirstChildElement("timeShift")) {
        shiftMinutes = GetXmlElementInt(shift, 0, INT32_MIN, INT32_MAX);
        if (shiftMinutes < -1440 || shiftMinutes > 1440)
            return false;
        flags |= SetTime;
    }
    if (const TiXmlElement* zone = element->FirstChildElement("timeZone")) {
        zoneMinutes = GetXmlElementInt(zone, 0, INT32_MIN, INT32_MAX);
        if (zoneMinutes < -720 || zoneMinutes > 840)
            return false;
        flags |= SetZone;
    }
    return true;
}

bool CapTimeModify::Apply(DATE_TIME& target) const
{
    if (flags == 0)
        return true;
    DATE_TIME result = target;
    if (flags & SetDate) {
        result.local.year = dateTime.year;
        result.local.month = dateTime.month;
        result.local.dayOfWeek = dateTime.dayOfWeek;
        result.local.day = dateTime.day;
    }
    if ((flags & SetTime) && absoluteTime) {
        result.local.hour = dateTime.hour;
        result.local.minute = dateTime.minute;
        result.local.second = dateTime.second;
        result.local.milliseconds = dateTime.milliseconds;
    }
    if (flags & SetZone) {
        result.hasZone = true;
        std::int32_t zone = zoneMinutes;
        if (zone < -720)
            zone = 719 - ((-zone - 721) % 1440);
        else if (zone > 840)
            zone = ((zone - 841) % 1440) - 599;
        result.zoneMinutes = zone;
    }
    if (!result.UpdateUtc())
        return false;
    if ((flags & SetTime) && !absoluteTime) {
        constexpr std::int64_t kMinute = 60LL * 10000000LL;
        const std::int64_t moved = static_cast<std::int64_t>(result.utc) + shiftMinutes * kMinute;
        if (moved <= 0)
            return false;
        result.utc = static_cast<std::uint64_t>(moved);
        if (!result.UpdateLocal())
            return false;
    }
    target = result;
    return true;
}

// ---- items ----

void MetadataModifyString::Reset()
{
    MetadataModifyItem::Reset();
    clear = false;
    value->Clear();
}

void MetadataModifyString::CopyFrom(const MetadataModifyItem& other)
{
    MetadataModifyItem::CopyFrom(other);
    if (const auto* string = dynamic_cast<const MetadataModifyString*>(&other)) {
        clear = string->clear;
        value->CopyFrom(*string->value);
    }
}

XmlElementPtr MetadataModifyString::ToXml(const char* key) const
{
    return NewXmlTextElementW(clear ? "" : value->GetText().c_str(), key);
}

bool MetadataModifyString::FromXml(const TiXmlElement* element)
{
    if (element == nullptr) {
        Reset();
        return false;
    }
    std::string text;
    GetXmlElementText(text, element);
    value->SetText(text);
    clear = value->GetText().empty();
    return true;
}

void MetadataModifyCapTime::Reset()
{
    MetadataModifyItem::Reset();
    modify.flags = 0;
    modify.absoluteTime = false;
    modify.dateTime = SYSTEMTIME{};
    modify.shiftMinutes = 0;
    modify.zoneMinutes = 0;
}

void MetadataModifyCapTime::CopyFrom(const MetadataModifyItem& other)
{
    MetadataModifyItem::CopyFrom(other);
    if (const auto* capTime = dynamic_cast<const MetadataModifyCapTime*>(&other))
        modify = capTime->modify;
}

XmlElementPtr MetadataModifyCapTime::ToXml(const char* key) const
{
    if (key == nullptr || *key == '\0')
        return nullptr;
    auto element = std::make_unique<TiXmlElement>(key);
    modify.ToXml(*element);
    return element;
}

bool MetadataModifyCapTime::FromXml(const TiXmlElement* element)
{
    if (!modify.FromXml(element)) {
        Reset();
        return false;
    }
    return true;
}

// ---- the twelve items ----

void CreateMetadataModifyItems(MetadataModifyItems& items)
{
    items[ModifyCapTime] = std::make_unique<MetadataModifyCapTime>();
    items[ModifyCreators] = std::make_unique<MetadataModifyString>(std::make_unique<MetadataItemStringList>());
    items[ModifyKeywords] = std::make_unique<MetadataModifyString>(std::make_unique<MetadataItemKeywords>());
    for (int index : {ModifyCopyright, ModifyHeadline, ModifyDescription, ModifyComment})
        items[index] = std::make_unique<MetadataModifyString>(std::make_unique<MetadataItemString>(true));
    for (int index : {ModifyTitle, ModifyCountry, ModifyState, ModifyCity, ModifyLocation})
        items[index] = std::make_unique<MetadataModifyString>(std::make_unique<MetadataItemString>(false));
}

void FreeMetadataModifyItems(MetadataModifyItems& items)
{
    for (auto& item : items)
        item.reset();
}

MetadataModifyItems& CopyMetadataModifyItems(MetadataModifyItems& target, const MetadataModifyItems& source)
{
    for (int i = 0; i < kMetadataModifyItemCount; ++i)
        if (target[i] && source[i])
            target[i]->CopyFrom(*source[i]);
    return target;
}

void SaveMetadataModifyItems(const MetadataModifyItems& items, TiXmlElement* parent)
{
    if (parent == nullptr)
        return;
    for (int i = 0; i < kMetadataModifyItemCount; ++i)
        if (items[i] && items[i]->IsEnabled())
            Append(*parent, items[i]->ToXml(MetadataModifyKeys[i]));
}

void LoadMetadataModifyItems(MetadataModifyItems& items, const TiXmlElement* parent)
{
    for (auto& item : items)
        if (item)
            item->Reset();
    if (parent == nullptr)
        return;
    for (int i = 0; i < kMetadataModifyItemCount; ++i) {
        const TiXmlElement* element = parent->FirstChildElement(MetadataModifyKeys[i]);
        if (items[i] && element != nullptr && items[i]->FromXml(element))
            items[i]->enabled = true;
    }
}

// ---- history ----

MetadataModsHistory& MetadataModsHistory::Instance()
{
    static MetadataModsHistory history;
    return history;
}

void MetadataModsHistory::Add(int field, const std::string& text)
{
    if (text.empty() || field < 1 || field >= kMetadataModifyItemCount)
        return;
    std::lock_guard<std::mutex> hold(lock);
    auto& list = lists[field - 1];
    list.erase(std::remove(list.begin(), list.end(), text), list.end());
    if (list.size() > kLimit - 1)
        list.resize(kLimit - 1);
    list.insert(list.begin(), text);
}

std::vector<std::string> MetadataModsHistory::List(int field) const
{
    if (field < 1 || field >= kMetadataModifyItemCount)
        return {};
    std::lock_guard<std::mutex> hold(lock);
    return lists[field - 1];
}

void MetadataModsHistory::Clear()
{
    std::lock_guard<std::mutex> hold(lock);
    for (auto& list : lists)
        list.clear();
}

} // namespace ImageFile
