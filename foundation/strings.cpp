#include "foundation/strings.h"

#include <cstring>

#include "platform/system/code_pages.h"

namespace {

template <typename Char, typename Out, typename Conversion>
int ConvertText(const Char* text, Out& out, Conversion convert)
{
    out.clear();
    if (!text)
        return -1;
    if (!*text)
        return 1;
    out = convert(text);
    return static_cast<int>(out.size());
}

std::string FromUtf16(const char16_t* text) { return platform::Utf16ToUtf8(text); }
std::u16string ToUtf16(const char* text) { return platform::Utf8ToUtf16(text); }
std::string Repair(const char* text) { return platform::RepairUtf8(text); }

} // namespace

int WideToOEM(const char16_t* text, std::string& out) { return ConvertText(text, out, FromUtf16); }
int WideToUTF8(const char16_t* text, std::string& out) { return ConvertText(text, out, FromUtf16); }
int AnsiToWide(const char* text, std::u16string& out) { return ConvertText(text, out, ToUtf16); }
int UTF8ToWide(const char* text, std::u16string& out) { return ConvertText(text, out, ToUtf16); }

int WideToOEM(const char* text, std::string& out) { return ConvertText(text, out, Repair); }
int WideToUTF8(const char* text, std::string& out) { return ConvertText(text, out, Repair); }
int AnsiToWide(const char* text, std::string& out) { return ConvertText(text, out, Repair); }
int UTF8ToWide(const char* text, std::string& out) { return ConvertText(text, out, Repair); }

int ReplaceAll(std::string& text, const char* find, const char* replacement)
{
    if (text.empty() || !find || !*find || !replacement)
        return 0;
    const std::size_t findLength = std::strlen(find);
    const std::size_t replacementLength = std::strlen(replacement);
    int count = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacementLength)) {
        text.replace(at, findLength, replacement, replacementLength);
        ++count;
    }
    return count;
}

int ReplaceAllW(std::string& text, const char* find, const char* replacement)
{
    return ReplaceAll(text, find, replacement);
}

int SplitStringW(std::vector<std::string>& list, const char* text, const char* delimiter)
{
    list.clear();
    if (!text)
        return 0;
    const std::string_view all(text);
    const std::size_t step = delimiter ? std::strlen(delimiter) : 0;
    if (step == 0) {
        if (!all.empty())
            list.emplace_back(all);
        return static_cast<int>(list.size());
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = all.find(delimiter, start);
        const std::string_view piece = all.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!piece.empty())
            list.emplace_back(piece);
        if (at == std::string_view::npos)
            break;
        start = at + step;
    }
    return static_cast<int>(list.size());
}

int SplitString(std::vector<std::string>& list, const char* text) { return SplitStringW(list, text, "-"); }
