#include "foundation/crash_handler.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/crash/crash_dump.h"
#include "platform/crash/signal_safe_text.h"

namespace {

struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "DataType Misalignment"},
    {0x80000003, "Break Point"},
    {0x80000004, "Single Step"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000008, "Invalid Handle"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Non-continuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Float Divide By Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide By Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
};

// Read by the signal handler: fixed storage, written only at start-up.
constexpr std::size_t kPathCapacity = 4096;
char g_dumpPath[kPathCapacity] = {};
std::atomic<CrashNotification> g_notification{nullptr};
std::atomic<bool> g_notified{false};

void CrashFilter(const platform::CrashReport& report) { TopLevelExceptionFilter(report); }

} // namespace

const char* GetExceptionName(std::uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "Unknown";
}

void InstallCrashHandler(const char* dumpPath)
{
    if (dumpPath && *dumpPath && std::strlen(dumpPath) < kPathCapacity) {
        std::memset(g_dumpPath, 0, sizeof(g_dumpPath));
        std::memcpy(g_dumpPath, dumpPath, std::strlen(dumpPath));
    }
    platform::InstallCrashSignals(CrashFilter, std::getenv("MORVANE_DEBUG") != nullptr);
}

void SetCrashNotification(CrashNotification notification) { g_notification.store(notification); }

std::int32_t TopLevelExceptionFilter(const platform::CrashReport& report)
{
    const char* name = GetExceptionName(report.exceptionCode);
    const bool written = g_dumpPath[0] != '\0' && platform::WriteCrashDump(g_dumpPath, name, report);

    char buffer[kPathCapacity + 128];
    platform::SignalSafeText line(buffer, sizeof(buffer));
    line.Append("[Exception Info] Type: ").Append(name).Append(", Address: 0x");
    line.AppendHex(report.instructionAddress, 16).Append(", Dump: ").Append(g_dumpPath).Append("\n");
    platform::WriteCrashLine(line.Text(), line.Length());

    CrashNotification notification = g_notification.load();
    if (notification && !g_notified.exchange(true))
        notification(name, written ? g_dumpPath : nullptr);
    return EXCEPTION_EXECUTE_HANDLER;
}
