#include "platform/ipc/endpoint_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/thread/message_queue.h"
#include "platform/window/window.h"

namespace platform {

EndpointWindowLink::~EndpointWindowLink()
{
    Stop();
}

bool EndpointWindowLink::Start(std::string_view name, HWND window, Filter filter)
{
    Stop();
    if (window == 0 || !endpoint_.Create(name))
        return false;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        endpoint_.Close();
        return false;
    }
    window_ = window;
    filter_ = std::move(filter);
    stopping_ = false;
    thread_ = std::make_unique<Thread>();
    if (!thread_->Start([this] { return Run(); }, false)) {
        thread_.reset();
        Stop();
        return false;
    }
    return true;
}

std::uint32_t EndpointWindowLink::Run()
{
    for (;;) {
        while (auto incoming = endpoint_.Receive()) {
            const EndpointMessage& m = incoming->message();
            if (filter_ && !filter_(m, incoming->senderPid()))
                continue; // a dropped sent message is answered with 0
            const auto message = static_cast<UINT>(m.message);
            const auto wParam = static_cast<WPARAM>(m.wParam);
            const auto lParam = static_cast<LPARAM>(m.lParam);
            if (incoming->WantsAnswer())
                incoming->Answer(SendMessage(window_, message, wParam, lParam));
            else
                PostMessage(window_, message, wParam, lParam);
        }
        if (stopping_)
            return 0;
        pollfd ready[2] = {{endpoint_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR)
            return 1;
    }
}

void EndpointWindowLink::Stop()
{
    if (thread_) {
        stopping_ = true;
        const char wake = 1;
        (void)!write(wake_[1], &wake, 1);
        // On the window's own thread a message being sent to it must still run, or the link's
        // thread could never end.
        // A peek runs the calls sent to this thread and leaves its messages queued.
        const bool onWindowThread = GetWindowThreadId(window_) == CurrentThreadId();
        Message ignored;
        while (thread_->Wait(onWindowThread ? 1 : -1) != WaitResult::Signaled)
            PeekMessage(ignored, 0, 0, false);
        thread_->Close();
        thread_.reset();
    }
    endpoint_.Close();
    for (int& fd : wake_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    window_ = 0;
    filter_ = nullptr;
}

} // namespace platform
