#include "batch/resize_options.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "platform/window/monitor.h"
#include "uiframework/http_helpers.h"

namespace CVCTRL {

namespace {

constexpr double kInchesPerCentimetre = 0.3937007874;

const char* const kModeNames[] = {"width_height", "long_edge", "short_edge", "pixels"};
const char* const kUnitNames[] = {"pixel", "inch", "cm", "percent"};

// Half to even, at least 1, within the int range.
std::int32_t RoundSize(double value)
{
    const double rounded = std::nearbyint(std::clamp(value, 1.0, 2147483647.0));
    return std::max(static_cast<std::int32_t>(rounded), 1);
}

void AppendDouble(TiXmlElement* node, const char* name, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    node->LinkEndChild(NewXmlTextElement(text, name).release());
}

void AppendText(TiXmlElement* node, const char* name, const char* text)
{
    node->LinkEndChild(NewXmlTextElement(text, name).release());
}

// The element's text read as a number, or false without one.
bool ReadDouble(const TiXmlElement* node, const char* name, double& value)
{
    std::string text;
    if (!GetXmlElementText(text, node->FirstChildElement(name)))
        return false;
    value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value))
        value = 0.0;
    return true;
}

std::int32_t ReadName(const TiXmlElement* node, const char* name, const char* const* names, int count)
{
    std::string text;
    GetXmlElementText(text, node->FirstChildElement(name));
    for (int i = 0; i < count; ++i)
        if (text == names[i])
            return i;
    return 0;
}

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text != nullptr ? text : "";
}

} // namespace

RESIZE_OPTIONS::RESIZE_OPTIONS()
{
    SetDefaults();
}

void RESIZE_OPTIONS::SetDefaults()
{
    // The primary screen (the first monitor when none is marked primary).
    double screenWidth = 1024.0;
    double screenHeight = 768.0;
    const std::vector<platform::MonitorDescription> monitors = platform::GetMonitors();
    const platform::MonitorDescription* primary = nullptr;
    for (const auto& monitor : monitors)
        if (primary == nullptr || (monitor.primary && !primary->primary))
            primary = &monitor;
    if (primary != nullptr && primary->rect.right > primary->rect.left && primary->rect.bottom > primary->rect.top) {
        screenWidth = primary->rect.right - primary->rect.left;
        screenHeight = primary->rect.bottom - primary->rect.top;
    }
    mode = LongEdge;
    unit = Pixels;
    setResolution = false;
    resolution = 96.0;
    resolutionUnit = 8;
    value1 = screenWidth;
    value2 = screenHeight;
    keepAspect = true;
    dontEnlarge = false;
}

void RESIZE_OPTIONS::ToXml(TiXmlElement* node) const
{
    if (node == nullptr)
        return;
    AppendText(node, "mode", mode >= 0 && mode <= 3 ? kModeNames[mode] : kModeNames[0]);
    AppendText(node, "unit", unit >= 0 && unit <= 3 ? kUnitNames[unit] : kUnitNames[0]);
    node->LinkEndChild(NewXmlBoolElement(setResolution, "set_resolution").release());
    AppendDouble(node, "resolution", resolution);
    AppendText(node, "res_unit", resolutionUnit == 4 ? "cm" : "inch");
    switch (mode) {
    case WidthHeight:
        AppendDouble(node, "width", value1);
        AppendDouble(node, "height", value2);
        break;
    case LongEdge:
        AppendDouble(node, "long_edge", value1);
        break;
    case ShortEdge:
        AppendDouble(node, "short_edge", value1);
        break;
    case MegaPixels:
        AppendDouble(node, "mega_pixels", value1);
        break;
    default:
        break;
    }
    node->LinkEndChild(NewXmlBoolElement(keepAspect, "keep_aspect").release());
    node->LinkEndChild(NewXmlBoolElement(dontEnlarge, "dont_enlarge").release());
}

bool RESIZE_OPTIONS::FromXml(const TiXmlElement* node)
{
    if (node == nullptr)
        return false;
    SetDefaults();
    mode = ReadName(node, "mode", kModeNames, 4);
    unit = ReadName(node, "unit", kUnitNames, 4);
    setResolution = GetXmlElementBool(node->FirstChildElement("set_resolution"), setResolution);
    if (double value = 0.0; ReadDouble(node, "resolution", value))
        resolution = std::clamp(value, 1.0, 10000.0);
    std::string text;
    GetXmlElementText(text, node->FirstChildElement("res_unit"));
    resolutionUnit = text == "cm" ? 4 : 8;

    double min = 0.0;
    double max = 0.0;
    GetResizeValueRange(unit, min, max);
    const auto readValue = [&](const char* name, double& target) {
        if (double value = 0.0; ReadDouble(node, name, value))
            target = std::clamp(value, min, max);
    };
    switch (mode) {
    case WidthHeight:
        readValue("width", value1);
        readValue("height", value2);
        break;
    case LongEdge:
        readValue("long_edge", value1);
        break;
    case ShortEdge:
        readValue("short_edge", value1);
        break;
    default:
        readValue("mega_pixels", value1);
        break;
    }
    // A value the file does not give keeps its default, which is in pixels: it too must lie in
    // the unit's range, or the next save would write what no reading gives back.
    value1 = std::clamp(value1, min, max);
    value2 = std::clamp(value2, min, max);
    keepAspect = GetXmlElementBool(node->FirstChildElement("keep_aspect"), keepAspect);
    dontEnlarge = GetXmlElementBool(node->FirstChildElement("dont_enlarge"), dontEnlarge);
    return true;
}

