// One instance per user: a second start hands its command line to the running instance
// through a shared block and a message to the running instance's message-only window.
//
// The block "<window name>_<index>" (calvero_handover.h: a status character, "0" pending or
// refused, "1" accepted, and the command line's bytes as UTF-16 with its zero, bytes that are
// not UTF-8 escaped) is written by EncodeHandOverBlock and read by DecodeHandOverBlock, side
// by side below; the message carries the index and the block's size. Only the user's own
// processes reach the window (the endpoint checks the peer), a process never hands over to
// itself, and the receiver reads no further than the block really reaches.
#include "uiframework/calvero_handover.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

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

// The command line for another process, whose current folder is not ours: every token that
// names a file here becomes its absolute path in quotes. A line of the filter plug-in's form
// goes as it is (the running instance refuses it).
std::string PortableCommandLine(const std::string& line, const std::filesystem::path& startFolder)
{
    if (line.find('|') != std::string::npos)
        return line;
    std::vector<std::string> tokens, files;
    CCalveroApp::ParseCommandLine(tokens, files, line.c_str(), startFolder);
    std::string out;
    std::error_code error;
    for (const std::string& token : tokens) {
        std::string part = token;
        const std::filesystem::path absolute = (startFolder / token).lexically_normal();
        if (token.find('/') != std::string::npos || std::filesystem::is_regular_file(absolute, error))
            part = absolute.string();
        // A token with a quote cannot be quoted; it goes as it came.
        if (part.find('"') == std::string::npos)
            part = "\"" + part + "\"";
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeHandOverBlock(std::string_view commandLine)
{
    const std::u16string text = platform::BytesToUtf16Escaped(commandLine);
    std::vector<std::uint8_t> block(2 + platform::Utf16TextBytes(text));
    block[0] = kHandOverPending;
    block[1] = 0;
    platform::WriteUtf16Text(block.data() + 2, text);
    return block;
}

std::optional<std::string> DecodeHandOverBlock(const std::uint8_t* block, std::size_t size)
{
    if (!block || size < 4)
        return std::nullopt;
    const std::u16string text = platform::ReadUtf16Text(block + 2, size - 2);
    // The zero unit must be inside the block: a text that runs to the end was cut short.
    if (platform::Utf16TextBytes(text) > size - 2)
        return std::nullopt;
    return platform::Utf16EscapedToBytes(text);
}

std::string CCalveroApp::GetMessageWindowName() const { return "msgwnd_" + m_productName + "_startup"; }

bool CCalveroApp::HandOverToRunningInstance()
{
    const std::string name = GetMessageWindowName();
    if (!platform::EndpointExists(name))
        return false;
    const std::vector<std::uint8_t> bytes = EncodeHandOverBlock(PortableCommandLine(m_lpCmdLine, m_startFolder));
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

LRESULT CCalveroApp::MessageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const platform::CREATESTRUCT*>(lParam);
        platform::SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    }
    if (message != kHandOverMessage)
        return platform::DefWindowProc(window, message, wParam, lParam);
    auto* app = reinterpret_cast<CCalveroApp*>(platform::GetWindowLongPtr(window, GWLP_USERDATA));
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
        const std::optional<std::string> text = DecodeHandOverBlock(status, static_cast<std::size_t>(lParam));
        if (text && app->OpenFromOtherInstance(*text))
            status[0] = kHandOverAccepted;
    }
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
