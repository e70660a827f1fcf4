#include "imagefile/info_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <utility>

#include <rapidjson/document.h>

#include "foundation/strings.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/image_file.h"

namespace ImageFile {

namespace {

using platform::PropVariant;

constexpr const char* kWhitespace = " \n\r\t";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

void Trim(std::string& text, const char* characters)
{
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(characters) + 1);
    text.erase(0, first);
}

void RemoveAll(std::string& text, const char* fragment)
{
    ReplaceAll(text, fragment, "");
}

void Store(std::map<std::uint16_t, std::string>& texts, std::uint16_t tag, std::string text)
{
    if (!text.empty())
        texts[tag] = std::move(text);
}

// A rational that is present (its denominator not zero), unsigned or signed.
bool RationalValue(const PropVariant& value, double& number)
{
    if (value.Type() == platform::VT_UI8) {
        const std::uint64_t bits = value.AsUInt();
        const auto denominator = static_cast<std::uint32_t>(bits >> 32);
        if (denominator == 0)
            return false;
        number = static_cast<double>(static_cast<std::uint32_t>(bits)) / denominator;
        return true;
    }
    if (value.Type() == platform::VT_I8) {
        const auto bits = static_cast<std::uint64_t>(value.AsInt());
        const auto denominator = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
        if (denominator == 0)
            return false;
        number = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))) / denominator;
        return true;
    }
    return false;
}

std::string ValueText(const GS_COM::CPropVariant& value)
{
    std::string text;
    PropVariantToText(value, text);
    return text;
}

// A Windows "XP" tag: UTF-16LE bytes up to the first zero character.
std::string XpText(const GS_COM::CPropVariant& value)
{
    const auto type = value.Type();
    if (type != (platform::VT_VECTOR | platform::VT_UI1) && type != (platform::VT_VECTOR | platform::VT_I1))
        return ValueText(value);
    const std::vector<std::uint8_t>& bytes = value.AsBytes();
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return {};
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        wide.push_back(unit);
    }
    std::string text;
    WideToUTF8(wide.c_str(), text);
    return text;
}

void PrimaryTexts(const TagItems& ifd, METADATA_TEXTS& texts)
{
    for (const auto& [tag, value] : ifd) {
        switch (tag) {
        case 256: case 257: case 269: case 270: case 271: case 272: case 305: case 315: case 33432:
            Store(texts.tagTexts, tag, ValueText(value));
            break;
        case 306: {
            std::string text = ValueText(value);
            if (text.size() == 19)
                text[4] = text[7] = '/';
            Store(texts.tagTexts, tag, std::move(text));
            break;
        }
        case 40091: case 40092: case 40093: case 40094: case 40095:
            Store(texts.tagTexts, tag, XpText(value));
            break;
        default:
            break;
        }
    }
}

std::string ExposureBiasText(double value)
{
    std::string text = Format("%.2f", std::fabs(value));
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    const char* sign = text == "0" ? "" : value > 0.01 ? "+" : "-";
    return sign + text + " EV";
}

void ExifTexts(const TagItems& exif, METADATA_TEXTS& texts)
{
    for (const auto& [tag, value] : exif) {
        double number = 0.0;
        switch (tag) {
        case 33434:
            if (RationalValue(value, number) && number > 0.0)
                Store(texts.tagTexts, tag,
                      number < 1.0 ? Format("1/%ld sec", std::lround(1.0 / number)) : Format("%.1f sec", number));
            break;
        case 33437:
            if (RationalValue(value, number) && number > 0.0)
                Store(texts.tagTexts, tag, Format("\u0192/%.1f", number));
            break;
        case 37386:
            if (RationalValue(value, number) && number > 0.0)
                Store(texts.tagTexts, tag, Format("%ld mm", std::lround(number)));
            break;
        case 34855:
            if (std::string text = ValueText(value); !text.empty())
                Store(texts.tagTexts, tag, "ISO-" + text);
            break;
        case 36867: case 36868: case 36880: case 36881: case 36882: case 37385: case 37510: case 37520:
        case 37521: case 37522: case 42032: case 42033: case 42035: case 42036: case 42037:
            Store(texts.tagTexts, tag, ValueText(value));
            break;
        case 37380:
            if (RationalValue(value, number))
                Store(texts.tagTexts, tag, ExposureBiasText(number));
            break;
        case 41989:
            if (value.Type() == platform::VT_UI2 && value.AsUInt() != 0)
                Store(texts.tagTexts, tag, Format("%d mm", static_cast<int>(value.AsUInt())));
            break;
        default:
            break;
        }
    }
    if (auto fNumber = texts.tagTexts.find(33437); fNumber != texts.tagTexts.end())
        RemoveAll(fNumber->second, ".0");
}

