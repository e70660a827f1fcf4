// A message-only window that other processes of the user reach by name: the endpoint of that
// name (message_endpoint.h) joined to a window of this process. A thread of the link's own
// waits on the endpoint and hands each message to the window as the window's own message: a
// posted one is posted to the window's queue; a sent one is sent, so it runs on the window's
// thread in the window procedure and the remote sender holds until the procedure returns,
// and gets its result. A filter, when given, drops messages before they reach the window
// (the sender's process id is known there, so a run can take messages only from its peer).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/ipc/message_endpoint.h"
#include "platform/thread/thread.h"
#include "platform/window/messages.h"

namespace platform {

class EndpointWindowLink {
public:
    using Filter = std::function<bool(const EndpointMessage& message, int senderPid)>;

    EndpointWindowLink() = default;
    ~EndpointWindowLink(); // Stop()
    EndpointWindowLink(const EndpointWindowLink&) = delete;
    EndpointWindowLink& operator=(const EndpointWindowLink&) = delete;

    // Makes the endpoint and starts carrying its messages to the window; false when the
    // endpoint cannot be made (endpoint rules) or the thread cannot start.
    bool Start(std::string_view name, HWND window, Filter filter = {});
    // Posts what already waits in the endpoint to the window, removes the endpoint and ends
    // the thread; a message being sent then gets its answer first. May be called on the
    // window's thread (sent calls keep running while it waits).
    void Stop();
    bool IsRunning() const { return thread_ != nullptr; }

private:
    std::uint32_t Run();

    MessageEndpoint endpoint_;
    HWND window_ = 0;
    Filter filter_;
    std::unique_ptr<Thread> thread_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
};

} // namespace platform
