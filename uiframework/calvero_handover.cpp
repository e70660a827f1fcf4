// One instance per user: a second start hands its command line to the running instance
// through a shared block and a message to the running instance's message-only window.
//
// The block "<window name>_<index>" (calvero_handover.h: a status character, "0" pending or
// refused, "1" accepted, the command line as one text and its arguments one by one, as UTF-16
// with bytes that are not UTF-8 escaped) is written by EncodeHandOverBlock and read by
// DecodeHandOverBlock, side by side below; the message carries the index and the block's size.
// Only the user's own processes reach the window (the endpoint checks the peer), a process
// never hands over to itself, and the receiver reads no further than the block really reaches.
//
// The running instance answers as soon as it has decided: what it then does with the command
// line (an open that may ask about unsaved changes, or a photo that takes long to read) runs
// after the answer, on its own loop. So the second start waits only for an instance that does
// not answer at all, and has ended before any question of the open shows.
#include "uiframework/calvero_handover.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/appkit/win_app.h"
#include "platform/ipc/endpoint_window.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/shared_block.h"
#include "platform/system/code_pages.h"
#include "platform/system/debug_output.h"
#include "platform/window/window.h"
#include "uiframework/calvero_app.h"

namespace CVCTRL {
namespace {

constexpr UINT kHandOverMessage = WM_USER + 2;
// Posted by the window to itself: run the work accepted hand-overs left (RunAfterAnswer).
constexpr UINT kRunAnsweredWork = WM_USER + 0x100;
// While a modal dialog or box is open the work waits, and the window looks again this often.
constexpr std::uintptr_t kRetryTimer = 1;
constexpr UINT kRetryMilliseconds = 250;
// The unit that begins the arguments behind the text's zero.
constexpr char16_t kArgumentsMark = 0x0001;

// The command line for another process, whose current folder is not ours: every argument that
// names a file here becomes its absolute path. A line of the filter plug-in's form goes as it
// is (the running instance refuses it).
CommandLine PortableCommandLine(const CommandLine& line, const std::filesystem::path& startFolder)
{
    if (line.text.find('|') != std::string::npos)
        return line;
    std::vector<std::string> arguments, files;
    if (line.arguments)
        arguments = *line.arguments;
    else
        CCalveroApp::ParseCommandLine(arguments, files, line.text.c_str(), startFolder);
    std::error_code error;
    for (std::string& argument : arguments) {
        const std::filesystem::path absolute = (startFolder / argument).lexically_normal();
        if (argument.find('/') != std::string::npos || std::filesystem::is_regular_file(absolute, error))
            argument = absolute.string();
    }
    return {platform::appkit::JoinCommandLine(arguments), arguments};
}

} // namespace

std::vector<std::uint8_t> EncodeHandOverBlock(const CommandLine& commandLine)
{
    std::u16string units = platform::BytesToUtf16Escaped(commandLine.text);
    units += u'\0';
    if (commandLine.arguments) {
        units += kArgumentsMark;
        for (const std::string& argument : *commandLine.arguments) {
            units += platform::BytesToUtf16Escaped(argument);
            units += u'\0';
        }
    }
    std::vector<std::uint8_t> block(2 + 2 * units.size());
    block[0] = kHandOverPending;
    block[1] = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        block[2 + 2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        block[3 + 2 * i] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return block;
}

std::optional<CommandLine> DecodeHandOverBlock(const std::uint8_t* block, std::size_t size)
{
    if (!block || size < 4)
        return std::nullopt;
    // Each piece ends at its zero unit, which must be inside the block: a piece that runs to
    // the end was cut short.
    std::size_t at = 2;
    auto piece = [&]() -> std::optional<std::string> {
        const std::u16string text = platform::ReadUtf16Text(block + at, size - at);
        if (platform::Utf16TextBytes(text) > size - at)
            return std::nullopt;
        at += platform::Utf16TextBytes(text);
        return platform::Utf16EscapedToBytes(text);
    };
    std::optional<std::string> text = piece();
    if (!text)
        return std::nullopt;
    CommandLine line{std::move(*text), std::nullopt};
    if (size - at < 2 || (block[at] | block[at + 1] << 8) != kArgumentsMark)
        return line;
    at += 2;
    line.arguments.emplace();
    while (size - at >= 2) {
        std::optional<std::string> argument = piece();
        if (!argument)
            return std::nullopt;
        line.arguments->push_back(std::move(*argument));
    }
    return line;
}

std::string CCalveroApp::GetMessageWindowName() const { return "msgwnd_" + m_productName + "_startup"; }

bool CCalveroApp::HandOverToRunningInstance()
{
    const std::string name = GetMessageWindowName();
    if (!platform::EndpointExists(name))
        return false;
    const std::vector<std::uint8_t> bytes =
        EncodeHandOverBlock(PortableCommandLine(CommandLine{m_lpCmdLine, m_arguments}, m_startFolder));
    // A new block of the first free index, so that starts at the same moment do not meet.
    platform::SharedBlock block;
    const int index = block.CreateNumbered(name, bytes.size());
    if (index == 0)
        return false;
    std::memcpy(block.data(), bytes.data(), bytes.size());
    const std::optional<std::int64_t> answer = platform::SendEndpointMessage(
        name, {kHandOverMessage, index, static_cast<std::int64_t>(bytes.size())}, m_handOverTimeout);
    return answer.has_value() && block.data()[0] == kHandOverAccepted && block.data()[1] == 0;
}

void CCalveroApp::RunAfterAnswer(std::function<void()> work) { m_answeredWork.push_back(std::move(work)); }

void CCalveroApp::RunAnsweredWork(HWND window)
{
    // Work of a later hand-over that comes up while one runs (inside its question) waits for it.
    if (m_runningAnsweredWork)
        return;
    m_runningAnsweredWork = true;
    while (!m_answeredWork.empty()) {
        // Not under a modal dialog or box of the user's: an open would close the document
        // that it is about.
        if (const HWND main = GetMainHwnd(); main && platform::IsWindow(main) && !platform::IsWindowEnabled(main)) {
            platform::SetTimer(window, kRetryTimer, kRetryMilliseconds);
            break;
        }
        const std::function<void()> work = std::move(m_answeredWork.front());
        m_answeredWork.pop_front();
        work();
    }
    m_runningAnsweredWork = false;
}

LRESULT CCalveroApp::MessageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const platform::CREATESTRUCT*>(lParam);
        platform::SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<CCalveroApp*>(platform::GetWindowLongPtr(window, GWLP_USERDATA));
    if (app && (message == kRunAnsweredWork || (message == WM_TIMER && wParam == kRetryTimer))) {
        if (message == WM_TIMER)
            platform::KillTimer(window, kRetryTimer);
        app->RunAnsweredWork(window);
        return 0;
    }
    if (message != kHandOverMessage)
        return platform::DefWindowProc(window, message, wParam, lParam);
    if (!app || wParam == 0 || lParam <= 2)
        return 0;
    platform::SharedBlock block;
    if (!block.Open(app->GetMessageWindowName() + "_" + std::to_string(wParam), platform::BlockAccess::ReadWrite))
        return 0;
    // A size beyond the block is a wrong message, not a longer text.
    if (static_cast<std::uint64_t>(lParam) > block.size())
        return 0;
    std::uint8_t* status = block.data();
    status[0] = kHandOverPending;
    status[1] = 0;
    const HWND main = app->GetMainHwnd();
    if (main && platform::IsWindowEnabled(main)) {
        const std::optional<CommandLine> line = DecodeHandOverBlock(status, static_cast<std::size_t>(lParam));
        if (line && app->OpenFromOtherInstance(*line))
            status[0] = kHandOverAccepted;
    }
    // The answer goes back when this returns; what the command line asks for comes after it.
    if (!app->m_answeredWork.empty())
        platform::PostMessage(window, kRunAnsweredWork, 0, 0);
    return 0;
}

bool CCalveroApp::CreateMessageWindow()
{
    const std::string name = GetMessageWindowName();
    platform::WNDCLASS existing;
    if (!platform::GetClassInfo(name, existing)) {
        platform::WNDCLASS windowClass;
        windowClass.procedure = &CCalveroApp::MessageWndProc;
        windowClass.className = name;
        if (!platform::RegisterClass(windowClass))
            return false;
    }
    m_messageWindow = platform::CreateWindowEx(0, name, name, WS_POPUP, 0, 0, 0, 0, 0, 0, this);
    if (!m_messageWindow)
        return false;
    // Only hand-overs reach the window, and never from this process itself (its window thread
    // would wait on itself).
    const int self = static_cast<int>(getpid());
    m_messageLink = std::make_unique<platform::EndpointWindowLink>();
    if (!m_messageLink->Start(name, m_messageWindow, [self](const platform::EndpointMessage& message, int sender) {
            return message.message == kHandOverMessage && sender != self;
        })) {
        // The program runs on; a later start then only says that this one runs.
        platform::WriteDebugOutput("[CCalveroApp] the hand-over window cannot be reached by other starts\r\n");
        m_messageLink.reset();
    }
    return true;
}

void CCalveroApp::DestroyMessageWindow()
{
    if (m_messageLink)
        m_messageLink->Stop();
    m_messageLink.reset();
    if (m_messageWindow && platform::IsWindow(m_messageWindow))
        platform::DestroyWindow(m_messageWindow);
    m_messageWindow = 0;
}

} // namespace CVCTRL
