#include "uiframework/folder_photo_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/wic_pixel_formats.h"
#include "platform/appkit/menu.h"
#include "platform/shell/folders.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/panel_fixture.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(FolderStripGeometry, CellsFollowTheHeightAndTheDpi)
{
    struct Case {
        int cy;
        unsigned dpi;
        int scrollBar;
        int cell, gap, pitch, inset, button, topShadow, sideShadow, format;
    };
    const Case cases[] = {
        {112, 96, 12, 100, 2, 102, 4, 16, 2, 4, 3},
        {90, 96, 12, 78, 2, 80, 3, 16, 2, 4, 4},
        {200, 96, 12, 188, 2, 190, 8, 16, 2, 4, 2},
        {168, 144, 18, 150, 4, 154, 6, 24, 3, 6, 3},
        {140, 144, 18, 122, 4, 126, 5, 24, 3, 6, 4},
    };
    for (const Case& c : cases) {
        const PHOTO_STRIP_GEOMETRY g = ComputeStripGeometry(600, c.cy, 10, c.dpi, c.dpi, c.scrollBar);
        EXPECT_EQ(g.cellSize, c.cell) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.gap, c.gap) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.pitch, c.pitch) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.inset, c.inset) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.buttonSize, c.button) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.topShadow, c.topShadow) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.sideShadow, c.sideShadow) << c.cy << "@" << c.dpi;
        EXPECT_EQ(g.totalWidth, 10 * c.pitch) << c.cy << "@" << c.dpi;
        EXPECT_EQ(StripLabelFormat(c.cy, c.dpi), c.format) << c.cy << "@" << c.dpi;
    }
}

TEST(FolderStripGeometry, TheCentreStaysInsideTheContent)
{
    // 600 px wide, cells of pitch 102.
    const PHOTO_STRIP_GEOMETRY few = ComputeStripGeometry(600, 112, 3, 96, 96, 12);
    EXPECT_EQ(StripScrollPosition(ClampStripCentre(1.5, few, 600), few), 0); // all fit: from the left edge
    const PHOTO_STRIP_GEOMETRY many = ComputeStripGeometry(600, 112, 40, 96, 96, 12);
    EXPECT_EQ(StripScrollPosition(ClampStripCentre(0.0, many, 600), many), 0);
    EXPECT_EQ(StripScrollPosition(ClampStripCentre(1e9, many, 600), many), 40 * 102 - 600); // the last cell ends at the edge
    EXPECT_EQ(StripScrollPosition(ClampStripCentre(20.5, many, 600), many), 20 * 102 + 51 - 300);

    struct Fit {
        int areaW, areaH, w, h, drawnW, drawnH;
    };
    const Fit fits[] = {{92, 60, 256, 128, 92, 46}, {92, 60, 100, 300, 20, 60}, {50, 50, 1, 1000, 1, 50},
                        {80, 80, 64, 64, 80, 80},   {81, 40, 3, 2, 60, 40}};
    for (const Fit& f : fits) {
        const FITTED_PICTURE fitted = FitStripPicture(f.areaW, f.areaH, f.w, f.h);
        EXPECT_EQ(fitted.width, f.drawnW) << f.w << "x" << f.h;
        EXPECT_EQ(fitted.height, f.drawnH) << f.w << "x" << f.h;
    }
}

// The strip's parent: keeps notifications, fills the context menu and keeps chosen commands.
class Browser : public paneltest::Host {
public:
    std::vector<UINT> codes;
    std::vector<CFolderPhotoList::MENU_NOTIFY> menus;
    std::vector<std::pair<int, Names>> commandsChosen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<platform::appkit::NMHDR*>(lParam);
            codes.push_back(header->code);
            if (header->code == kPhotoListContextMenu) {
                auto* query = reinterpret_cast<CFolderPhotoList::MENU_NOTIFY*>(header);
                query->menu->AppendMenu(MF_STRING, 77, "Open");
                menus.push_back(*query);
            } else if (header->code == kPhotoListCommand) {
                auto* chosen = reinterpret_cast<CFolderPhotoList::COMMAND_NOTIFY*>(header);
                commandsChosen.push_back({chosen->command, chosen->names});
            }
            return 0;
        }
        return paneltest::Host::WindowProc(message, wParam, lParam);
    }
};

// Red thumbnails made at once, and the files they were made for.
bool RedThumbnail(const std::string& /*path*/, CWICBitmap& bitmap)
{
    std::vector<std::uint8_t> pixels(32 * 16 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 2] = 230;
        pixels[i + 3] = 255;
    }
    return Succeeded(bitmap.Create(32, 16, GUID_WICPixelFormat32bppPBGRA, pixels.data(),
                                   static_cast<std::uint32_t>(pixels.size()), 32 * 4));
}

