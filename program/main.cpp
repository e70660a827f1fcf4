// The program Morvane: the one application object, built with the other process-wide objects
// in their order on the window thread, and the X display the windows appear on.
//
// The process's exit status is the application's exit code's low eight bits: a desktop run
// that ends in order, or hands its files to the running instance, ends with 0; a filter run
// the exchange did not confirm with 128 (its cancelled result); a lost display, or the main
// window destroyed by another program, with 3; SIGTERM, SIGHUP or SIGINT, after the same
// orderly end, with 128 + the signal's number (143, 129, 130).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "foundation/process_objects.h"
#include "mainwindow/main_wnd.h"
#include "platform/appkit/win_app.h"
#include "platform/window/backend.h"
#include "platform/window/session_signals.h"
#include "program/dialogs.h"

namespace {

std::unique_ptr<CMVMorvaneApp> g_application;

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::fprintf(stderr, "Morvane needs an X display: %s\n", error.c_str());
        return 1;
    }
    // From here on a log-out's SIGTERM ends the program in order, as a lost display does.
    platform::EndSessionOnSignals();
    CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
    ProcessObjects objects;
    AddProgramProcessObjects(objects, g_application);
    objects.Build(false);
    InstallProgramDialogs(*g_application);

    int code = 0;
    if (arguments.size() == 1 && arguments[0] == CVCTRL::CCalveroApp::kExceptionNoticeArgument) {
        // Started again by the crash handler of a run that failed: only the question.
        g_application->RunExceptionNotice();
    } else {
        std::error_code ignored;
        CVCTRL::CCalveroApp::SetExceptionNoticeProgram(std::filesystem::read_symlink("/proc/self/exe", ignored));
        g_application->SetArguments(arguments);
        code = platform::appkit::AfxWinMain(*g_application);
    }
    ReleaseProgramDialogs();
    objects.Release();
    CMVMorvaneApp::SetMainWindowFactory({});
    // Every ordered end comes here: a close or File → Exit, a signal, the main window
    // destroyed, the display lost, a start refused or handed over.
    platform::RemoveDisplayFiles();
    return code & 0xFF;
}
