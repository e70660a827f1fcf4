// Every XML file of the program (configuration, settings, batch settings, presets, the
// application information) is read and written through these helpers over TinyXML. Saving
// writes one element as a whole UTF-8 document (declaration, four-blank indentation) and
// replaces the file all at once: a failed save leaves the old file as it was and answers
// false. The user settings can be stored scrambled (scrambled_codec.h). Loading parses through
// platform::ParseXmlText, so a file declared ISO-8859-1 or Windows-1252 reads as UTF-8; it never
// throws on bad input: an unreadable, malformed or absurdly nested file, or one in another
// encoding, gives null and a line on the debug output. Elements handed out are new objects
// owned by the caller. A text reads back exactly as it was written, blanks and all (a text of
// blanks only is written as a CDATA section, which the reader keeps, but for a carriage return
// in it, which reads as a line feed).
//
// The program's texts (names of files and folders above all, which are bytes and need not be
// UTF-8) go in through NewXmlTextElementW and come back byte for byte from GetXmlElementText:
// a text that is not plain (platform/system/xml_escape.h), or one of blanks holding a carriage
// return, is written in its escaped form with the mark escaped="1", e.g.
// <folder escaped="1">/photos/%C9t%E9</folder>; any other text is written as itself, as earlier
// builds wrote every text, and their files read as before.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

using XmlElementPtr = std::unique_ptr<TiXmlElement>;

bool SaveXmlElementToFile(const TiXmlElement* element, const std::filesystem::path& path);
bool SaveXmlElementToFileEx(const std::filesystem::path& path, const TiXmlElement* element, bool scrambled);

// A copy of the document's first element.
XmlElementPtr LoadXmlRootElement(const std::filesystem::path& path);
// With scrambled set only the scrambled form is accepted; callers that take both forms try
// the scrambled one first.
XmlElementPtr LoadXmlRootElementEx(const std::filesystem::path& path, bool scrambled);

// An element holding one text child (an empty text gives an empty text child); null for a
// null text or a null or empty name. The first takes UTF-8 of characters XML carries; the W
// form takes any of the program's texts and escapes one that is not plain (above).
XmlElementPtr NewXmlTextElement(const char* text, const char* name);
XmlElementPtr NewXmlTextElementW(const char* text, const char* name);
XmlElementPtr NewXmlIntElement(std::int32_t value, const char* name);
XmlElementPtr NewXmlBoolElement(bool value, const char* name);

// The element's text when its first child is a text, the escaped form (above) given back as
// the bytes it stands for; else false with the string empty.
bool GetXmlElementText(std::string& out, const TiXmlElement* element);
// The text read as a decimal integer (leading blanks and a sign allowed, reading stops at
// the first other character, no digits read as 0), or the default without a text; then
// clamped to [min, max].
std::int32_t GetXmlElementInt(const TiXmlElement* element, std::int32_t defaultValue, std::int32_t min, std::int32_t max);
// The default without a text; else whether the text reads as a non-zero decimal integer.
bool GetXmlElementBool(const TiXmlElement* element, bool defaultValue);
