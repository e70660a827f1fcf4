// The save options dialog on an X display, as Save As shows it over a photo. "run <status
// file> <photo> <copy>" reads the photo, shows the dialog for its size with the English texts
// and writes "shown <left> <top> <right> <bottom> <width edit x> <y> <copy button x> <y>"
// (screen coordinates, centres). After the dialog: "result <code> <width> <height>", and on
// Save as copy the photo resized to that size is written to <copy> and "saved" follows.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "batch/save_options_dlg.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imageprocess/resize.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "uiframework/ui_texts.h"

namespace {

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

std::string Centre(HWND window)
{
    RECT r;
    platform::GetWindowRect(window, r);
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

class CheckedDlg : public CVCTRL::CSaveOptionsDlgEx {
public:
    int OnInitDialog() override
    {
        const int result = CSaveOptionsDlgEx::OnInitDialog();
        platform::appkit::SetModalIdleHook([this](HWND) {
            platform::appkit::SetModalIdleHook({}); // once: then the loop waits for input
            RECT window;
            platform::GetWindowRect(m_hWnd, window);
            Say("shown " + std::to_string(window.left) + " " + std::to_string(window.top) + " " +
                std::to_string(window.right) + " " + std::to_string(window.bottom) + " " + Centre(widthEdit.m_hWnd) +
                " " + Centre(copyButton.m_hWnd));
        });
        return result;
    }
};

int Run(const char* statusPath, const std::string& photo, const std::string& copy)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    platform::SetSoundOutputForTesting(false);
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
    platform::appkit::SetAppName("Morvane");
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo image;
    if (ImageFile::LoadImageFile(data, image, photo, 1, nullptr) != ImageFile::ERR_OK) {
        Say("unreadable photo");
        return 1;
    }
    CVCTRL::SAVE_OPTIONS options;
    options.width = image.width;
    options.height = image.height;
    CheckedDlg dialog;
    dialog.SetOptions(options);
    dialog.model.colorSpace = "sRGB IEC61966-2.1";
    const int result = static_cast<int>(dialog.DoModal());
    const CVCTRL::SAVE_OPTIONS& chosen = dialog.model.options;
    Say("result " + std::to_string(result) + " " + std::to_string(chosen.width) + " " + std::to_string(chosen.height));
    if (result == CVCTRL::CSaveOptionsDlgEx::kSaveAsCopyId) {
        ImageFile::SetTempFolder(std::filesystem::path(copy).parent_path());
        CImageDataInfo resized;
        if (!ImageProcess::ResizeImage(image, resized, chosen.width, chosen.height, ImageProcess::RESAMPLE_AUTO, nullptr) ||
            ImageFile::SaveImageFile(resized, data.metadata, chosen, copy, photo) != ImageFile::ERR_OK) {
            Say("not saved");
            return 1;
        }
        Say("saved");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3], argv[4]);
    std::cerr << "usage: save_options_x11_check run <status file> <photo> <copy>\n";
    return 2;
}
