// The crash record: a text file the user can send, written by the crash handler inside the
// signal handler (async-signal-safe: no allocation, stdio or locks). It holds no image or
// other user memory. Layout, one item per line, in this order:
//
//   Morvane crash record 1
//   exception: <name> (0x<code, 8 hex digits>)
//   signal: <number> (si_code <number>)
//   fault address: 0x<16 hex digits>
//   instruction address: 0x<16 hex digits>
//   thread: <program thread id> (system <kernel thread id>)
//   time: <YYYY-MM-DD>T<hh:mm:ss>Z (<seconds since 1970>)
//   registers:
//     <NAME>=0x<16 hex digits>, one register a line (x86-64: R8 ... R15, RDI, RSI, RBP,
//     RBX, RDX, RAX, RCX, RSP, RIP, EFL; none on other processors)
//   return addresses:
//     0x<16 hex digits>, innermost first, at most 64
//   memory map:
//   <the process's /proc/self/maps as it stood, so the addresses resolve offline>
//
// An older file is replaced without following links: the path is removed and created anew,
// exclusively, readable and writable by its owner only.
#pragma once

#include "platform/crash/crash_signals.h"

namespace platform {

// False when the file cannot be created or fully written (a partial file is removed).
bool WriteCrashDump(const char* path, const char* exceptionName, const CrashReport& report);

} // namespace platform
