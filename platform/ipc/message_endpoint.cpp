#include "platform/ipc/message_endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ipc/ipc_folder.h"

namespace platform {
namespace {

constexpr std::string_view kSuffix = ".socket";
constexpr std::uint32_t kMagic = 0x316d564d; // "MVm1"
constexpr std::size_t kWireSize = 24;        // magic, message, wParam, lParam
constexpr int kMaxPassedFds = 4;

struct Socket {
    int fd = -1;
    Socket() = default;
    explicit Socket(int type) : fd(socket(AF_UNIX, type | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

std::string EndpointPath(std::string_view name)
{
    const std::string file = IpcFileName(name, kSuffix);
    if (file.empty())
        return {};
    const auto folder = IpcFolder();
    return folder.empty() ? std::string() : (folder / file).string();
}

bool Address(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void Encode(const EndpointMessage& message, unsigned char* wire)
{
    std::memcpy(wire, &kMagic, 4);
    std::memcpy(wire + 4, &message.message, 4);
    std::memcpy(wire + 8, &message.wParam, 8);
    std::memcpy(wire + 16, &message.lParam, 8);
}

// Sends one datagram to the endpoint, with `passFd` attached when it is not negative.
bool SendDatagram(std::string_view name, const EndpointMessage& message, int passFd)
{
    sockaddr_un address;
    if (!Address(EndpointPath(name), address))
        return false;
    Socket sender(SOCK_DGRAM);
    if (sender.fd < 0)
        return false;
    unsigned char wire[kWireSize];
    Encode(message, wire);
    iovec data{wire, sizeof(wire)};
    msghdr header{};
    header.msg_name = &address;
    header.msg_namelen = sizeof(address);
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &passFd, sizeof(int));
    }
    for (;;) {
        if (sendmsg(sender.fd, &header, MSG_DONTWAIT | MSG_NOSIGNAL) == ssize_t(kWireSize))
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

IncomingMessage::IncomingMessage(const EndpointMessage& message, int senderPid, int answerFd)
    : message_(message), senderPid_(senderPid), answerFd_(answerFd)
{
}

IncomingMessage::~IncomingMessage()
{
    Answer(0);
}

IncomingMessage::IncomingMessage(IncomingMessage&& other) noexcept
    : message_(other.message_), senderPid_(other.senderPid_), answerFd_(other.answerFd_)
{
    other.answerFd_ = -1;
}

IncomingMessage& IncomingMessage::operator=(IncomingMessage&& other) noexcept
{
    if (this != &other) {
        Answer(0);
        message_ = other.message_;
        senderPid_ = other.senderPid_;
        answerFd_ = other.answerFd_;
        other.answerFd_ = -1;
    }
    return *this;
}

void IncomingMessage::Answer(std::int64_t result)
{
    if (answerFd_ < 0)
        return;
    // The sender may have given up; its end is gone then and the answer is lost quietly.
    (void)!send(answerFd_, &result, sizeof(result), MSG_DONTWAIT | MSG_NOSIGNAL);
    close(answerFd_);
    answerFd_ = -1;
}

MessageEndpoint::~MessageEndpoint()
{
    Close();
}

bool MessageEndpoint::Create(std::string_view name)
{
    Close();
    const std::string path = EndpointPath(name);
    sockaddr_un address;
    if (!Address(path, address))
        return false;
    Socket endpoint(SOCK_DGRAM | SOCK_NONBLOCK);
    const int on = 1;
    if (endpoint.fd < 0 || setsockopt(endpoint.fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0)
        return false;
    auto bindTo = [&] { return bind(endpoint.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0; };
    if (!bindTo()) {
        if (errno != EADDRINUSE || EndpointExists(name))
            return false;
        // Left behind by a process that ended: only a socket of ours is replaced.
        struct stat left {};
        if (lstat(path.c_str(), &left) != 0 || !S_ISSOCK(left.st_mode) || left.st_uid != geteuid())
            return false;
        unlink(path.c_str());
        if (!bindTo())
            return false;
    }
    struct stat bound {};
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &bound) != 0) {
        unlink(path.c_str());
        return false;
    }
    fd_ = endpoint.fd;
    endpoint.fd = -1;
    name_ = name;
    path_ = path;
    inode_ = bound.st_ino;
    return true;
}

void MessageEndpoint::Close()
{
    if (fd_ < 0)
        return;
    // Another endpoint may have replaced a name we no longer answer on; leave that one be.
    struct stat current {};
    if (lstat(path_.c_str(), &current) == 0 && current.st_ino == inode_)
        unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    name_.clear();
    path_.clear();
    inode_ = 0;
}

std::optional<IncomingMessage> MessageEndpoint::Receive()
{
    while (fd_ >= 0) {
        unsigned char wire[kWireSize + 1];
        iovec data{wire, sizeof(wire)};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(kMaxPassedFds * sizeof(int))];
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t got = recvmsg(fd_, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        bool fromUs = false;
        int pid = 0;
        int answerFd = -1;
        for (cmsghdr* part = CMSG_FIRSTHDR(&header); part != nullptr; part = CMSG_NXTHDR(&header, part)) {
            if (part->cmsg_level != SOL_SOCKET)
                continue;
            if (part->cmsg_type == SCM_CREDENTIALS && part->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred sender;
                std::memcpy(&sender, CMSG_DATA(part), sizeof(sender));
                fromUs = sender.uid == geteuid();
                pid = sender.pid;
            } else if (part->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t i = 0; i < count; ++i) {
                    int passed;
                    std::memcpy(&passed, CMSG_DATA(part) + i * sizeof(int), sizeof(int));
                    if (answerFd < 0)
                        answerFd = passed;
                    else
                        close(passed);
                }
            }
        }
        std::uint32_t magic = 0;
        if (got == ssize_t(kWireSize))
            std::memcpy(&magic, wire, 4);
        struct stat answerInfo {};
        const bool answerOk = answerFd < 0 || (fstat(answerFd, &answerInfo) == 0 && S_ISSOCK(answerInfo.st_mode));
        if (!fromUs || magic != kMagic || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || !answerOk) {
            if (answerFd >= 0)
                close(answerFd);
            continue; // dropped unread: a stranger's or a damaged message
        }
        EndpointMessage message;
        std::memcpy(&message.message, wire + 4, 4);
        std::memcpy(&message.wParam, wire + 8, 8);
        std::memcpy(&message.lParam, wire + 16, 8);
        return IncomingMessage(message, pid, answerFd);
    }
    return std::nullopt;
}

std::optional<IncomingMessage> MessageEndpoint::Receive(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto message = Receive())
            return message;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fd_ < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd wait{fd_, POLLIN, 0};
        poll(&wait, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000000)));
    }
}

int MessageEndpoint::DispatchPending(const Handler& handler)
{
    int handled = 0;
    while (auto incoming = Receive()) {
        incoming->Answer(handler(incoming->message(), incoming->senderPid()));
        ++handled;
    }
    return handled;
}

bool EndpointExists(std::string_view name)
{
    sockaddr_un address;
    if (!Address(EndpointPath(name), address))
        return false;
    Socket probe(SOCK_DGRAM);
    return probe.fd >= 0 && connect(probe.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool PostEndpointMessage(std::string_view name, const EndpointMessage& message)
{
    return SendDatagram(name, message, -1);
}

std::optional<std::int64_t> SendEndpointMessage(std::string_view name, const EndpointMessage& message,
                                                std::optional<std::chrono::milliseconds> timeout)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return std::nullopt;
    Socket answer;
    answer.fd = pair[0];
    const bool sent = SendDatagram(name, message, pair[1]);
    // Only the message holds the other end now: when the receiver drops it, the read below ends.
    close(pair[1]);
    if (!sent)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        int wait = -1;
        if (timeout) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() < 0)
                return std::nullopt;
            wait = static_cast<int>(std::min<std::int64_t>(left.count(), 1000000));
        }
        pollfd ready{answer.fd, POLLIN, 0};
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        std::int64_t result = 0;
        const ssize_t got = recv(answer.fd, &result, sizeof(result), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != ssize_t(sizeof(result)))
            return std::nullopt;
        return result;
    }
}

} // namespace platform
