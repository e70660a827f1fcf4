// The right panel on an X display: "run <status file> <photo>" starts the application (in the
// data folder MORVANE_DATA_DIR names) with a main window that shows the photo in an image view
// and docks the right panel at its right edge, on the make-over page. Once painted it writes
// "ready <small x> <small y> <panel colour> <index> <title x> <title y>" in screen pixels: the
// centre of the navigator's small view, the page's background colour, and the last section
// whose title shows in the scroll part, with its title's centre. Every change of the open sections is written as "open <one flag a
// section>", the first line as soon as the page shows. The key 'q' ends it.
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/right_panel.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/mainwindow/view_panel_main.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/panel_geometry.h"

namespace {

std::string g_photo;

using x11check::Hex;
using x11check::Say;

// The least main window the panel needs: the photo's view and the docked panel.
class PanelMain : public ViewPanelMain {
public:
    bool CreateMainWnd(const RECT&, const std::string& title, HWND owner) override
    {
        if (!viewtest::LoadPngPhoto(g_photo, image, 1) || !source.New(image.width, image.height, 3, 1))
            return false;
        source = image;
        colorIndex = 22;
        return CreateWnd(WS_OVERLAPPEDWINDOW, {0, 0, 1000, 720}, title, owner, 0) &&
               CreateViewAndPanel(right.GetDefaultSize(GetMetrics()));
    }
};

class CheckApp : public CMVMorvaneApp {
public:
    bool InitLibraries() override { return true; }
    int ShowMessage(const std::string& text, UINT) override
    {
        Say("message " + text);
        return CVCTRL::kIdOk;
    }
};

std::string OpenSections(const CVCTRL::CAccordionPanelHost& accordion)
{
    std::string flags;
    for (const CVCTRL::CAccordionTitlePanel* section : accordion.sections)
        flags += section->body.collapsed ? '0' : '1';
    return flags;
}

// "title <index> <x> <y>" of the lowest section title below the first that shows whole in
// the scroll part, or nothing.
std::string LowestTitle(CRightPanel_Makeover& page)
{
    RECT scroll{};
    platform::GetClientRect(page.scrollPart.m_hWnd, scroll);
    const POINT top = x11check::OnScreen(page.scrollPart.m_hWnd, {0, 0});
    const POINT bottom = x11check::OnScreen(page.scrollPart.m_hWnd, {0, scroll.bottom});
    const int half = page.GetMetrics()->titleHeight / 2;
    std::string found;
    const auto& sections = page.scrollPart.accordion.sections;
    for (std::size_t i = 1; i < sections.size(); ++i) {
        RECT r{};
        platform::GetClientRect(sections[i]->m_hWnd, r);
        if (const POINT c = x11check::OnScreen(sections[i]->m_hWnd, {r.right / 2, half});
            c.y - half >= top.y && c.y + half <= bottom.y)
            found = "title " + std::to_string(i) + " " + x11check::Text(c);
    }
    return found;
}

int Run(const char* statusPath, const char* photoPath)
{
    g_photo = photoPath;
    if (!x11check::StartX11(statusPath))
        return 2;
    CheckApp app;
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<PanelMain>(); });
    if (!app.InitInstance())
        return 3;
    auto* main = dynamic_cast<PanelMain*>(app.GetMainWindow());
    if (!main)
        return 4;
    platform::SetWindowPos(main->m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    app.m_step = 3;
    main->right.ShowChild(CRightPanel::kMakeoverPage);
    CRightPanel_Makeover& page = main->right.m_makeover;
    platform::appkit::PumpPendingMessages();

    const CVCTRL::CAccordionPanelHost& accordion = page.scrollPart.accordion;
    if (accordion.sections.size() != 6)
        return 5;
    std::string open = OpenSections(accordion);
    Say("open " + open);
    const POINT small = x11check::ClientCentreOnScreen(page.m_navigator.subPanel.view.m_hWnd);
    const RECT window = x11check::WindowRect(main->m_hWnd);
    Say("ready " + x11check::Text(small) + " " + Hex(page.GetColorScheme()->entries[std::size_t(page.colorIndex)]) +
        " " + std::to_string(window.left) + " " + std::to_string(window.top) + " " +
        std::to_string(window.right - window.left) + " " + std::to_string(window.bottom - window.top));
    std::string title = LowestTitle(page);
    if (!title.empty())
        Say(title);
    platform::Message m;
    while (platform::GetMessage(m)) {
        if ((m.message == WM_CHAR || m.message == WM_KEYDOWN) && (m.wParam == 'q' || m.wParam == 'Q'))
            break;
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
        if (const std::string now = OpenSections(accordion); now != open) {
            open = now;
            Say("open " + open);
        }
        if (const std::string now = LowestTitle(page); now != title) {
            title = now;
            if (!title.empty())
                Say(title);
        }
    }
    app.ExitInstance();
    CMVMorvaneApp::SetMainWindowFactory({});
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
