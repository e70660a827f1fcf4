// Diagnostics: lines for the debugger output of the process. The program keeps no log file;
// debug lines, error lines for failed system calls ("[source] Error: 0x%.8X. Source: %s") and
// the time of slow scopes go to platform::WriteDebugOutput. None of these functions throws,
// keeps state, or changes the caller's state; a line is always sent whole.
#pragma once

#include <cstdarg>
#include <cstdint>

int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugPrintV(const char* format, va_list args);
// Wide text is formatted with the wide formatter and sent as UTF-8.
int DebugPrintW(const wchar_t* format, va_list args);
// The wide form of DebugPrint: nothing for a null or empty format.
void DebugTraceW(const wchar_t* format, ...);

// One error line: "[" source "] " then the formatted text and "\r\n". The source is text,
// never part of the format.
int ReportError(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
int ReportErrorW(const char* source, const wchar_t* format, ...);

// Times a scope with the wall clock and reports it when it took more than 10 ms.
class CFunctionTimeCost {
public:
    explicit CFunctionTimeCost(const char* name, const char* detail = nullptr);
    virtual ~CFunctionTimeCost();
    CFunctionTimeCost(const CFunctionTimeCost&) = delete;
    CFunctionTimeCost& operator=(const CFunctionTimeCost&) = delete;

private:
    std::int64_t start;
    const char* detail;
    const char* name;
};
