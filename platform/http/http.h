// Reading from the web: one GET of an http or https address, its body streamed to the
// caller. Stands in for the system's internet-file functions.
//
// What callers rely on:
// - Only http and https, with certificates and host names verified (proxies as the
//   environment configures them). Redirects are followed within those two schemes, at most
//   ten, and never from https down to http.
// - Only the body of a final 2xx answer reaches the sink; any other status is a failure.
// - Limits: connecting 10 s, the whole transfer 60 s, the body 16 MiB (a longer body is
//   TooLarge; nothing past the limit reaches the sink). Tests may lower them.
// - Blocks the calling thread; any thread may call. Never involves a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct HttpLimits {
    std::int64_t connectMilliseconds = 10'000;
    std::int64_t transferMilliseconds = 60'000;
    std::size_t maxBodyBytes = std::size_t{16} << 20;
};

enum class HttpResult {
    Complete, // the whole body of a 2xx answer reached the sink
    Stopped,  // the sink asked to stop
    TooLarge, // the body is over the byte limit
    Failed,   // no connection, a time limit, a refused address or redirect, a status other than 2xx
};

// Receives the body in pieces; false stops the transfer.
using HttpSink = std::function<bool(const char* data, std::size_t size)>;

HttpResult HttpGet(const std::string& url, const std::string& userAgent, const HttpSink& sink);

// Requests that must end soon (a background check that shut-down waits for): each limit is
// the smaller of `limits` and the current one.
HttpResult HttpGet(const std::string& url, const std::string& userAgent, const HttpSink& sink,
                   const HttpLimits& limits);

// Test hook: replaces the limits of every later request; returns the previous ones.
HttpLimits SetHttpLimitsForTesting(const HttpLimits& limits);

} // namespace platform
