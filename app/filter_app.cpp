#include "app/filter_app.h"

#include <cstring>

#include "platform/ipc/endpoint_window.h"
#include "platform/ipc/host_window.h"
#include "platform/ipc/named_mutex.h"
#include "platform/system/code_pages.h"
#include "platform/system/debug_output.h"
#include "platform/window/window.h"

namespace NS_PSFILTER {
namespace {

// A whole field of 1 to 8 hexadecimal digits, nothing else (no blanks, sign or "0x").
bool ReadHexField(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

} // namespace

FilterApp::FilterApp() = default;

FilterApp::~FilterApp()
{
    CloseFilterMessageWindow();
    if (m_startLock)
        m_startLock->Close();
}

int FilterApp::ParseCommandLine(const std::string& expectedToken, const std::string& commandLine)
{
    const auto first = commandLine.find('|');
    if (first == std::string::npos)
        return kResultOk;
    if (first < 2)
        return kResultBadCommandLine;
    const std::string marker = commandLine.substr(first - 2, 2);
    int mode;
    if (marker == "pn" || marker == "ps")
        mode = kModeFilter;
    else if (marker == "pa")
        mode = kModeAbout;
    else
        return kResultBadCommandLine;

    const auto second = commandLine.find('|', first + 1);
    if (second == std::string::npos)
        return kResultBadCommandLine;
    const std::string token = commandLine.substr(first + 1, second - first - 1);
    if (token != expectedToken)
        return kResultWrongVersion;

    const auto third = commandLine.find('|', second + 1);
    std::uint32_t process = 0, window = 0;
    if (third == std::string::npos || !ReadHexField(commandLine.substr(second + 1, third - second - 1), process))
        return kResultBadCommandLine;
    if (!ReadHexField(commandLine.substr(third + 1), window) || window == 0 || !platform::HostWindowExists(window))
        return kResultBadCommandLine;

    m_filterMode = mode;
    m_filterToken = token;
    m_hostProcessId = process;
    m_hostWindow = window;
    return kResultOk;
}

int FilterApp::Begin(const std::string& expectedToken, const std::filesystem::path& dataFolder,
                     const std::string& commandLine)
{
    if (!dataFolder.empty()) {
        m_filterParamPath = dataFolder / "filter_param.xml";
        std::error_code error;
        std::filesystem::remove(m_filterParamPath, error);
    }
    if (const int result = ParseCommandLine(expectedToken, commandLine); result != kResultOk)
        return result;
    if (m_filterMode != kModeFilter)
        return kResultOk;

    {
        ExchangeObject document;
        if (document.Open(ExchangeObjectName("doc"), true, false)) {
            const std::string name = platform::Utf16ToUtf8(document.Text());
            if (!name.empty())
                m_hostDocName = name;
        }
    }
    {
        // The profile may be missing: the host's layer is then taken as sRGB.
        ExchangeObject profile;
        profile.Open(ExchangeObjectName("color_profile"), true, false);
        ExchangeImage input;
        if (!input.Open(ExchangeObjectName("img_in"), true, false) || !input.HeaderFits() ||
            !ImportHostImage(input, profile.PayloadSize(), profile.Payload()))
            return kResultBadInput;
        const ImageHeader header = input.Header();
        m_hostWidth = header.width;
        m_hostHeight = header.height;
        m_hostChannels = header.channels;
    }
    ReadTransparencyMask();

    if (!OpenFilterMessageWindow())
        platform::WriteDebugOutput("[FilterApp] the plug-in cannot reach the program to cancel\r\n");
    // Last: from here on the plug-in may close the input blocks.
    m_startLock = std::make_unique<platform::NamedMutex>();
    if (!m_startLock->Create(ExchangeObjectName("mtx_app_started"), true) || !m_startLock->Owned())
        platform::WriteDebugOutput("[FilterApp] the start lock could not be made\r\n");
    return kResultOk;
}

void FilterApp::ReadTransparencyMask()
{
    m_transparencyMask.Empty();
    ExchangeMask block;
    if (!block.Open(ExchangeObjectName("mask_transparency"), true, false) || !block.IsValid())
        return;
    const MaskHeader h = block.Header();
    // Only a mask of the whole layer is used.
    if (h.left != 0 || h.top != 0 || h.width != m_hostWidth || h.height != m_hostHeight || h.stride < h.width)
        return;
    if (!m_transparencyMask.New(h.width, h.height, 1, 1)) {
        m_transparencyMask.Empty();
        return;
    }
    const bool sixteenBit = std::int64_t(h.stride) >= 2 * std::int64_t(h.width);
    for (std::int32_t y = 0; y < h.height; ++y) {
        const std::uint8_t* row = block.Rows() + std::size_t(y) * std::size_t(h.stride);
        unsigned char* out = m_transparencyMask.GetPixelPtr(0, y);
        if (!sixteenBit) {
            std::memcpy(out, row, std::size_t(h.width));
            continue;
        }
        for (std::int32_t x = 0; x < h.width; ++x) {
            const std::uint16_t s = std::uint16_t(row[2 * x] | row[2 * x + 1] << 8);
            out[x] = s >= 32768 ? 255 : static_cast<unsigned char>(s >> 7);
        }
    }
}

LRESULT FilterApp::FilterMessageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const platform::CREATESTRUCT*>(lParam);
        platform::SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    }
    if (message != WM_PLUGIN_CANCEL)
        return platform::DefWindowProc(window, message, wParam, lParam);
    if (auto* app = reinterpret_cast<FilterApp*>(platform::GetWindowLongPtr(window, GWLP_USERDATA))) {
        std::lock_guard<std::mutex> hold(app->m_cancelLock);
        app->m_cancelled = true;
    }
    return 0;
}