std::string RESIZE_OPTIONS::Describe() const
{
    int decimals = 0;
    std::string unitText;
    if (mode == MegaPixels) {
        decimals = 1;
    } else if (unit == Inches) {
        decimals = 3;
        unitText = Text("IDS_UNIT_INCH");
    } else if (unit == Centimetres) {
        decimals = 3;
        unitText = Text("IDS_UNIT_CM_SHORT");
    } else if (unit == Percent) {
        decimals = 1;
        unitText = "%";
    } else {
        unitText = Text("IDS_UNIT_PIXELS");
    }
    std::string first;
    std::string second;
    FormatNumber(first, value1, decimals);
    FormatNumber(second, value2, decimals);

    std::string detail;
    if (mode == WidthHeight)
        detail = first + "\xC3\x97" + second + " " + unitText;
    else if (mode == LongEdge || mode == ShortEdge)
        detail = Text(mode == LongEdge ? "IDS_BATCHDLG_LONG_EDGE" : "IDS_BATCHDLG_SHORT_EDGE") + " " + first + " " +
                 unitText;
    else
        detail = first + " " + Text("IDS_BATCHDLG_MEGA_PIXELS");
    return Text("IDS_RESIZE") + ": " + detail;
}

void GetResizeValueRange(std::int32_t unit, double& min, double& max)
{
    switch (unit) {
    case RESIZE_OPTIONS::Inches:
    case RESIZE_OPTIONS::Centimetres:
        min = 0.001;
        max = 999.999;
        break;
    case RESIZE_OPTIONS::Percent:
        min = 1.0;
        max = 9999.0;
        break;
    default:
        min = 1.0;
        max = 65000.0;
        break;
    }
}

void ComputeResizeTarget(const RESIZE_OPTIONS& options, std::int32_t width, std::int32_t height,
                         double resolution, std::int32_t resolutionUnit, std::int32_t& targetWidth,
                         std::int32_t& targetHeight)
{
    targetWidth = width;
    targetHeight = height;
    if (width <= 0 || height <= 0)
        return;

    double ppi = options.setResolution ? options.resolution : resolution;
    const std::int32_t ppiUnit = options.setResolution ? options.resolutionUnit : resolutionUnit;
    if (ppiUnit == 4)
        ppi *= 2.54;
    const auto toPixels = [&](double value) {
        if (options.unit == RESIZE_OPTIONS::Inches)
            return value * ppi;
        if (options.unit == RESIZE_OPTIONS::Centimetres)
            return value * ppi * kInchesPerCentimetre;
        return value;
    };

    bool limit = options.dontEnlarge;
    switch (options.mode) {
    case RESIZE_OPTIONS::MegaPixels: {
        const double scale = std::sqrt(options.value1 * 1000000.0 / (static_cast<double>(width) * height));
        targetWidth = RoundSize(width * scale);
        targetHeight = RoundSize(height * scale);
        break;
    }
    case RESIZE_OPTIONS::WidthHeight:
        if (options.unit == RESIZE_OPTIONS::Percent) {
            targetWidth = RoundSize(width * options.value1 / 100.0);
            targetHeight = RoundSize(height * options.value2 / 100.0);
            limit = false;
        } else {
            targetWidth = RoundSize(toPixels(options.value1));
            targetHeight = RoundSize(toPixels(options.value2));
        }
        break;
    case RESIZE_OPTIONS::LongEdge:
    case RESIZE_OPTIONS::ShortEdge: {
        if (options.unit == RESIZE_OPTIONS::Percent) {
            targetWidth = RoundSize(width * options.value1 / 100.0);
            targetHeight = RoundSize(height * options.value1 / 100.0);
            limit = false;
            break;
        }
        const std::int32_t length = RoundSize(toPixels(options.value1));
        const bool widthChosen = options.mode == RESIZE_OPTIONS::LongEdge ? width >= height : width <= height;
        if (widthChosen) {
            targetWidth = length;
            targetHeight = options.keepAspect ? RoundSize(static_cast<double>(height) * length / width) : height;
        } else {
            targetHeight = length;
            targetWidth = options.keepAspect ? RoundSize(static_cast<double>(width) * length / height) : width;
        }
        break;
    }
    default:
        return;
    }
    if (limit) {
        targetWidth = std::min(targetWidth, width);
        targetHeight = std::min(targetHeight, height);
    }
}

} // namespace CVCTRL
