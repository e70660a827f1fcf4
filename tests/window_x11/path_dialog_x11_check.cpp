// The file dialog of desktops without zenity on an X display. "run <status file> <folder>"
// asks for a photo to open from the folder, "run <status file> <folder> <name>" for a name to
// save a JPEG under there, proposing the name; either writes "chosen <path>" or "cancelled"
// to the status file. Standing in for another program's copy and paste, "clip-offer <status
// file> <text>" holds the clipboard with the text (writing "holding", then "answered <n>"
// once another program took the clipboard over), and "clip-read" prints the clipboard's text.
#include <iostream>
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"
#include "platform/window/x11_clipboard_peer.h"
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

int Offer(const char* statusPath, const std::string& text)
{
    x11check::Status().open(statusPath);
    std::string error;
    const int answered = platform::OfferClipboardTextForTesting(text, [] { x11check::Say("holding"); }, error);
    if (answered < 0) {
        std::cerr << error << "\n";
        return 1;
    }
    x11check::Say("answered " + std::to_string(answered));
    return 0;
}

int Read()
{
    std::string text, error;
    if (!platform::ReadClipboardTextForTesting(text, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << text;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "clip-offer")
        return Offer(argv[2], argv[3]);
    if (argc == 2 && std::string(argv[1]) == "clip-read")
        return Read();
    if (argc == 5 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3], argv[4]);
    return x11check::IsRun(argc, argv, 1, "<folder> [<name to save as>]") ? Run(argv[2], argv[3], nullptr) : 1;
}
