// The after view as a user sees it, against a whole repaint of the same state. "run <status
// file> <portrait> <work folder>" starts the program (application and main window, in the
// data folder MORVANE_DATA_DIR names) on the X display, makes its photos from the portrait in
// the work folder (a tall portrait larger than the view, and a group of three), and walks the
// roads of a table: a photo opened, a step entered, a layout button and a zoom button
// clicked as a user does (xdotool), "Show before" held or held and let go. Once the program
// is quiet it dumps the screen (<work>/<road>-shown.xwd), repaints the after view whole, and
// dumps it again (<road>-repainted.xwd); then it says "road <name> <x> <y> <width> <height>
// <pixels that differ>", the after view's box on the screen, and on a road that lets go of
// "Show before" "retouch <pixels>": how many differ between the screen held and let go (the
// retouch is there to be seen again). "done" ends the list.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/morvane_app.h"
#include "imagefile/image_file.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/resize.h"
#include "imageview/ida_panel.h"
#include "imageview/image_display_area.h"
#include "imageview/image_wnd.h"
#include "mainwindow/main_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "tests/window_x11/xwd_image.h"

namespace {

namespace fs = std::filesystem;
using x11check::Say;
using Clock = std::chrono::steady_clock;

class CheckApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT) override
    {
        Say("message " + text);
        return CVCTRL::kIdNo;
    }
};

enum class Photo { Portrait, Group };
enum class Before { Untouched, Held, LetGo };

// One road to the after view; the layout and zoom are the buttons clicked last.
struct Road {
    const char* name;
    Photo photo;
    int step; // 3 make-over, 4 reshape
    int layout;
    int zoom;
    // Shine, shadow and yellow at 100, so that the retouch shows over the whole face.
    bool strong;
    Before before;
};

const Road kRoads[] = {
    {"portrait-fit", Photo::Portrait, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomFit, false, Before::Untouched},
    {"group-fit", Photo::Group, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomFit, false, Before::Untouched},
    {"reshape-at-zero", Photo::Portrait, 4, CVCTRL::kIdaSingle, CVCTRL::kZoomFit, false, Before::Untouched},
    {"stacked-fit", Photo::Portrait, 3, CVCTRL::kIdaTopBottom, CVCTRL::kZoomFit, false, Before::Untouched},
    {"side-by-side-fit", Photo::Portrait, 3, CVCTRL::kIdaLeftRight, CVCTRL::kZoomFit, false, Before::Untouched},
    {"before-held-fit", Photo::Portrait, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomFit, true, Before::Held},
    {"before-let-go-fit", Photo::Portrait, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomFit, true, Before::LetGo},
    {"before-held-1to1", Photo::Portrait, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomOneToOne, true, Before::Held},
    {"before-let-go-1to1", Photo::Portrait, 3, CVCTRL::kIdaSingle, CVCTRL::kZoomOneToOne, true, Before::LetGo},
};

// The portrait enlarged to 824 x 824 and cut to its middle 584 columns: taller than the view,
// so that it is zoomed out at fit; and three of it enlarged to 640 x 640 side by side.
bool WritePhotos(const char* portrait, const fs::path& work)
{
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo photo, large, tall, group;
    if (ImageFile::LoadImageFile(data, photo, portrait, 0, nullptr) != 0 || photo.channels < 3)
        return false;
    if (!ImageProcess::ResizeImage(photo, large, 824, 824, ImageProcess::RESAMPLE_BILINEAR, nullptr) ||
        !tall.New(584, 824, large.channels, large.bytesPerChannel))
        return false;
    large.CopyRect(tall, 0, 0, 120, 0, 584, 824);
    if (!ImageProcess::ResizeImage(photo, large, 640, 640, ImageProcess::RESAMPLE_BILINEAR, nullptr) ||
        !group.New(3 * 640, 640, large.channels, large.bytesPerChannel))
        return false;
    for (int i = 0; i < 3; ++i)
        large.CopyRect(group, i * 640, 0, 0, 0, 640, 640);
    return ImageFile::saveImageDataToTiffFile(tall, (work / "portrait.tif").string().c_str()) == 0 &&
           ImageFile::saveImageDataToTiffFile(group, (work / "group.tif").string().c_str()) == 0;
}

