#include "uiframework/dialog_controls.h"

namespace CVCTRL {

int EnableNcDpiScaling(HWND /*window*/) { return 0; }

} // namespace CVCTRL
