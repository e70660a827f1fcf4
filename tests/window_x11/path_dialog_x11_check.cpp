// The file dialog of desktops without zenity on an X display. "run <status file> <folder>"
// asks for a photo to open from the folder and writes "chosen <path>" or "cancelled" to the
// status file.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"
#include "platform/window/backend.h"

namespace {

int Run(const char* statusPath, const char* folder)
{
    std::ofstream status(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    platform::appkit::FileDialogRequest request;
    request.kind = platform::appkit::FileDialogKind::Open;
    request.initialFolder = folder;
    request.flags = OFN_FILEMUSTEXIST;
    status << "asking" << std::endl;
    const auto chosen = platform::appkit::ShowFileDialog(request);
    status << (chosen ? "chosen " + chosen->front() : std::string("cancelled")) << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 4)
        return Run(argv[2], argv[3]);
    std::cerr << "usage: " << argv[0] << " run <status file> <folder>\n";
    return 1;
}
