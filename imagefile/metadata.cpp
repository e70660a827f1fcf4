#include "imagefile/metadata.h"

#include <cinttypes>
#include <cstdio>

#include "platform/system/code_pages.h"

namespace ImageFile {

namespace {

template <typename Map>
std::unique_ptr<Map> CopyBlock(const std::unique_ptr<Map>& source)
{
    return source ? std::make_unique<Map>(*source) : nullptr;
}

void Trim(std::string& text, const char* characters)
{
    std::size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t last = text.find_last_not_of(characters);
    text = text.substr(first, last - first + 1);
}

// The first element always, each later one only when it is not empty, one space between.
std::string JoinForDisplay(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i].empty())
            continue;
        if (i > 0)
            out += ' ';
        out += items[i];
    }
    return out;
}

// Replaces every `from` by `to`; searching goes on after each replacement.
void ReplaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Replaces `from` by `to` pass after pass until none is left.
void ReplaceUntilGone(std::string& text, const std::string& from, const std::string& to)
{
    while (text.find(from) != std::string::npos)
        ReplaceEvery(text, from, to);
}

template <typename Key, typename Keep>
std::unique_ptr<METADATA_ITEMS<Key>> FilterBlock(const std::unique_ptr<METADATA_ITEMS<Key>>& source, Keep keep)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<METADATA_ITEMS<Key>>();
    for (const auto& [key, value] : *source)
        if (keep(key))
            copy->emplace(key, value);
    if (copy->empty())
        return nullptr;
    return copy;
}

bool InRange(std::uint16_t tag, std::uint16_t first, std::uint16_t last)
{
    return tag >= first && tag <= last;
}

} // namespace

METADATA& METADATA::operator=(const METADATA& other)
{
    if (this == &other)
        return *this;
    Clear();
    ifd = CopyBlock(other.ifd);
    exif = CopyBlock(other.exif);
    gps = CopyBlock(other.gps);
    iptc = CopyBlock(other.iptc);
    xmp = CopyBlock(other.xmp);
    interopIndex = other.interopIndex;
    jpegComments = other.jpegComments;
    jpegFurtherExif = other.jpegFurtherExif;
    jpegSampling = other.jpegSampling;
    pngMetadataChunks = other.pngMetadataChunks;
    return *this;
}

void METADATA::Clear()
{
    ifd.reset();
    exif.reset();
    gps.reset();
    iptc.reset();
    xmp.reset();
    interopIndex.clear();
    jpegComments.clear();
    jpegFurtherExif.clear();
    jpegSampling.clear();
    pngMetadataChunks = false;
}

bool PropVariantToText(const GS_COM::CPropVariant& value, std::string& text)
{
    using namespace platform;
    text.clear();
    char number[64];
    switch (value.Type()) {
    case VT_NULL:
        text = "null";
        return true;
    case VT_I1: case VT_I2: case VT_I4: case VT_INT:
        std::snprintf(number, sizeof(number), "%i", static_cast<int>(value.AsInt()));
        text = number;
        return true;
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT:
        std::snprintf(number, sizeof(number), "%u", static_cast<unsigned>(value.AsUInt()));
        text = number;
        return true;
    case VT_I8: case VT_CY: // a currency value shows as its raw 64-bit integer
        std::snprintf(number, sizeof(number), "%" PRId64, value.AsInt());
        text = number;
        return true;
    case VT_UI8:
        std::snprintf(number, sizeof(number), "%" PRIu64, value.AsUInt());
        text = number;
        return true;
    case VT_R4: case VT_R8:
        std::snprintf(number, sizeof(number), "%f", value.AsReal());
        text = number;
        return true;
    case VT_BOOL:
        text = value.AsBool() ? "true" : "false";
        return true;
    case VT_BSTR: case VT_LPWSTR:
        text = value.AsText().value_or(std::string());
        break;
    case VT_LPSTR:
        text = platform::RepairUtf8(value.AsText().value_or(std::string()));
        break;
    case VT_VECTOR | VT_LPSTR:
        text = platform::RepairUtf8(JoinForDisplay(value.AsTextVector()));
        break;
    case VT_VECTOR | VT_LPWSTR:
        text = JoinForDisplay(value.AsTextVector());
        break;
    default:
        return false;
    }
    Trim(text, " \n\r\t");
    return true;
}

int IptcValueToText(const GS_COM::CPropVariant& value, std::string& text)
{
    using namespace platform;
    text.clear();
    if (value.Type() == VT_LPWSTR) {
        if (!value.AsText())
            return 0;
        text = *value.AsText();
        return 1;
    }
    if (value.Type() != (VT_VECTOR | VT_LPWSTR) || value.AsTextVector().empty())
        return 0;
    int taken = 0;
    for (const std::string& item : value.AsTextVector()) {
        if (item.empty())
            continue;
        if (taken++ > 0)
            text += ',';
        text += item;
    }
    NormalizeListText(text);
    return taken;
}

