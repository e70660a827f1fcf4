// The last save options in the settings file: the least form that keeps every key across a
// run. The save-options code of the batch and saving dialogs replaces this file with its
// full reader and writer.
#include <tinyxml.h>

#include <string>

#include "foundation/xml_file.h"
#include "uiframework/calvero_app.h"

namespace CVCTRL {
namespace {

struct FormatName {
    const GUID* container;
    const char* name;
};
const FormatName kFormats[] = {{&GUID_ContainerFormatJpeg, "jpeg"},
                               {&GUID_ContainerFormatTiff, "tiff"},
                               {&GUID_ContainerFormatPng, "png"},
                               {&GUID_ContainerFormatBmp, "bmp"}};
const char* const kCompressions[] = {"none", "lzw", "zip"};

void Add(TiXmlElement* settings, XmlElementPtr child)
{
    if (child)
        settings->LinkEndChild(child.release());
}

} // namespace

void CCalveroApp::WriteSaveOptions(TiXmlElement* settings) const
{
    if (!settings)
        return;
    const char* format = "jpeg";
    for (const FormatName& f : kFormats)
        if (*f.container == m_saveOptions.container)
            format = f.name;
    const int compression = std::clamp(m_saveOptions.compression, 0, 2);
    Add(settings, NewXmlTextElement(format, "save_format"));
    Add(settings, NewXmlIntElement(m_saveOptions.quality, "save_quality"));
    Add(settings, NewXmlTextElement(kCompressions[compression], "save_compression"));
    Add(settings, NewXmlTextElementW(m_saveColorSpace.c_str(), "save_color_space"));
    Add(settings, NewXmlIntElement(m_saveOptions.sixteenBit ? 16 : 8, "save_bit_depth"));
    Add(settings, NewXmlTextElementW(m_saveOptions.prefix.c_str(), "save_filename_prefix"));
    Add(settings, NewXmlTextElementW(m_saveOptions.suffix.c_str(), "save_filename_suffix"));
    Add(settings, NewXmlIntElement(m_saveOptions.removeMetadata, "save_remove_metadata"));
    Add(settings, NewXmlBoolElement(m_saveOptions.removeAllMetadata, "save_remove_all_metadata"));
}

void CCalveroApp::ReadSaveOptions(const TiXmlElement* settings)
{
    if (!settings)
        return;
    std::string text;
    if (GetXmlElementText(text, settings->FirstChildElement("save_format")))
        for (const FormatName& f : kFormats)
            if (text == f.name)
                m_saveOptions.container = *f.container;
    m_saveOptions.quality = GetXmlElementInt(settings->FirstChildElement("save_quality"), m_saveOptions.quality, 1, 100);
    if (GetXmlElementText(text, settings->FirstChildElement("save_compression")))
        for (int i = 0; i < 3; ++i)
            if (text == kCompressions[i])
                m_saveOptions.compression = i;
    if (GetXmlElementText(text, settings->FirstChildElement("save_color_space")) && !text.empty())
        m_saveColorSpace = text;
    if (const TiXmlElement* depth = settings->FirstChildElement("save_bit_depth"))
        m_saveOptions.sixteenBit = GetXmlElementInt(depth, 8, 0, 64) == 16;
    if (GetXmlElementText(text, settings->FirstChildElement("save_filename_prefix")))
        m_saveOptions.prefix = text;
    if (GetXmlElementText(text, settings->FirstChildElement("save_filename_suffix")))
        m_saveOptions.suffix = text;
    m_saveOptions.removeMetadata =
        GetXmlElementInt(settings->FirstChildElement("save_remove_metadata"), m_saveOptions.removeMetadata, 0, 255);
    m_saveOptions.removeAllMetadata =
        GetXmlElementBool(settings->FirstChildElement("save_remove_all_metadata"), m_saveOptions.removeAllMetadata);
}

} // namespace CVCTRL
