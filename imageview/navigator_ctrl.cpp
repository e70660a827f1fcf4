#include "imageview/navigator_ctrl.h"

namespace CVCTRL {

std::map<INavigatorCtrl*, platform::appkit::CWnd*>& NavigatorRegistry()
{
    static std::map<INavigatorCtrl*, platform::appkit::CWnd*> registry;
    return registry;
}

INavigatorCtrl::INavigatorCtrl(platform::appkit::CWnd* window) { NavigatorRegistry()[this] = window; }

INavigatorCtrl::~INavigatorCtrl() { NavigatorRegistry().erase(this); }

} // namespace CVCTRL
