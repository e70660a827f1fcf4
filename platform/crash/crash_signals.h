// The last line of defence of the process: handlers for the signals of a fault (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT) that report the fault to one filter function and
// then let the process end by the same signal, as it would have without them.
//
// What callers rely on:
// - The filter runs inside the signal handler, on the faulting thread, on that thread's
//   alternate signal stack (so a stack overflow still reaches it). It may do
//   async-signal-safe work only: no allocation, stdio, locks or exceptions.
// - The fault is translated into the system's exception code: SIGSEGV is an access violation,
//   or a stack overflow when the address lies in the thread's stack guard; SIGBUS a datatype
//   misalignment (BUS_ADRALN) or an in-page error; SIGILL a privileged instruction
//   (ILL_PRVOPC, ILL_PRVREG) or an illegal instruction; SIGFPE the matching float or integer
//   code, FPE_FLTSUB an array-bounds error; SIGTRAP a single step (TRAP_TRACE) or a break
//   point. Anything else has code 0, which no table names.
// - Every thread started through platform::Thread gets an alternate signal stack; other
//   threads get one by calling PrepareThreadForCrashes.
// - The process ends however the filter fares: should the filter not have returned
//   kCrashGraceSeconds after the fault (it waits on a lock the faulting thread holds, say),
//   SIGALRM ends the process by its default action.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/thread/thread_id.h"

namespace platform {

constexpr std::uint32_t kExceptionGuardPage = 0x80000001;
constexpr std::uint32_t kExceptionMisalignment = 0x80000002;
constexpr std::uint32_t kExceptionBreakPoint = 0x80000003;
constexpr std::uint32_t kExceptionSingleStep = 0x80000004;
constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kExceptionArrayBounds = 0xC000008C;
constexpr std::uint32_t kExceptionFloatDenormal = 0xC000008D;
constexpr std::uint32_t kExceptionFloatDivideByZero = 0xC000008E;
constexpr std::uint32_t kExceptionFloatInexact = 0xC000008F;
constexpr std::uint32_t kExceptionFloatInvalid = 0xC0000090;
constexpr std::uint32_t kExceptionFloatOverflow = 0xC0000091;
constexpr std::uint32_t kExceptionFloatUnderflow = 0xC0000093;
constexpr std::uint32_t kExceptionIntegerDivideByZero = 0xC0000094;
constexpr std::uint32_t kExceptionIntegerOverflow = 0xC0000095;
constexpr std::uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FD;

constexpr unsigned kCrashGraceSeconds = 10;

struct CrashReport {
    std::uint32_t exceptionCode = 0;
    int signal = 0;
    int signalCode = 0;                  // si_code
    std::uintptr_t faultAddress = 0;     // si_addr: the data address of a memory fault
    std::uintptr_t instructionAddress = 0;
    ThreadId thread = 0;                 // the program's id of the faulting thread
    long systemThread = 0;               // the kernel's id of it
    const void* machineContext = nullptr; // the handler's ucontext_t, for the registers
};

using CrashFilter = void (*)(const CrashReport& report);

// Installs the handlers (again, when called twice) with the filter, gives the calling
// thread its alternate signal stack and prepares what the handler needs (the stack walker
// is loaded, the debug switch read). `debugLines` tells WriteCrashLine whether to write.
bool InstallCrashSignals(CrashFilter filter, bool debugLines);

// Gives the calling thread an alternate signal stack when it has none, and records its stack
// bounds so that an overflow is told from other faults. Safe to call more than once.
void PrepareThreadForCrashes();
// Frees the alternate stack PrepareThreadForCrashes made for the calling thread.
void ReleaseThreadCrashStack();

// The exception code of a signal; `inStackGuard` says the address lies in the stack guard.
std::uint32_t ExceptionCodeOfSignal(int signal, int signalCode, bool inStackGuard);

// Writes the text to standard error with write(2) when the handlers were installed with
// debug lines on. Async-signal-safe.
void WriteCrashLine(const char* text, std::size_t length);

} // namespace platform
