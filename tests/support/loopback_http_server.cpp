#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {
namespace {

bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string HeaderValue(const std::string& request, const std::string& name)
{
    const std::string key = "\r\n" + name + ": ";
    const auto at = request.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

void LoopbackHttpServer::Answer(const std::string& path, HttpAnswer answer)
{
    std::lock_guard<std::mutex> hold(mutex_);
    answers_[path] = std::move(answer);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::UserAgents() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return agents_;
}

std::vector<std::string> LoopbackHttpServer::Paths() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return paths_;
}

void LoopbackHttpServer::Serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Handle(connection);
        close(connection);
    }
}

void LoopbackHttpServer::Handle(int connection)
{
    std::string request;
    char block[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{connection, POLLIN, 0};
        if (stopping_ || poll(&readable, 1, 20) < 0)
            return;
        if (!(readable.revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = recv(connection, block, sizeof(block), 0);
        if (n <= 0)
            return;
        request.append(block, static_cast<std::size_t>(n));
    }
    const auto pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    HttpAnswer answer;
    answer.status = 404;
    answer.body = "not here\n";
    {
        std::lock_guard<std::mutex> hold(mutex_);
        agents_.push_back(HeaderValue(request, "User-Agent"));
        paths_.push_back(path);
        if (auto it = answers_.find(path); it != answers_.end())
            answer = it->second;
    }
    const std::size_t announced = answer.body.size() + (answer.stall ? 1u << 20 : 0u);
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nContent-Length: " +
                       std::to_string(announced) + "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n";
    if (!SendAll(connection, head + answer.body) || !answer.stall)
        return;
    while (!stopping_) { // hold the connection open until the client leaves
        pollfd readable{connection, POLLIN, 0};
        if (poll(&readable, 1, 20) > 0 && recv(connection, block, sizeof(block), 0) <= 0)
            return;
    }
}

} // namespace testsupport
