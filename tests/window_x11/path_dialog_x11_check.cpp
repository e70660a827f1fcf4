// The file dialog of desktops without zenity on an X display. "run <status file> <folder>"
// asks for a photo to open from the folder and writes "chosen <path>" or "cancelled" to the
// status file.
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"
#include "tests/window_x11/check_window.h"

namespace {

int Run(const char* statusPath, const char* folder)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::appkit::FileDialogRequest request;
    request.kind = platform::appkit::FileDialogKind::Open;
    request.initialFolder = folder;
    request.flags = OFN_FILEMUSTEXIST;
    x11check::Say("asking");
    const auto chosen = platform::appkit::ShowFileDialog(request);
    x11check::Say(chosen ? "chosen " + chosen->front() : std::string("cancelled"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<folder>") ? Run(argv[2], argv[3]) : 1;
}
