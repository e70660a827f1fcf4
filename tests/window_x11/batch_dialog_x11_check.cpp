// The batch dialog on an X display, opened through the program's batch entry:
//   run <status file> <adjustment preset> <output folder> <no-face folder> <photo>...
// shows the dialog with the photos and writes what the session script needs:
//   dialog <left> <top> <right> <bottom>    the dialog's window, once it is laid out
//   effect <x> <y>                          the adjustment preset list (screen)
//   effect-item <x> <y>                     its second entry while the list is dropped
//   folder <x> <y>                          the output folder box
//   options <x> <y>                         the output format's Options button
//   format <left> <top> <right> <bottom>    the output format dialog is up
//   start <x> <y> <enabled>                 the Start button, after each change
//   progress                                a progress dialog is up
//   errors <left> <top> <right> <bottom>    the run has ended with failed photos listed
//   close <x> <y>                           then its Close button
//   error-row <x> <y>                       and the middle of its first error row
//   tip <left> <top> <right> <bottom>       a row's tip shows (once per dialog)
//   finished                                the run is over and the dialog is back
//   overwrite <left> <top> <right> <bottom> the overwrite question is up
//   skip <x> <y>                            its Skip button
//   message <left> <top> <right> <bottom>   a message box is up (one line for each)
//   ok <x> <y>                              its OK button
//   result <code>                           the dialog was closed
// The key Escape on the dialog closes it. With MORVANE_CHECK_OWNER set, a main window of that
// title owns the dialog, as the program's does: "owner <left> <top> <right> <bottom>" once it
// shows, "owner closes" when a close request reaches it (it then ends the run, as the
// program's main window does), and "owner alive" after the dialog, when it still is. With
// MORVANE_CHECK_SIGNALS set, SIGTERM, SIGHUP and SIGINT end the session as in the program
// ("ended <code>" once the dialog is gone), and the output folder is to be shown after a run.
#include <tinyxml.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/preset.h"
#include "batch/batch_dlg.h"
#include "batch/batch_file_format_dlg.h"
#include "face/face_detection.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/window/activation.h"
#include "platform/window/backend.h"
#include "platform/window/session_signals.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/message_box.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

using x11check::Text;
using x11check::WindowRect;

std::string Centre(const platform::appkit::CWnd& control) { return Text(x11check::WindowCentre(control.m_hWnd)); }