// Runs the window thread's messages for `time`, and on while zoomed copies are being built or
// a preview runs: the deferred preview (a quarter of a second after a change) and the paint of
// its result come in that time. Some windows of the program tick all the while, so the thread is never
// quiet for long.
void Settle(CVCTRL::CImageWnd* view, std::chrono::milliseconds time = std::chrono::milliseconds(1500))
{
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    auto end = start + time;
    while (Clock::now() < end && Clock::now() < deadline) {
        platform::Message m;
        while (platform::PeekMessage(m, 0, 0, 0, PM_REMOVE))
            if (!platform::appkit::PreTranslateInput(m))
                platform::DispatchMessage(m);
        if (view && view->HasImage() && (!view->m_zoomCacheReady.IsSet() || !view->m_previewIdle.IsSet()))
            end = std::max(end, Clock::now() + time);
        platform::WaitForMessage(10);
    }
}

// xdotool moves the pointer as a user does; the X events come in with the next messages.
void Pointer(const std::string& what)
{
    const std::string command = "xdotool " + what;
    if (std::system(command.c_str()) != 0)
        Say("xdotool failed: " + what);
}

std::string At(HWND window)
{
    const POINT p = x11check::ClientCentreOnScreen(window);
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
}

// Out of the way of the after view and of every control with a tip.
void PointerAside() { Pointer("mousemove 1919 0"); }

void Click(HWND window, CVCTRL::CImageWnd* view)
{
    Pointer(At(window) + " click 1");
    Settle(view, std::chrono::milliseconds(100));
    PointerAside();
    Settle(view);
}

