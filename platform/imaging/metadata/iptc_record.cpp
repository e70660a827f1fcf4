#include "platform/imaging/metadata/iptc_record.h"

#include <algorithm>
#include <cstring>

#include "platform/system/code_pages.h"

namespace platform::metadata {

namespace {

struct Dataset {
    std::uint8_t number;
    const char* name;
    bool repeatable;
};

// Record 2, the application record, by its standard names.
constexpr Dataset kDatasets[] = {
    {0, "Record Version", false},
    {3, "Object Type Reference", false},
    {4, "Object Attribute Reference", true},
    {5, "Object Name", false},
    {7, "Edit Status", false},
    {8, "Editorial Update", false},
    {10, "Urgency", false},
    {12, "Subject Reference", true},
    {15, "Category", false},
    {20, "Supplemental Category", true},
    {22, "Fixture Identifier", false},
    {25, "Keywords", true},
    {26, "Content Location Code", true},
    {27, "Content Location Name", true},
    {30, "Release Date", false},
    {35, "Release Time", false},
    {37, "Expiration Date", false},
    {38, "Expiration Time", false},
    {40, "Special Instructions", false},
    {42, "Action Advised", false},
    {45, "Reference Service", true},
    {47, "Reference Date", true},
    {50, "Reference Number", true},
    {55, "Date Created", false},
    {60, "Time Created", false},
    {62, "Digital Creation Date", false},
    {63, "Digital Creation Time", false},
    {65, "Originating Program", false},
    {70, "Program Version", false},
    {75, "Object Cycle", false},
    {80, "By-line", true},
    {85, "By-line Title", true},
    {90, "City", false},
    {92, "Sub-location", false},
    {95, "Province/State", false},
    {100, "Country/Primary Location Code", false},
    {101, "Country/Primary Location Name", false},
    {103, "Original Transmission Reference", false},
    {105, "Headline", false},
    {110, "Credit", false},
    {115, "Source", false},
    {116, "Copyright Notice", false},
    {118, "Contact", true},
    {120, "Caption", false},
    {122, "Writer/Editor", true},
    {130, "Image Type", false},
    {131, "Image Orientation", false},
    {135, "Language Identifier", false},
};

const Dataset* FindDataset(std::uint8_t number)
{
    for (const Dataset& d : kDatasets)
        if (d.number == number)
            return &d;
    return nullptr;
}

const Dataset* FindDataset(const std::string& name)
{
    for (const Dataset& d : kDatasets)
        if (name == d.name)
            return &d;
    return nullptr;
}

constexpr std::uint8_t kTagMarker = 0x1C;
constexpr std::uint8_t kUtf8Declaration[] = {0x1B, '%', 'G'};
// Longer values need the extended length form, which few readers accept.
constexpr std::size_t kMaxDatasetBytes = 0x7FFF;

bool IsValidUtf8(const std::string& text)
{
    return RepairUtf8(text) == text;
}

std::string DecodeText(const std::string& bytes, bool utf8Declared)
{
    if (utf8Declared || IsValidUtf8(bytes))
        return RepairUtf8(bytes);
    std::string out;
    for (unsigned char c : bytes)
        AppendUtf8(out, c); // Latin-1: each byte is its own code point
    return out;
}

void PutDataset(std::vector<std::uint8_t>& out, std::uint8_t record, std::uint8_t number,
                const std::uint8_t* data, std::size_t size)
{
    out.push_back(kTagMarker);
    out.push_back(record);
    out.push_back(number);
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), data, data + size);
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

} // namespace

