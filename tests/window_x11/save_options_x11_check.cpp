// The save options dialog on an X display, as Save As shows it over a photo. "run <status
// file> <photo> <copy>" reads the photo, shows the dialog for its size with the English texts
// and writes "shown <left> <top> <right> <bottom> <width edit x> <y> <copy button x> <y>"
// (screen coordinates, centres). After the dialog: "result <code> <width> <height>", and on
// Save as copy the photo resized to that size is written to <copy> and "saved" follows.
//
// "again <status file> <photo>" shows it the way Save As brings it back after its file dialog
// was cancelled: "shown <rectangle> <format list x> <y> <its PNG entry, dropped, x> <y> <save
// button x> <y>"; once it ends, "first <code> <format>" (0 JPEG, 1 TIFF, 2 PNG, 3 BMP); then
// the dialog again on the options handed back, "shown <rectangle> <cancel x> <y> <format>
// <quality row> <compression row>" (1 shown, 0 hidden), and "result <code>".
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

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

// Where the PNG entry lies once the format list has dropped down under the list.
std::string PngItemCentre(HWND list)
{
    const RECT r = x11check::WindowRect(list);
    const auto item = static_cast<int>(platform::SendMessage(list, CB_GETITEMHEIGHT, 0, 0));
    return x11check::Text(POINT{(r.left + r.right) / 2, r.bottom + 1 + 2 * item + item / 2});
}

std::string Shown(HWND window) { return platform::IsWindowVisible(window) ? "1" : "0"; }

// Says what `report` gives, with the dialog's rectangle, once it is up.
class CheckedDlg : public CVCTRL::CSaveOptionsDlgEx {
public:
    explicit CheckedDlg(std::function<std::string(CheckedDlg&)> report) : report_(std::move(report)) {}
    int OnInitDialog() override
    {
        const int result = CSaveOptionsDlgEx::OnInitDialog();
        x11check::ReportWhenShown([this] { return report_(*this); });
        return result;
    }

private:
    std::function<std::string(CheckedDlg&)> report_;
};

constexpr const char* kColorSpace = "sRGB IEC61966-2.1";

// The X display, the texts and the photo; false, said, when one is missing.
bool Start(const char* statusPath, const std::string& photo, ImageFile::IMAGE_FILE_DATA& data, CImageDataInfo& image)
{
    if (!x11check::StartX11(statusPath))
        return false;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
    platform::appkit::SetAppName("Morvane");
    if (ImageFile::LoadImageFile(data, image, photo, 1, nullptr) != ImageFile::ERR_OK) {
        Say("unreadable photo");
        return false;
    }
    return true;
}

int Run(const char* statusPath, const std::string& photo, const std::string& copy)
{
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo image;
    if (!Start(statusPath, photo, data, image))
        return 2;
    CVCTRL::SAVE_OPTIONS options;
    options.width = image.width;
    options.height = image.height;
    CheckedDlg dialog([](CheckedDlg& d) { return Centre(d.widthEdit.m_hWnd) + " " + Centre(d.copyButton.m_hWnd); });
    dialog.SetOptions(options);
    dialog.model.colorSpace = kColorSpace;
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

int Again(const char* statusPath, const std::string& photo)
{
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo image;
    if (!Start(statusPath, photo, data, image))
        return 2;
    CVCTRL::SAVE_OPTIONS options;
    options.width = image.width;
    options.height = image.height;
    std::string colorSpace = kColorSpace;
    // As the save options runner of Save As does it, twice.
    int result = 0;
    {
        CheckedDlg first([](CheckedDlg& d) {
            return Centre(d.formatList.m_hWnd) + " " + PngItemCentre(d.formatList.m_hWnd) + " " +
                   Centre(d.saveButton.m_hWnd);
        });
        first.SetOptions(options);
        first.model.colorSpace = colorSpace;
        result = static_cast<int>(first.DoModal());
        options = first.model.options;
        colorSpace = first.model.colorSpace;
        Say("first " + std::to_string(result) + " " + std::to_string(first.model.FormatIndex()));
    }
    CheckedDlg again([](CheckedDlg& d) {
        return Centre(d.cancelButton.m_hWnd) + " " + std::to_string(d.formatList.GetCurSel()) + " " +
               Shown(d.qualitySlider.m_hWnd) + " " + Shown(d.compressionList.m_hWnd);
    });
    again.SetOptions(options);
    again.model.colorSpace = colorSpace;
    result = static_cast<int>(again.DoModal());
    Say("result " + std::to_string(result));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "again")
        return Again(argv[2], argv[3]);
    return x11check::IsRun(argc, argv, 2, "<photo> <copy>") ? Run(argv[2], argv[3], argv[4]) : 2;
}