bool ReferenceLetter(const TagItems& gps, std::uint16_t tag, const char* letters, char& letter)
{
    const auto it = gps.find(tag);
    if (it == gps.end() || it->second.Type() != platform::VT_LPSTR || !it->second.AsText() ||
        it->second.AsText()->empty())
        return false;
    letter = (*it->second.AsText())[0];
    return letter == letters[0] || letter == letters[1];
}

struct Sexagesimal {
    double degrees, minutes, seconds;
};

Sexagesimal Split(double degrees)
{
    const double whole = std::floor(degrees);
    const double minutes = (degrees - whole) * 60.0;
    const double wholeMinutes = std::floor(minutes);
    return {whole, wholeMinutes, (minutes - wholeMinutes) * 60.0};
}

void LocationText(const TagItems& gps, METADATA_TEXTS& texts)
{
    char latitudeRef = 0, longitudeRef = 0;
    if (!ReferenceLetter(gps, 1, "NS", latitudeRef) || !ReferenceLetter(gps, 3, "WE", longitudeRef))
        return;
    auto degrees = [&gps](std::uint16_t tag) {
        const auto it = gps.find(tag);
        return it == gps.end() ? 0.0 : GpsRationalsToDegrees(it->second);
    };
    const Sexagesimal lat = Split(degrees(2)), lon = Split(degrees(4));
    std::string text = Format("%.0f\u00b0%.0f'%.2f\"%c, %.0f\u00b0%.0f'%.2f\"%c", lat.degrees, lat.minutes, lat.seconds,
                              latitudeRef, lon.degrees, lon.minutes, lon.seconds, longitudeRef);
    double altitude = 0.0;
    if (const auto it = gps.find(6); it != gps.end() && it->second.Type() == platform::VT_UI8 &&
                                     RationalValue(it->second, altitude)) {
        const auto ref = gps.find(5);
        if (ref != gps.end() && ref->second.Type() == platform::VT_UI1 && ref->second.AsUInt() == 1)
            altitude = -altitude;
        text += Format(" | %.2fm", altitude);
    }
    RemoveAll(text, ".00");
    Store(texts.tagTexts, 34853, std::move(text));
}

// What the metadata tool is asked for: the XMP groups and the tool's own lens name.
const char* const kToolTags[] = {"g1", "XMP-dc:all", "XMP-iptcCore:all", "XMP-photoshop:all", "XMP-xmpRights:all",
                                 "LensID"};

void ToolTexts(const std::string& path, METADATA_TEXTS& texts)
{
    std::string answer;
    if (path.empty() || !ExifToolReadTagsJson(path, kToolTags, static_cast<int>(std::size(kToolTags)), answer))
        return;
    rapidjson::Document json;
    json.Parse(answer.c_str(), answer.size());
    if (json.HasParseError() || !json.IsObject())
        return;
    for (const auto& group : json.GetObject()) {
        if (!group.value.IsObject())
            continue;
        const std::string name(group.name.GetString(), group.name.GetStringLength());
        for (const auto& member : group.value.GetObject()) {
            if (!member.value.IsString())
                continue;
            const std::string tag(member.name.GetString(), member.name.GetStringLength());
            std::string value(member.value.GetString(), member.value.GetStringLength());
            if (name == "Composite") {
                std::string decoded;
                UTF8ToWide(value.c_str(), decoded);
                texts.compositeTexts[tag] = std::move(decoded);
            } else {
                texts.toolTexts[name + ":" + tag] = std::move(value);
            }
        }
    }
    for (auto it = texts.toolTexts.begin(); it != texts.toolTexts.end();) {
        Trim(it->second, kWhitespace);
        it = it->second.empty() ? texts.toolTexts.erase(it) : std::next(it);
    }
}

void LensText(METADATA_TEXTS& texts)
{
    std::string lens;
    if (auto it = texts.compositeTexts.find("LensID"); it != texts.compositeTexts.end() && !it->second.empty()) {
        lens = std::move(it->second);
        texts.compositeTexts.erase(it);
        if (lens.find("Unknown") != std::string::npos) {
            lens.clear();
        } else {
            lens.erase(std::min(lens.find('('), lens.size()));
            lens.erase(std::min(lens.find(" or "), lens.size()));
        }
    }
    if (auto model = texts.tagTexts.find(42036); model != texts.tagTexts.end() && !model->second.empty()) {
        if (model->second.find("Unknown") != std::string::npos)
            texts.tagTexts.erase(model);
        else if (lens.size() < model->second.size())
            lens = model->second;
    }
    Trim(lens, "-");
    RemoveAll(lens, ".0");
    Trim(lens, kWhitespace);
    if (!lens.empty())
        texts.compositeTexts["LensID"] = std::move(lens);
}

