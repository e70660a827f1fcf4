// The blemish tool on headless views: radii, display geometry, hit priority, selection,
// clicks, drags, the wheel, keys, the context menu, the cursor and the state file.
#include <cmath>
#include <cstring>

#include "imageview/blemish_tool.h"
#include "imageview/navigator.h"
#include "imageview/tool_panel_hooks.h"
#include "imageview/tool_size.h"
#include "platform/window/image_cursor.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CBlemishTool;
using CVCTRL::IMGWND_TOOL::TOOL_MENU_ITEM;
using CVCTRL::IMGWND_TOOL::TOOL_PANEL_HOOKS;
using ImageProcess::BLEMISH;

class Blemish : public ViewTest {
protected:
    // A 400 × 300 view of a 1000 × 600 image at one to one, the tool attached.
    void SetUpView(int width = 1000, int height = 600)
    {
        MakeView(400, 300);
        tool.m_notifyWnd = host.m_hWnd;
        ASSERT_TRUE(view->SetImage(Image(width, height), nullptr, nullptr, nullptr));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        Settle();
        view->AddTool(&tool);
        host.toolNotes.clear();
    }
    void TearDown() override
    {
        CVCTRL::IMGWND_TOOL::SetToolPanelHooks({});
        if (view)
            view->RemoveAllTools();
        ViewTest::TearDown();
    }
    // The client point that shows the image point.
    POINT Client(double x, double y) const
    {
        return {static_cast<int>(std::lround((x - view->m_viewRect[0]) * view->m_scale + view->m_originX)),
                static_cast<int>(std::lround((y - view->m_viewRect[1]) * view->m_scale + view->m_originY))};
    }
    // Puts a spot in both lists as the tool would have it.
    void AddSpot(int x, int y, int sx, int sy, double radius, bool selected = false)
    {
        BLEMISH b;
        b.x = x;
        b.y = y;
        b.sourceX = sx;
        b.sourceY = sy;
        b.radius = radius;
        b.opacity = 1.0;
        tool.m_blemishes.push_back(b);
        CBlemishTool::BLEMISHINFO info;
        tool.UpdateBlemishInfo(info, b);
        info.selected = selected ? 1 : 0;
        tool.m_blemishInfo.push_back(info);
    }
    std::vector<WPARAM> Notes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& [code, value] : host.toolNotes)
            if (code != CVCTRL::kToolAttached && code != CVCTRL::kToolDetached)
                codes.push_back(code);
        return codes;
    }

    CBlemishTool tool;
};

TEST(BlemishRadius, FollowsTheSizeCurveFromTwoPixelsToTheLargestRadius)
{
    struct Case {
        double maxRadius;
        int size;
        double radius;
    } cases[] = {
        {30, 1, 2.112}, {30, 50, 7.6}, {30, 100, 30}, {30, 75, 18.8}, {2, 1, 2}, {2, 100, 2},
    };
    for (const Case& c : cases) {
        CBlemishTool tool;
        tool.m_maxRadius = c.maxRadius;
        tool.m_size = c.size == 50 ? 49 : 50;
        tool.SetSize(c.size);
        EXPECT_NEAR(tool.m_radius, c.radius, 1e-9) << c.maxRadius << " " << c.size;
        // The panel's inverse mapping gives the size back.
        if (c.maxRadius > 2) {
            const double x = (tool.m_radius - 2) / (c.maxRadius - 2);
            EXPECT_EQ(std::nearbyint(CVCTRL::IMGWND_TOOL::ToolSizeFromShare(x)), c.size);
        }
    }
}