std::vector<IptcItem> ReadIptcRecord(const std::uint8_t* data, std::size_t size)
{
    struct Raw {
        const Dataset* dataset;
        std::string bytes;
    };
    std::vector<Raw> raws;
    bool utf8 = false;
    std::size_t pos = 0;
    while (pos + 5 <= size) {
        // Anything but a dataset marker ends the record (it is often padded with zeros).
        if (data[pos] != kTagMarker)
            break;
        const std::uint8_t record = data[pos + 1];
        const std::uint8_t number = data[pos + 2];
        std::size_t length = (std::size_t(data[pos + 3]) << 8) | data[pos + 4];
        pos += 5;
        if (length & 0x8000) {
            // Extended form: the low bits say how many bytes hold the length.
            const std::size_t lengthBytes = length & 0x7FFF;
            if (lengthBytes == 0 || lengthBytes > 4 || pos + lengthBytes > size)
                break;
            length = 0;
            for (std::size_t i = 0; i < lengthBytes; ++i)
                length = (length << 8) | data[pos + i];
            pos += lengthBytes;
        }
        if (length > size - pos)
            break;
        const std::string bytes(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
        if (record == 1 && number == 90)
            utf8 = bytes.size() >= 3 && std::memcmp(bytes.data(), kUtf8Declaration, 3) == 0;
        else if (record == 2)
            if (const Dataset* d = FindDataset(number))
                raws.push_back({d, bytes});
    }

    std::vector<IptcItem> items;
    for (const Raw& raw : raws) {
        if (raw.dataset->number == 0) {
            if (raw.bytes.size() == 2)
                items.push_back({raw.dataset->name, PropVariant::UInt(VT_UI2, (std::uint8_t(raw.bytes[0]) << 8) |
                                                                               std::uint8_t(raw.bytes[1]))});
            continue;
        }
        std::string text = DecodeText(raw.bytes, utf8);
        if (!raw.dataset->repeatable) {
            items.push_back({raw.dataset->name, PropVariant::Text(VT_LPWSTR, std::move(text))});
            continue;
        }
        auto it = std::find_if(items.begin(), items.end(), [&](const IptcItem& i) { return i.name == raw.dataset->name; });
        if (it == items.end()) {
            items.push_back({raw.dataset->name, PropVariant::TextVector(VT_LPWSTR, {std::move(text)})});
        } else {
            std::vector<std::string> texts = it->value.AsTextVector();
            texts.push_back(std::move(text));
            it->value = PropVariant::TextVector(VT_LPWSTR, std::move(texts));
        }
    }
    return items;
}

bool IsWritableIptcItem(const std::string& name, const PropVariant& value)
{
    const Dataset* d = FindDataset(name);
    if (!d)
        return false;
    const VarType t = value.Type();
    if (d->number == 0)
        return t == VT_UI2;
    if (t == VT_LPSTR || t == VT_LPWSTR || t == VT_BSTR)
        return value.AsText().value_or(std::string()).size() <= kMaxDatasetBytes;
    if (t == (VT_VECTOR | VT_LPSTR) || t == (VT_VECTOR | VT_LPWSTR)) {
        const auto& texts = value.AsTextVector();
        return std::all_of(texts.begin(), texts.end(), [](const std::string& s) { return s.size() <= kMaxDatasetBytes; });
    }
    return false;
}

std::vector<std::uint8_t> WriteIptcRecord(const std::vector<IptcItem>& items, std::size_t* refused)
{
    std::vector<std::uint8_t> out;
    PutDataset(out, 1, 90, kUtf8Declaration, sizeof(kUtf8Declaration));
    std::size_t refusedCount = 0;
    for (const IptcItem& item : items) {
        if (!IsWritableIptcItem(item.name, item.value)) {
            ++refusedCount;
            continue;
        }
        const Dataset* d = FindDataset(item.name);
        const VarType t = item.value.Type();
        if (d->number == 0) {
            const std::uint8_t version[2] = {static_cast<std::uint8_t>(item.value.AsUInt() >> 8),
                                             static_cast<std::uint8_t>(item.value.AsUInt())};
            PutDataset(out, 2, 0, version, 2);
            continue;
        }
        std::vector<std::string> texts;
        if (t & VT_VECTOR)
            texts = item.value.AsTextVector();
        else
            texts.push_back(item.value.AsText().value_or(std::string()));
        for (const std::string& text : texts) {
            const std::string utf8 = RepairUtf8(text);
            PutDataset(out, 2, d->number, reinterpret_cast<const std::uint8_t*>(utf8.data()),
                       std::min(utf8.size(), kMaxDatasetBytes));
        }
    }
    if (refused)
        *refused = refusedCount;
    return out;
}

std::vector<ImageResource> ReadImageResources(const std::uint8_t* data, std::size_t size)
{
    std::vector<ImageResource> resources;
    std::size_t pos = 0;
    while (pos + 12 <= size && std::memcmp(data + pos, "8BIM", 4) == 0) {
        ImageResource r;
        r.id = static_cast<std::uint16_t>((data[pos + 4] << 8) | data[pos + 5]);
        pos += 6;
        // A Pascal string padded to an even size, length byte included.
        const std::size_t nameLength = data[pos];
        const std::size_t nameField = (nameLength + 2) & ~std::size_t(1);
        if (nameField + 4 > size - pos)
            break;
        r.name.assign(reinterpret_cast<const char*>(data + pos + 1), nameLength);
        pos += nameField;
        const std::uint32_t length = Be32(data + pos);
        pos += 4;
        if (length > size - pos)
            break;
        r.data.assign(data + pos, data + pos + length);
        pos += length + (length & 1);
        resources.push_back(std::move(r));
    }
    return resources;
}

std::vector<std::uint8_t> WriteImageResources(const std::vector<ImageResource>& resources)
{
    std::vector<std::uint8_t> out;
    for (const ImageResource& r : resources) {
        out.insert(out.end(), {'8', 'B', 'I', 'M'});
        out.push_back(static_cast<std::uint8_t>(r.id >> 8));
        out.push_back(static_cast<std::uint8_t>(r.id));
        const std::size_t nameLength = std::min<std::size_t>(r.name.size(), 255);
        out.push_back(static_cast<std::uint8_t>(nameLength));
        out.insert(out.end(), r.name.begin(), r.name.begin() + static_cast<std::ptrdiff_t>(nameLength));
        if ((nameLength + 1) & 1)
            out.push_back(0);
        PutBe32(out, static_cast<std::uint32_t>(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
        if (r.data.size() & 1)
            out.push_back(0);
    }
    return out;
}

} // namespace platform::metadata
