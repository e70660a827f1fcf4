// The program's side of a filter run. The filter plug-in, inside an image editor (the host),
// starts the program with a command line of the form
//
//     <mode>|<token>|<host process id, 8 hex digits>|<host window, hex>
//
// (mode "pn" or "ps": a run with the program's window; "pa": only the about box; the token is
// the program's version text), puts the host's document name, colour profile, layer and masks
// into named blocks (foundation/exchange_block.h) and waits for the program. The program reads
// the input blocks, then makes the start lock "<prefix>mtx_app_started" that tells the plug-in
// it is ready, takes a cancel from the plug-in on its message-only window
// "<prefix>msgwnd_app", and at the end writes the pixels the retouch changed into the output
// block. Its result code becomes the program's exit code, which the plug-in reads.
//
// Only the plug-in's own process (the host process of the command line) reaches the window;
// every block is checked against its real size before its header is believed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/exchange_block.h"
#include "foundation/image_data_info.h"
#include "platform/window/messages.h"

namespace platform {
class EndpointWindowLink;
class NamedMutex;
} // namespace platform

namespace NS_PSFILTER {

// Posted by the plug-in: the user cancelled in the host.
constexpr UINT WM_PLUGIN_CANCEL = WM_USER + 4;

// Result codes (the exit code the plug-in reads).
constexpr int kResultOk = 0;
constexpr int kResultBadCommandLine = 104;
constexpr int kResultBadInput = 106;
constexpr int kResultBadOutput = 107;
constexpr int kResultWrongVersion = 109;
constexpr int kResultCancelled = -128;

// The exchange's modes.
constexpr int kModeNone = 0;
constexpr int kModeAbout = 1;
constexpr int kModeFilter = 2;

class FilterApp {
public:
    FilterApp();
    virtual ~FilterApp();
    FilterApp(const FilterApp&) = delete;
    FilterApp& operator=(const FilterApp&) = delete;

    // Reads the plug-in's form from the command line (the arguments after the program's
    // name): 0 for a line without "|" (no filter run) or a good one, 104 for a malformed line
    // or a host window that does not exist, 109 for a token other than `expectedToken`. Sets
    // the mode, the token, the host process and its window only for a good line.
    int ParseCommandLine(const std::string& expectedToken, const std::string& commandLine);
    // Deletes "filter_param.xml" of the data folder, parses the command line and, in a filter
    // run, reads the input blocks (ImportHostImage takes the layer), the optional document
    // name and transparency mask, then opens the message window and makes the start lock.
    // Answers the result code (0 to go on).
    int Begin(const std::string& expectedToken, const std::filesystem::path& dataFolder,
              const std::string& commandLine);
    // Ends the run: lets go of the start lock and, with `deliver`, writes the result into the
    // output block (ExportHostImage). Answers 0, 107 for an output that could not be written,
    // or -128 once the plug-in cancelled (even after a delivered result).
    std::int16_t End(bool deliver);

    // The layer of the input block with the host's colour profile (may be empty); false when
    // it cannot be taken. The output block of the same geometry: false when the result could
    // not be written into it.
    virtual bool ImportHostImage(const ExchangeImage& /*block*/, std::uint32_t /*profileSize*/,
                                 const std::uint8_t* /*profile*/)
    {
        return false;
    }
    virtual bool ExportHostImage(ExchangeImage& /*block*/) { return false; }

    bool IsFilterCancelled() const;
    // The name of a named object of this run ("MV Morvane_<host pid>_<kind>").
    std::string ExchangeObjectName(std::string_view kind) const { return ExchangeName(m_hostProcessId, kind); }
    HWND GetFilterMessageWindow() const { return m_filterMessageWindow; }

    std::int32_t m_filterMode = kModeNone;
    std::string m_filterToken;
    std::uint32_t m_hostProcessId = 0;
    std::uint32_t m_hostWindow = 0;
    std::filesystem::path m_filterParamPath;
    std::string m_hostDocName;
    std::int32_t m_hostWidth = 0;
    std::int32_t m_hostHeight = 0;
    std::int32_t m_hostChannels = 0;
    // The host layer's transparency: one 8-bit channel of the host's size, or empty.
    CImageDataInfo m_transparencyMask;
    // Filled by the export of a filter run: the host's input as imported, the retouched
    // result, and the result in the host's profile, channels and depth.
    CImageDataInfo m_hostInputCopy;
    CImageDataInfo m_outputImage;
    CImageDataInfo m_convertedOutput;

private:
    static LRESULT FilterMessageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool OpenFilterMessageWindow();
    void ReadTransparencyMask();
    // Dispatches the plug-in's messages still waiting, so that a late cancel counts.
    void DispatchWaitingMessages();
    void CloseFilterMessageWindow();

    HWND m_filterMessageWindow = 0;
    std::unique_ptr<platform::EndpointWindowLink> m_filterLink;
    std::unique_ptr<platform::NamedMutex> m_startLock;
    mutable std::mutex m_cancelLock;
    bool m_cancelled = false;
};

} // namespace NS_PSFILTER