TEST_F(Blemish, LargestRadiusComesFromTheImagesShortSide)
{
    SetUpView(1000, 600);
    EXPECT_DOUBLE_EQ(tool.m_maxRadius, 30.0);
    EXPECT_DOUBLE_EQ(tool.m_radius, 7.6);
    EXPECT_DOUBLE_EQ(tool.m_viewRadius, 7.6);
    ASSERT_TRUE(view->SetImage(Image(50, 39), nullptr, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(tool.m_maxRadius, 2.0);
    EXPECT_DOUBLE_EQ(tool.m_radius, 2.0);
}

TEST_F(Blemish, LinkAndArrowThresholds)
{
    SetUpView();
    ASSERT_DOUBLE_EQ(view->m_scale, 1.0);
    // r = 5 view pixels: link beyond 16, arrow beyond 26.
    struct Case {
        int distance;
        int link, arrow;
    } cases[] = {{16, 0, 0}, {17, 1, 0}, {26, 1, 0}, {27, 1, 1}};
    const double ox = view->m_viewRect[0] + 100, oy = view->m_viewRect[1] + 100;
    for (const Case& c : cases) {
        BLEMISH b;
        b.x = static_cast<int>(ox) + c.distance;
        b.y = static_cast<int>(oy);
        b.sourceX = static_cast<int>(ox);
        b.sourceY = static_cast<int>(oy);
        b.radius = 5;
        CBlemishTool::BLEMISHINFO info;
        tool.UpdateBlemishInfo(info, b);
        EXPECT_EQ(info.link, c.link) << c.distance;
        EXPECT_EQ(info.arrow, c.arrow) << c.distance;
        if (info.link) {
            EXPECT_FLOAT_EQ(info.linkStartX, info.srcX + 9);
            EXPECT_FLOAT_EQ(info.linkEndX, info.x - 9);
            EXPECT_FLOAT_EQ(info.linkStartY, info.srcY);
        }
    }
}

TEST_F(Blemish, HitTestPriority)
{
    SetUpView();
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    // Spot 0's source lies on spot 1; spot 2's spot lies on spot 1's source.
    AddSpot(l + 100, t + 100, l + 200, t + 100, 10);
    AddSpot(l + 200, t + 100, l + 300, t + 100, 10);
    AddSpot(l + 300, t + 100, l + 50, t + 50, 10);
    struct Case {
        const char* name;
        std::int64_t selected;
        std::vector<int> flagged;
        POINT at;
        std::int64_t hit;
        int onSpot;
    } cases[] = {
        {"nothing selected: spot circles first in list order", -1, {}, Client(l + 200, t + 100), 0, 0},
        {"unflagged spot first", -1, {}, Client(l + 300, t + 100), 1, 0},
        {"the selected spot's source first", 1, {1}, Client(l + 300, t + 100), 1, 0},
        {"the selected spot before earlier ones", 1, {1}, Client(l + 200, t + 100), 1, 1},
        {"a flagged spot tests its source first", -1, {0}, Client(l + 200, t + 100), 0, 0},
        {"a small circle still takes 5 pixels", -1, {}, Client(l + 54, t + 50), 2, 0},
        {"nothing", -1, {}, Client(l + 150, t + 180), -1, -7},
    };
    for (const Case& c : cases) {
        tool.m_selected = c.selected;
        for (std::size_t i = 0; i < tool.m_blemishInfo.size(); ++i)
            tool.m_blemishInfo[i].selected =
                std::find(c.flagged.begin(), c.flagged.end(), static_cast<int>(i)) != c.flagged.end();
        int onSpot = -7;
        EXPECT_EQ(tool.HitTest(c.at, onSpot), c.hit) << c.name;
        EXPECT_EQ(onSpot, c.onSpot) << c.name;
    }
}

TEST_F(Blemish, ClicksAddSelectAndDragMovesSpotsAndSources)
{
    SetUpView();
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    // A click on empty image adds a spot at the point, of the tool's radius and opacity.
    tool.SetOpacity(40);
    EXPECT_EQ(tool.OnLClick(0, Client(l + 150, t + 120)), 1);
    ASSERT_EQ(tool.m_blemishes.size(), 1u);
    const BLEMISH first = tool.m_blemishes[0];
    EXPECT_EQ(first.x, l + 150);
    EXPECT_EQ(first.y, t + 120);
    EXPECT_DOUBLE_EQ(first.radius, 7.6);
    EXPECT_DOUBLE_EQ(first.opacity, static_cast<double>(40 * 0.01f));
    EXPECT_NE(first.sourceX * 10000 + first.sourceY, first.x * 10000 + first.y) << "a source was found";
    EXPECT_EQ(tool.m_selected, 0);
    EXPECT_EQ(tool.m_hovered, 0);
    EXPECT_EQ(Notes(), (std::vector<WPARAM>{105, 102}));
    // A second spot, then a click on the first spot's circle selects it and adds nothing.
    tool.OnLClick(0, Client(l + 300, t + 200));
    ASSERT_EQ(tool.m_blemishes.size(), 2u);
    EXPECT_EQ(tool.m_selected, 1);
    tool.OnLClick(0, Client(l + 152, t + 121));
    EXPECT_EQ(tool.m_blemishes.size(), 2u);
    EXPECT_EQ(tool.m_selected, 0);
    EXPECT_EQ(tool.m_blemishInfo[0].selected, 1);
    EXPECT_EQ(tool.m_blemishInfo[1].selected, 0);

    // Dragging the selected spot moves its centre; a drag from its source moves the source.
    ASSERT_EQ(tool.OnLDragBegin(0, Client(l + 150, t + 120)), 1);
    EXPECT_EQ(tool.m_onSpot, 1);
    tool.OnLDragMove(0, Client(l + 170, t + 140));
    int release = 1;
    tool.OnLDragEnd(0, Client(l + 170, t + 140), &release);
    EXPECT_EQ(tool.m_blemishes[0].x, l + 170);
    EXPECT_EQ(tool.m_blemishes[0].y, t + 140);
    const BLEMISH moved = tool.m_blemishes[0];
    ASSERT_EQ(tool.OnLDragBegin(0, Client(moved.sourceX, moved.sourceY)), 1);
    EXPECT_EQ(tool.m_onSpot, 0);
    tool.OnLDragMove(0, Client(l + 10, t + 10));
    tool.OnLDragEnd(0, Client(l + 10, t + 10), &release);
    EXPECT_EQ(tool.m_blemishes[0].sourceX, l + 10);
    EXPECT_EQ(tool.m_blemishes[0].x, l + 170);

    // A drag from empty image makes a spot there and pulls its source away.
    ASSERT_EQ(tool.OnLDragBegin(0, Client(l + 350, t + 50)), 1);
    ASSERT_EQ(tool.m_blemishes.size(), 3u);
    EXPECT_EQ(tool.m_selected, 2);
    tool.OnLDragMove(0, Client(l + 390, t + 60));
    tool.OnLDragEnd(0, Client(l + 390, t + 60), &release);
    EXPECT_EQ(tool.m_blemishes[2].x, l + 350);
    EXPECT_EQ(tool.m_blemishes[2].sourceX, l + 390);
    EXPECT_EQ(tool.m_blemishInfo[2].link, 1);
    // Beside the image a drag is not taken.
    EXPECT_EQ(tool.OnLDragBegin(0, {-5, -5}), 0);
}

TEST_F(Blemish, SelectionAfterDeletion)
{
    SetUpView();
    struct Case {
        const char* name;
        int count;
        std::int64_t selected, hovered, deleted;
        std::int64_t selectedAfter, hoveredAfter;
    } cases[] = {
        {"the selected last of three: the new last", 3, 2, 2, 2, 1, -1},
        {"the selected middle: the one now there", 3, 1, 2, 1, 1, 1},
        {"before the selected one: one less", 3, 2, 0, 0, 1, -1},
        {"after the selected one: unchanged", 3, 0, 2, 1, 0, 1},
        {"the only spot: none", 1, 0, 0, 0, -1, -1},
        {"out of range: nothing", 2, 1, 1, 5, 1, 1},
    };
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    for (const Case& c : cases) {
        tool.Reset();
        for (int i = 0; i < c.count; ++i)
            AddSpot(l + 50 + 60 * i, t + 50, l + 50 + 60 * i, t + 150, 5);
        tool.SelectBlemish(c.selected);
        tool.m_hovered = c.hovered;
        host.toolNotes.clear();
        tool.DeleteBlemish(c.deleted);
        EXPECT_EQ(tool.m_selected, c.selectedAfter) << c.name;
        EXPECT_EQ(tool.m_hovered, c.hoveredAfter) << c.name;
        EXPECT_EQ(tool.m_blemishInfo.size(), tool.m_blemishes.size()) << c.name;
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(tool.m_blemishInfo[c.selectedAfter].selected, 1) << c.name;
        }
        const bool deleted = c.deleted < c.count;
        EXPECT_EQ(!Notes().empty() && Notes().back() == 103, deleted) << c.name;
    }
    // The Delete key deletes the selected spot; without one it is not taken.
    tool.Reset();
    AddSpot(l + 50, t + 50, l + 50, t + 150, 5);
    tool.SelectBlemish(0);
    EXPECT_EQ(tool.OnKeyDown(VK_DELETE, 1, 0), 1);
    EXPECT_TRUE(tool.m_blemishes.empty());
    EXPECT_EQ(tool.OnKeyDown(VK_DELETE, 1, 0), 0);
    EXPECT_EQ(tool.OnKeyDown('A', 1, 0), 0);
}

TEST_F(Blemish, WheelWithModifiers)
{
    SetUpView();
    RECT window;
    ASSERT_TRUE(platform::GetWindowRect(view->m_hWnd, window));
    const POINT inside{window.left + 5, window.top + 5}, outside{window.right + 5, window.top};
    struct Case {
        const char* name;
        WPARAM flags;
        std::int16_t delta;
        POINT at;
        int sizeBefore;
        bool selected;
        int answer, sizeAfter;
        bool notified;
    } cases[] = {
        {"up", 0, 120, inside, 50, false, 1, 52, true},
        {"down", 0, -120, inside, 50, false, 1, 48, true},
        {"not above 100", 0, 120, inside, 99, false, 1, 100, true},
        {"at 100 nothing", 0, 120, inside, 100, false, 1, 100, false},
        {"not below 1", 0, -120, inside, 2, false, 1, 1, true},
        {"zero delta", 0, 0, inside, 50, false, 1, 50, false},
        {"shift goes on", MK_SHIFT, 120, inside, 50, false, 0, 50, false},
        {"control goes on", MK_CONTROL, 120, inside, 50, false, 0, 50, false},
        {"outside the window: taken, no change", 0, 120, outside, 50, false, 1, 50, false},
        {"a spot selected: size changes, no notice", 0, 120, inside, 50, true, 1, 52, false},
    };
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    for (const Case& c : cases) {
        tool.Reset();
        tool.m_size = c.sizeBefore;
        if (c.selected) {
            AddSpot(l + 50, t + 50, l + 50, t + 150, 5);
            tool.SelectBlemish(0);
        }
        host.toolNotes.clear();
        EXPECT_EQ(tool.OnMouseWheel(c.flags, c.delta, c.at), c.answer) << c.name;
        EXPECT_EQ(tool.m_size, c.sizeAfter) << c.name;
        EXPECT_EQ(Notes() == std::vector<WPARAM>{104}, c.notified) << c.name;
        if (c.selected) {
            EXPECT_DOUBLE_EQ(tool.m_blemishes[0].radius, 5.0) << c.name << ": the spot keeps its radius";
        }
    }
}

TEST_F(Blemish, SizeAndOpacityActOnTheSelectedSpot)
{
    SetUpView();
    tool.OnLClick(0, Client(view->m_viewRect[0] + 100, view->m_viewRect[1] + 100));
    tool.SetSize(100);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[0].radius, 30.0);
    EXPECT_DOUBLE_EQ(tool.m_blemishInfo[0].radius, 30.0);
    tool.SetOpacity(30);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[0].opacity, 0.3);
    tool.SetSize(500);
    EXPECT_EQ(tool.m_size, 100);

    // A spot made at another size takes the tool's own size and opacity when they are set.
    tool.m_blemishes[0].radius = 12.0;
    tool.m_blemishes[0].opacity = 0.8;
    tool.SetSize(100);
    tool.SetOpacity(30);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[0].radius, 30.0);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[0].opacity, 0.3);
}

