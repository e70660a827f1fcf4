#include "uiframework/file_dialog_ex.h"

namespace CVCTRL {

CFileDialogEx::CFileDialogEx(const std::string& filter)
    : CFileDialog(true, std::string(), std::string(),
                  OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                      OFN_NONETWORKBUTTON | OFN_ENABLESIZING,
                  filter, nullptr)
{
}

} // namespace CVCTRL
