#include "platform/crash/crash_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

// Large enough for the filter, the stack walk and the dump writer.
constexpr std::size_t kAltStackSize = 128 * 1024;
// A frame larger than the guard page can step over it; faults this far below a stack still
// count as its overflow.
constexpr std::uintptr_t kGuardReach = 64 * 1024;

std::atomic<CrashFilter> g_filter{nullptr};
std::atomic<bool> g_debugLines{false};

// Plain thread-local data (no constructors), so the handler reads it without any lazy set-up.
struct ThreadStackInfo {
    std::uintptr_t low;       // lowest usable address of the stack
    std::uintptr_t guardLow;  // start of the guard below it
    void* ownAltStack;        // the mapping we made, null when the stack was someone else's
};
thread_local constinit ThreadStackInfo t_stack{0, 0, nullptr};

bool InStackGuard(std::uintptr_t address)
{
    return t_stack.low != 0 && address < t_stack.low && address >= t_stack.guardLow;
}

std::uintptr_t InstructionAddress(const void* context)
{
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

// The alarm that ends the process should the filter not return: by default action, on this
// thread if no other takes it.
void ArmGraceAlarm()
{
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGALRM, &byDefault, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(kCrashGraceSeconds);
}

void Handler(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    ArmGraceAlarm();
    CrashReport report;
    report.signal = signal;
    report.signalCode = info ? info->si_code : 0;
    report.faultAddress = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    report.instructionAddress = InstructionAddress(context);
    report.thread = CurrentThreadId();
    report.systemThread = static_cast<long>(syscall(SYS_gettid));
    report.machineContext = context;
    report.exceptionCode =
        ExceptionCodeOfSignal(signal, report.signalCode, signal == SIGSEGV && InStackGuard(report.faultAddress));

    if (CrashFilter filter = g_filter.load())
        filter(report);

    // Let the process end as it would have: default action, and the signal again. It is
    // blocked while this handler runs, so it arrives when the handler returns; a fault that
    // repeats on return meets the default action as well.
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signal);
    errno = savedErrno;
}

} // namespace

std::uint32_t ExceptionCodeOfSignal(int signal, int signalCode, bool inStackGuard)
{
    switch (signal) {
    case SIGSEGV:
        return inStackGuard ? kExceptionStackOverflow : kExceptionAccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? kExceptionMisalignment : kExceptionInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivilegedInstruction
                                                                    : kExceptionIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return kExceptionIntegerDivideByZero;
        case FPE_INTOVF: return kExceptionIntegerOverflow;
        case FPE_FLTDIV: return kExceptionFloatDivideByZero;
        case FPE_FLTOVF: return kExceptionFloatOverflow;
        case FPE_FLTUND: return kExceptionFloatUnderflow;
        case FPE_FLTRES: return kExceptionFloatInexact;
        case FPE_FLTINV: return kExceptionFloatInvalid;
        case FPE_FLTSUB: return kExceptionArrayBounds;
        default: return 0;
        }
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? kExceptionSingleStep : kExceptionBreakPoint;
    default:
        return 0;
    }
}

void PrepareThreadForCrashes()
{
    if (t_stack.low == 0) {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            std::size_t guard = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
                pthread_attr_getguardsize(&attributes, &guard);
                const auto low = reinterpret_cast<std::uintptr_t>(address);
                const std::uintptr_t reach = guard > kGuardReach ? guard : kGuardReach;
                t_stack.low = low;
                t_stack.guardLow = low > reach ? low - reach : 0;
            }
            pthread_attr_destroy(&attributes);
        }
    }

    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0)
        return;
    if (!(current.ss_flags & SS_DISABLE))
        return; // the thread has one already (its owner frees it)
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t guardSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    void* mapping = mmap(nullptr, kAltStackSize + guardSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    mprotect(mapping, guardSize, PROT_NONE); // an overflowing handler faults instead of scribbling
    stack_t own{};
    own.ss_sp = static_cast<char*>(mapping) + guardSize;
    own.ss_size = kAltStackSize;
    own.ss_flags = 0;
    if (sigaltstack(&own, nullptr) != 0) {
        munmap(mapping, kAltStackSize + guardSize);
        return;
    }
    t_stack.ownAltStack = mapping;
}

void ReleaseThreadCrashStack()
{
    if (!t_stack.ownAltStack)
        return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_ONSTACK)) {
        const long page = sysconf(_SC_PAGESIZE);
        const std::size_t guardSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
        if (current.ss_sp == static_cast<char*>(t_stack.ownAltStack) + guardSize) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(t_stack.ownAltStack, kAltStackSize + guardSize);
    }
    t_stack.ownAltStack = nullptr;
}

bool InstallCrashSignals(CrashFilter filter, bool debugLines)
{
    PrepareThreadForCrashes();
    // The first stack walk loads the unwinder, which allocates: do it here, not in a handler.
    void* frames[4];
    backtrace(frames, 4);

    g_debugLines.store(debugLines);
    g_filter.store(filter);
    bool ok = true;
    for (int signal : kCrashSignals) {
        struct sigaction action{};
        action.sa_sigaction = Handler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ok = sigaction(signal, &action, nullptr) == 0 && ok;
    }
    return ok;
}

void WriteCrashLine(const char* text, std::size_t length)
{
    if (!g_debugLines.load())
        return;
    while (length > 0) {
        const ssize_t n = write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

} // namespace platform
