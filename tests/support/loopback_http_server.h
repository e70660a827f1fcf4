// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of the web fetches: fixed answers by
// path, one connection at a time, and a record of what each request sent.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpAnswer {
    HttpAnswer(int status = 200, std::string body = {}, std::string extraHeaders = {}, bool stall = false)
        : status(status), body(std::move(body)), extraHeaders(std::move(extraHeaders)), stall(stall)
    {
    }

    int status = 200;
    std::string body;
    std::string extraHeaders; // whole lines, each ending in "\r\n"
    // Sends the headers (announcing `body` plus a megabyte more) and `body`, then nothing
    // until the client gives up.
    bool stall = false;
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer(); // listens on an ephemeral port; unknown paths answer 404
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Answer(const std::string& path, HttpAnswer answer);
    std::string Url(const std::string& path) const;
    // The User-Agent header of every request so far, in order.
    std::vector<std::string> UserAgents() const;
    // The paths requested so far, in order.
    std::vector<std::string> Paths() const;

private:
    void Serve();
    void Handle(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<std::string> agents_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

} // namespace testsupport
