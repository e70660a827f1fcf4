// The interface through which a window follows an image view (the navigator section, the
// display-area bar), and the process-wide registry of such windows. The owner binds a window
// by setting m_view and then asks the view to notify (events 3 and 4), so that the window
// fills itself at once; a view that is destroyed unbinds the windows that follow it.
#pragma once

#include <map>
#include <mutex>

#include "platform/appkit/wnd.h"

namespace CVCTRL {

class CImageWnd;

class INavigatorCtrl {
public:
    // Registers the object with the window that implements it.
    explicit INavigatorCtrl(platform::appkit::CWnd* window);
    virtual ~INavigatorCtrl();
    INavigatorCtrl(const INavigatorCtrl&) = delete;
    INavigatorCtrl& operator=(const INavigatorCtrl&) = delete;

    // (1, 0) a new image; (0, 1) the image was cleared; (0, 0) it was updated.
    virtual void OnImageChanged(int newImage, int cleared) = 0;
    // viewRect: left, top, width, height of the visible image part in image pixels.
    virtual void OnViewChanged(const float viewRect[4], int imageWidth, int imageHeight, int zoomMode,
                               int zoomStep) = 0;
    virtual void SetNavigationLocked(int locked) = 0;
    virtual void OnShowOriginal(int /*shown*/) {}

    CImageWnd* m_view = nullptr;
};

// The registry: interface → the window that implements it, ordered by the interface's
// address. Window thread only, like the windows themselves.
std::map<INavigatorCtrl*, platform::appkit::CWnd*>& NavigatorRegistry();

} // namespace CVCTRL
