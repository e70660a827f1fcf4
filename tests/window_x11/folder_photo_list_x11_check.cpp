// The photo browser's folder strip on an X display at 96 DPI: "run <status file> <folder>"
// shows the strip over the folder (sub-folders and photos) in a window at (10, 100), marks
// its first photo as the file open in the editor, and once every photo that can be read has
// its thumbnail writes "ready <cell x> <cell y> <thumb x> <thumb y> <file x> <file y>": the
// screen point of a photo cell to hover, a point inside a thumbnail and one inside the
// generic file picture of a photo that cannot be read. It ends on the key 'q'.
#include <string>

#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/folder_photo_list.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Say;

using Host = x11check::EndsOnQ<x11check::Polls<CD2DBaseWnd>>;

// Ready once the photos that can be read have their thumbnails and the view is drawn at full
// quality.
bool ReportWhenReady(CFolderPhotoList* list)
{
    if (!list->fineQuality)
        return false;
    std::int64_t thumb = -1, file = -1;
    for (std::int64_t i = 1; i < list->GetCount(); ++i) {
        const auto* item = list->GetItem(i);
        if (item->type != 0)
            continue;
        const bool readable = item->name.find(".nef") == std::string::npos;
        if (readable && !item->thumbnail)
            return false;
        // The cell to hover: a thumbnail that is not the open file, whole on the screen.
        RECT cell = list->CellRect(i);
        if (readable && thumb < 0 && item != list->currentFileItem && cell.right <= list->clientSize.cx)
            thumb = i;
        if (!readable)
            file = i;
    }
    if (thumb < 0 || file < 0)
        return false;
    const auto centre = [&](std::int64_t index, int y) {
        const POINT p{list->CellRect(index).left + list->geometry.pitch / 2, y};
        return x11check::Text(x11check::OnScreen(list->m_hWnd, p));
    };
    const int imageY = list->geometry.cellSize * 2 / 5;
    Say("ready " + centre(thumb, list->geometry.cellSize / 2) + " " + centre(thumb, imageY) + " " +
        centre(file, imageY));
    return true;
}

int Run(const char* statusPath, const char* folder)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    Host host(Host::kAnyWindow);
    host.colorIndex = 19;
    if (!host.CreateWnd(WS_VISIBLE, {10, 100, 1010, 280}, "Folder strip", 0, 0))
        return 3;
    CFolderPhotoList list;
    if (!list.Create({0, 0, 1000, 170}, host.m_hWnd, 1005))
        return 4;
    list.AddCommand(true, 1, "Rename", "browser_cmd_rename", true, true);
    list.AddCommand(false, 2, "Delete", "browser_cmd_delete", true, true);
    list.AddCommand(false, 3, "Rotate right", "browser_cmd_rotater", false, false);
    list.AddCommand(false, 4, "Rotate left", "browser_cmd_rotatel", false, false);
    if (!list.BrowseTo(folder))
        return 5;
    // The first photo is the one open in the editor.
    for (std::int64_t i = 1; i < list.GetCount(); ++i)
        if (list.GetItem(i)->type == 0) {
            list.SetCurrentFile(JoinFolderPath(list.GetCurrentFolder(), list.GetItem(i)->name));
            break;
        }
    list.SelectItem(list.FindItem("holiday"), false, false);
    host.PollUntil([&] { return ReportWhenReady(&list); });
    platform::SetFocus(host.m_hWnd);
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<folder>") ? Run(argv[2], argv[3]) : 1;
}
