#include "platform/appkit/app.h"

#include <mutex>

#include "platform/window/backend.h"

namespace platform::appkit {

namespace {

struct AppState {
    std::mutex mutex;
    CWnd* mainWindow = nullptr;
    std::string name;
};

AppState& State()
{
    static auto* state = new AppState; // lives until the process ends
    return *state;
}

} // namespace

CWnd* AfxGetMainWnd()
{
    std::lock_guard<std::mutex> hold(State().mutex);
    return State().mainWindow;
}

void SetMainWnd(CWnd* window)
{
    {
        std::lock_guard<std::mutex> hold(State().mutex);
        State().mainWindow = window;
    }
    // A main window made later becomes the session's when it is made (CWnd::CreateEx).
    SetSessionWindow(window ? window->GetSafeHwnd() : 0);
}

std::string AfxGetAppName()
{
    std::lock_guard<std::mutex> hold(State().mutex);
    return State().name;
}

void SetAppName(const std::string& name)
{
    std::lock_guard<std::mutex> hold(State().mutex);
    State().name = name;
}

} // namespace platform::appkit
