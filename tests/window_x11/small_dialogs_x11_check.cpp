// The small dialogs on an X display. "run <status file> <dialog>" shows the resize,
// capture-time, metadata-edit or share dialog with the English texts and sample settings, writes
// "shown <left> <top> <right> <bottom>" (screen coordinates) once it is up and "closed <code>"
// when it ends.
#include <iostream>
#include <string>

#include "batch/about_dlg.h"
#include "batch/date_time_modify_dlg.h"
#include "batch/metadata_edit_dlg.h"
#include "batch/resize_dlg.h"
#include "platform/appkit/dialog.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/calvero_app.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

std::intptr_t ShowResize()
{
    CVCTRL::RESIZE_OPTIONS options;
    options.mode = CVCTRL::RESIZE_OPTIONS::WidthHeight;
    options.value1 = 1920;
    options.value2 = 1080;
    options.setResolution = true;
    options.resolution = 300;
    CVCTRL::CResizeDlg dialog(options);
    x11check::ReportWhenShown();
    return dialog.DoModal();
}

std::intptr_t ShowCaptureTime()
{
    CVCTRL::CDateTimeModifyDlg dialog;
    dialog.titleArgument = "capture time";
    dialog.source.local = {2024, 5, 3, 10, 14, 30, 15, 250};
    dialog.source.hasZone = true;
    dialog.source.zoneMinutes = 120;
    dialog.source.UpdateUtc();
    dialog.result.flags = ImageFile::CapTimeModify::SetTime | ImageFile::CapTimeModify::SetZone;
    dialog.result.shiftMinutes = -90;
    dialog.result.zoneMinutes = 345;
    x11check::ReportWhenShown();
    return dialog.DoModal();
}

std::intptr_t ShowMetadataEdit()
{
    CVCTRL::CMetadataEditDlg dialog;
    auto& creators = static_cast<ImageFile::MetadataModifyString&>(*dialog.items[ImageFile::ModifyCreators]);
    creators.enabled = true;
    creators.value->SetText("Ann Example, Bo Example");
    auto& title = static_cast<ImageFile::MetadataModifyString&>(*dialog.items[ImageFile::ModifyTitle]);
    title.enabled = true;
    title.clear = true;
    auto& keywords = static_cast<ImageFile::MetadataModifyString&>(*dialog.items[ImageFile::ModifyKeywords]);
    keywords.enabled = true;
    keywords.value->SetText("portrait, studio, window light");
    auto& time = static_cast<ImageFile::MetadataModifyCapTime&>(*dialog.items[0]);
    time.enabled = true;
    time.modify.flags = ImageFile::CapTimeModify::SetTime;
    time.modify.shiftMinutes = 60;
    ImageFile::MetadataModsHistory::Instance().Add(ImageFile::ModifyCity, "Bergen");
    x11check::ReportWhenShown();
    return dialog.DoModal();
}

class ShareApp : public CVCTRL::CCalveroApp {
public:
    ShareApp() : CCalveroApp("Orvessa", "MV Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
};

std::intptr_t ShowShare()
{
    ShareApp app;
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    std::intptr_t code = 0;
    {
        CVCTRL::CShareProductDlg dialog(&app);
        x11check::ReportWhenShown();
        code = dialog.DoModal();
    }
    CVCTRL::SetImageCaches(nullptr, nullptr);
    CVCTRL::ClearImageCache(icons);
    CVCTRL::ClearImageCache(skins);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "run") {
        std::cerr << "usage: small_dialogs_x11_check run <status file> resize|capture-time|metadata-edit|share\n";
        return 2;
    }
    if (!x11check::StartX11(argv[2]))
        return 2;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
    const std::string which = argv[3];
    std::intptr_t code = -1;
    if (which == "resize")
        code = ShowResize();
    else if (which == "capture-time")
        code = ShowCaptureTime();
    else if (which == "metadata-edit")
        code = ShowMetadataEdit();
    else if (which == "share")
        code = ShowShare();
    Say("closed " + std::to_string(code));
    return code == -1 ? 1 : 0;
}
