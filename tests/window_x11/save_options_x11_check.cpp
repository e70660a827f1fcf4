// The save options dialog on an X display, as Save As shows it over a photo. "run <status
// file> <photo> <copy>" reads the photo, shows the dialog for its size with the English texts
// and writes "shown <left> <top> <right> <bottom> <width edit x> <y> <copy button x> <y>"
// (screen coordinates, centres). After the dialog: "result <code> <width> <height>", and on
// Save as copy the photo resized to that size is written to <copy> and "saved" follows.
#include <filesystem>
#include <string>

#include "batch/save_options_dlg.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imageprocess/resize.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

std::string Centre(HWND window) { return x11check::Text(x11check::WindowCentre(window)); }

class CheckedDlg : public CVCTRL::CSaveOptionsDlgEx {
public:
    int OnInitDialog() override
    {
        const int result = CSaveOptionsDlgEx::OnInitDialog();
        x11check::ReportWhenShown([this] { return Centre(widthEdit.m_hWnd) + " " + Centre(copyButton.m_hWnd); });
        return result;
    }
};

int Run(const char* statusPath, const std::string& photo, const std::string& copy)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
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
    return x11check::IsRun(argc, argv, 2, "<photo> <copy>") ? Run(argv[2], argv[3], argv[4]) : 2;
}