int g_menuChoice = 0;
std::vector<TOOL_MENU_ITEM> g_menuItems;
int ChooseFromMenu(HWND, const std::vector<TOOL_MENU_ITEM>& items, POINT)
{
    g_menuItems = items;
    return g_menuChoice;
}

TEST_F(Blemish, ContextMenuOffersApplyResetAndDeleteOverASpot)
{
    SetUpView();
    TOOL_PANEL_HOOKS hooks;
    hooks.trackMenu = &ChooseFromMenu;
    CVCTRL::IMGWND_TOOL::SetToolPanelHooks(hooks);
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    AddSpot(l + 50, t + 50, l + 50, t + 150, 5);
    AddSpot(l + 150, t + 50, l + 150, t + 150, 5);

    g_menuChoice = 0;
    tool.OnRClick(0, Client(l + 300, t + 250));
    ASSERT_EQ(g_menuItems.size(), 2u);
    EXPECT_EQ(g_menuItems[0].command, 1);
    EXPECT_EQ(g_menuItems[1].command, 2);

    g_menuChoice = CBlemishTool::kMenuDelete;
    tool.OnRClick(0, Client(l + 150, t + 150)); // the second spot's source
    ASSERT_EQ(g_menuItems.size(), 4u);
    EXPECT_EQ(g_menuItems[2].command, 0) << "a separator";
    ASSERT_EQ(tool.m_blemishes.size(), 1u);
    EXPECT_EQ(tool.m_blemishes[0].x, l + 50);

    tool.m_showApply = 0;
    g_menuChoice = CBlemishTool::kMenuReset;
    tool.OnRClick(0, Client(l + 300, t + 250));
    EXPECT_EQ(g_menuItems.size(), 1u);
    EXPECT_TRUE(tool.m_blemishes.empty());

    tool.m_showApply = 1;
    host.toolNotes.clear();
    g_menuChoice = CBlemishTool::kMenuApply;
    tool.OnRClick(0, Client(l + 300, t + 250));
    EXPECT_EQ(Notes(), std::vector<WPARAM>{106});
}

