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

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs at a[i] and b[j] by value (any length) and moves past them.
int CompareNumberRuns(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j)
{
    while (i + 1 < a.size() && a[i] == '0' && IsDigit(a[i + 1]))
        ++i;
    while (j + 1 < b.size() && b[j] == '0' && IsDigit(b[j + 1]))
        ++j;
    std::size_t endA = i, endB = j;
    while (endA < a.size() && IsDigit(a[endA]))
        ++endA;
    while (endB < b.size() && IsDigit(b[endB]))
        ++endB;
    int result = 0;
    if (endA - i != endB - j)
        result = endA - i < endB - j ? -1 : 1;
    else
        result = a.compare(i, endA - i, b, j, endB - j);
    i = endA;
    j = endB;
    return result;
}

} // namespace

int CompareLogicalW(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int result = CompareNumberRuns(a, i, b, j); result != 0)
                return result;
            continue;
        }
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}
