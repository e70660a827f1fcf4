// The install command of the filter plug-in: the dialog the program hands over, run modally
// over the main window.
#include <mutex>

#include "uiframework/calvero_app.h"

namespace CVCTRL {
namespace {

struct PluginInstallSeam {
    std::mutex mutex;
    PluginInstallRunner runner;
};

PluginInstallSeam& TheSeam()
{
    static auto* seam = new PluginInstallSeam; // lives until the process ends
    return *seam;
}

} // namespace

void SetPluginInstallRunner(PluginInstallRunner runner)
{
    std::lock_guard<std::mutex> hold(TheSeam().mutex);
    TheSeam().runner = std::move(runner);
}

void CCalveroApp::RunPluginInstall()
{
    PluginInstallRunner runner;
    {
        std::lock_guard<std::mutex> hold(TheSeam().mutex);
        runner = TheSeam().runner;
    }
    if (runner && CanInstallPlugin())
        runner(GetMainHwnd());
}

} // namespace CVCTRL
