// The application's readers: the settings file ("settings.xml", scrambled or plain) and the
// hand-over of a second start's command line to the running instance.
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "foundation/xml_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imageprocess/color_profile.h"
#include "platform/appkit/win_app.h"
#include "platform/appkit/wnd.h"
#include "platform/ipc/shared_block.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "uiframework/calvero_handover.h"

using fuzz::Check;

namespace {

bool Prepared()
{
    static const bool prepared = [] {
        if (!fuzz::IsolateApplication())
            return false;
        ImageProcess::ColorProfile::Initialize();
        return true;
    }();
    return prepared;
}

// One start reading the settings file and the end of that run writing it. The start's time
// becomes "prev_launch_time" and is the same in every run here; the start count goes up by one
// each run and is left out of what is returned: the written settings' root, printed.
std::string LoadAndSave(const std::string& path)
{
    CMVMorvaneApp app;
    fuzz::RestoreFuzzerSignals();
    app.m_settingsPath = path;
    app.LoadSettings();
    app.m_now = 133000000000000000ull;
    app.SaveSettings();
    XmlElementPtr saved = LoadXmlRootElementEx(path, true);
    Check(saved != nullptr, "written settings load");
    if (TiXmlElement* count = saved->FirstChildElement("start_times"))
        saved->RemoveChild(count);
    TiXmlPrinter printer;
    saved->Accept(&printer);
    return printer.CStr();
}

// The message of a hand-over, as uiframework/calvero_handover.cpp sends it.
constexpr UINT kHandOverMessage = WM_USER + 2;

// The running instance as a second start finds it: the program's application object with an
// enabled main window and the framework's hand-over window procedure on a window of its own
// (without the endpoint that carries other processes' messages to it: a message is sent
// straight to the window here).
class RunningInstance {
public:
    RunningInstance()
    {
        static const bool registered = [] {
            platform::WNDCLASS windowClass;
            windowClass.procedure = &CVCTRL::CCalveroApp::MessageWndProc;
            windowClass.className = "morvane-fuzz-handover";
            return platform::appkit::RegisterWndClass("morvane-fuzz-main", 0, IDC_ARROW) &&
                   platform::RegisterClass(windowClass);
        }();
        fuzz::RestoreFuzzerSignals();
        app.m_startFolder = fuzz::ScratchFolder();
        if (!registered || !main.CreateEx(0, "morvane-fuzz-main", "main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, 0, 0))
            return;
        app.SetMainWnd(&main);
        window = platform::CreateWindowEx(0, "morvane-fuzz-handover", "handover", WS_POPUP, 0, 0, 0, 0, 0, 0,
                                          static_cast<CVCTRL::CCalveroApp*>(&app));
    }
    ~RunningInstance()
    {
        if (window)
            platform::DestroyWindow(window);
        app.SetMainWnd(nullptr);
        main.DestroyWindow();
    }
    bool ok() const { return window != 0; }
    // A block "<window name>_<index>" of that size, of the first free index as a second start
    // takes it; 0 when none could be made.
    int MakeBlock(platform::SharedBlock& block, std::size_t size) const
    {
        return block.CreateNumbered(app.GetMessageWindowName(), size);
    }
    void Send(int index, std::size_t claimedSize) const
    {
        platform::SendMessage(window, kHandOverMessage, static_cast<WPARAM>(index), static_cast<LPARAM>(claimedSize));
    }

    platform::appkit::CWnd main;
    CMVMorvaneApp app;
    HWND window = 0;
};

} // namespace

namespace fuzz {

// A file the program reads as its settings is written at the end of the run; the next start
// reads that and writes the same settings again.
void SettingsFile(const std::uint8_t* data, std::size_t size)
{
    if (!Prepared())
        return;
    const std::string path = ScratchFolder() + "/settings.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return;
    }
    // A file that does not read is a first start's: its defaults are not all written back.
    const bool read = LoadXmlRootElementEx(path, true) || LoadXmlRootElementEx(path, false);
    const std::string first = LoadAndSave(path);
    if (!read)
        return;
    const std::string second = LoadAndSave(path);
    Check(first == second, "written settings read back to what was written");
}

// The input is one argument of a second start (up to its first zero byte, as an argument
// vector holds it). The second start hands it over whole, beside the command line's text; the
// running instance takes it unless it is in the filter plug-in's form, and then (once it has
// answered) opens the files a first start given that argument opens. A block with the text
// alone, as a peer that knows only the text writes it, opens what a first start given that
// text opens. The input's bytes are also handed over as a whole block as another process may
// have left it: read no further than the block, and refused unread when the message claims
// more.
void HandOver(const std::uint8_t* data, std::size_t size)
{
    if (!Prepared())
        return;
    const std::string argument(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const CVCTRL::CommandLine whole{platform::appkit::JoinCommandLine({argument}), std::vector<std::string>{argument}};
    const CVCTRL::CommandLine textOnly{whole.text, std::nullopt};

    RunningInstance running;
    if (!running.ok())
        return;
    for (const CVCTRL::CommandLine& line : {whole, textOnly}) {
        std::vector<std::string> tokens, firstStart;
        CVCTRL::CCalveroApp::ReadCommandLine(tokens, firstStart, line, ScratchFolder());
        const std::vector<std::uint8_t> handedOver = CVCTRL::EncodeHandOverBlock(line);
        Check(CVCTRL::DecodeHandOverBlock(handedOver.data(), handedOver.size()) == line,
              "the hand-over block carries the command line's bytes");
        // Each block is gone before a check may stop the process: a name left behind would
        // stay until the machine restarts.
        bool accepted = false;
        {
            platform::SharedBlock block;
            const int index = running.MakeBlock(block, handedOver.size());
            if (index == 0)
                return;
            std::memcpy(block.data(), handedOver.data(), handedOver.size());
            running.app.m_fileList = {"untouched"};
            running.Send(index, handedOver.size());
            accepted = block.data()[0] == CVCTRL::kHandOverAccepted;
        }
        platform::DispatchPendingMessages();
        Check(accepted == (argument.find('|') == std::string::npos),
              "the running instance takes a second start's line unless it is in the plug-in's form");
        if (accepted)
            Check(running.app.m_fileList == firstStart, "the running instance opens the files a first start opens");
    }

    if (size < 2)
        return;
    bool unread = false;
    {
        platform::SharedBlock raw;
        const int index = running.MakeBlock(raw, size);
        if (index == 0)
            return;
        std::memcpy(raw.data(), data, size);
        running.app.m_fileList = {"untouched"};
        running.Send(index, size + 1);
        platform::DispatchPendingMessages();
        unread = std::memcmp(raw.data(), data, size) == 0 &&
                 running.app.m_fileList == std::vector<std::string>{"untouched"};
        running.Send(index, size);
        platform::DispatchPendingMessages();
    }
    Check(unread, "a message claiming more than its block is refused unread");
}

} // namespace fuzz
