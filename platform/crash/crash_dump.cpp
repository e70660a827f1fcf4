#include "platform/crash/crash_dump.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/crash/signal_safe_text.h"

namespace platform {
namespace {

constexpr int kMaxFrames = 64;

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Flush(int fd, SignalSafeText& line)
{
    const bool ok = WriteAll(fd, line.Text(), line.Length());
    line.Clear();
    return ok;
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendTime(SignalSafeText& line)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    line.Append("time: ").AppendDecimal(year, 4).Append("-").AppendDecimal(month, 2).Append("-").AppendDecimal(day, 2);
    line.Append("T").AppendDecimal(rest / 3600, 2).Append(":").AppendDecimal(rest / 60 % 60, 2).Append(":");
    line.AppendDecimal(rest % 60, 2).Append("Z (").AppendDecimal(seconds).Append(")\n");
}

bool WriteRegisters(int fd, SignalSafeText& line, const void* context)
{
    if (!Flush(fd, line.Append("registers:\n")))
        return false;
#if defined(__x86_64__)
    if (!context)
        return true;
    struct Named {
        const char* name;
        int index;
    };
    static constexpr Named kRegisters[] = {
        {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12},
        {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}, {"RDI", REG_RDI}, {"RSI", REG_RSI},
        {"RBP", REG_RBP}, {"RBX", REG_RBX}, {"RDX", REG_RDX}, {"RAX", REG_RAX}, {"RCX", REG_RCX},
        {"RSP", REG_RSP}, {"RIP", REG_RIP}, {"EFL", REG_EFL},
    };
    const auto* uc = static_cast<const ucontext_t*>(context);
    for (const Named& r : kRegisters) {
        line.Append("  ").Append(r.name).Append("=0x");
        line.AppendHex(static_cast<std::uint64_t>(uc->uc_mcontext.gregs[r.index]), 16).Append("\n");
        if (!Flush(fd, line))
            return false;
    }
#else
    (void)context;
#endif
    return true;
}

bool WriteReturnAddresses(int fd, SignalSafeText& line)
{
    if (!Flush(fd, line.Append("return addresses:\n")))
        return false;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        line.Append("  0x").AppendHex(reinterpret_cast<std::uintptr_t>(frames[i]), 16).Append("\n");
        if (!Flush(fd, line))
            return false;
    }
    return true;
}

bool CopyMemoryMap(int fd, SignalSafeText& line)
{
    if (!Flush(fd, line.Append("memory map:\n")))
        return false;
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return true; // the record is still useful without it
    char block[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(maps, block, sizeof(block));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!WriteAll(fd, block, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    close(maps);
    return ok;
}

} // namespace

bool WriteCrashDump(const char* path, const char* exceptionName, const CrashReport& report)
{
    if (!path || !*path)
        return false;
    unlink(path); // a link in its place is removed, never followed
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    char buffer[512];
    SignalSafeText line(buffer, sizeof(buffer));
    bool ok = Flush(fd, line.Append("Morvane crash record 1\n"));
    line.Append("exception: ").Append(exceptionName).Append(" (0x").AppendHex(report.exceptionCode, 8).Append(")\n");
    line.Append("signal: ").AppendDecimal(report.signal).Append(" (si_code ").AppendDecimal(report.signalCode).Append(")\n");
    line.Append("fault address: 0x").AppendHex(report.faultAddress, 16).Append("\n");
    line.Append("instruction address: 0x").AppendHex(report.instructionAddress, 16).Append("\n");
    line.Append("thread: ").AppendDecimal(report.thread).Append(" (system ").AppendDecimal(report.systemThread).Append(")\n");
    ok = ok && Flush(fd, line);
    AppendTime(line);
    ok = ok && Flush(fd, line);
    ok = ok && WriteRegisters(fd, line, report.machineContext);
    ok = ok && WriteReturnAddresses(fd, line);
    ok = ok && CopyMemoryMap(fd, line);
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path);
    return ok;
}

} // namespace platform
