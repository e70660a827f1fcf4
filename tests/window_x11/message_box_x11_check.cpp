// The message box on an X display. "run <status file> <flags>" opens a main window and shows
// a message box with the flags over it; once the box is shown it writes
// "shown <client left> <client top> <window left> <top> <right> <bottom> <icon x> <icon y>
// <icon size> <dpi>" (screen coordinates) and, when the box ends, "result <id>".
// "close <title>" asks the window with that title to close, as a window manager does.
#include <cstdlib>
#include <iostream>
#include <string>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "platform/window/x11_drag_source.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/base_wnd.h"
#include "uiframework/message_box.h"

namespace {

constexpr const char* kTitle = "Message check";

using x11check::Say;

// The box itself, so the check can say where its picture went.
class CheckedBox : public CVCTRL::CMessageBox {
public:
    int OnInitDialog() override
    {
        const int result = CMessageBox::OnInitDialog();
        platform::appkit::SetModalIdleHook([this](HWND) {
            platform::appkit::SetModalIdleHook({}); // once: then the loop waits for input
            Say("shown " + x11check::Text(x11check::OnScreen(m_hWnd, {0, 0})) + " " +
                x11check::Text(x11check::WindowRect(m_hWnd)) + " " + std::to_string(iconX) + " " +
                std::to_string(iconY) + " " + std::to_string(iconWidth) + " " + std::to_string(context.dpiX));
        });
        return result;
    }
};

int Run(const char* statusPath, UINT flags)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::SetSoundOutputForTesting(false);
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_OK"] = "OK";
    texts["IDS_CANCEL"] = "Cancel";
    texts["IDS_YES"] = "Yes";
    texts["IDS_NO"] = "No";
    platform::appkit::SetAppName(kTitle);
    CVCTRL::CBaseWnd main;
    main.colorIndex = 18;
    if (!main.CreateWnd(WS_VISIBLE | WS_POPUP, {40, 40, 840, 640}, "Main", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    CheckedBox box;
    box.SetText("Save the changes to \"portrait.jpg\" before closing?\nYour retouching is lost otherwise.");
    const std::intptr_t result = box.Show(flags);
    Say("result " + std::to_string(result));
    platform::appkit::SetMainWnd(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 4)
        return Run(argv[2], static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)));
    if (mode == "close" && argc == 3) {
        std::string error;
        if (!platform::RequestWindowCloseForTesting(argv[2], error)) {
            std::cerr << error << "\n";
            return 2;
        }
        return 0;
    }
    std::cerr << "usage: message_box_x11_check run <status file> <flags> | close <title>\n";
    return 1;
}
