// Message-only windows between the user's own processes: a named endpoint that takes window
// messages (a number and two values) from other processes. It is a datagram socket in the
// user's ipc folder (ipc_folder.h, mode 0700), named after the window's name (spaces and all)
// turned into a safe file name. What callers rely on:
// - one message is one datagram, taken whole or not at all, in the order sent;
// - a posted message is not answered: the poster goes on at once;
// - a sent message carries its own answer channel: the sender holds until the receiver
//   answers it (after handling it), or until the receiver drops it or ends, which the sender
//   sees as a failure rather than waiting for ever;
// - every message carries the sender's user and process id as the kernel vouches for them;
//   messages from another user are dropped unread;
// - the receiver chooses when to take messages: fd() is readable while one waits, so a loop
//   of any kind (poll, a window thread's pump, a plug-in's 1 ms poll) can serve it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct EndpointMessage {
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
};

// A message taken from an endpoint. A sent one is answered by Answer, or with 0 when the
// object goes without an answer; a posted one ignores Answer.
class IncomingMessage {
public:
    IncomingMessage() = default;
    IncomingMessage(const EndpointMessage& message, int senderPid, int answerFd);
    ~IncomingMessage();
    IncomingMessage(IncomingMessage&& other) noexcept;
    IncomingMessage& operator=(IncomingMessage&& other) noexcept;
    IncomingMessage(const IncomingMessage&) = delete;
    IncomingMessage& operator=(const IncomingMessage&) = delete;

    const EndpointMessage& message() const { return message_; }
    int senderPid() const { return senderPid_; }
    bool WantsAnswer() const { return answerFd_ >= 0; }
    void Answer(std::int64_t result);

private:
    EndpointMessage message_;
    int senderPid_ = 0;
    int answerFd_ = -1;
};

class MessageEndpoint {
public:
    using Handler = std::function<std::int64_t(const EndpointMessage& message, int senderPid)>;

    MessageEndpoint() = default;
    ~MessageEndpoint(); // Close()
    MessageEndpoint(const MessageEndpoint&) = delete;
    MessageEndpoint& operator=(const MessageEndpoint&) = delete;

    // Makes the endpoint of this name. False when the name is empty or too long, the folder
    // cannot be made private, or a live endpoint of that name exists (one left behind by an
    // ended process is replaced).
    bool Create(std::string_view name);
    // Removes the name; messages not taken yet are dropped (their senders see a failure).
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }

    // The next waiting message, without waiting; none when nothing waits.
    std::optional<IncomingMessage> Receive();
    // Waits up to `timeout` for a message.
    std::optional<IncomingMessage> Receive(std::chrono::milliseconds timeout);
    // Hands every waiting message to the handler in order; a sent one is answered with the
    // handler's result. Returns how many were handled.
    int DispatchPending(const Handler& handler);

private:
    int fd_ = -1;
    std::string name_;
    std::string path_;
    std::uint64_t inode_ = 0;
};

// Whether a live endpoint of this name exists.
bool EndpointExists(std::string_view name);
// Posts a message; false when no live endpoint of that name takes it, or its queue is full
// (a poster never waits for a receiver that does not read).
bool PostEndpointMessage(std::string_view name, const EndpointMessage& message);
// Sends a message and waits for its answer (without limit unless `timeout` is given); none
// when there is no endpoint (or its queue is full), it dropped the message or ended, or the
// time ran out. The socket path must fit a socket address (about 100 bytes).
std::optional<std::int64_t> SendEndpointMessage(std::string_view name, const EndpointMessage& message,
                                                std::optional<std::chrono::milliseconds> timeout = std::nullopt);

} // namespace platform