bool FilterApp::OpenFilterMessageWindow()
{
    const std::string name = ExchangeObjectName("msgwnd_app");
    platform::WNDCLASS existing;
    if (!platform::GetClassInfo(name, existing)) {
        platform::WNDCLASS windowClass;
        windowClass.procedure = &FilterApp::FilterMessageWndProc;
        windowClass.className = name;
        if (!platform::RegisterClass(windowClass))
            return false;
    }
    m_filterMessageWindow = platform::CreateWindowEx(0, name, name, WS_POPUP, 0, 0, 0, 0, 0, 0, this);
    if (!m_filterMessageWindow)
        return false;
    // Only the plug-in, inside the host process, may cancel this run.
    const int host = static_cast<int>(m_hostProcessId);
    m_filterLink = std::make_unique<platform::EndpointWindowLink>();
    if (!m_filterLink->Start(name, m_filterMessageWindow, [host](const platform::EndpointMessage& message, int sender) {
            return message.message == WM_PLUGIN_CANCEL && sender == host;
        })) {
        m_filterLink.reset();
        return false;
    }
    return true;
}

void FilterApp::DispatchWaitingMessages()
{
    // Whatever the endpoint still holds is posted to the window first.
    if (m_filterLink)
        m_filterLink->Stop();
    m_filterLink.reset();
    if (!m_filterMessageWindow)
        return;
    platform::Message message;
    while (platform::PeekMessage(message, m_filterMessageWindow, WM_USER + 1, WM_USER + 4, PM_REMOVE))
        platform::DispatchMessage(message);
}

void FilterApp::CloseFilterMessageWindow()
{
    if (m_filterLink)
        m_filterLink->Stop();
    m_filterLink.reset();
    if (m_filterMessageWindow && platform::IsWindow(m_filterMessageWindow))
        platform::DestroyWindow(m_filterMessageWindow);
    m_filterMessageWindow = 0;
}

std::int16_t FilterApp::End(bool deliver)
{
    int result = kResultOk;
    if (m_filterMode != kModeNone) {
        if (m_startLock) {
            m_startLock->Unlock();
            m_startLock->Close();
            m_startLock.reset();
        }
        if (deliver) {
            ExchangeImage output;
            if (output.Open(ExchangeObjectName("img_out"), true, true) && output.HeaderFits())
                result = ExportHostImage(output) ? kResultOk : kResultBadOutput;
            else
                result = kResultBadOutput;
        }
    }
    DispatchWaitingMessages();
    if (deliver)
        CloseFilterMessageWindow();
    return IsFilterCancelled() ? static_cast<std::int16_t>(kResultCancelled) : static_cast<std::int16_t>(result);
}

bool FilterApp::IsFilterCancelled() const
{
    std::lock_guard<std::mutex> hold(m_cancelLock);
    return m_cancelled;
}

} // namespace NS_PSFILTER