void XmpForIptc(METADATA_TEXTS& texts)
{
    static const std::pair<const char*, const char*> kPairs[] = {
        {"Object Name", "XMP-dc:Title"},
        {"Category", "XMP-photoshop:Category"},
        {"Supplemental Category", "XMP-photoshop:SupplementalCategories"},
        {"Keywords", "XMP-dc:Subject"},
        {"Special Instructions", "XMP-photoshop:Instructions"},
        {"By-line", "XMP-dc:Creator"},
        {"By-line Title", "XMP-photoshop:AuthorsPosition"},
        {"City", "XMP-photoshop:City"},
        {"Sub-location", "XMP-iptcCore:Location"},
        {"Province/State", "XMP-photoshop:State"},
        {"Country/Primary Location Code", "XMP-iptcCore:CountryCode"},
        {"Country/Primary Location Name", "XMP-photoshop:Country"},
        {"Original Transmission Reference", "XMP-photoshop:TransmissionReference"},
        {"Headline", "XMP-photoshop:Headline"},
        {"Credit", "XMP-photoshop:Credit"},
        {"Source", "XMP-photoshop:Source"},
        {"Copyright Notice", "XMP-dc:Rights"},
        {"Caption", "XMP-dc:Description"},
        {"Writer/Editor", "XMP-photoshop:CaptionWriter"},
    };
    static const std::string kLists[] = {"Supplemental Category", "Keywords", "By-line", "By-line Title",
                                         "Writer/Editor"};
    for (const auto& [iptc, xmp] : kPairs) {
        const auto it = texts.toolTexts.find(xmp);
        if (it == texts.toolTexts.end())
            continue;
        std::string text = it->second;
        if (std::find(std::begin(kLists), std::end(kLists), iptc) != std::end(kLists))
            NormalizeListText(text);
        texts.iptcTexts[iptc] = std::move(text);
    }
}

void BuildTexts(const IMAGE_FILE_DATA& data, METADATA_TEXTS& texts)
{
    const double dpi = data.resolutionUnit == 4 ? data.resolution * 2.54 : data.resolution;
    Store(texts.tagTexts, 282, Format("%.1f dpi", dpi));
    Store(texts.tagTexts, 283, Format("%.1f dpi", dpi));
    if (data.metadata.ifd)
        PrimaryTexts(*data.metadata.ifd, texts);
    if (data.metadata.exif)
        ExifTexts(*data.metadata.exif, texts);
    if (data.profile.IsValid() && data.profile.GetDescription()) {
        std::string description;
        AnsiToWide(data.profile.GetDescription(), description);
        Store(texts.tagTexts, 40961, std::move(description));
    }
    if (data.metadata.iptc) {
        for (const auto& [name, value] : *data.metadata.iptc) {
            std::string text;
            if (IptcValueToText(value, text) >= 1) {
                Trim(text, kWhitespace);
                if (!text.empty())
                    texts.iptcTexts[name] = std::move(text);
            }
        }
    }
    if (data.metadata.gps)
        LocationText(*data.metadata.gps, texts);
    ToolTexts(data.path, texts);
    LensText(texts);
    XmpForIptc(texts);
}

} // namespace

bool AskToolForInfoTextsAhead(const std::string& path)
{
    return !path.empty() && ExifToolReadTagsAhead(path, kToolTags, static_cast<int>(std::size(kToolTags)));
}

double GpsRationalsToDegrees(const GS_COM::CPropVariant& value)
{
    if (value.Type() != (platform::VT_VECTOR | platform::VT_UI8) || value.AsUInt64Vector().size() != 3)
        return 0.0;
    static constexpr double kUnits[3] = {1.0, 60.0, 3600.0};
    double degrees = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint64_t bits = value.AsUInt64Vector()[i];
        const auto denominator = static_cast<std::uint32_t>(bits >> 32);
        if (denominator != 0)
            degrees += static_cast<double>(static_cast<std::uint32_t>(bits)) / denominator / kUnits[i];
    }
    return degrees;
}

std::size_t IMAGE_FILE_DATA::BuildInfoTexts()
{
    texts.Clear();
    try {
        BuildTexts(*this, texts);
    } catch (...) {
        // The maps keep what was built.
    }
    return texts.tagTexts.size() + texts.iptcTexts.size() + texts.toolTexts.size() + texts.compositeTexts.size();
}

} // namespace ImageFile