// The program's main window as far as a close request goes: it ends the run at once.
class Owner : public platform::appkit::CWnd {
public:
    bool Make(const char* title)
    {
        return platform::appkit::RegisterWndClass("BatchOwnerWnd", 0, IDC_ARROW) &&
               CreateEx(0, "BatchOwnerWnd", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 620, 420}, 0, 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE) {
            Say("owner closes");
            DestroyWindow();
            platform::PostQuitMessage(0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath, const std::string& presetFile, const std::string& out, const std::string& noFace,
        const std::vector<std::string>& photos)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    ImageProcess::IPConfigs configs;
    ImageProcess::Initialize(&configs);
    FACE_DETECT_SCALE scale;
    LoadNivraLibrary(scale);
    CVCTRL::SetBatchFeatures(7);

    CPresets presets;
    std::unique_ptr<CAdjustmentPreset> preset = std::make_unique<CPreset>();
    if (!preset->LoadFromFile(presetFile, false))
        return 3;
    presets.Insert(preset);

    // The settings as "batch.xml" would hold them: photos without a face go to their folder,
    // no file manager is opened afterwards (but in a run that a signal may end).
    CMVQBatchParams params;
    params.noFaceDir = noFace;
    params.showNoFaceDir = false;
    const bool signals = std::getenv("MORVANE_CHECK_SIGNALS") != nullptr;
    if (signals && !platform::EndSessionOnSignals())
        return 5;
    params.show_folder_after_batch = signals;
    params.output.folder.clear();
    TiXmlElement settings("batch_settings");
    params.ToXml(&settings, false);
    (void)out;

    Owner owner;
    if (const char* title = std::getenv("MORVANE_CHECK_OWNER")) {
        if (!owner.Make(title))
            return 4;
        platform::appkit::SetMainWnd(&owner);
        platform::SetActiveWindow(owner.m_hWnd);
        Say("owner " + Text(WindowRect(owner.m_hWnd)));
    }

    HWND batch = 0;
    bool reported = false, inRun = false;
    std::string lastStart;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto* object = platform::appkit::CWnd::FromHandlePermanent(modal);
        if (auto* dialog = dynamic_cast<CBatchDlg*>(object)) {
            batch = modal;
            if (!reported && dialog->inputList.GetCount() == static_cast<int>(photos.size())) {
                reported = true;
                Say("effect " + Centre(dialog->effectList));
                // Where the second entry shows once the list is dropped.
                const RECT box = WindowRect(dialog->effectList.m_hWnd);
                const int item = static_cast<int>(dialog->effectList.SendMessage(CB_GETITEMHEIGHT, 0, 0));
                Say("effect-item " + std::to_string((box.left + box.right) / 2) + " " +
                    std::to_string(box.bottom + item + item / 2 + 1));
                Say("folder " + Centre(dialog->folderEdit));
                Say("options " + Centre(dialog->optionsButton));
                Say("dialog " + Text(WindowRect(modal)));
            }
            const std::string start = "start " + Centre(dialog->startButton) + " " +
                                      (platform::IsWindowEnabled(dialog->startButton.m_hWnd) ? "1" : "0");
            if (reported && start != lastStart) {
                lastStart = start;
                Say(start);
            }
            if (inRun) {
                inRun = false;
                Say("finished");
            }
        } else if (auto* progress = dynamic_cast<CVCTRL::CMultiTaskProgressDlg*>(object)) {
            if (!inRun) {
                inRun = true;
                Say("progress");
            }
            static HWND toldErrors = 0;
            if (toldErrors != modal && !progress->workerRunning && progress->errorListCtrl.m_hWnd &&
                progress->errorListCtrl.GetItemCount() > 0 && platform::IsWindowEnabled(progress->stopButton.m_hWnd)) {
                toldErrors = modal;
                Say("errors " + Text(WindowRect(modal)));
                Say("close " + Centre(progress->stopButton));
                RECT row{};
                progress->errorListCtrl.GetRowRect(0, row);
                POINT middle{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
                platform::ClientToScreen(progress->errorListCtrl.m_hWnd, middle);
                Say("error-row " + std::to_string(middle.x) + " " + std::to_string(middle.y));
            }
            static HWND toldTip = 0;
            if (toldTip != modal && !progress->toolTip.GetShownText().empty()) {
                toldTip = modal;
                Say("tip " + Text(WindowRect(progress->toolTip.m_hWnd)));
            }
        } else if (dynamic_cast<CVCTRL::CBatchFileFormatDlg*>(object)) {
            static HWND told = 0;
            if (told != modal) {
                told = modal;
                Say("format " + Text(WindowRect(modal)));
            }
        } else if (auto* box = dynamic_cast<CVCTRL::CMessageBox*>(object)) {
            static HWND told = 0;
            if (told != modal) {
                told = modal;
                Say("message " + Text(WindowRect(modal)));
                Say("ok " + Centre(box->buttons[IDOK - 1]));
            }
        } else if (auto* question = dynamic_cast<CVCTRL::CBatchOverwriteOptionDlg*>(object)) {
            static HWND told = 0;
            if (told != modal) {
                told = modal;
                Say("overwrite " + Text(WindowRect(modal)));
                Say("skip " + Centre(question->buttons[2]));
            }
        }
    });
    const std::intptr_t result = RunBatchDialog(photos, &presets, settings);
    platform::appkit::SetModalIdleHook({});
    Say("result " + std::to_string(result));
    if (signals)
        Say("ended " + std::to_string(platform::SessionEndCode()));
    if (owner.m_hWnd && platform::IsWindow(owner.m_hWnd))
        Say("owner alive");
    platform::appkit::SetMainWnd(nullptr);
    DestroyBatchDialog();
    ImageProcess::Release();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 7 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3], argv[4], argv[5], std::vector<std::string>(argv + 6, argv + argc));
    std::cerr << "usage: batch_dialog_x11_check run <status file> <preset> <out> <no-face> <photo>...\n";
    return 1;
}
