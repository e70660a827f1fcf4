// A stand-in for the program in a filter run: it speaks the program's side of the exchange
// through the same block code and ipc layer, so the plug-in's whole run can be tested
// without the real program. It checks its command line and the blocks as the program does,
// serves the start lock and its message window, posts stage and progress for about a quarter
// of a second, writes the inverse of img_in into img_out inside the selection, and ends.
//
// Environment:
//   FAKE_MORVANE_EXIT      exit code after a run (strtol, base 0; default 0)
//   FAKE_MORVANE_REPORT    a file that gets one line per thing seen (arguments, folder, blocks)
//   FAKE_MORVANE_MESSAGES  the messages to post instead of the default stages, "msg:w:l,..."
//   FAKE_MORVANE_DIE       "1": killed by a signal in the middle of the run
//   FAKE_MORVANE_OUT       "width", "size", "stride": writes a broken img_out header
//   FAKE_MORVANE_EARLY     an exit code to end with before the start lock exists
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/exchange_block.h"
#include "platform/ipc/host_window.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/named_mutex.h"

using namespace NS_PSFILTER;

namespace {

constexpr std::uint32_t kProgress = 0x0400 + 2;
constexpr std::uint32_t kStage = 0x0400 + 3;
constexpr std::uint32_t kCancel = 0x0400 + 4;

std::FILE* report = nullptr;

void Report(const std::string& line)
{
    if (report != nullptr) {
        std::fprintf(report, "%s\n", line.c_str());
        std::fflush(report);
    }
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

[[noreturn]] void End(int code)
{
    Report("exit " + std::to_string(code));
    if (report != nullptr)
        std::fclose(report);
    std::exit(code);
}

bool ParseHex(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    if (*end != 0)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

struct Message {
    std::uint32_t message;
    std::int64_t wParam;
    std::int64_t lParam;
};

std::vector<Message> Messages()
{
    std::vector<Message> messages;
    if (const char* text = std::getenv("FAKE_MORVANE_MESSAGES")) {
        std::string all = text;
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find(',', start);
            if (end == std::string::npos)
                end = all.size();
            long long w = 0, l = 0;
            unsigned message = 0;
            if (std::sscanf(all.substr(start, end - start).c_str(), "%u:%lld:%lld", &message, &w, &l) == 3)
                messages.push_back({message, w, l});
            start = end + 1;
        }
        return messages;
    }
    for (int stage = 1; stage <= 2; ++stage) {
        messages.push_back({kStage, stage, 2});
        for (int done = 0; done <= 10; ++done)
            messages.push_back({kProgress, done, 10});
    }
    return messages;
}

bool Selected(const ExchangeMask& selection, std::int32_t x, std::int32_t y)
{
    if (!selection.IsOpen())
        return true;
    const MaskHeader mask = selection.Header();
    if (x < mask.left || y < mask.top || x - mask.left >= mask.width || y - mask.top >= mask.height)
        return false;
    if (mask.stride == 0)
        return true;
    return selection.Rows()[std::size_t(y - mask.top) * std::size_t(mask.stride) + std::size_t(x - mask.left)] != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* path = std::getenv("FAKE_MORVANE_REPORT"))
        report = std::fopen(path, "a");
    const char* exitText = std::getenv("FAKE_MORVANE_EXIT");
    const int exitCode = exitText != nullptr ? static_cast<int>(std::strtol(exitText, nullptr, 0)) : 0;

    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            arguments += ' ';
        arguments += argv[i];
    }
    Report("args " + arguments);
    Report("cwd " + std::filesystem::current_path().string());
    if (argc != 2)
        End(104);

    // "mode|version|pid|window"
    const std::string line = argv[1];
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (fields.size() != 4 || (fields[0] != "pa" && fields[0] != "pn" && fields[0] != "ps"))
        End(104);
    if (fields[1] != "6.0.1")
        End(109);
    std::uint32_t hostPid = 0, window = 0;
    if (!ParseHex(fields[2], hostPid) || fields[2].size() != 8 || !ParseHex(fields[3], window) || window == 0 ||
        !platform::HostWindowExists(window))
        End(104);
    Report("mode " + fields[0]);
    if (const char* early = std::getenv("FAKE_MORVANE_EARLY"))
        End(static_cast<int>(std::strtol(early, nullptr, 0)));
    if (fields[0] == "pa")
        End(exitCode);

