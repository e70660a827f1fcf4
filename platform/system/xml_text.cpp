#include "platform/system/xml_text.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/system/code_pages.h"
#include "platform/system/hex.h"

namespace platform {

namespace {

// Skips to just past `end`; false when it never comes.
bool SkipPast(std::string_view text, std::size_t& i, std::string_view end)
{
    const std::size_t at = text.find(end, i);
    if (at == std::string_view::npos)
        return false;
    i = at + end.size();
    return true;
}

// A conservative count of element nesting, without parsing: comments, sections and
// declarations are skipped, quoted attribute values may hold '>'.
bool NestingWithinLimit(std::string_view text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            if (!SkipPast(text, i, "-->"))
                return true;
        } else if (rest.starts_with("<![CDATA[")) {
            if (!SkipPast(text, i, "]]>"))
                return true;
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            if (!SkipPast(text, i, ">"))
                return true;
        } else if (rest.starts_with("</")) {
            depth = depth > 0 ? depth - 1 : 0;
            if (!SkipPast(text, i, ">"))
                return true;
        } else {
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (quote) {
                    if (text[j] == quote)
                        quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            if (j >= text.size())
                return true;
            if (text[j - 1] != '/' && ++depth > MaxXmlElementDepth)
                return false;
            i = j + 1;
        }
    }
    return true;
}

// A numeric character reference as TinyXML reads it at text[at]: from "&#x" (or "&#") to the
// first ';' after it, wherever that is, its number the hexadecimal (decimal) digits between
// that ';' and the last 'x' ('#') before it. So "&#xE9 boxD800;" is one reference, to U+D800,
// and one may run on through markup into a CDATA section or past a closing quote.
struct NumericReference {
    std::size_t length = 0; // 0: no reference
    bool forbidden = false;
    // "&#" that TinyXML cannot read as a reference: it reads nothing after it (an error in an
    // element's text or a value, the end of the document outside the root).
    bool unreadable = false;
};

// XML has no character reference to a surrogate or past U+10FFFF. TinyXML writes such a
// number's bits out as bytes that are not UTF-8 (a surrogate, U+110000), nothing at all (from
// U+200000) or, its arithmetic wrapping past eight hexadecimal or ten decimal digits, another
// character: each is read as U+FFFD instead, as a stray byte is.
NumericReference NumericReferenceAt(std::string_view text, std::size_t at)
{
    if (text.compare(at, 2, "&#") != 0 || at + 2 >= text.size())
        return {};
    const bool hex = text[at + 2] == 'x';
    if (hex && at + 3 >= text.size())
        return {0, false, true};
    const auto digitOf = [hex](char c) { return hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1); };
    const std::size_t end = text.find(';', at + (hex ? 3 : 2));
    if (end == std::string_view::npos)
        return {0, false, true};
    // Back over the digits; the "&#x" ("&#") the reference began with stops it at the latest.
    std::size_t first = end;
    while (digitOf(text[first - 1]) >= 0)
        --first;
    if (text[first - 1] != (hex ? 'x' : '#'))
        return {0, false, true};
    std::uint32_t value = 0;
    for (std::size_t i = first; i < end; ++i) {
        // Held at U+110000 once past the last character, so that no number of digits overflows.
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digitOf(text[i])),
                                        0x110000);
    }
    return {end + 1 - at, value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF), false};
}

// Copies text[i] up to and including the end mark (or to the end of the text) into out.
void CopyPast(std::string& out, std::string_view text, std::size_t& i, std::string_view end)
{
    const std::size_t at = text.find(end, i);
    const std::size_t stop = at == std::string_view::npos ? text.size() : at + end.size();
    out.append(text.substr(i, stop - i));
    i = stop;
}

