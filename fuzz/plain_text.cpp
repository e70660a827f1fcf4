#include "fuzz/plain_text.h"

#include <cstdint>

#include "platform/system/code_pages.h"

namespace fuzz {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A numeric reference's digits ("x263A" or "233") as a code point; nothing when they are not
// digits or name a control, a surrogate or no character.
std::optional<char32_t> NumericReference(std::string_view digits)
{
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex)
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > (hex ? 6u : 7u))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9'))
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? HexValue(c) : c - '0');
    }
    if (value < 0x20 || (value >= 0x7F && value < 0xA0) || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

std::optional<std::string> Unescaped(std::string_view raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            text += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view entity = raw.substr(i + 1, end - i - 1);
        static constexpr struct {
            std::string_view name;
            char c;
        } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool named = false;
        for (const auto& n : kNamed)
            if (entity == n.name) {
                text += n.c;
                named = true;
            }
        if (!named) {
            if (!entity.starts_with('#'))
                return std::nullopt;
            const std::optional<char32_t> code = NumericReference(entity.substr(1));
            if (!code)
                return std::nullopt;
            platform::AppendUtf8(text, *code);
        }
        i = end;
    }
    return text;
}

} // namespace

std::optional<std::string> PlainElementText(std::string_view original, std::string_view name)
{
    bool beyondAscii = false;
    for (const char c : original) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F)
            return std::nullopt;
        beyondAscii |= byte > 0x7F;
    }
    // A declared encoding gives bytes beyond ASCII another meaning; without one they are UTF-8,
    // and a byte that is not reads as U+FFFD.
    if (beyondAscii && original.find("encoding") != std::string_view::npos)
        return std::nullopt;
    const std::string repaired = platform::RepairUtf8(original);
    const std::string_view input = repaired;
    if (input.find("<!--") != std::string_view::npos || input.find("<![CDATA[") != std::string_view::npos)
        return std::nullopt;
    // The only start of a tag that begins with the name ("<title " or "<title/>" as well as
    // "<titles>" would also count) is "<name>": it is the element the reader takes.
    std::string tagStart(1, '<');
    tagStart += name;
    const std::string open = tagStart + '>';
    std::string close = "</";
    close += name;
    close += '>';
    const std::size_t start = input.find(tagStart);
    if (start == std::string_view::npos || input.find(tagStart, start + 1) != std::string_view::npos ||
        input.compare(start, open.size(), open) != 0)
        return std::nullopt;
    const std::size_t begin = start + open.size();
    const std::size_t end = input.find(close, begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view raw = input.substr(begin, end - begin);
    for (const char c : raw)
        if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>')
            return std::nullopt;
    std::optional<std::string> text = Unescaped(raw);
    if (text && text->find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    return text;
}

} // namespace fuzz
