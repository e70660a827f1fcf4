#include "uiframework/http_helpers.h"

#include <charconv>

#include "foundation/strings.h"
#include "platform/http/http.h"
#include "platform/system/os_version.h"

namespace CVCTRL {
namespace {

constexpr std::size_t kMaxLineBytes = 4094;

} // namespace

std::string GetOSVersionText()
{
    static const std::string text = [] {
        const platform::OsVersion v = platform::RunningOsVersion();
        return "Linux(" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + ")";
    }();
    return text;
}

std::string GetUserAgent(const char* name) { return std::string(name ? name : "") + " " + GetOSVersionText(); }

std::string& GetHttpLine(std::string& out, const char* agentName, const char* url, const platform::HttpLimits* limits)
{
    out.clear();
    if (!url || !*url || !agentName || !*agentName)
        return out;
    TraceStub("[CVCTRL::GetHttpLine]Connect to url: %s\n", url);

    std::string line;
    bool lineEnded = false;
    const platform::HttpSink sink = [&](const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '\r')
                continue;
            line.push_back(data[i]);
            if (data[i] == '\n' || line.size() >= kMaxLineBytes) {
                lineEnded = true;
                return false;
            }
        }
        return true;
    };
    const std::string agent = GetUserAgent(agentName);
    const platform::HttpResult result =
        limits ? platform::HttpGet(url, agent, sink, *limits) : platform::HttpGet(url, agent, sink);
    // A line cut short by a failure is no answer; the end of a complete body ends a line too.
    const bool answered = lineEnded ? result == platform::HttpResult::Stopped : result == platform::HttpResult::Complete;
    if (answered && !line.empty())
        UTF8ToWide(line.c_str(), out);
    return out;
}

bool GetHttpData(std::vector<std::uint8_t>& out, const char* agentName, const char* url)
{
    out.clear();
    if (!url || !*url || !agentName || !*agentName)
        return false;
    TraceStub("[CVCTRL::GetHttpData]Connect to url: %s\n", url);

    const platform::HttpResult result =
        platform::HttpGet(url, GetUserAgent(agentName), [&](const char* data, std::size_t size) {
            out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                       reinterpret_cast<const std::uint8_t*>(data) + size);
            return true;
        });
    if (result != platform::HttpResult::Complete)
        out.clear();
    return !out.empty();
}

std::string& FormatNumber(std::string& out, double value, int decimals)
{
    char buffer[400];
    const int precision = decimals < 0 ? 6 : decimals;
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    out.assign(buffer, written.ec == std::errc() ? written.ptr : buffer);
    if (decimals > 0 && out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

} // namespace CVCTRL
