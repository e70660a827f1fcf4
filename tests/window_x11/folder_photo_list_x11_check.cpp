// The photo browser's folder strip on an X display at 96 DPI: "run <status file> <folder>"
// shows the strip over the folder (sub-folders and photos) in a window at (10, 100), marks
// its first photo as the file open in the editor, and once every photo that can be read has
// its thumbnail writes "ready <cell x> <cell y> <thumb x> <thumb y> <file x> <file y>": the
// screen point of a photo cell to hover, a point inside a thumbnail and one inside the
// generic file picture of a photo that cannot be read. It ends on the key 'q'.
#include <fstream>
#include <iostream>
#include <string>

#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "uiframework/folder_photo_list.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

constexpr std::uintptr_t kPollTimer = 7;

class Host : public CD2DBaseWnd {
public:
    CFolderPhotoList* list = nullptr;
    bool said = false;

protected:
    bool PreTranslateMessage(platform::Message& message) override
    {
        if (message.message == WM_CHAR && message.wParam == 'q') {
            DestroyWindow();
            return true;
        }
        return CD2DBaseWnd::PreTranslateMessage(message);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kPollTimer) {
            Poll();
            return 0;
        }
        if (message == WM_DESTROY)
            platform::PostQuitMessage(0);
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }

private:
    // Ready once the photos that can be read have their thumbnails and the view is drawn at
    // full quality.
    void Poll()
    {
        if (said || !list->fineQuality)
            return;
        std::int64_t thumb = -1, file = -1;
        for (std::int64_t i = 1; i < list->GetCount(); ++i) {
            const auto* item = list->GetItem(i);
            if (item->type != 0)
                continue;
            const bool readable = item->name.find(".nef") == std::string::npos;
            if (readable && !item->thumbnail)
                return;
            // The cell to hover: a thumbnail that is not the open file, whole on the screen.
            RECT cell = list->CellRect(i);
            if (readable && thumb < 0 && item != list->currentFileItem && cell.right <= list->clientSize.cx)
                thumb = i;
            if (!readable)
                file = i;
        }
        if (thumb < 0 || file < 0)
            return;
        said = true;
        const auto centre = [&](std::int64_t index, int y) {
            POINT p{list->CellRect(index).left + list->geometry.pitch / 2, y};
            platform::ClientToScreen(list->m_hWnd, p);
            return std::to_string(p.x) + " " + std::to_string(p.y);
        };
        const int imageY = list->geometry.cellSize * 2 / 5;
        Say("ready " + centre(thumb, list->geometry.cellSize / 2) + " " + centre(thumb, imageY) + " " +
            centre(file, imageY));
    }
};

int Run(const char* statusPath, const char* folder)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    LoadStringDictionaries(platform::ProgramFolder() / "dict");
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    Host host;
    host.colorIndex = 19;
    if (!host.CreateWnd(WS_VISIBLE, {10, 100, 1010, 280}, "Folder strip", 0, 0))
        return 3;
    CFolderPhotoList list;
    host.list = &list;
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
    platform::SetTimer(host.m_hWnd, kPollTimer, 100);
    platform::SetFocus(host.m_hWnd);
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: folder_photo_list_x11_check run <status file> <folder>\n";
    return 1;
}
