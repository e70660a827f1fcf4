// The batch dialog's Add Folder on an X display, with a folder of six files of which only some
// are photos the program reads:
//   run <status file> <folder>
// writes the six files into the folder (a good JPEG, the same cut in half, a TIFF cut in half,
// a text file and an empty file named .jpg, a CMYK JPEG), shows the program's batch dialog with
// no photos, answers its folder dialog with the folder, and writes
//   add-folder <x> <y>                      the Add Folder button (screen), once the dialog is up
//   message <left> <top> <right> <bottom>   a message box is up over the dialog
//   listed <count>                          the dialog is back, the list holds that many photos
//   result <code>                           the dialog was closed
#include <tinyxml.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/preset.h"
#include "batch/batch_dlg.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/file_dialog.h"
#include "tests/support/cmyk_files.h"
#include "tests/support/photo_files.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/message_box.h"

namespace {

namespace fs = std::filesystem;
using x11check::Say;
using x11check::Text;

bool WriteFolder(const fs::path& folder)
{
    using Container = platform::codecs::Container;
    fs::create_directories(folder);
    testsupport::WritePhoto(folder / "good.jpg", Container::Jpeg, 64, 48);
    testsupport::WritePhoto(folder / "whole.tif", Container::Tiff, 64, 48);
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"good.jpg", "truncated.jpg"}, {"whole.tif", "cut.tif"}}) {
        std::vector<std::uint8_t> bytes = testsupport::ReadBytes(folder / from);
        bytes.resize(bytes.size() / 2);
        testsupport::WriteBytes(folder / to, bytes);
    }
    fs::remove(folder / "whole.tif");
    std::ofstream(folder / "notes.jpg") << "Shopping list: film, batteries.\n";
    std::ofstream(folder / "empty.jpg").close();
    return testsupport::WriteCmykJpeg((folder / "cmyk.jpg").string(), 24, 16);
}

int Run(const char* statusPath, const fs::path& folder)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    if (!WriteFolder(folder)) {
        Say("the folder could not be written");
        return 3;
    }
    x11check::LoadTexts();
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    ImageProcess::IPConfigs configs;
    ImageProcess::Initialize(&configs);
    CVCTRL::SetBatchFeatures(7);
    platform::appkit::SetFolderDialogAnswerForTesting(folder.string());

    CPresets presets;
    CMVQBatchParams params;
    params.output.folder.clear();
    TiXmlElement settings("batch_settings");
    params.ToXml(&settings, false);

    bool shown = false, boxShown = false;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto* object = platform::appkit::CWnd::FromHandlePermanent(modal);
        if (auto* dialog = dynamic_cast<CBatchDlg*>(object)) {
            if (!shown) {
                shown = true;
                Say("add-folder " + Text(x11check::WindowCentre(dialog->addFolderButton.m_hWnd)));
            }
            if (boxShown) {
                boxShown = false;
                Say("listed " + std::to_string(dialog->inputList.GetCount()));
            }
        } else if (dynamic_cast<CVCTRL::CMessageBox*>(object) && !boxShown) {
            boxShown = true;
            Say("message " + Text(x11check::WindowRect(modal)));
        }
    });
    const std::intptr_t result = RunBatchDialog({}, &presets, settings);
    platform::appkit::SetModalIdleHook({});
    platform::appkit::ClearDialogAnswersForTesting();
    Say("result " + std::to_string(result));
    DestroyBatchDialog();
    ImageProcess::Release();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: batch_add_x11_check run <status file> <folder>\n";
    return 1;
}
