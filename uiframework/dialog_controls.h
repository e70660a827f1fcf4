// The framework's classes for the system's standard controls used in dialogs (identity
// only), its tooltip control, and the request for DPI scaling of window frames.
#pragma once

#include "platform/appkit/button.h"
#include "platform/appkit/combo_box.h"
#include "platform/appkit/static.h"
#include "platform/appkit/tooltip.h"

namespace CVCTRL {

class CStaticDef : public platform::appkit::CStatic {};
class CButtonDef : public platform::appkit::CButton {};
class CComboBoxDef : public platform::appkit::CComboBox {};
class CToolTipCtrlEx : public platform::appkit::CToolTipCtrl {};

// The frame of a window follows its monitor's DPI where the system offers it; the desktop
// draws the frames here, so there is nothing to ask for: 0.
int EnableNcDpiScaling(HWND window);

} // namespace CVCTRL
