#include "tools/dictgen/dict_source.h"

#include <algorithm>
#include <set>

namespace dictgen {

namespace {

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Strict UTF-8 to UTF-16: no overlong forms, no surrogates, nothing above U+10FFFF.
bool AppendUtf16(const std::string& text, std::u16string& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return true;
}

} // namespace

bool ParseFragment(const std::string& content, const std::string& origin, std::vector<Entry>& entries,
                   std::string& error)
{
    std::set<std::string> keys;
    for (const Entry& entry : entries)
        keys.insert(entry.key);

    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start <= content.size();) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = origin + ":" + std::to_string(lineNumber);

        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            if (end == content.size())
                break;
            continue;
        }
        std::u16string check;
        if (!AppendUtf16(line, check)) {
            error = where + ": not UTF-8 text";
            return false;
        }
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            error = where + ": expected KEY = text";
            return false;
        }
        const std::string key = Trim(trimmed.substr(0, equals));
        if (key.empty() || !std::all_of(key.begin(), key.end(), IsKeyCharacter)) {
            error = where + ": the key must be letters, digits and underscores";
            return false;
        }
        std::string raw = Trim(trimmed.substr(equals + 1));
        std::string text;
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            text = raw.substr(1, raw.size() - 2);
        } else {
            for (char c : raw) {
                if (c == '"')
                    text += '\\';
                text += c;
            }
        }
        if (text.empty()) {
            error = where + ": " + key + " has no text";
            return false;
        }
        if (!keys.insert(key).second) {
            for (const Entry& entry : entries)
                if (entry.key == key)
                    error = where + ": " + key + " is already defined at " + entry.origin;
            return false;
        }
        entries.push_back({key, text, where});
        if (end == content.size())
            break;
    }
    return true;
}

std::vector<std::uint8_t> BuildLanguageFile(const std::vector<Entry>& entries)
{
    std::u16string units = u"\xFEFF";
    for (const Entry& entry : entries) {
        AppendUtf16("\"" + entry.key + "\" = \"" + entry.text + "\"\r\n", units);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

} // namespace dictgen
