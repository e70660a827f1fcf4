#include "platform/http/http.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <curl/curl.h>

#include "platform/system/optional_library.h"

namespace platform {
namespace {

constexpr int kMaxRedirects = 10;

std::mutex g_limitsMutex;
HttpLimits g_limits;

// libcurl, opened the first time a page is fetched: most starts never fetch one.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*init)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    bool complete = false;
};

const CurlApi& Curl()
{
    static const CurlApi api = [] {
        static OptionalLibrary library("libcurl.so.4");
        CurlApi found;
        found.globalInit = library.Find<decltype(found.globalInit)>("curl_global_init");
        found.init = library.Find<decltype(found.init)>("curl_easy_init");
        found.setopt = library.Find<decltype(found.setopt)>("curl_easy_setopt");
        found.getinfo = library.Find<decltype(found.getinfo)>("curl_easy_getinfo");
        found.perform = library.Find<decltype(found.perform)>("curl_easy_perform");
        found.cleanup = library.Find<decltype(found.cleanup)>("curl_easy_cleanup");
        found.complete = found.globalInit && found.init && found.setopt && found.getinfo && found.perform &&
                         found.cleanup;
        return found;
    }();
    return api;
}

HttpLimits CurrentLimits()
{
    std::lock_guard<std::mutex> hold(g_limitsMutex);
    return g_limits;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Curl().globalInit(CURL_GLOBAL_DEFAULT); });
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
    Curl().getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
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
    if (!Curl().complete)
        return HttpResult::Failed;
    InitialiseOnce();
    HttpLimits limits = CurrentLimits();
    limits.connectMilliseconds = std::min(limits.connectMilliseconds, requested.connectMilliseconds);
    limits.transferMilliseconds = std::min(limits.transferMilliseconds, requested.transferMilliseconds);
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, requested.maxBodyBytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.transferMilliseconds);

    CURL* curl = Curl().init();
    if (!curl)
        return HttpResult::Failed;
    Transfer transfer;
    transfer.curl = curl;
    transfer.sink = &sink;
    transfer.maxBytes = limits.maxBodyBytes;

    Curl().setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // followed here, to check every step
    Curl().setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    Curl().setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMilliseconds));
    Curl().setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    Curl().setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().setopt(curl, CURLOPT_WRITEDATA, &transfer);

    HttpResult result = HttpResult::Failed;
    std::string current = url;
    for (int step = 0; step <= kMaxRedirects; ++step) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        Curl().setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        Curl().setopt(curl, CURLOPT_URL, current.c_str());
        const CURLcode code = Curl().perform(curl);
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
        if (status < 300 || status >= 400 || Curl().getinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        const std::string target = next;
        if (!IsHttpOrHttps(target) || (IsHttps(current) && !IsHttps(target)))
            break;
        current = target;
    }
    Curl().cleanup(curl);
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
