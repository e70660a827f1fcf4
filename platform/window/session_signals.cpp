#include "platform/window/session_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window/backend.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalStatusBase = 128;

int g_pipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe; a full pipe means an end is on its way already.
void OnEndSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

void ReadSignals()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = read(g_pipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return;
        const std::string why = std::string(SignalName(byte)) + " asked the program to end";
        EndSession(kSignalStatusBase + byte, why.c_str());
    }
}

bool Install()
{
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
        return false;
    const int flags = fcntl(g_pipe[1], F_GETFL);
    if (flags < 0 || fcntl(g_pipe[1], F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    std::thread(ReadSignals).detach(); // lives as long as the process
    bool ok = true;
    for (const int signal : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ok = sigaction(signal, &action, nullptr) == 0 && ok;
    }
    return ok;
}

} // namespace

bool EndSessionOnSignals()
{
    static const bool installed = Install();
    return installed;
}

} // namespace platform
