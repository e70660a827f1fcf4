// The watchdog behind an end of the session (EndSession, backend.h), and the saves it lets
// finish. A save of the user's file holds a SaveInProgress while it runs, on any thread; the
// watchdog's grace starts only once no save is in progress, and starts afresh after each one
// that ended meanwhile, so the process is never ended part way through a save and the ordered
// end after it has its full grace. A save cannot begin once the watchdog has chosen to end the
// process: it waits in its SaveInProgress until the process is gone.
#pragma once

#include <chrono>
#include <string>

namespace platform {

class SaveInProgress {
public:
    SaveInProgress();
    ~SaveInProgress();
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;
};

// The grace of every watchdog started later (kDisplayLossGraceSeconds otherwise), for tests
// that would not wait that long.
void SetSessionEndGraceForTesting(std::chrono::milliseconds grace);

namespace window_internal {

// Starts the watchdog of an end (once per process, by EndSession): once the grace has passed
// with no save in progress it writes why to the standard error and ends the process with
// _exit(kDisplayLostForcedExitCode).
void StartSessionWatchdog(const std::string& reason);
// A thread that can never return to its save (one held by an old libX11 after the display's
// loss, x11_connection.cpp): the watchdog no longer waits for saves in progress.
void StopWaitingForSaves();

} // namespace window_internal
} // namespace platform
