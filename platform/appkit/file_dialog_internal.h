// The two roads of the file dialogs: zenity's arguments and answer, and our own small dialog
// for desktops without zenity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/file_dialog.h"

namespace platform::appkit {

std::vector<std::string> ZenityArguments(const FileDialogRequest& request);
// The chosen paths of zenity's standard output, made absolute.
std::vector<std::string> ParseZenityOutput(std::string output);

// A small dialog of our own where the path is typed; runs modally on the calling thread.
std::optional<std::vector<std::string>> RunTypedPathDialog(const FileDialogRequest& request);

} // namespace platform::appkit