void NormalizeListText(std::string& text)
{
    for (const char* separator : {";", "\xEF\xBC\x8C", "\xEF\xBC\x9B", "\xE3\x80\x82", "\xE3\x80\x81"})
        ReplaceEvery(text, separator, ",");
    ReplaceEvery(text, "\t", " ");
    ReplaceEvery(text, "\r\n", ",");
    ReplaceEvery(text, "\n", ",");
    ReplaceUntilGone(text, "  ", " ");
    // A blank on either side of a separator goes: one kept before it would end a keyword in a
    // blank that the next reading trims, so one save would not read back as itself.
    ReplaceUntilGone(text, " ,", ",");
    ReplaceUntilGone(text, ", ", ",");
    Trim(text, ", ");
    ReplaceEvery(text, ",", ", ");
}

std::size_t GetMetadataFormatName(const GUID& format, std::string& name)
{
    static const struct {
        const GUID* format;
        const char* name;
    } names[] = {
        {&GUID_MetadataFormatIfd, "IFD"}, {&GUID_MetadataFormatSubIfd, "SUBIFD"},
        {&GUID_MetadataFormatExif, "EXIF"}, {&GUID_MetadataFormatGps, "GPS"},
        {&GUID_MetadataFormatInterop, "INTEROP"}, {&GUID_MetadataFormatApp0, "APP0"},
        {&GUID_MetadataFormatApp1, "APP1"}, {&GUID_MetadataFormatApp13, "APP13"},
        {&GUID_MetadataFormatIPTC, "IPTC"}, {&GUID_MetadataFormatIRB, "IRB"},
        {&GUID_MetadataFormat8BIMIPTC, "8BIMIPTC"}, {&GUID_MetadataFormatXMP, "XMP"},
        {&GUID_MetadataFormatThumbnail, "THUMB"}, {&GUID_MetadataFormatChunktEXt, "CHUNKTEXT"},
        {&GUID_MetadataFormatXMPStruct, "XMPSTRUCT"}, {&GUID_MetadataFormatXMPBag, "XMPBAG"},
        {&GUID_MetadataFormatXMPSeq, "XMPSEQ"}, {&GUID_MetadataFormatXMPAlt, "XMPALT"},
    };
    if (format == GUID_NULL) {
        name = "NULL";
        return name.size();
    }
    for (const auto& entry : names) {
        if (*entry.format == format) {
            name = entry.name;
            return name.size();
        }
    }
    char text[40];
    std::snprintf(text, sizeof(text), "%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X",
                  format.Data1, format.Data2, format.Data3, format.Data4[0], format.Data4[1],
                  format.Data4[2], format.Data4[3], format.Data4[4], format.Data4[5],
                  format.Data4[6], format.Data4[7]);
    name = text;
    return name.size();
}

bool KeepTagOnSave(std::uint16_t tag, std::uint32_t removeFlags)
{
    // Tags that describe the old file's bytes, not the photo, never travel.
    switch (tag) {
    case 34377: case 34675: case 37121: case 37122: case 37396: case 37500: case 37724:
    case 40964: case 41492: case 41728:
        return false;
    default:
        break;
    }
    bool kept = InRange(tag, 302, 316) || InRange(tag, 772, 20480) || tag >= 20756;
    switch (tag) {
    case 256: case 257: case 270: case 271: case 272: case 274: case 275: case 276: case 282: case 283:
        kept = true;
        break;
    default:
        break;
    }
    if (!kept)
        return false;
    if (removeFlags & RemoveCameraAndDate) {
        if (tag == 271 || tag == 272 || tag == 306 || InRange(tag, 33434, 34869) || tag == 36867 ||
            tag == 36868 || InRange(tag, 36880, 36882) || (InRange(tag, 37377, 37522) && tag != 37510) ||
            InRange(tag, 40964, 41730) || InRange(tag, 41985, 42016) || InRange(tag, 42032, 42037))
            return false;
    }
    if ((removeFlags & RemoveAuthorAndCopyright) && (tag == 315 || tag == 33432))
        return false;
    return true;
}

bool KeepIptcItemOnSave(const std::string& name, std::uint32_t removeFlags)
{
    if ((removeFlags & RemoveCameraAndDate) && (name == "Date Created" || name == "Time Created"))
        return false;
    if (removeFlags & RemoveAuthorAndCopyright) {
        for (const char* item : {"By-line", "By-line Title", "Credit", "Copyright Notice", "Contact", "Writer/Editor"})
            if (name == item)
                return false;
    }
    if ((removeFlags & RemoveLocation) &&
        (name.find("ocation") != std::string::npos || name == "City" || name == "Province/State"))
        return false;
    return true;
}

void CopyMetadataForSave(std::uint32_t removeFlags, const METADATA& source, METADATA& target)
{
    if (&source == &target) {
        METADATA copy(source);
        CopyMetadataForSave(removeFlags, copy, target);
        return;
    }
    target.Clear();
    auto keepTag = [removeFlags](std::uint16_t tag) { return KeepTagOnSave(tag, removeFlags); };
    target.ifd = FilterBlock(source.ifd, keepTag);
    target.exif = FilterBlock(source.exif, keepTag);
    if (!(removeFlags & RemoveLocation))
        target.gps = FilterBlock(source.gps, [](std::uint16_t) { return true; });
    target.iptc = FilterBlock(source.iptc,
                              [removeFlags](const std::string& name) { return KeepIptcItemOnSave(name, removeFlags); });
    target.xmp = CopyBlock(source.xmp);
}

} // namespace ImageFile
