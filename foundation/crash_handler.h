// The process's crash handler: when a fault nothing handles ends the program, it writes the
// crash record (platform/crash/crash_dump.h) to the stored path, prints one line about the
// fault to the debug output, tells the application once, and lets the process end.
// Everything the handler does is async-signal-safe; the path and the notification are set
// at start-up, before the threads that could crash exist.
#pragma once

#include <cstdint>

#include "platform/crash/crash_signals.h"

// The application's notice: the exception's name and the dump's path, or null when no dump
// was written. Called at most once per process, inside the signal handler, so it may do
// async-signal-safe work only.
using CrashNotification = void (*)(const char* exceptionName, const char* dumpPath);

constexpr std::int32_t EXCEPTION_EXECUTE_HANDLER = 1;

// The name of an exception code ("Unknown" for a code not in the table).
const char* GetExceptionName(std::uint32_t code);

// Installs the handler and stores the path when it is neither null nor empty (otherwise the
// stored one stays). A path longer than the handler's buffer is not stored.
void InstallCrashHandler(const char* dumpPath);

void SetCrashNotification(CrashNotification notification);

// The handler's steps, run inside the signal handler; always EXCEPTION_EXECUTE_HANDLER.
std::int32_t TopLevelExceptionFilter(const platform::CrashReport& report);