TEST_F(Blemish, CursorIsADrawnCircleOrTheOpenHandOverASpot)
{
    SetUpView();
    platform::CURSOR_IMAGE image;
    ASSERT_TRUE(platform::GetCursorImage(tool.CreateCursor(), image));
    // Radius 7.6 at one to one: ceil(15.2 + 3) = 19, centre (9, 9).
    EXPECT_EQ(image.width, 19);
    EXPECT_EQ(image.hotX, 9);
    EXPECT_EQ(image.pixels[(9 * 19 + 9) * 4 + 3], 0) << "the centre is clear";
    EXPECT_GT(image.pixels[(9 * 19 + 1) * 4 + 3], 0) << "the ring at the left";
    // Over a spot circle: the program's open hand.
    const int l = static_cast<int>(view->m_viewRect[0]), t = static_cast<int>(view->m_viewRect[1]);
    AddSpot(l + 50, t + 50, l + 50, t + 150, 5);
    tool.OnMouseMove(0, Client(l + 50, t + 50));
    EXPECT_EQ(tool.m_hovered, 0);
    EXPECT_EQ(tool.m_cursor, CVCTRL::LoadViewCursor(1100));
    ASSERT_TRUE(platform::GetCursorImage(tool.m_cursor, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotX, 10);
    EXPECT_EQ(image.hotY, 12);
    // Away from it the drawn cursor comes back; the hand itself is never destroyed.
    tool.OnMouseMove(0, Client(l + 300, t + 250));
    EXPECT_NE(tool.m_cursor, CVCTRL::LoadViewCursor(1100));
    EXPECT_TRUE(platform::IsImageCursor(CVCTRL::LoadViewCursor(1100)));
    // A radius too large for the monitor gives the cross alone.
    tool.m_cursorRadius = 600;
    ASSERT_TRUE(platform::GetCursorImage(tool.CreateCursor(), image));
    EXPECT_EQ(image.width, 15);
    view->RemoveTool(&tool);
    EXPECT_EQ(tool.m_cursor, 0u);
}

// The state file: the header, then the spots' 32 bytes each, little-endian.
std::vector<std::uint8_t> State(std::int32_t size, std::int32_t opacity, std::int32_t count,
                                const std::vector<BLEMISH>& spots, std::size_t extra = 0)
{
    std::vector<std::uint8_t> bytes(12 + 32 * spots.size() + extra);
    const std::int32_t header[3] = {size, opacity, count};
    std::memcpy(bytes.data(), header, 12);
    if (!spots.empty())
        std::memcpy(bytes.data() + 12, spots.data(), 32 * spots.size());
    return bytes;
}

TEST(BlemishState, SaveWritesTheHeaderAndTheRecordsByteForByte)
{
    CBlemishTool tool;
    tool.m_size = 37;
    tool.m_opacity = 64;
    BLEMISH b;
    b.x = 0x01020304;
    b.y = 5;
    b.sourceX = -6;
    b.sourceY = 7;
    b.radius = 2.5;
    b.opacity = 0.25;
    tool.m_blemishes = {b, b};
    std::vector<std::uint8_t> bytes{9, 9, 9};
    tool.SaveState(bytes);
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(tool.GetStateSize(), 76u);
    const std::uint8_t header[] = {37, 0, 0, 0, 64, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
              std::vector<std::uint8_t>(std::begin(header), std::end(header)));
    const std::uint8_t centre[] = {4, 3, 2, 1, 5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.begin() + 28),
              std::vector<std::uint8_t>(std::begin(centre), std::end(centre)));
    double radius = 0, opacity = 0;
    std::memcpy(&radius, &bytes[28], 8);
    std::memcpy(&opacity, &bytes[36], 8);
    EXPECT_EQ(radius, 2.5);
    EXPECT_EQ(opacity, 0.25);
}

