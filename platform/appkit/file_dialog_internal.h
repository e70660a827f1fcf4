// The two roads of the file dialogs: zenity's arguments and answer, and our own small dialog
// for desktops without zenity, or for answers zenity could not give.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"

namespace platform::appkit {

std::vector<std::string> ZenityArguments(const FileDialogRequest& request);

// What zenity's standard output says was chosen. Only absolute paths are names: zenity
// prints "(null)" for a name it cannot turn into UTF-8 (a folder named in Latin-1 bytes), or
// the name as it shows it, with U+FFFD for the bytes and " (invalid encoding)" after it, which
// names no file on the disk; and a relative name would only be read against the process's
// current folder. One such line in the answer makes the whole answer unnamed, with no paths:
// nothing of it is handed on, and only a name that is a real path tells the folder.
struct ZenityAnswer {
    std::vector<std::string> paths; // as zenity printed them; empty when nothing was chosen
    bool unnamed = false;
    std::string folder; // of an unnamed answer: the folder of a name it did give, else empty
};
ZenityAnswer ParseZenityOutput(std::string output);

// A small dialog of our own where the path is typed; runs modally on the calling thread. A
// note, when given, stands above the path and tells why this dialog came.
std::optional<std::vector<std::string>> RunTypedPathDialog(const FileDialogRequest& request,
                                                           const std::string& note = {});

} // namespace platform::appkit
