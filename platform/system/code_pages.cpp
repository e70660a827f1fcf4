#include "platform/system/code_pages.h"

namespace platform {

bool DecodeUtf8Strict(std::string_view text, std::size_t& pos, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        code = lead;
        return true;
    }
    std::size_t length = 0;
    char32_t minimum = 0;
    code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return false;
    }
    if (pos + length > text.size()) {
        ++pos;
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        code = code << 6 | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += length;
    return true;
}

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The lone low surrogates that stand for the bytes 0x80 to 0xFF outside valid UTF-8.
constexpr char16_t kEscapedByteFirst = 0xDC80;
constexpr char16_t kEscapedByteLast = 0xDCFF;

// The same, with U+FFFD for a malformed sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    char32_t code = 0;
    return DecodeUtf8Strict(text, pos, code) ? code : Replacement;
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// The code point of text[i] (a surrogate pair taken whole, i moved to its second unit);
// a lone surrogate is given back as it is.
char32_t TakeUtf16(std::u16string_view text, std::size_t& i)
{
    const char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        return 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
    }
    return c;
}

} // namespace

void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = Replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        AppendUtf8(out, TakeUtf16(text, i)); // a lone surrogate becomes U+FFFD here
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        AppendUtf16(out, DecodeUtf8(text, pos));
    return out;
}

std::u16string BytesToUtf16Escaped(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        char32_t c = 0;
        if (DecodeUtf8Strict(bytes, pos, c))
            AppendUtf16(out, c);
        else
            out += static_cast<char16_t>(kEscapedByteFirst + (static_cast<unsigned char>(bytes[at]) - 0x80));
    }
    return out;
}

std::string Utf16EscapedToBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = TakeUtf16(text, i);
        if (c >= kEscapedByteFirst && c <= kEscapedByteLast)
            out += static_cast<char>(0x80 + (c - kEscapedByteFirst));
        else
            AppendUtf8(out, c); // any other lone surrogate becomes U+FFFD here
    }
    return out;
}

std::string BytesToUtf8Escaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        char32_t c = 0;
        if (DecodeUtf8Strict(bytes, pos, c)) {
            out.append(bytes.substr(at, pos - at));
        } else {
            // The UTF-8 form of the lone surrogate, which AppendUtf8 would not write.
            const auto byte = static_cast<unsigned char>(bytes[at]);
            out += '\xED';
            out += static_cast<char>(0xB2 | ((byte >> 6) & 1));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string Utf8EscapedToBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto second = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (text[i] == '\xED' && (second == 0xB2 || second == 0xB3) && (third & 0xC0) == 0x80) {
            out += static_cast<char>(((second & 1) << 6) | 0x80 | (third & 0x3F));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string RepairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        AppendUtf8(out, DecodeUtf8(text, pos));
    return out;
}

} // namespace platform