TEST(BlemishState, LoadChecksTheLengthAndTheValues)
{
    BLEMISH good;
    good.x = 10;
    good.y = 20;
    good.radius = 4;
    good.opacity = 0.5;
    BLEMISH notFinite = good;
    notFinite.radius = std::nan("");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool null;
        std::uint32_t length; // 0: the bytes' own
        int answer;
        std::size_t spots;
        int size, opacity;
    } cases[] = {
        {"null data", {}, true, 12, 0, 0, 50, 100},
        {"shorter than the header", State(30, 40, 0, {}), false, 11, 0, 0, 50, 100},
        {"header alone", State(30, 40, 0, {}), false, 0, 1, 0, 30, 40},
        {"length 44 with count 2", State(30, 40, 2, {good}), false, 0, 0, 0, 30, 40},
        {"a negative count", State(30, 40, -1, {}), false, 0, 0, 0, 30, 40},
        {"a count whose bytes wrap in 32 bits", State(30, 40, 0x08000000, {}), false, 0, 0, 0, 30, 40},
        {"two spots", State(30, 40, 2, {good, good}), false, 0, 1, 2, 30, 40},
        {"a radius that is not finite is dropped", State(30, 40, 2, {good, notFinite}), false, 0, 1, 1, 30, 40},
        {"sizes and opacities out of range", State(500, 250, 0, {}), false, 0, 1, 0, 100, 100},
    };
    for (const Case& c : cases) {
        CBlemishTool tool;
        tool.m_blemishes = {good};
        const std::uint32_t length = c.length ? c.length : static_cast<std::uint32_t>(c.bytes.size());
        EXPECT_EQ(tool.LoadState(c.null ? nullptr : c.bytes.data(), length), c.answer) << c.name;
        EXPECT_EQ(tool.m_blemishes.size(), c.spots) << c.name;
        EXPECT_EQ(tool.m_size, c.size) << c.name;
        EXPECT_EQ(tool.m_opacity, c.opacity) << c.name;
        EXPECT_EQ(tool.m_selected, c.spots ? 0 : -1) << c.name;
    }
}

