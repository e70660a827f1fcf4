// Small helpers of the preset tests: whole files as bytes, and a preset file's element tree
// as one line ("root(id,version=3,makeover(skin(smoothing=60)))") so that a test can compare
// a file's layout and order at a glance.
#pragma once

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/xml_file.h"

namespace presettest {

inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// "name=text" for a value element, "name(children)" for one with element children, "name"
// for an empty one. The "id" text is left out (it is random).
inline std::string Outline(const TiXmlElement& element)
{
    std::string out = element.Value();
    if (const TiXmlElement* child = element.FirstChildElement()) {
        out += '(';
        for (; child; child = child->NextSiblingElement()) {
            out += Outline(*child);
            if (child->NextSiblingElement())
                out += ',';
        }
        out += ')';
    } else if (out != "id" && element.GetText()) {
        out += '=';
        out += element.GetText();
    }
    return out;
}

inline std::string OutlineOfFile(const std::filesystem::path& file)
{
    const XmlElementPtr root = LoadXmlRootElement(file);
    return root ? Outline(*root) : std::string("(unreadable)");
}

// A preset file around the given children of the root.
inline std::string PresetFile(const std::string& children, const char* id = "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3",
                              const char* root = "mv_morvane_preset")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<") + root + "><id>" + id + "</id>" + children +
           "</" + root + ">\n";
}

} // namespace presettest
