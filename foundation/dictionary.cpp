#include "foundation/dictionary.h"

#include <cstdio>

#include "foundation/strings.h"
#include "platform/system/code_pages.h"
#include "platform/system/file_io.h"

namespace {

// Letters A to Y stand for the hexadecimal letters A to F, several letters for each.
char SubstituteLetter(char c) { return static_cast<char>('A' + (c - 'A') % 6); }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The content strictly between the first and last double quote, unescaped; false unless
// there are two quotes with something between them.
bool Unquote(std::string_view part, std::string& out)
{
    const std::size_t first = part.find('"');
    const std::size_t last = part.rfind('"');
    if (first == std::string_view::npos || last <= first + 1)
        return false;
    out.assign(part.substr(first + 1, last - first - 1));
    ReplaceAll(out, "\\\"", "\"");
    ReplaceAll(out, "%@", "%s");
    return true;
}

void AddLine(std::map<std::string, std::string>& entries, const std::string& line)
{
    const std::size_t equals = line.find('=');
    std::string key, text;
    if (equals == std::string::npos) {
        key = line;
    } else if (!Unquote(std::string_view(line).substr(0, equals), key) ||
               !Unquote(std::string_view(line).substr(equals + 1), text)) {
        key = line;
        text = line.substr(equals + 1);
    }
    // The escapes are expanded once here rather than at every lookup, so lookups never write.
    ReplaceAll(text, "\\r", "\r");
    ReplaceAll(text, "\\n", "\n");
    entries[key] = std::move(text);
}

bool LoadInto(std::map<std::string, std::string>& entries, const std::filesystem::path& path, bool hexForm)
{
    if (path.empty() || !platform::IsReadableFile(path))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return true;
    std::vector<std::uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<std::size_t>(length));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::fclose(file);

    if (hexForm) {
        std::vector<std::uint8_t> decoded;
        HexTextToBytes(decoded, reinterpret_cast<const char*>(bytes.data()), bytes.size(), true);
        bytes.swap(decoded);
    }

    // UTF-16 little-endian; the first unit is the byte-order mark, an odd last byte is dropped.
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);

    for (std::size_t i = 0; i < units.size();) {
        const std::size_t end = units.find_first_of(u"\r\n", i);
        const std::u16string_view line = std::u16string_view(units).substr(i, end == std::u16string::npos ? std::u16string::npos : end - i);
        if (!line.empty())
            AddLine(entries, platform::Utf16ToUtf8(line));
        if (end == std::u16string::npos)
            break;
        i = units.find_first_not_of(u"\r\n", end);
        if (i == std::u16string::npos)
            break;
    }
    return true;
}

} // namespace

namespace localization {

bool dictionary::Load(const std::filesystem::path& path, bool hexForm) { return LoadInto(*this, path, hexForm); }

bool dictionary::LoadFallback(const std::filesystem::path& path, bool hexForm) { return LoadInto(english, path, hexForm); }

const char* dictionary::GetText(const char* key) const
{
    if (!key || !*key)
        return nullptr;
    const auto reference = english.find(key);
    const auto translated = find(key);
    if (translated != end()) {
        if (reference == english.end() || FormatPlaceholders(translated->second) == FormatPlaceholders(reference->second))
            return translated->second.c_str();
        return reference->second.c_str();
    }
    return reference != english.end() ? reference->second.c_str() : key;
}

dictionary& GetDictionary()
{
    static dictionary texts;
    return texts;
}

namespace {

// Length of the placeholder at text[at] == '%' (flags, width, precision, length, conversion);
// at least 1 so that a lone '%' at the end is consumed.
std::size_t PlaceholderLength(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    const auto take = [&](std::string_view set) {
        while (i < text.size() && set.find(text[i]) != std::string_view::npos)
            ++i;
    };
    take("0123456789$");
    take("-+ #0'");
    take("0123456789*");
    if (i < text.size() && text[i] == '.') {
        ++i;
        take("0123456789*");
    }
    take("hlLqjzt");
    if (i < text.size())
        ++i;
    return i - at;
}

} // namespace

std::vector<std::string> FormatPlaceholders(std::string_view text)
{
    std::vector<std::string> found;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i)) {
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        const std::size_t length = PlaceholderLength(text, i);
        found.emplace_back(text.substr(i, length));
        i += length;
    }
    return found;
}

std::string FormatText(const char* text, std::initializer_list<std::string_view> args)
{
    std::string out;
    if (!text)
        return out;
    const std::string_view all(text);
    auto next = args.begin();
    for (std::size_t i = 0; i < all.size();) {
        if (all[i] != '%') {
            out += all[i++];
        } else if (i + 1 < all.size() && all[i + 1] == '%') {
            out += '%';
            i += 2;
        } else {
            if (next != args.end())
                out += *next++;
            i += PlaceholderLength(all, i);
        }
    }
    return out;
}

} // namespace localization

std::size_t HexTextToBytes(std::vector<std::uint8_t>& out, const char* text, std::size_t length, bool substitute)
{
    out.clear();
    if (!text || length == 0 || length % 2 != 0)
        return 0;
    out.reserve(length / 2);
    for (std::size_t i = 0; i < length; i += 2) {
        int pair[2];
        for (int k = 0; k < 2; ++k) {
            char c = text[i + k];
            const bool letter = c >= 'A' && c <= 'Y';
            if (!(c >= '0' && c <= '9') && !letter) {
                out.clear();
                return 0;
            }
            if (letter && substitute)
                c = SubstituteLetter(c);
            pair[k] = HexDigit(c);
            if (pair[k] < 0) {
                out.clear();
                return 0;
            }
        }
        out.push_back(static_cast<std::uint8_t>(pair[0] << 4 | pair[1]));
    }
    return length / 2;
}