bool Dump(const fs::path& file)
{
    const std::string command = "xwd -root -silent -out '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

long Differing(const fs::path& a, const fs::path& b, const RECT& box)
{
    xwd::Image one, two;
    if (!xwd::Read(a.string().c_str(), one) || !xwd::Read(b.string().c_str(), two) || one.width != two.width ||
        one.height != two.height)
        return -1;
    long count = 0;
    for (std::uint32_t y = std::uint32_t(std::max(0L, long(box.top))); y < std::min(one.height, std::uint32_t(box.bottom)); ++y)
        for (std::uint32_t x = std::uint32_t(std::max(0L, long(box.left))); x < std::min(one.width, std::uint32_t(box.right));
             ++x)
            count += one.At(x, y) != two.At(x, y);
    return count;
}

HWND LayoutButton(CVCTRL::CIDAPanel& bar, int layout)
{
    switch (layout) {
    case CVCTRL::kIdaLeftRight: return bar.m_leftRightButton.m_hWnd;
    case CVCTRL::kIdaTopBottom: return bar.m_topBottomButton.m_hWnd;
    default: return bar.m_singleViewButton.m_hWnd;
    }
}

class Walk {
public:
    Walk(CheckApp& app, CMainWnd& main, fs::path work) : app(app), main(main), work(std::move(work)) {}

    bool Take(const Road& road)
    {
        CVCTRL::CImageDisplayArea& area = main.GetDisplayArea();
        CVCTRL::CImageWnd* view = &area.m_afterView;
        if (!Open(road.photo) || !EnterStep(road.step))
            return false;
        Retouch(road.strong);
        // Another layout and zoom first, so that the clicks change both.
        main.SetDisplayLayout(road.layout == CVCTRL::kIdaSingle ? CVCTRL::kIdaLeftRight : CVCTRL::kIdaSingle);
        main.SetViewZoom(road.zoom == CVCTRL::kZoomFit ? CVCTRL::kZoomOneToOne : CVCTRL::kZoomFit);
        Settle(view);
        Click(LayoutButton(area.m_bar, road.layout), view);
        Click(road.zoom == CVCTRL::kZoomFit ? area.m_bar.m_fitButton.m_hWnd : area.m_bar.m_oneToOneButton.m_hWnd,
              view);
        const HWND before = area.m_bar.m_showBeforeButton.m_hWnd;
        if (road.before != Before::Untouched) {
            Pointer(At(before) + " mousedown 1");
            Settle(view);
        }
        const fs::path held = work / (std::string(road.name) + "-held.xwd");
        if (road.before == Before::LetGo) {
            if (!Dump(held))
                return false;
            Pointer("mouseup 1");
            Settle(view, std::chrono::milliseconds(3000));
        }
        const fs::path shown = work / (std::string(road.name) + "-shown.xwd");
        const fs::path repainted = work / (std::string(road.name) + "-repainted.xwd");
        if (!Dump(shown))
            return false;
        view->Redraw(true, false);
        Settle(view);
        if (!Dump(repainted))
            return false;
        if (road.before == Before::Held) {
            Pointer("mouseup 1");
            Settle(view);
        }
        PointerAside();
        RECT client{};
        platform::GetClientRect(view->m_hWnd, client);
        const POINT corner = x11check::OnScreen(view->m_hWnd, {0, 0});
        const RECT box{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
        Say(std::string("road ") + road.name + " " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
            std::to_string(client.right) + " " + std::to_string(client.bottom) + " " +
            std::to_string(Differing(shown, repainted, box)) +
            (road.before == Before::LetGo ? " retouch " + std::to_string(Differing(held, shown, box)) : ""));
        return true;
    }

private:
    bool Open(Photo photo)
    {
        if (opened == photo && app.m_step >= 2)
            return true;
        const fs::path path = work / (photo == Photo::Portrait ? "portrait.tif" : "group.tif");
        if (!app.OpenImage(path.string(), false)) {
            Say("cannot open " + path.string());
            return false;
        }
        Settle(main.GetAfterView());
        if (app.m_step != 2 || app.m_faces.GetCount() == 0) {
            Say("no face found in " + path.string() + " (step " + std::to_string(app.m_step) + ")");
            return false;
        }
        opened = photo;
        return true;
    }

    bool EnterStep(int step)
    {
        app.GoToStep(step);
        Settle(main.GetAfterView());
        if (app.m_step != step) {
            Say("step " + std::to_string(app.m_step) + ", not " + std::to_string(step));
            return false;
        }
        return true;
    }

    void Retouch(bool strong)
    {
        if (app.m_step == 4) {
            app.SetReshapeValues(RESHAPE_VALUES{}, 0);
        } else {
            MAKEOVER_VALUES values;
            {
                life_lock hold(app.m_makeover.lock);
                values = app.m_makeover.values;
            }
            values.shine = values.shadow = values.yellow = strong ? 100 : 0;
            app.SetMakeoverValues(values, 0);
        }
        main.RefreshStepPanel();
        Settle(main.GetAfterView());
    }

    CheckApp& app;
    CMainWnd& main;
    fs::path work;
    std::optional<Photo> opened;
};

int Run(const char* statusPath, const char* portrait, const char* workFolder)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    ImageProcess::ColorProfile::Initialize();
    if (!WritePhotos(portrait, workFolder)) {
        Say("cannot make the photos from " + std::string(portrait));
        return 3;
    }
    CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
    CheckApp app;
    if (!app.InitInstance())
        return 4;
    auto* main = dynamic_cast<CMainWnd*>(app.GetMainWindow());
    if (!main)
        return 5;
    platform::SetWindowPos(main->m_hWnd, 0, 0, 0, 1920, 1080, SWP_NOZORDER);
    PointerAside();
    Settle(nullptr);
    Walk walk(app, *main, workFolder);
    int status = 0;
    for (const Road& road : kRoads)
        if (!walk.Take(road)) {
            Say(std::string("road ") + road.name + " not taken");
            status = 6;
            break;
        }
    Say("done");
    app.ExitInstance();
    CMVMorvaneApp::SetMainWindowFactory({});
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 2, "<portrait> <work folder>") ? Run(argv[2], argv[3], argv[4]) : 1;
}