TEST_F(Blemish, LoadedSpotsAreBroughtIntoTheNextImageAndShowSelected)
{
    SetUpView();
    BLEMISH wild;
    wild.x = -40;
    wild.y = 9000;
    wild.sourceX = 5000;
    wild.sourceY = -3;
    wild.radius = 1e9;
    wild.opacity = 7;
    BLEMISH small = wild;
    small.radius = 0.5;
    small.opacity = -1;
    const std::vector<std::uint8_t> bytes = State(50, 100, 2, {wild, small});
    view->RemoveTool(&tool);
    ASSERT_EQ(tool.LoadState(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    view->AddTool(&tool); // the image is set for the tool
    ASSERT_EQ(tool.m_blemishInfo.size(), 2u);
    const BLEMISH& a = tool.m_blemishes[0];
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 599);
    EXPECT_EQ(a.sourceX, 999);
    EXPECT_EQ(a.sourceY, 0);
    EXPECT_DOUBLE_EQ(a.radius, 30.0);
    EXPECT_DOUBLE_EQ(a.opacity, 1.0);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[1].radius, 2.0);
    EXPECT_DOUBLE_EQ(tool.m_blemishes[1].opacity, 0.01);
    EXPECT_EQ(tool.m_blemishInfo[0].selected, 1);
    EXPECT_EQ(tool.m_blemishInfo[1].selected, 1);
    // Attaching keeps a copy of the list for the owner's comparison.
    EXPECT_EQ(tool.m_blemishesAtAttach.size(), 2u);
}

} // namespace
} // namespace viewtest
