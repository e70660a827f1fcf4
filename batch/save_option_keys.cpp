#include "batch/save_option_keys.h"

#include <strings.h>
#include <tinyxml.h>

#include "batch/batch_params.h"
#include "foundation/xml_file.h"

namespace CVCTRL {

namespace {

void Append(TiXmlElement* node, XmlElementPtr child)
{
    if (child)
        node->LinkEndChild(child.release());
}

const char* FormatName(const GUID& container)
{
    if (container == GUID_ContainerFormatTiff)
        return "tiff";
    if (container == GUID_ContainerFormatPng)
        return "png";
    if (container == GUID_ContainerFormatBmp)
        return "bmp";
    return "jpeg";
}

} // namespace

void WriteSaveOptions(TiXmlElement* settings, const SAVE_OPTIONS& options, const std::string& colorSpace)
{
    if (settings == nullptr)
        return;
    Append(settings, NewXmlTextElement(FormatName(options.container), "save_format"));
    Append(settings, NewXmlIntElement(options.quality, "save_quality"));
    Append(settings, NewXmlTextElement(
                         options.compression == 0 ? "none" : (options.compression == 1 ? "lzw" : "zip"),
                         "save_compression"));
    if (!colorSpace.empty())
        Append(settings, NewXmlTextElement(colorSpace.c_str(), "save_color_space"));
    Append(settings, NewXmlTextElement(options.sixteenBit ? "16" : "8", "save_bit_depth"));
    Append(settings, NewXmlTextElementW(options.prefix.c_str(), "save_filename_prefix"));
    Append(settings, NewXmlTextElementW(options.suffix.c_str(), "save_filename_suffix"));
    Append(settings, NewXmlIntElement(options.removeMetadata, "save_remove_metadata"));
    Append(settings, NewXmlBoolElement(options.removeAllMetadata, "save_remove_all_metadata"));
}

void ReadSaveOptions(const TiXmlElement* settings, SAVE_OPTIONS& options, std::string& colorSpace)
{
    if (settings == nullptr)
        return;
    std::string text;
    if (GetXmlElementText(text, settings->FirstChildElement("save_format"))) {
        const char* t = text.c_str();
        if (strcasecmp(t, "jpeg") == 0)
            options.container = GUID_ContainerFormatJpeg;
        else if (strcasecmp(t, "tiff") == 0)
            options.container = GUID_ContainerFormatTiff;
        else if (strcasecmp(t, "png") == 0)
            options.container = GUID_ContainerFormatPng;
        else if (strcasecmp(t, "bmp") == 0)
            options.container = GUID_ContainerFormatBmp;
    }
    options.quality = GetXmlElementInt(settings->FirstChildElement("save_quality"), 100, 1, 100);
    if (GetXmlElementText(text, settings->FirstChildElement("save_compression")))
        options.compression =
            strcasecmp(text.c_str(), "none") == 0 ? 0 : (strcasecmp(text.c_str(), "lzw") == 0 ? 1 : 2);
    GetXmlElementText(colorSpace, settings->FirstChildElement("save_color_space"));
    options.profile = ResolveOutputProfile(colorSpace);
    options.sixteenBit = GetXmlElementInt(settings->FirstChildElement("save_bit_depth"), 8, 8, 16) == 16;
    if (const TiXmlElement* prefix = settings->FirstChildElement("save_filename_prefix"))
        GetXmlElementText(options.prefix, prefix);
    if (const TiXmlElement* suffix = settings->FirstChildElement("save_filename_suffix"))
        GetXmlElementText(options.suffix, suffix);
    if (const TiXmlElement* bits = settings->FirstChildElement("save_remove_metadata"))
        options.removeMetadata = GetXmlElementInt(bits, 0, 0, 255);
    options.removeAllMetadata =
        GetXmlElementBool(settings->FirstChildElement("save_remove_all_metadata"), options.removeAllMetadata);
}

} // namespace CVCTRL
