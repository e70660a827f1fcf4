#include "platform/crash/crash_signals.h"

#include <csignal>

#include <gtest/gtest.h>

#include "platform/crash/signal_safe_text.h"

namespace {

TEST(CrashSignals, SignalsMapToExceptionCodes)
{
    const struct {
        int signal;
        int code;
        bool guard;
        std::uint32_t expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, platform::kExceptionAccessViolation},
        {SIGSEGV, SEGV_ACCERR, true, platform::kExceptionStackOverflow},
        {SIGBUS, BUS_ADRALN, false, platform::kExceptionMisalignment},
        {SIGBUS, BUS_ADRERR, false, platform::kExceptionInPageError},
        {SIGILL, ILL_PRVOPC, false, platform::kExceptionPrivilegedInstruction},
        {SIGILL, ILL_PRVREG, false, platform::kExceptionPrivilegedInstruction},
        {SIGILL, ILL_ILLOPC, false, platform::kExceptionIllegalInstruction},
        {SIGFPE, FPE_INTDIV, false, platform::kExceptionIntegerDivideByZero},
        {SIGFPE, FPE_INTOVF, false, platform::kExceptionIntegerOverflow},
        {SIGFPE, FPE_FLTDIV, false, platform::kExceptionFloatDivideByZero},
        {SIGFPE, FPE_FLTINV, false, platform::kExceptionFloatInvalid},
        {SIGFPE, FPE_FLTSUB, false, platform::kExceptionArrayBounds},
        {SIGTRAP, TRAP_BRKPT, false, platform::kExceptionBreakPoint},
        {SIGTRAP, TRAP_TRACE, false, platform::kExceptionSingleStep},
        {SIGABRT, SI_TKILL, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ExceptionCodeOfSignal(c.signal, c.code, c.guard), c.expected) << c.signal << "/" << c.code;
}

TEST(CrashSignals, SignalSafeTextFormatsAndCuts)
{
    char buffer[64];
    platform::SignalSafeText text(buffer, sizeof(buffer));
    text.Append("a=").AppendHex(0xBEEF, 8).Append(" b=").AppendDecimal(-42).Append(" c=").AppendDecimal(7, 3);
    text.Append(" d=").AppendHex(0xFFFFFFFFFFFFFFFFull, 16);
    EXPECT_STREQ(text.Text(), "a=0000BEEF b=-42 c=007 d=FFFFFFFFFFFFFFFF");

    char small[6];
    platform::SignalSafeText cut(small, sizeof(small));
    cut.Append("abcdefgh");
    EXPECT_STREQ(cut.Text(), "abcde");
}

} // namespace
