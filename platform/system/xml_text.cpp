#include "platform/system/xml_text.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/code_pages.h"
#include "platform/system/hex.h"

namespace platform {

namespace {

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

// XML has no character reference to U+0000, a surrogate or past U+10FFFF. TinyXML writes such a
// number's bits out as a zero byte (which ends the text for every reader), bytes that are not
// UTF-8 (a surrogate, U+110000), nothing at all (from U+200000) or, its arithmetic wrapping past
// eight hexadecimal or ten decimal digits, another character: each is read as U+FFFD instead,
// as a stray byte is. TinyXML reads a reference without digits ("&#;", "&#x;") as U+0000.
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
    return {end + 1 - at, value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF), false};
}

// TinyXML's blanks, as the C library's isspace gives them for ASCII.
bool IsReaderBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Past the blanks TinyXML skips between the parts of a tag: in UTF-8 the three characters it
// takes for byte-order marks (U+FEFF, U+FFFE, U+FFFF) with them.
std::size_t PastReaderBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size()) {
        const std::string_view mark = text.substr(i, 3);
        if (IsReaderBlank(text[i]))
            ++i;
        else if (mark == "\xEF\xBB\xBF" || mark == "\xEF\xBF\xBE" || mark == "\xEF\xBF\xBF")
            i += 3;
        else
            break;
    }
    return i;
}

// TinyXML takes any byte from 0x7F up for a letter.
bool IsReaderLetter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x7F;
}

bool IsReaderNameCharacter(char c)
{
    return IsReaderLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text begins with the prefix (in lower case) in any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i]) != prefix[i])
            return false;
    return true;
}

// What TinyXML reads of a text that matters before it is handed the text: the references XML
// forbids, where TinyXML reads them, and how deep its elements nest.
struct Reading {
    std::vector<std::pair<std::size_t, std::size_t>> forbidden; // where each begins, its length
    int deepest = 0;
};

// Follows the text as TinyXML reads it. References are read in character data and in the
// quoted attribute values of start tags and declarations; comments and CDATA sections run to
// their end marks; a declaration ("<?xml" in any case, anywhere) runs as TinyXML's declaration
// reader takes it, so a '>' in a quoted value does not end it; end tags and whatever else
// TinyXML keeps as an unknown node run to the next '>'. The walk stops where TinyXML reads no
// further: at an "&#" it cannot read and in a declaration it cannot finish. Where TinyXML would
// report an error the walk may go its own way, as the document is refused anyway.
class ReadingWalk {
public:
    explicit ReadingWalk(std::string_view text) : text_(text) {}

    Reading Walk()
    {
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == '&') {
                if (!Reference())
                    break;
            } else if (c != '<') {
                ++i_;
            } else if (!Markup()) {
                break;
            }
        }
        return std::move(reading_);
    }

private:
    bool Markup()
    {
        const std::string_view rest = text_.substr(i_);
        if (StartsWithNoCase(rest, "<?xml"))
            return Declaration();
        if (rest.size() > 1 && (IsReaderLetter(rest[1]) || rest[1] == '_'))
            return StartTag();
        if (rest.starts_with("<!--")) {
            PastMark(4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            PastMark(9, "]]>");
        } else if (rest.starts_with("</")) {
            depth_ = depth_ > 0 ? depth_ - 1 : 0;
            PastMark(2, ">");
        } else {
            PastMark(1, ">");
        }
        return true;
    }

    // Past the end mark, searched from `skip` characters on, or to the end of the text.
    void PastMark(std::size_t skip, std::string_view mark)
    {
        const std::size_t at = text_.find(mark, i_ + skip);
        i_ = at == std::string_view::npos ? text_.size() : at + mark.size();
    }

    // At a '&' TinyXML reads as the start of a reference, taken whole as it takes it.
    bool Reference()
    {
        const NumericReference reference = NumericReferenceAt(text_, i_);
        if (reference.unreadable)
            return false;
        if (reference.forbidden)
            reading_.forbidden.emplace_back(i_, reference.length);
        i_ += reference.length ? reference.length : 1;
        return true;
    }

    // At the opening quote: past the closing one.
    bool QuotedValue()
    {
        const char quote = text_[i_++];
        while (i_ < text_.size() && text_[i_] != quote) {
            if (text_[i_] != '&')
                ++i_;
            else if (!Reference())
                return false;
        }
        if (i_ >= text_.size())
            return false;
        ++i_;
        return true;
    }

    bool StartTag()
    {
        for (++i_; i_ < text_.size();) {
            const char c = text_[i_];
            if (c == '"' || c == '\'') {
                if (!QuotedValue())
                    return false;
            } else if (c == '>') {
                if (text_[i_ - 1] != '/')
                    reading_.deepest = std::max(reading_.deepest, ++depth_);
                ++i_;
                return true;
            } else {
                ++i_;
            }
        }
        return false;
    }

    // After "<?xml": a '>' ends it; blanks are skipped; a name that begins "version",
    // "encoding" or "standalone" is read as an attribute; anything else is stepped over to the
    // next blank or '>'.
    bool Declaration()
    {
        for (i_ += 5; i_ < text_.size();) {
            if (text_[i_] == '>') {
                ++i_;
                return true;
            }
            i_ = PastReaderBlanks(text_, i_);
            const std::string_view rest = text_.substr(i_);
            if (StartsWithNoCase(rest, "version") || StartsWithNoCase(rest, "encoding") ||
                StartsWithNoCase(rest, "standalone")) {
                if (!DeclarationAttribute())
                    return false;
            } else {
                while (i_ < text_.size() && text_[i_] != '>' && !IsReaderBlank(text_[i_]))
                    ++i_;
            }
        }
        return false;
    }

    // The name, '=' and a value, quoted or running to a blank, '/' or '>'.
    bool DeclarationAttribute()
    {
        while (i_ < text_.size() && IsReaderNameCharacter(text_[i_]))
            ++i_;
        i_ = PastReaderBlanks(text_, i_);
        if (i_ >= text_.size() || text_[i_] != '=')
            return false;
        i_ = PastReaderBlanks(text_, i_ + 1);
        if (i_ >= text_.size())
            return false;
        if (text_[i_] == '"' || text_[i_] == '\'')
            return QuotedValue();
        for (; i_ < text_.size(); ++i_) {
            const char c = text_[i_];
            if (IsReaderBlank(c) || c == '/' || c == '>')
                break;
            if (c == '"' || c == '\'')
                return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t i_ = 0;
    int depth_ = 0;
    Reading reading_;
};

// The text with each forbidden reference replaced by U+FFFD.
std::string WithReplacements(std::string_view text, const std::vector<std::pair<std::size_t, std::size_t>>& forbidden)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (const auto& [at, length] : forbidden) {
        out.append(text.substr(from, at - from));
        out += kReplacement;
        from = at + length;
    }
    out.append(text.substr(from));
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
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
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

XmlTextResult ParseXmlText(TiXmlDocument& document, std::string_view text, StrayBytes strayBytes)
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
    } else if (std::string repaired = strayBytes == StrayBytes::Carried ? BytesToUtf8Escaped(text) : RepairUtf8(text);
               repaired != text) {
        // A byte that is not UTF-8 becomes U+FFFD, as a save would write it, or its escape,
        // which TinyXML takes for a character of three bytes just as well. Left in, it would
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
    const Reading reading = ReadingWalk(normal).Walk();
    if (reading.deepest > MaxXmlElementDepth)
        return XmlTextResult::TooDeep;
    if (!reading.forbidden.empty())
        normal = WithReplacements(normal, reading.forbidden);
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
