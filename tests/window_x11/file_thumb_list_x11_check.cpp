// The file thumbnail list on an X display: "run <status file> <photo>..." copies the photos
// (and a few more copies of the first, to fill a second row) into a temporary folder, shows
// them in a list inside a window at (100, 100), and writes what the session script needs:
//   ready <x> <y> <background>     every visible thumbnail has arrived: the screen point of
//                                  the first cell's thumbnail centre and the list's colour
//   cell <index> <x> <y>           the screen centre of a cell
//   selected <count> <focus>       after each selection change
// The key 'q' ends it.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/file_thumb_list.h"
#include "uiframework/ui_texts.h"

namespace {

namespace fs = std::filesystem;
using x11check::Hex;
using x11check::Say;

class Host : public x11check::EndsOnQ<x11check::Polls<CVCTRL::CBaseWnd>> {
public:
    // Every visible thumbnail has arrived.
    bool AllArrived()
    {
        if (list.dispInfo.empty())
            return false;
        life_lock hold(list.ItemsLock());
        for (const auto& info : list.dispInfo)
            if (!list.Items()[static_cast<std::size_t>(info.index)]->bitmaps[list.sizeIndex].object)
                return false;
        return true;
    }
    // The cells and the first thumbnail on the screen.
    void Report()
    {
        for (const auto& info : list.dispInfo)
            Say("cell " + std::to_string(info.index) + " " +
                x11check::Text(x11check::BoxCentreOnScreen(list.m_hWnd, info.cell)));
        const POINT thumb = x11check::BoxCentreOnScreen(list.m_hWnd, list.dispInfo.front().thumb);
        Say("ready " + x11check::Text(thumb) + " " + Hex(list.GetColorScheme()->entries[11]));
    }

    CVCTRL::CFileThumbList list;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return EndsOnQ::WindowProc(message, wParam, lParam);
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->code == CVCTRL::kFileThumbSelectionChanged)
            Say("selected " + std::to_string(list.GetSelectedCount()) + " " + std::to_string(list.GetFocus()));
        return 0;
    }
};

int Run(const char* statusPath, const std::vector<std::string>& photos)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    const fs::path folder = fs::temp_directory_path() / ("file-thumb-list-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (const std::string& photo : photos) {
        const fs::path target = folder / fs::path(photo).filename();
        fs::copy_file(photo, target, fs::copy_options::overwrite_existing);
        paths.push_back(target.string());
    }
    for (int i = 2; i <= 4; ++i) {
        const fs::path source(paths.front());
        const fs::path copy = folder / (source.stem().string() + " " + std::to_string(i) + source.extension().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        paths.push_back(copy.string());
    }

    Host host;
    host.colorIndex = 19;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 780, 520}, "File thumbnail list", 0, 0))
        return 3;
    if (!host.list.Create({10, 10, 670, 410}, host.m_hWnd, 1040))
        return 3;
    host.list.SetThumbSizeIndex(1);
    host.list.RecalcLayout();
    if (host.list.AddFiles(paths) != static_cast<int>(paths.size()))
        std::cerr << "not every photo was added\n";
    host.list.Sort(1, true);
    platform::SetFocus(host.list.m_hWnd);
    host.PollUntil([&] {
        if (!host.AllArrived())
            return false;
        host.Report();
        return true;
    });
    platform::Message m;
    while (platform::GetMessage(m)) {
        // The list takes typed characters for its search: 'q' is seen here first.
        if (m.message == WM_CHAR && m.wParam == 'q' && host.m_hWnd) {
            host.DestroyWindow();
            continue;
        }
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "run")
        return Run(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::cerr << "usage: file_thumb_list_x11_check run <status file> <photo>...\n";
    return 1;
}
