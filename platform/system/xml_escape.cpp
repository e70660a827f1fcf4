#include "platform/system/xml_escape.h"

#include "platform/system/code_pages.h"
#include "platform/system/hex.h"

namespace platform {

namespace {

// What an XML document can hold, as itself or as a reference.
bool XmlCarries(char32_t c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF); }

} // namespace

bool IsPlainXmlText(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8Strict(text, pos, c) || !XmlCarries(c))
            return false;
    }
    return true;
}

std::string EscapedXmlText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        char32_t c = 0;
        if (DecodeUtf8Strict(bytes, pos, c) && c >= 0x20 && c != '%' && XmlCarries(c)) {
            out.append(bytes.substr(start, pos - start));
            continue;
        }
        for (std::size_t i = start; i < pos; ++i)
            AppendPercentByte(out, static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

std::string UnescapedXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace platform
