#include "batch/save_options_model.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/dictionary.h"
#include "foundation/wic_format_ids.h"
#include "imageprocess/color_profile.h"
#include "platform/color/system_profiles.h"
#include "platform/imaging/codecs/codec.h"
#include "uiframework/http_helpers.h"

namespace CVCTRL {

namespace cp = ImageProcess::ColorProfile;

namespace {

constexpr double kCentimetresToInches = 0.3937007874;
constexpr const char* kTimes = "\xC3\x97"; // ×

int RoundEven(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= 1.0))
        return 1;
    return rounded >= double(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                       : static_cast<int>(rounded);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole text as an integer; false for anything else and for overflow.
bool ParseInteger(const std::string& text, long long& value)
{
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    return error == std::errc() && end == t.data() + t.size();
}

// The whole text as a finite decimal number with "." as the point.
bool ParseDecimal(const std::string& text, double& value)
{
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    return error == std::errc() && end == t.data() + t.size() && std::isfinite(value);
}

// An optional sign and the digits at the start of the text; 0 without digits.
long long LeadingInteger(const std::string& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? (value < 0 ? -1 : std::numeric_limits<long long>::max()) : value;
}

void FillProfileLists()
{
    // Only an empty list is filled: a chosen profile may point into the other one.
    if (cp::StandardProfiles.empty())
        cp::LoadStandardProfiles();
    if (cp::SystemProfiles.empty()) {
        const platform::ColorProfileFilter monitors{true, platform::kProfileClassMonitor};
        cp::EnumSystemProfiles(&monitors);
    }
}

cp::Profile* StandardAt(int index)
{
    auto it = cp::StandardProfiles.begin();
    for (int i = 0; i < index && it != cp::StandardProfiles.end(); ++i)
        ++it;
    return it == cp::StandardProfiles.end() ? nullptr : &*it;
}

} // namespace

std::string FormatDialogNumber(double value)
{
    std::string text;
    FormatNumber(text, value, 3);
    if (text == "-0")
        text = "0";
    return text;
}

std::string DialogText(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : key;
}

std::string FillText(const std::string& format, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next != args.end())
                    out += *next++;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

SaveOptionsModel::SaveOptionsModel() { SetOptions(SAVE_OPTIONS{}); }

void SaveOptionsModel::SetOptions(const SAVE_OPTIONS& source)
{
    options = source;
    if (options.container != GUID_ContainerFormatJpeg && options.container != GUID_ContainerFormatTiff &&
        options.container != GUID_ContainerFormatPng && options.container != GUID_ContainerFormatBmp)
        options.container = GUID_ContainerFormatJpeg;
    SetQuality(options.quality);
    options.compression = std::clamp(options.compression, 0, 2);
    if (!(options.resolution > 0.0) || !std::isfinite(options.resolution))
        options.resolution = 96.0;
    if (options.resolutionUnit != 4)
        options.resolutionUnit = 8;
    options.width = std::max(1, options.width);
    options.height = std::max(1, options.height);
    sourceWidth = options.width;
    sourceHeight = options.height;
    RecomputePhysical();
}

void SaveOptionsModel::ChooseInitialProfile()
{
    FillProfileLists();
    if (hideColorSettings)
        return;
    const cp::Profile* chosen = options.profile;
    if (chosen == nullptr && !colorSpace.empty()) {
        chosen = cp::FindProfileByName(cp::StandardProfiles, colorSpace.c_str());
        if (chosen == nullptr)
            chosen = cp::FindProfileByName(cp::SystemProfiles, colorSpace.c_str());
    }
    if (chosen == nullptr)
        chosen = StandardAt(options.sixteenBit ? 3 : 0);
    options.profile = chosen;
    if (chosen != nullptr)
        colorSpace = chosen->GetDescription();
}

bool SaveOptionsModel::SelectColorSpace(const std::string& name)
{
    cp::Profile* found = cp::FindProfileByName(cp::StandardProfiles, name.c_str());
    if (found == nullptr)
        found = cp::FindProfileByName(cp::SystemProfiles, name.c_str());
    if (found == nullptr)
        return false;
    options.profile = found;
    colorSpace = found->GetDescription();
    return true;
}

int SaveOptionsModel::FormatIndex() const
{
    if (options.container == GUID_ContainerFormatTiff)
        return Tiff;
    if (options.container == GUID_ContainerFormatPng)
        return Png;
    if (options.container == GUID_ContainerFormatBmp)
        return Bmp;
    return Jpeg;
}

void SaveOptionsModel::SetFormatIndex(int index)
{
    static const GUID containers[] = {GUID_ContainerFormatJpeg, GUID_ContainerFormatTiff, GUID_ContainerFormatPng,
                                      GUID_ContainerFormatBmp};
    options.container = containers[std::clamp(index, 0, 3)];
}

bool SaveOptionsModel::TypeQuality(const std::string& text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    options.quality = static_cast<std::int32_t>(std::clamp<long long>(LeadingInteger(text), 1, 100));
    return true;
}

void SaveOptionsModel::SetQuality(int quality)
{
    options.quality = quality == 0 ? 1 : (quality < 1 || quality > 100 ? 100 : quality);
}

void SaveOptionsModel::SetCompression(int compression) { options.compression = std::clamp(compression, 0, 2); }

void SaveOptionsModel::SetRemoveBit(int bit, bool on)
{
    options.removeMetadata = on ? (options.removeMetadata | bit) : (options.removeMetadata & ~bit);
}

const char* SaveOptionsModel::Extension(int formatIndex)
{
    static const char* const extensions[] = {"jpg", "tif", "png", "bmp"};
    return extensions[std::clamp(formatIndex, 0, 3)];
}

std::string SaveOptionsModel::ExampleName(const std::string& fileNameText) const
{
    std::string name;
    if (!options.prefix.empty())
        name = options.prefix + "-";
    name += "[" + fileNameText + "]";
    if (!options.suffix.empty())
        name += "-" + options.suffix;
    return name + "." + Extension(FormatIndex());
}

double SaveOptionsModel::PixelsPerInch() const
{
    return options.resolutionUnit == 4 ? options.resolution * 2.54 : options.resolution;
}

int SaveOptionsModel::ToPixels(double inches) const { return RoundEven(inches * PixelsPerInch()); }

void SaveOptionsModel::RecomputePhysical()
{
    physicalWidth = options.width / PixelsPerInch();
    physicalHeight = options.height / PixelsPerInch();
}

void SaveOptionsModel::RecomputePixels()
{
    options.width = ToPixels(physicalWidth);
    options.height = ToPixels(physicalHeight);
}

void SaveOptionsModel::SetSizeUnitIndex(int index)
{
    sizeUnit = index == 1 ? UnitInches : (index == 2 ? UnitCentimetres : UnitPixels);
}

int SaveOptionsModel::SizeUnitIndex() const
{
    return sizeUnit == UnitInches ? 1 : (sizeUnit == UnitCentimetres ? 2 : 0);
}

void SaveOptionsModel::SetResolutionUnitIndex(int index)
{
    options.resolutionUnit = index == 1 ? 4 : 8;
    if (sizeUnit == UnitPixels)
        RecomputePhysical();
    else
        RecomputePixels();
}

bool SaveOptionsModel::ReadSide(const std::string& text, double& inches, std::int32_t& pixels) const
{
    if (sizeUnit == UnitPixels) {
        long long value = 0;
        if (!ParseInteger(text, value) || value <= 0 || value > std::numeric_limits<std::int32_t>::max())
            return false;
        pixels = static_cast<std::int32_t>(value);
        inches = pixels / PixelsPerInch();
        return true;
    }
    double value = 0.0;
    if (!ParseDecimal(text, value) || !(value > 0.0))
        return false;
    inches = sizeUnit == UnitCentimetres ? value * kCentimetresToInches : value;
    pixels = ToPixels(inches);
    return true;
}

bool SaveOptionsModel::SizeFits(std::int64_t width, std::int64_t height) const
{
    platform::codecs::Container container;
    if (width <= 0 || height <= 0 || !platform::codecs::ContainerFromId(options.container, container))
        return width > 0 && height > 0;
    const bool sixteen = options.sixteenBit && BitDepthEnabled();
    return platform::codecs::EncoderTakesSize(container, static_cast<std::uint64_t>(width),
                                              static_cast<std::uint64_t>(height), sixteen ? 6 : 3,
                                              FormatIndex() == Tiff && options.compression != 0);
}

// A typed side, and with the lock the other one, count only as a size the format holds: any
// other is refused like a number that does not parse, before any work is started on it.
bool SaveOptionsModel::TypeSide(const std::string& text, bool width)
{
    double inches = 0.0;
    std::int32_t pixels = 0;
    if (!ReadSide(text, inches, pixels))
        return false;
    double& physical = width ? physicalWidth : physicalHeight;
    double& otherPhysical = width ? physicalHeight : physicalWidth;
    std::int32_t& side = width ? options.width : options.height;
    std::int32_t& other = width ? options.height : options.width;
    const double proportional = width ? sourceHeight * inches / sourceWidth : sourceWidth * inches / sourceHeight;
    const double otherInches = keepAspect ? proportional : otherPhysical;
    const std::int32_t otherPixels = keepAspect ? ToPixels(otherInches) : other;
    if (!(width ? SizeFits(pixels, otherPixels) : SizeFits(otherPixels, pixels)))
        return false;
    side = pixels;
    if (inches == physical)
        return false;
    physical = inches;
    if (keepAspect) {
        otherPhysical = otherInches;
        other = otherPixels;
    }
    return true;
}

bool SaveOptionsModel::TypeWidth(const std::string& text) { return TypeSide(text, true); }

bool SaveOptionsModel::TypeHeight(const std::string& text) { return TypeSide(text, false); }

bool SaveOptionsModel::TypeResolution(const std::string& text)
{
    double value = 0.0;
    if (!ParseDecimal(text, value) || !(value > 0.0) || value == options.resolution)
        return false;
    const double previous = options.resolution;
    options.resolution = value;
    // In inches or centimetres the pixels follow the resolution; a size the format cannot
    // hold is refused.
    if (sizeUnit != UnitPixels && !SizeFits(ToPixels(physicalWidth), ToPixels(physicalHeight))) {
        options.resolution = previous;
        return false;
    }
    if (sizeUnit == UnitPixels)
        RecomputePhysical();
    else
        RecomputePixels();
    return true;
}

void SaveOptionsModel::SetKeepAspect(bool keep)
{
    keepAspect = keep;
    if (!keep)
        return;
    options.width = sourceWidth;
    options.height = sourceHeight;
    RecomputePhysical();
}

double SaveOptionsModel::ShownValue(double inches) const
{
    if (sizeUnit == UnitPixels)
        return ToPixels(inches);
    return sizeUnit == UnitCentimetres ? inches * 2.54 : inches;
}

std::string SaveOptionsModel::ShownText(double inches) const { return FormatDialogNumber(ShownValue(inches)); }

std::string SaveOptionsModel::WidthText() const { return ShownText(physicalWidth); }
std::string SaveOptionsModel::HeightText() const { return ShownText(physicalHeight); }

bool SaveOptionsModel::EditHolds(const std::string& text, const std::string& value) const
{
    double typed = 0.0, shown = 0.0;
    if (!ParseDecimal(text, typed)) {
        // "2." is a number the user is still typing.
        const std::string t = Trimmed(text);
        if (t.size() < 2 || t.back() != '.' || !ParseDecimal(t.substr(0, t.size() - 1), typed))
            return false;
    }
    return ParseDecimal(value, shown) && typed == shown;
}

std::string SaveOptionsModel::SizingCaption() const
{
    const auto size = [](int w, int h) {
        std::string text = "[";
        text += std::to_string(w);
        text += kTimes;
        text += std::to_string(h);
        text += ']';
        return text;
    };
    return FillText(DialogText("IDS_SAVEOPTIONSDLG_GROUP_SIZING"),
                    {size(sourceWidth, sourceHeight), size(options.width, options.height)});
}

std::string SaveOptionsModel::OutputSizeText() const
{
    if (!sizeCalculator)
        return {};
    int width = options.width, height = options.height;
    sizeCalculator(options.width, options.height, width, height);
    const std::string pixels = std::to_string(width) + kTimes + std::to_string(height) + " " +
                               DialogText("IDS_UNIT_PIXELS");
    if (sizeUnit == UnitPixels)
        return pixels;
    const double scale = (sizeUnit == UnitCentimetres ? 2.54 : 1.0) / PixelsPerInch();
    return pixels + " / " + FormatDialogNumber(width * scale) + kTimes + FormatDialogNumber(height * scale) + " " +
           DialogText(sizeUnit == UnitCentimetres ? "IDS_UNIT_CM_SHORT" : "IDS_UNIT_INCH_SHORT");
}

SaveOptionsModel::Unshown SaveOptionsModel::FindUnshownValue(const std::string& widthText,
                                                              const std::string& heightText,
                                                              const std::string& resolutionText) const
{
    // A side shows when its edit holds the number shown for it, or one that reads to the
    // same pixels ("0584", or inches typed with more decimals than are shown).
    const auto sideShown = [this](const std::string& text, const std::string& shown, std::int32_t pixels) {
        double inches = 0.0;
        std::int32_t read = 0;
        return EditHolds(text, shown) || (ReadSide(text, inches, read) && read == pixels);
    };
    if (!sideShown(widthText, WidthText(), options.width))
        return UnshownWidth;
    if (!sideShown(heightText, HeightText(), options.height))
        return UnshownHeight;
    double resolution = 0.0;
    if (!EditHolds(resolutionText, ResolutionText()) &&
        !(ParseDecimal(resolutionText, resolution) && resolution == options.resolution))
        return UnshownResolution;
    return UnshownNone;
}

bool SaveOptionsModel::IsNumberAboveZero(const std::string& text)
{
    double value = 0.0;
    return ParseDecimal(text, value) && value > 0.0;
}

SaveOptionsModel::Check SaveOptionsModel::Validate()
{
    if (hideColorSettings) {
        FillProfileLists();
        options.profile = StandardAt(0);
        colorSpace = options.profile ? options.profile->GetDescription() : "";
        options.sixteenBit = false;
    } else if (!BitDepthEnabled()) {
        options.sixteenBit = false;
    }
    if (options.prefix.find_first_of(kIllegalCharacters) != std::string::npos)
        return CheckPrefix;
    if (options.suffix.find_first_of(kIllegalCharacters) != std::string::npos)
        return CheckSuffix;
    // The size was taken for the format of its time; another format may hold less.
    if (!SizeFits(options.width, options.height))
        return CheckSize;
    return CheckPassed;
}

} // namespace CVCTRL