class FolderStrip : public paneltest::PanelTest {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
    void SetUp() override
    {
        PanelTest::SetUp();
        fs::create_directories(resources / "icons");
        for (const char* name : {"rename", "delete", "rotr"})
            for (const char* state : {"", "_hot"})
                testsupport::WritePhoto(resources / "icons" / ("icon_cmd_" + std::string(name) + state + "[96].png"),
                                        platform::codecs::Container::Png, 16, 16);
        platform::appkit::SetResourceFolderForTesting(resources.path());
        SetImageCaches(&skins, &icons);
        fs::create_directories(photos / "sub");
        for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg"})
            std::ofstream(photos / name) << "x";
        std::ofstream(photos / "r.nef") << "x";
    }
    void TearDown() override
    {
        if (list.m_hWnd)
            list.DestroyWindow();
        if (host.m_hWnd)
            host.DestroyWindow();
        PanelTest::TearDown();
        SetImageCaches(nullptr, nullptr);
        ClearImageCache(skins);
        ClearImageCache(icons);
        platform::appkit::SetResourceFolderForTesting({});
    }
    // A 600 x 112 strip at 96 DPI showing the photo folder: up-level, sub, p0..p7, r.nef.
    void OpenStrip()
    {
        Open(host, 96, 600, 300);
        ASSERT_TRUE(list.Create({0, 0, 600, 112}, host.m_hWnd, 1005));
        ASSERT_TRUE(list.AddCommand(true, 1, "Rename", "cmd_rename", true, true));
        ASSERT_TRUE(list.AddCommand(false, 2, "Delete", "cmd_delete", true, true));
        ASSERT_TRUE(list.AddCommand(false, 3, "Rotate", "cmd_rotr", false, false));
        ASSERT_TRUE(list.BrowseTo(photos.path().string()));
        Pump();
        host.codes.clear();
    }
    // Pumps until the condition holds (bounded: the worker runs on its own thread).
    template <class F>
    void PumpUntil(F done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static void Send(HWND w, UINT message, WPARAM wParam, int x, int y)
    {
        platform::SendMessage(w, message, wParam, MakePointLParam(x, y));
    }
    std::int64_t CellCentreX(std::int64_t index) const { return list.CellRect(index).left + 51; }

    testsupport::TempDir resources;
    testsupport::TempDir photos;
    CImageCache skins, icons;
    Browser host;
    CFolderPhotoList list{RedThumbnail};
};

TEST_F(FolderStrip, LaysOutCellsAndTheScrollBarAndScrollsByAQuarterPerWheelNotch)
{
    OpenStrip();
    EXPECT_EQ(list.geometry.pitch, 102);
    EXPECT_EQ(list.geometry.inset, 4);
    EXPECT_EQ(list.labelFormat, 3);
    EXPECT_EQ(list.geometry.totalWidth, 11 * 102);
    EXPECT_EQ(Placed(list.scrollBar.m_hWnd).top, 100);
    EXPECT_EQ(Placed(list.scrollBar.m_hWnd).bottom, 112);
    EXPECT_EQ(list.position, 0);
    EXPECT_EQ(list.scrollBar.total, 11 * 102);
    EXPECT_EQ(list.scrollBar.page, 600);

    POINT screen{300, 50};
    platform::ClientToScreen(list.m_hWnd, screen);
    platform::SendMessage(list.m_hWnd, WM_MOUSEWHEEL, static_cast<WPARAM>(std::uint16_t(-120)) << 16,
                          MakePointLParam(screen.x, screen.y));
    EXPECT_EQ(list.position, 150);
    EXPECT_EQ(list.fineQuality, 0);
    EXPECT_EQ(list.hovered, (300 + 150) / 102);
    platform::SendMessage(list.m_hWnd, WM_MOUSEWHEEL, static_cast<WPARAM>(std::uint16_t(-1200)) << 16,
                          MakePointLParam(screen.x, screen.y));
    EXPECT_EQ(list.position, 11 * 102 - 600); // scrolled to the very end
    Advance(250);
    EXPECT_EQ(list.fineQuality, 1);
    // A narrower window keeps the same cells in the middle.
    const double centre = list.centre;
    platform::SetWindowPos(list.m_hWnd, 0, 0, 0, 500, 112, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_DOUBLE_EQ(list.centre, std::min(centre, (250.0 + 11 * 102 - 500) / 102));
    // Going to the start of the folder brings the left edge back.
    EXPECT_TRUE(list.EnsureVisible(0, false));
    EXPECT_EQ(list.position, 0);
}

TEST_F(FolderStrip, ThumbnailsArriveForTheShownFolderOnly)
{
    OpenStrip();
    PumpUntil([&] {
        for (std::int64_t i = 2; i < list.GetCount(); ++i)
            if (!list.GetItem(i)->thumbnail)
                return false;
        return true;
    });
    for (std::int64_t i = 2; i < list.GetCount(); ++i)
        EXPECT_TRUE(list.GetItem(i)->thumbnail) << list.GetItem(i)->name;
    EXPECT_FALSE(list.GetItem(1)->thumbnail); // a folder
    Advance(600);
    // The thumbnail is drawn red inside its cell, in place of the file picture.
    const std::uint32_t rgb = Color(host.m_hWnd, CellCentreX(3), 45);
    EXPECT_GT((rgb >> 16) & 0xFF, 150u) << std::hex << rgb;
    EXPECT_LT(rgb & 0xFF, 80u) << std::hex << rgb;

    // A result made for another folder, for an entry of another name or for a folder is dropped.
    const auto* entry = list.GetItem(4);
    const platform::FileTime before = entry->thumbnailTime;
    struct Case {
        std::string folder;
        const CFolderPhotoList::LISTITEM* item;
        std::string name;
    };
    const Case cases[] = {{"/elsewhere", entry, entry->name},
                          {list.GetCurrentFolder(), entry, "other.jpg"},
                          {list.GetCurrentFolder(), list.GetItem(1), "sub"}};
    for (const Case& c : cases) {
        auto result = std::make_unique<THUMBNAIL_RESULT>();
        result->folder = c.folder;
        result->item = c.item;
        result->name = c.name;
        RedThumbnail("", result->bitmap);
        list.OnThumbnailReady(std::move(result));
        EXPECT_EQ(entry->thumbnailTime, before) << c.folder << " " << c.name;
        EXPECT_FALSE(list.GetItem(1)->thumbnail);
    }
}

TEST_F(FolderStrip, ANameThatIsNotUtf8HasALabelAndKeepsItsBytes)
{
    const std::string latin1 = "caf\xE9 portrait.jpg";
    std::ofstream(photos / latin1) << "x";
    OpenStrip();
    const std::int64_t index = list.FindItem(latin1);
    ASSERT_GE(index, 1);
    list.EnsureVisible(index, false);
    Advance(600);
    const auto* item = list.GetItem(index);
    EXPECT_EQ(item->name, latin1) << "the file is opened and renamed by its own bytes";
    ASSERT_TRUE(item->labelLayout.layout) << "the label was laid out";
    EXPECT_EQ(item->labelLayout.text, "caf\xEF\xBF\xBD portrait.jpg");
}

TEST_F(FolderStrip, HoverButtonsDependOnTheKindOfEntry)
{
    OpenStrip();
    struct Case {
        std::int64_t index;
        std::vector<std::size_t> commands;
    };
    const Case cases[] = {
        {0, {}},        // up-level
        {1, {0, 1}},    // folder: rename and delete
        {2, {0, 1, 2}}, // photo
        {10, {0, 1}},   // RAW: no rotation
    };
    for (const Case& c : cases) {
        list.EnsureVisible(c.index, false);
        Send(list.m_hWnd, WM_MOUSEMOVE, 0, int(CellCentreX(c.index)), 50);
        EXPECT_EQ(list.hovered, c.index);
        EXPECT_EQ(list.CommandsFor(c.index), c.commands) << c.index;
    }
    // Left group from the top-left corner, right group from the top-right corner inwards.
    list.EnsureVisible(2, false);
    const RECT cell = list.CellRect(2);
    EXPECT_EQ(list.CommandRect(2, 0).left, cell.left + 4);
    EXPECT_EQ(list.CommandRect(2, 1).left, cell.left + 102 - 4 - 16);
    EXPECT_EQ(list.CommandRect(2, 2).left, cell.left + 102 - 4 - 32);
    const RECT rotate = list.CommandRect(2, 2);
    Send(list.m_hWnd, WM_MOUSEMOVE, 0, rotate.left + 3, rotate.top + 3);
    EXPECT_EQ(list.hoveredCommand, 2);
    host.codes.clear();
    Send(list.m_hWnd, WM_LBUTTONDOWN, 0, rotate.left + 3, rotate.top + 3);
    ASSERT_EQ(host.commandsChosen.size(), 1u);
    EXPECT_EQ(host.commandsChosen[0], (std::pair<int, Names>{3, {"p0.jpg"}}));
    EXPECT_EQ(list.selectedFiles, 0); // a button press is not a selection
    // The computer view shows no buttons.
    list.BrowseTo(kComputerFolder);
    EXPECT_TRUE(list.CommandsFor(1).empty());
    // A command needs a text, a new id, and both of its pictures or neither.
    EXPECT_FALSE(list.AddCommand(true, 4, "", "", false, false));
    EXPECT_FALSE(list.AddCommand(true, 3, "Again", "", false, false));
    EXPECT_TRUE(list.AddCommand(true, 5, "Plain", "", false, false));
}

TEST_F(FolderStrip, ClicksSelectAndTheContextMenuActsOnTheRightEntries)
{
    OpenStrip();
    Send(list.m_hWnd, WM_LBUTTONDOWN, 0, int(CellCentreX(2)), 60);
    Send(list.m_hWnd, WM_LBUTTONDOWN, MK_CONTROL, int(CellCentreX(3)), 60);
    EXPECT_EQ(list.selectedFiles, 2);
    EXPECT_EQ(std::count(host.codes.begin(), host.codes.end(), kPhotoListSelectionChanged), 2);

    UINT answer = 77;
    platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest& request) {
        EXPECT_EQ(request.items.size(), 1u);
        EXPECT_TRUE(request.flags & TPM_BOTTOMALIGN);
        return answer;
    });
    // On a selected entry with two selected: both.
    Send(list.m_hWnd, WM_RBUTTONDOWN, 0, int(CellCentreX(3)), 60);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].selectedFiles, 2);
    EXPECT_EQ(host.menus[0].selectedRawFiles, 0);
    EXPECT_EQ(host.menus[0].driveView, 0);
    EXPECT_EQ(host.commandsChosen.back(), (std::pair<int, Names>{77, {"p0.jpg", "p1.jpg"}}));
    EXPECT_EQ(list.focus, 3);
    // On an unselected entry: it alone.
    list.EnsureVisible(10, false);
    Send(list.m_hWnd, WM_RBUTTONDOWN, 0, int(CellCentreX(10)), 60);
    EXPECT_EQ(host.menus.back().selectedFiles, 1);
    EXPECT_EQ(host.menus.back().selectedRawFiles, 1);
    EXPECT_EQ(host.commandsChosen.back(), (std::pair<int, Names>{77, {"r.nef"}}));
    // Closed without a choice: no command.
    answer = 0;
    const std::size_t chosen = host.commandsChosen.size();
    Send(list.m_hWnd, WM_RBUTTONDOWN, 0, int(CellCentreX(10)), 60);
    EXPECT_EQ(host.commandsChosen.size(), chosen);
    platform::appkit::SetPopupMenuChooserForTesting({});

    // The up-level entry deselects everything and takes the focus; a double click opens.
    list.EnsureVisible(0, false);
    host.codes.clear();
    Send(list.m_hWnd, WM_LBUTTONDOWN, 0, int(CellCentreX(0)), 60);
    EXPECT_EQ(list.selectedFiles + list.selectedFolders, 0);
    EXPECT_EQ(list.focus, 0);
    EXPECT_EQ(host.codes.back(), kPhotoListSelectionChanged);
    Send(list.m_hWnd, WM_LBUTTONDBLCLK, 0, int(CellCentreX(2)), 60);
    EXPECT_EQ(host.codes.back(), kPhotoListOpenFile);
    Send(list.m_hWnd, WM_LBUTTONDBLCLK, 0, int(CellCentreX(1)), 60);
    EXPECT_EQ(list.GetCurrentFolder(), NormalizeFolderPath((photos / "sub").string()));
    // The side buttons of the mouse go back and forward.
    POINT at{300, 50};
    platform::InputPointer(platform::PointerButton::Back, true, Screen(list.m_hWnd, at), paneltest::g_now);
    platform::InputPointer(platform::PointerButton::Back, false, Screen(list.m_hWnd, at), paneltest::g_now);
    Pump();
    EXPECT_EQ(list.GetCurrentFolder(), NormalizeFolderPath(photos.path().string()));
    platform::InputPointer(platform::PointerButton::Forward, true, Screen(list.m_hWnd, at), paneltest::g_now);
    platform::InputPointer(platform::PointerButton::Forward, false, Screen(list.m_hWnd, at), paneltest::g_now);
    Pump();
    EXPECT_EQ(list.GetCurrentFolder(), NormalizeFolderPath((photos / "sub").string()));
}

} // namespace
