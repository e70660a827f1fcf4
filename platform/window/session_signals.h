// The signals that ask a desktop program to end (SIGTERM at a log-out or shutdown, SIGHUP when
// its terminal closes, SIGINT on Ctrl+C) taken as an end of the session (backend.h): the
// program ends in order, as when its display goes away, with the status 128 + the signal's
// number (143, 129, 130). The handler only writes the signal to a pipe; a thread of its own
// reads it and ends the session from there. Later signals are left to the watchdog.
#pragma once

namespace platform {

// Installs the handlers (once, for the process); false when they could not be put in place,
// and the signals then keep their default action.
bool EndSessionOnSignals();

} // namespace platform