// The text with every forbidden reference (above) replaced by U+FFFD where TinyXML reads
// references: in character data and in the quoted attribute values of a start tag.
// Comments and CDATA sections run to their end marks; declarations, processing instructions,
// end tags and whatever else TinyXML keeps as an unknown node run to the next '>', as TinyXML
// reads them.
std::string ReplaceForbiddenReferences(std::string_view text)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '&' && (!inTag || quote)) {
            // Taken whole, as TinyXML takes it, whatever it runs through. The pass goes on after
            // each reference and stops at one TinyXML cannot read, so no text is searched twice.
            const NumericReference reference = NumericReferenceAt(text, i);
            if (reference.unreadable) {
                out.append(text.substr(i));
                break;
            }
            if (reference.length) {
                out += reference.forbidden ? kReplacement : text.substr(i, reference.length);
                i += reference.length;
                continue;
            }
        } else if (inTag) {
            if (quote && c == quote)
                quote = 0;
            else if (!quote && (c == '"' || c == '\''))
                quote = c;
            else if (!quote && c == '>')
                inTag = false;
        } else if (c == '<') {
            const std::string_view rest = text.substr(i);
            const auto next = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
            if (rest.starts_with("<!--")) {
                CopyPast(out, text, i, "-->");
                continue;
            }
            if (rest.starts_with("<![CDATA[")) {
                CopyPast(out, text, i, "]]>");
                continue;
            }
            // TinyXML takes any byte from 0x7F up for a letter that may begin a name.
            const bool startTag = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' ||
                                  next >= 0x7F;
            if (!startTag) {
                CopyPast(out, text, i, ">");
                continue;
            }
            inTag = true;
        }
        out += c;
        ++i;
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the declaration's encoding value lies, as [begin, end) of the text; begin == end
// when the text declares none.
struct DeclaredEncoding {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A byte-order mark says UTF-8 whatever the declaration says.
DeclaredEncoding FindDeclaredEncoding(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return {};
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (text.compare(i, 5, "<?xml") != 0 || i + 5 >= text.size() || !IsBlank(text[i + 5]))
        return {};
    const std::size_t close = text.find("?>", i);
    const std::string_view declaration = text.substr(0, close == std::string_view::npos ? text.size() : close);
    std::size_t at = declaration.find("encoding", i + 5);
    if (at == std::string_view::npos || !IsBlank(declaration[at - 1]))
        return {};
    at += 8;
    while (at < declaration.size() && IsBlank(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    while (at < declaration.size() && IsBlank(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return {};
    return {at + 1, end};
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (SameName(name, n))
            return true;
    return false;
}

enum class Encoding { AsIs, Latin1, Windows1252, Unsupported };

Encoding EncodingNamed(std::string_view name)
{
    if (name.empty() || IsOneOf(name, {"UTF-8", "UTF8", "US-ASCII", "ASCII"}))
        return Encoding::AsIs;
    if (IsOneOf(name, {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "Latin1", "Latin-1", "L1"}))
        return Encoding::Latin1;
    if (IsOneOf(name, {"Windows-1252", "CP1252", "x-cp1252"}))
        return Encoding::Windows1252;
    return Encoding::Unsupported;
}

// Windows-1252's characters at 0x80..0x9F; its five unassigned bytes keep their ISO-8859-1
// meaning, as Windows itself converts them.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendConverted(std::string& out, std::string_view text, Encoding encoding)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else if (encoding == Encoding::Windows1252 && byte < 0xA0)
            AppendUtf8(out, kWindows1252High[byte - 0x80]);
        else
            AppendUtf8(out, byte);
    }
}

// TinyXML's switch is one flag for the whole process: it is set once, before main where this
// file is linked in, and in any case before the first parse.
bool KeepWhiteSpace()
{
    static const bool kept = [] {
        TiXmlBase::SetCondenseWhiteSpace(false);
        return true;
    }();
    return kept;
}

[[maybe_unused]] const bool kWhiteSpaceKept = KeepWhiteSpace();

} // namespace

XmlTextResult ParseXmlText(TiXmlDocument& document, std::string_view text)
{
    KeepWhiteSpace();
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    if (text.empty())
        return XmlTextResult::Empty;
    const DeclaredEncoding declared = FindDeclaredEncoding(text);
    const Encoding encoding = EncodingNamed(text.substr(declared.begin, declared.end - declared.begin));
    if (encoding == Encoding::Unsupported)
        return XmlTextResult::UnsupportedEncoding;

    std::string converted;
    if (encoding != Encoding::AsIs) {
        converted.reserve(text.size() + text.size() / 4);
        AppendConverted(converted, text.substr(0, declared.begin), encoding);
        converted += "UTF-8";
        AppendConverted(converted, text.substr(declared.end), encoding);
        text = converted;
    } else if (std::string repaired = RepairUtf8(text); repaired != text) {
        // A byte that is not UTF-8 becomes U+FFFD, as a save would write it. Left in, it would
        // send TinyXML to its legacy mode, which keeps only the low byte of every character
        // reference ("&#x263A;" becomes ":"), or, read as UTF-8, let a lead byte swallow the
        // markup after it.
        converted = std::move(repaired);
        text = converted;
    }

    std::string normal;
    normal.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normal += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normal += text[i];
        }
    }
    if (normal.find("&#") != std::string::npos)
        normal = ReplaceForbiddenReferences(normal);
    if (!NestingWithinLimit(normal))
        return XmlTextResult::TooDeep;
    // Four zero bytes: the longest step a lead byte announces.
    normal.append(4, '\0');
    // TinyXML reads a text without a declaration (or one declared ASCII) in its legacy mode unless
    // told: every text is UTF-8 by now.
    document.Parse(normal.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return document.Error() ? XmlTextResult::Malformed : XmlTextResult::Parsed;
}

const char* XmlTextResultName(XmlTextResult result)
{
    switch (result) {
    case XmlTextResult::Parsed:
        return "parsed";
    case XmlTextResult::Empty:
        return "empty XML text";
    case XmlTextResult::TooDeep:
        return "XML nested too deeply";
    case XmlTextResult::UnsupportedEncoding:
        return "XML in an encoding that is not read";
    case XmlTextResult::Malformed:
        return "malformed XML";
    }
    return "malformed XML";
}

} // namespace platform