    ExchangeImage in;
    if (!in.Open(ExchangeName(hostPid, "img_in"), true, false) || !in.HeaderFits())
        End(106);
    const ImageHeader image = in.Header();
    Report("img_in " + std::to_string(image.width) + " " + std::to_string(image.height) + " " +
           std::to_string(image.channels) + " " + std::to_string(image.bytesPerSample));
    ExchangeMask transparency, selection;
    if (transparency.Open(ExchangeName(hostPid, "mask_transparency"), true, false)) {
        const MaskHeader mask = transparency.Header();
        if (!transparency.IsValid() || mask.left != 0 || mask.top != 0 || mask.width != image.width ||
            mask.height != image.height)
            End(106);
        Report("transparency " + std::to_string(mask.stride) + " " + std::to_string(transparency.Rows()[0]) + " " +
               std::to_string(transparency.Rows()[std::size_t(mask.stride) * std::size_t(mask.height) - 1]));
    }
    if (selection.Open(ExchangeName(hostPid, "mask_selection"), true, false)) {
        const MaskHeader mask = selection.Header();
        if (!selection.IsValid())
            End(106);
        Report("selection " + std::to_string(mask.left) + " " + std::to_string(mask.top) + " " +
               std::to_string(mask.width) + " " + std::to_string(mask.height) + " " + std::to_string(mask.stride));
    }
    ExchangeObject text;
    if (text.Open(ExchangeName(hostPid, "doc"), true, false))
        Report("doc " + Utf8(text.Text()));
    if (text.Open(ExchangeName(hostPid, "layer"), true, false))
        Report("layer " + Utf8(text.Text()));
    if (text.Open(ExchangeName(hostPid, "color_profile"), true, false))
        Report("profile " + std::to_string(text.PayloadSize()));
    text.Close();

    platform::MessageEndpoint window_;
    window_.Create(ExchangeName(hostPid, "msgwnd_app"));
    platform::NamedMutex started;
    if (!started.Create(ExchangeName(hostPid, "mtx_app_started"), true) || !started.Owned())
        End(106);

    const std::string pluginWindow = ExchangeName(hostPid, "msgwnd_plugin");
    bool cancelled = false;
    const std::vector<Message> messages = Messages();
    for (std::size_t i = 0; i < messages.size() && !cancelled; ++i) {
        platform::PostEndpointMessage(pluginWindow, {messages[i].message, messages[i].wParam, messages[i].lParam});
        if (i == messages.size() / 2 && std::getenv("FAKE_MORVANE_DIE") != nullptr)
            raise(SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(250 / static_cast<int>(messages.size())));
        while (auto incoming = window_.Receive())
            if (incoming->message().message == kCancel && std::uint32_t(incoming->senderPid()) == hostPid)
                cancelled = true;
    }
    // A cancel may arrive after the last report.
    for (int wait = 0; wait < 20 && !cancelled; ++wait)
        if (auto incoming = window_.Receive(std::chrono::milliseconds(5)))
            cancelled = incoming->message().message == kCancel && std::uint32_t(incoming->senderPid()) == hostPid;
    started.Unlock();
    started.Close();
    if (cancelled) {
        // Any further cancel would be a second one from the same run.
        int cancels = 1;
        while (auto incoming = window_.Receive(std::chrono::milliseconds(50)))
            cancels += incoming->message().message == kCancel ? 1 : 0;
        Report("cancels " + std::to_string(cancels));
        End(-128);
    }

    ExchangeImage out;
    if (!out.Open(ExchangeName(hostPid, "img_out"), true, true) || !out.HeaderFits())
        End(107);
    const ImageHeader target = out.Header();
    if (target.width != image.width || target.height != image.height || target.channels != image.channels ||
        target.bytesPerSample != image.bytesPerSample)
        End(107);
    const std::int32_t top = image.bytesPerSample == 2 ? 32768 : 255;
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* source = std::as_const(in).Rows() + std::size_t(y) * std::size_t(image.stride);
        std::uint8_t* row = out.Rows() + std::size_t(y) * std::size_t(target.stride);
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (!Selected(selection, x, y))
                continue;
            for (std::int32_t c = 0; c < image.channels; ++c) {
                // img_in is blue first, img_out red first.
                const std::int32_t from = image.channels == 3 ? 2 - c : c;
                const std::size_t at = (std::size_t(x) * std::size_t(image.channels) + std::size_t(from)) *
                                       std::size_t(image.bytesPerSample);
                const std::size_t to = (std::size_t(x) * std::size_t(image.channels) + std::size_t(c)) *
                                       std::size_t(image.bytesPerSample);
                if (image.bytesPerSample == 2) {
                    const std::int32_t v = source[at] | source[at + 1] << 8;
                    const std::int32_t inverse = top - std::min(v, top);
                    row[to] = std::uint8_t(inverse);
                    row[to + 1] = std::uint8_t(inverse >> 8);
                } else {
                    row[to] = std::uint8_t(top - source[at]);
                }
            }
        }
    }
    if (const char* broken = std::getenv("FAKE_MORVANE_OUT")) {
        std::uint8_t* header = out.Rows() - kImageHeaderBytes;
        const std::string kind = broken;
        if (kind == "width")
            platform::WriteI32LE(header, target.width + 1);
        else if (kind == "stride")
            platform::WriteI32LE(header + 16, target.stride * 2);
        else if (kind == "size")
            platform::WriteU32LE(header - kSizeFieldBytes, 0x7FFFFFF0u);
    }
    out.Close();
    End(exitCode);
}
