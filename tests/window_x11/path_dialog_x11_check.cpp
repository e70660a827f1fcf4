// The file dialog of desktops without zenity on an X display. "run <status file> <folder>"
// asks for a photo to open from the folder, "run <status file> <folder> <name>" for a name to
// save a JPEG under there, proposing the name; either writes "chosen <path>" or "cancelled"
// to the status file.
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"
#include "tests/window_x11/check_window.h"

namespace {

int Run(const char* statusPath, const char* folder, const char* saveName)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::appkit::FileDialogRequest request;
    request.kind = platform::appkit::FileDialogKind::Open;
    request.initialFolder = folder;
    request.flags = OFN_FILEMUSTEXIST;
    if (saveName) {
        request.kind = platform::appkit::FileDialogKind::Save;
        request.flags = OFN_OVERWRITEPROMPT;
        request.fileName = saveName;
        request.filters = {{"JPEG (*.jpg;*.jpeg)", {"*.jpg", "*.jpeg"}}};
    }
    x11check::Say("asking");
    const auto chosen = platform::appkit::ShowFileDialog(request);
    x11check::Say(chosen ? "chosen " + chosen->front() : std::string("cancelled"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3], argv[4]);
    return x11check::IsRun(argc, argv, 1, "<folder> [<name to save as>]") ? Run(argv[2], argv[3], nullptr) : 1;
}
