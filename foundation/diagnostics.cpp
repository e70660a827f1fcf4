#include "foundation/diagnostics.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/code_pages.h"
#include "platform/system/debug_output.h"

namespace {

// Formats into one string; -1 when the formatter fails.
int FormatNarrow(std::string& out, const char* format, va_list args)
{
    va_list counting;
    va_copy(counting, args);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length <= 0)
        return length;
    out.resize(static_cast<size_t>(length) + 1);
    const int written = std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return written;
}

// The wide formatter has no counting pass: grow the buffer until the text fits.
int FormatWide(std::wstring& out, const wchar_t* format, va_list args)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        if (written >= 0) {
            out.assign(buffer.data(), static_cast<size_t>(written));
            return written;
        }
        if (buffer.size() >= (1u << 24))
            return -1;
        buffer.resize(buffer.size() * 4);
    }
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
        platform::AppendUtf8(out, static_cast<char32_t>(wc));
    return out;
}

std::string ErrorLine(const char* source, const std::string& text)
{
    std::string line = "[";
    line += source ? source : "";
    line += "] ";
    line += text;
    line += "\r\n";
    return line;
}

} // namespace

int DebugPrintV(const char* format, va_list args)
{
    if (format == nullptr || *format == '\0')
        return 0;
    std::string text;
    const int length = FormatNarrow(text, format, args);
    if (length > 0)
        platform::WriteDebugOutput(text);
    return length;
}

int DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = DebugPrintV(format, args);
    va_end(args);
    return length;
}

int DebugPrintW(const wchar_t* format, va_list args)
{
    if (format == nullptr || *format == L'\0')
        return 0;
    std::wstring text;
    const int length = FormatWide(text, format, args);
    if (length > 0)
        platform::WriteDebugOutput(WideToUtf8(text));
    return length;
}

void DebugTraceW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    DebugPrintW(format, args);
    va_end(args);
}

int ReportError(const char* source, const char* format, ...)
{
    std::string text;
    if (format != nullptr && *format != '\0') {
        va_list args;
        va_start(args, format);
        const int length = FormatNarrow(text, format, args);
        va_end(args);
        if (length < 0)
            return -1;
    }
    const std::string line = ErrorLine(source, text);
    platform::WriteDebugOutput(line);
    return static_cast<int>(line.size());
}

int ReportErrorW(const char* source, const wchar_t* format, ...)
{
    std::wstring text;
    if (format != nullptr && *format != L'\0') {
        va_list args;
        va_start(args, format);
        const int length = FormatWide(text, format, args);
        va_end(args);
        if (length < 0)
            return -1;
    }
    const std::string line = ErrorLine(source, WideToUtf8(text));
    platform::WriteDebugOutput(line);
    return static_cast<int>(line.size());
}

CFunctionTimeCost::CFunctionTimeCost(const char* name_, const char* detail_)
    : start(platform::MonotonicMilliseconds()), detail(detail_), name(name_)
{
}

CFunctionTimeCost::~CFunctionTimeCost()
{
    const auto elapsed = static_cast<std::int32_t>(platform::MonotonicMilliseconds() - start);
    if (elapsed <= 10)
        return;
    if (detail != nullptr)
        DebugPrint("[%s] %s. Time Cost: %d\n", name ? name : "", detail, elapsed);
    else
        DebugPrint("[%s] Time Cost: %d\n", name ? name : "", elapsed);
}
