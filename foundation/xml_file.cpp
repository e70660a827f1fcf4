#include "foundation/xml_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/scrambled_codec.h"
#include "platform/system/debug_output.h"
#include "platform/system/file_io.h"
#include "platform/system/xml_escape.h"
#include "platform/system/xml_text.h"

namespace {

// Marks a text written in its escaped form (NewXmlTextElementW).
constexpr const char* kEscapedAttribute = "escaped";

// Settings and presets are small; anything bigger is not one of ours.
constexpr std::size_t MaxXmlFileBytes = 64u << 20;

bool ReadWholeFile(const std::filesystem::path& path, std::string& out)
{
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    struct stat info {};
    bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) <= MaxXmlFileBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(info.st_size));
        ok = out.empty() || std::fread(out.data(), out.size(), 1, file) == 1;
    }
    std::fclose(file);
    if (!ok)
        out.clear();
    return ok;
}

// A copy of the document's first element; null, with a line on the debug output saying why,
// for text that does not parse.
XmlElementPtr ParseRootElement(const std::filesystem::path& path, std::string_view text)
{
    TiXmlDocument document;
    const platform::XmlTextResult result = platform::ParseXmlText(document, text);
    if (result != platform::XmlTextResult::Parsed) {
        platform::WriteDebugOutput(path.string() + ": " + platform::XmlTextResultName(result) + "\n");
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement();
    return root ? XmlElementPtr(static_cast<TiXmlElement*>(root->Clone())) : nullptr;
}

// Whether TinyXML's reader takes the text for no text at all: only blanks, and the three
// characters it skips as byte-order marks (U+FEFF, U+FFFE, U+FFFF).
bool IsBlankToReader(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            continue;
        if (c == 0xEF && i + 2 < text.size() &&
            ((text[i + 1] == '\xBB' && text[i + 2] == '\xBF') ||
             (text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')))) {
            i += 2;
            continue;
        }
        return false;
    }
    return !text.empty();
}

// A text the reader would drop is written as a CDATA section, which it reads back as it is but
// for a carriage return, which reads as a line feed (NewXmlTextElementW escapes such a text).
void KeepBlankTexts(TiXmlNode& top)
{
    std::vector<TiXmlNode*> pending{&top};
    while (!pending.empty()) {
        TiXmlNode* node = pending.back();
        pending.pop_back();
        for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            if (TiXmlText* text = child->ToText()) {
                if (!text->CDATA() && IsBlankToReader(text->ValueStr()))
                    text->SetCDATA(true);
            } else {
                pending.push_back(child);
            }
        }
    }
}

void BuildDocument(TiXmlDocument& document, const TiXmlElement& element)
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document.InsertEndChild(element);
    KeepBlankTexts(document);
}

// TinyXML's own file printer, into memory.
bool PrintIndented(const TiXmlDocument& document, std::string& out)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return false;
    const bool printed = document.SaveFile(memory);
    const bool closed = std::fclose(memory) == 0;
    if (printed && closed)
        out.assign(buffer, size);
    std::free(buffer);
    return printed && closed;
}

bool IsUsable(const TiXmlElement* element) { return element && element->Value() && *element->Value(); }

} // namespace

bool SaveXmlElementToFile(const TiXmlElement* element, const std::filesystem::path& path)
{
    if (!IsUsable(element) || path.empty())
        return false;
    TiXmlDocument document;
    BuildDocument(document, *element);
    std::string text;
    return PrintIndented(document, text) && platform::WriteFileAtomically(path, text.data(), text.size());
}

bool SaveXmlElementToFileEx(const std::filesystem::path& path, const TiXmlElement* element, bool scrambled)
{
    if (!scrambled)
        return SaveXmlElementToFile(element, path);
    if (!IsUsable(element) || path.empty())
        return false;
    TiXmlDocument document;
    BuildDocument(document, *element);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    std::vector<std::uint8_t> stored;
    // The terminating zero travels with the text.
    if (!ScrambleData(stored, printer.CStr(), printer.Size() + 1))
        return false;
    return platform::WriteFileAtomically(path, stored.data(), stored.size());
}

XmlElementPtr LoadXmlRootElement(const std::filesystem::path& path)
{
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text))
        return nullptr;
    return ParseRootElement(path, text);
}

XmlElementPtr LoadXmlRootElementEx(const std::filesystem::path& path, bool scrambled)
{
    if (!scrambled)
        return LoadXmlRootElement(path);
    std::string stored;
    if (path.empty() || !ReadWholeFile(path, stored) || stored.empty())
        return nullptr;
    std::vector<std::uint8_t> plain;
    if (!UnscrambleData(plain, stored.data(), stored.size()))
        return nullptr;
    return ParseRootElement(path, std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

XmlElementPtr NewXmlTextElement(const char* text, const char* name)
{
    if (!text || !name || !*name)
        return nullptr;
    auto element = std::make_unique<TiXmlElement>(name);
    element->LinkEndChild(new TiXmlText(text));
    return element;
}

XmlElementPtr NewXmlTextElementW(const char* text, const char* name)
{
    // A text of blanks goes out as a CDATA section, whose carriage returns the reader takes for
    // line feeds: one that holds any is escaped instead.
    if (!text || (platform::IsPlainXmlText(text) && !(IsBlankToReader(text) && std::strchr(text, '\r'))))
        return NewXmlTextElement(text, name);
    XmlElementPtr element = NewXmlTextElement(platform::EscapedXmlText(text).c_str(), name);
    if (element)
        element->SetAttribute(kEscapedAttribute, "1");
    return element;
}

XmlElementPtr NewXmlIntElement(std::int32_t value, const char* name)
{
    return NewXmlTextElement(std::to_string(value).c_str(), name);
}

XmlElementPtr NewXmlBoolElement(bool value, const char* name) { return NewXmlTextElement(value ? "1" : "0", name); }

bool GetXmlElementText(std::string& out, const TiXmlElement* element)
{
    out.clear();
    if (!element || !element->FirstChild())
        return false;
    const TiXmlText* text = element->FirstChild()->ToText();
    if (!text)
        return false;
    const char* escaped = element->Attribute(kEscapedAttribute);
    out = escaped && std::strcmp(escaped, "1") == 0 ? platform::UnescapedXmlText(text->ValueStr()) : text->ValueStr();
    return true;
}

namespace {

// Reads like the C library's atoi, but saturates instead of overflowing.
long ReadDecimal(const std::string& text)
{
    errno = 0;
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

std::int32_t GetXmlElementInt(const TiXmlElement* element, std::int32_t defaultValue, std::int32_t min, std::int32_t max)
{
    std::string text;
    long value = GetXmlElementText(text, element) ? ReadDecimal(text) : defaultValue;
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    return static_cast<std::int32_t>(value);
}

bool GetXmlElementBool(const TiXmlElement* element, bool defaultValue)
{
    std::string text;
    return GetXmlElementText(text, element) ? ReadDecimal(text) != 0 : defaultValue;
}
