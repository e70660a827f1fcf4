#include "platform/http/http.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <curl/curl.h>

namespace platform {
namespace {

constexpr int kMaxRedirects = 10;

std::mutex g_limitsMutex;
HttpLimits g_limits;

HttpLimits CurrentLimits()
{
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    return g_limits;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsHttps(const std::string& url) { return StartsWithNoCase(url, "https://"); }
bool IsHttpOrHttps(const std::string& url) { return IsHttps(url) || StartsWithNoCase(url, "http://"); }

struct Transfer {
    CURL* curl = nullptr;
    const HttpSink* sink = nullptr;
    std::size_t maxBytes = 0;
    std::size_t received = 0;
    bool stopped = false;
    bool tooLarge = false;
    bool badStatus = false;
};

long StatusOf(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const long status = StatusOf(t->curl);
    if (status >= 300 && status < 400)
        return bytes; // the body of a redirect is not the resource
    if (status < 200 || status >= 300) {
        t->badStatus = true;
        return 0;
    }
    if (bytes > t->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;
    }
    t->received += bytes;
    if (!(*t->sink)(data, bytes)) {
        t->stopped = true;
        return 0;
    }
    return bytes;
}

} // namespace

HttpResult HttpGet(const std::string& url, const std::string& userAgent, const HttpSink& sink)
{
    return HttpGet(url, userAgent, sink, CurrentLimits());
}

HttpResult HttpGet(const std::string& url, const std::string& userAgent, const HttpSink& sink,
                   const HttpLimits& requested)
{
    if (!IsHttpOrHttps(url))
        return HttpResult::Failed;
    InitialiseOnce();
    HttpLimits limits = CurrentLimits();
    limits.connectMilliseconds = std::min(limits.connectMilliseconds, requested.connectMilliseconds);
    limits.transferMilliseconds = std::min(limits.transferMilliseconds, requested.transferMilliseconds);
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, requested.maxBodyBytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.transferMilliseconds);

    CURL* curl = curl_easy_init();
    if (!curl)
        return HttpResult::Failed;
    Transfer transfer;
    transfer.curl = curl;
    transfer.sink = &sink;
    transfer.maxBytes = limits.maxBodyBytes;

    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // followed here, to check every step
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMilliseconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    HttpResult result = HttpResult::Failed;
    std::string current = url;
    for (int step = 0; step <= kMaxRedirects; ++step) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
        const CURLcode code = curl_easy_perform(curl);
        if (transfer.stopped) {
            result = HttpResult::Stopped;
            break;
        }
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result = HttpResult::TooLarge;
            break;
        }
        if (code != CURLE_OK || transfer.badStatus)
            break;
        const long status = StatusOf(curl);
        if (status >= 200 && status < 300) {
            result = HttpResult::Complete;
            break;
        }
        char* next = nullptr;
        if (status < 300 || status >= 400 || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        const std::string target = next;
        if (!IsHttpOrHttps(target) || (IsHttps(current) && !IsHttps(target)))
            break;
        current = target;
    }
    curl_easy_cleanup(curl);
    return result;
}

HttpLimits SetHttpLimitsForTesting(const HttpLimits& limits)
{
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    const HttpLimits previous = g_limits;
    g_limits = limits;
    return previous;
}

} // namespace platform
