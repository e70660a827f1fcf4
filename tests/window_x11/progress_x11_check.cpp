// Long work on an X display.
// "dialog <status file> <errors>" opens a main window and runs the multi-task progress
// dialog (two bars, error list, Retry allowed) over it; its worker reports a task, queues
// three errors when <errors> is 1, and waits for Stop. The file gets "shown <Stop x> <Stop y>
// <left> <top> <right> <bottom>" (screen coordinates) once the dialog shows the work,
// "stop-disabled" once Stop is greyed, "worker-stopped" when the worker saw the request,
// "closable <x> <y>" when Stop became Close and "result <n>" when the run returned.
// "window <status file> <done file>" shows the progress window over a coloured main window
// at stage 3 of 4, half way, and writes "shown <left> <top> <right> <bottom> <below>
// <background> <bar>" (colours as six hex digits); once <done file> exists the work is
// marked done, and "closed <owner enabled>" follows when the window has closed itself.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/base_wnd.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/progress_wnd.h"

namespace {

using x11check::Hex;
using x11check::Say;
using x11check::Text;

// The X display and the texts of the progress windows.
bool Start(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return false;
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_STOP"] = "Stop";
    texts["IDS_RETRY"] = "Retry";
    texts["IDS_CLOSE"] = "Close";
    texts["IDS_PROGRESS"] = "Progress";
    return true;
}

// The dialog, telling what a person would see change.
class CheckedDialog : public CVCTRL::CMultiTaskProgressDlg {
public:
    using CMultiTaskProgressDlg::CMultiTaskProgressDlg;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Stop is greyed by the click and may turn into Close at the next tick: looked at
        // before every message and after it.
        NoteStopGreyed();
        const LRESULT result = CMultiTaskProgressDlg::WindowProc(message, wParam, lParam);
        NoteStopGreyed();
        if (message != WM_TIMER || !m_hWnd)
            return result;
        if (!shown_ && updatePasses >= 3) {
            shown_ = true;
            Say("shown " + Text(x11check::WindowCentre(stopButton.m_hWnd)) + " " + Text(x11check::WindowRect(m_hWnd)));
        }
        if (!closable_ && stopButton.GetWindowText() == "Close") {
            closable_ = true;
            Say("closable " + Text(x11check::WindowCentre(stopButton.m_hWnd)));
        }
        return result;
    }

private:
    void NoteStopGreyed()
    {
        if (!disabled_ && stopButton.m_hWnd && !platform::IsWindowEnabled(stopButton.m_hWnd)) {
            disabled_ = true;
            Say("stop-disabled");
        }
    }

    bool shown_ = false, disabled_ = false, closable_ = false;
};

std::uint32_t Worker(CVCTRL::MULTITASK_WORKER_PARAM* param)
{
    CVCTRL::CMultiTaskProgressDlg& dialog = *param->dialog;
    const bool errors = *static_cast<bool*>(param->data);
    dialog.BeginTask(3, 8, 4, "Portrait session 0042.jpg");
    dialog.NextStep();
    dialog.SetStepProgress(50, 100);
    if (errors) {
        dialog.AddError("Portrait session 0017.jpg: no face was found.");
        dialog.AddError("Portrait session 0023.jpg: the file could not be read.");
        dialog.AddError("Portrait session 0031.tif: the folder is write-protected.");
    }
    while (!dialog.IsStopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Say("worker-stopped");
    return 0;
}

int RunDialog(const char* statusPath, bool errors)
{
    if (!Start(statusPath))
        return 2;
    platform::appkit::SetAppName("Progress check");
    CVCTRL::CBaseWnd main;
    main.colorIndex = 18;
    if (!main.CreateWnd(WS_VISIBLE | WS_POPUP, {40, 40, 840, 640}, "Main", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    CheckedDialog dialog(true, true, true, &main);
    const std::intptr_t result = dialog.Run("Copying photos", &Worker, &errors);
    Say("result " + std::to_string(result));
    platform::appkit::SetMainWnd(nullptr);
    return 0;
}

int RunWindow(const char* statusPath, const std::string& doneFile)
{
    if (!Start(statusPath))
        return 2;
    CVCTRL::CBaseWnd main;
    main.colorIndex = 18;
    if (!main.CreateWnd(WS_VISIBLE | WS_POPUP, {40, 40, 640, 440}, "Main", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    CVCTRL::CProgressWnd::BeginProgress(4);
    CVCTRL::SetProgressStage(3);
    CVCTRL::SetProgressPos(50, 100);
    platform::EnableWindow(main.m_hWnd, false);
    CVCTRL::CProgressWnd progress;
    progress.placement = {100, 220, 580, 250};
    if (!progress.CreateWndEx(WS_POPUP | WS_VISIBLE, 0, {0, 0, 10, 10}, "ProgressWnd", main.m_hWnd, 0))
        return 4;
    const CVCTRL::COLOR_SCHEME* scheme = progress.GetColorScheme();
    const std::string below = Hex(main.GetColorScheme()->entries[18]);
    Say("shown " + Text(x11check::WindowRect(progress.m_hWnd)) + " " + below + " " +
        Hex(scheme->entries[CVCTRL::CProgressWnd::kBackgroundColor]) + " " +
        Hex(scheme->entries[CVCTRL::CProgressWnd::kBarColor]));
    std::thread work([doneFile] {
        while (!std::filesystem::exists(doneFile))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CVCTRL::SetProgressDone();
    });
    const HWND handle = progress.m_hWnd;
    platform::Message m;
    while (platform::IsWindow(handle) && platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    work.join();
    Say(std::string("closed ") + (platform::IsWindowEnabled(main.m_hWnd) ? "1" : "0"));
    platform::appkit::SetMainWnd(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "dialog" && argc == 4)
        return RunDialog(argv[2], std::string(argv[3]) == "1");
    if (mode == "window" && argc == 4)
        return RunWindow(argv[2], argv[3]);
    std::cerr << "usage: progress_x11_check dialog <status file> <errors 0|1> | window <status file> <done file>\n";
    return 1;
}
