// The open dialog for many files at once: every chosen name comes back whole, however many
// were chosen (the names are not squeezed through a buffer of fixed size).
#pragma once

#include <string>

#include "platform/appkit/file_dialog.h"

namespace CVCTRL {

class CFileDialogEx : public platform::appkit::CFileDialog {
public:
    // An open dialog with multiple choice over the filter ("name (patterns)|patterns|..."):
    // paths and files must exist.
    explicit CFileDialogEx(const std::string& filter);
};

} // namespace CVCTRL
