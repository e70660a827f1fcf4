// The report-style list control: its columns and rows, selection by pointer and keyboard
// with what the parent is told, scrolling, and the colours of the selection with and
// without the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/list_view.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window_buffer.h"

namespace {

using platform::appkit::CListCtrl;
using platform::appkit::CWnd;
using platform::appkit::NMLISTVIEW;
using platform::appkit::NMLVKEYDOWN;
using platform::appkit::NMHDR;

struct Told {
    UINT code = 0;
    int item = -1;
    UINT newState = 0, oldState = 0;
    UINT key = 0;
    LPARAM data = 0;
};

// The list's parent: keeps every WM_NOTIFY it gets.
class Parent : public CWnd {
public:
    bool Make()
    {
        return platform::appkit::RegisterWndClass("ListViewTestParent", 0, IDC_ARROW) &&
               CreateEx(0, "ListViewTestParent", "", WS_VISIBLE | WS_POPUP, {100, 100, 420, 340}, 0, 0);
    }
    std::vector<Told> told;
    // Codes only, leaving out focus changes.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Told& t : told)
            if (t.code != NM_SETFOCUS && t.code != NM_KILLFOCUS)
                codes.push_back(t.code);
        return codes;
    }
    // The rows that changed state, with their new selection, in order.
    std::vector<std::pair<int, bool>> Changes() const
    {
        std::vector<std::pair<int, bool>> changes;
        for (const Told& t : told)
            if (t.code == LVN_ITEMCHANGED && ((t.newState ^ t.oldState) & LVIS_SELECTED))
                changes.emplace_back(t.item, (t.newState & LVIS_SELECTED) != 0);
        return changes;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            Told t;
            t.code = header->code;
            if (header->code == LVN_KEYDOWN) {
                t.key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
            } else {
                const auto* record = reinterpret_cast<const NMLISTVIEW*>(lParam);
                t.item = record->iItem;
                t.newState = record->uNewState;
                t.oldState = record->uOldState;
                t.data = record->lParam;
            }
            told.push_back(t);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

constexpr std::intptr_t kListId = 1001;
constexpr RECT kListRect{10, 10, 210, 210};

class ListView : public ::testing::Test {
protected:
    using PointerButton = platform::PointerButton;

    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(parent.Make());
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    void Make(UINT style, int rows, UINT exStyle = LVS_EX_FULLROWSELECT)
    {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | style, kListRect, &parent,
                                kListId));
        list.SetExtendedStyle(exStyle | LVS_EX_DOUBLEBUFFER);
        list.InsertColumn(0, "*", LVCFMT_LEFT, 20);
        list.InsertColumn(1, "Presets");
        list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        for (int i = 0; i < rows; ++i) {
            list.InsertItem(i, "", 100 + i);
            list.SetItemText(i, 1, "Preset " + std::to_string(i));
        }
        platform::SetFocus(list.m_hWnd);
        platform::appkit::PumpPendingMessages();
        parent.told.clear();
    }
    // A click in the middle of a row (screen coordinates), with keys held.
    void Click(int row, std::vector<UINT> keys = {}, PointerButton button = PointerButton::Left)
    {
        RECT rect;
        ASSERT_TRUE(list.GetRowRect(row, rect));
        POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        platform::ClientToScreen(list.m_hWnd, at);
        for (UINT key : keys)
            platform::InputKey(key, true, time_);
        platform::InputPointer(button, true, at, time_);
        platform::InputPointer(button, false, at, time_);
        for (UINT key : keys)
            platform::InputKey(key, false, time_);
        time_ += 1000; // no double click unless asked
        platform::appkit::PumpPendingMessages();
    }
    void DoubleClick(int row)
    {
        RECT rect;
        ASSERT_TRUE(list.GetRowRect(row, rect));
        POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        platform::ClientToScreen(list.m_hWnd, at);
        for (int i = 0; i < 2; ++i) {
            platform::InputPointer(PointerButton::Left, true, at, time_);
            platform::InputPointer(PointerButton::Left, false, at, time_ + 10);
            time_ += 50;
        }
        time_ += 1000;
        platform::appkit::PumpPendingMessages();
    }
    void Key(UINT key, std::vector<UINT> held = {})
    {
        for (UINT k : held)
            platform::InputKey(k, true, time_);
        platform::InputKey(key, true, time_);
        platform::InputKey(key, false, time_);
        for (UINT k : held)
            platform::InputKey(k, false, time_);
        platform::appkit::PumpPendingMessages();
    }
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (platform::appkit::POSITION at = list.GetFirstSelectedItemPosition(); at;)
            rows.push_back(list.GetNextSelectedItem(at));
        return rows;
    }
    std::uint32_t RowPixel(int row)
    {
        RECT rect;
        EXPECT_TRUE(list.GetRowRect(row, rect));
        POINT at{rect.right - 4, rect.top + 1};
        platform::ClientToScreen(list.m_hWnd, at);
        platform::ScreenToClient(parent.m_hWnd, at);
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(parent.m_hWnd, at.x, at.y, bgra));
        return bgra & 0xFFFFFF;
    }
    Parent parent;
    CListCtrl list;
    std::int64_t time_ = 10000;
};

// 0x00BBGGRR system colour as the back buffer's 0x00RRGGBB.
std::uint32_t AsPixel(std::uint32_t colorref)
{
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

TEST_F(ListView, RowsAndColumnsHoldTheirTextsAndDataWhereverTheyAreInserted)
{
    Make(0, 0);
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(0), 20);
    EXPECT_EQ(list.GetColumnWidth(1), 200 - 2 - 20); // the rest inside the border

    EXPECT_EQ(list.InsertItem(0, "b", 2), 0);
    EXPECT_EQ(list.InsertItem(99, "c", 3), 1); // past the end: last
    EXPECT_EQ(list.InsertItem(0, "a", 1), 0);
    EXPECT_TRUE(list.SetItemText(2, 1, "third"));
    EXPECT_FALSE(list.SetItemText(2, 2, "no such column"));
    EXPECT_FALSE(list.SetItemText(3, 0, "no such row"));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "a");
    EXPECT_EQ(list.GetItemText(2, 0), "c");
    EXPECT_EQ(list.GetItemText(2, 1), "third");
    EXPECT_EQ(list.GetItemText(1, 1), "");
    EXPECT_EQ(list.GetItemData(1), 2);
    EXPECT_TRUE(list.SetItemData(1, 42));
    EXPECT_EQ(list.GetItemData(1), 42);

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(list.GetItemText(0, 0), "b");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ((std::vector<UINT>{LVN_INSERTITEM, LVN_INSERTITEM, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS}),
              parent.Codes());
    EXPECT_EQ(parent.told[3].data, 1); // the deleted row's data goes with the notification
}

struct SelectionCase {
    const char* name;
    UINT style;
    // Clicks on rows (with Ctrl or Shift held) then the rows selected.
    std::vector<std::pair<int, UINT>> clicks;
    std::vector<int> selected;
    int mark;
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class ListViewSelection : public ListView, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ListViewSelection, PointerSelectsAsTheStyleAllows)
{
    const SelectionCase& c = GetParam();
    Make(c.style, 6);
    for (const auto& [row, key] : c.clicks)
        Click(row, key ? std::vector<UINT>{key} : std::vector<UINT>{});
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(static_cast<int>(list.GetSelectedCount()), static_cast<int>(c.selected.size()));
    EXPECT_EQ(list.GetSelectionMark(), c.mark);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.clicks.back().first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewSelection,
    ::testing::Values(SelectionCase{"OneClickOneRow", 0, {{1, 0}, {3, 0}}, {3}, 3},
                      SelectionCase{"ControlAdds", 0, {{1, 0}, {3, VK_CONTROL}, {4, VK_CONTROL}}, {1, 3, 4}, 4},
                      SelectionCase{"ControlTakesAway", 0, {{1, 0}, {3, VK_CONTROL}, {1, VK_CONTROL}}, {3}, 1},
                      SelectionCase{"ShiftRangeFromTheMark", 0, {{4, 0}, {1, VK_SHIFT}}, {1, 2, 3, 4}, 4},
                      SelectionCase{"ShiftAgainMovesTheRangeEnd", 0, {{2, 0}, {5, VK_SHIFT}, {3, VK_SHIFT}}, {2, 3}, 2},
                      SelectionCase{"SingleIgnoresControl", LVS_SINGLESEL, {{1, 0}, {3, VK_CONTROL}}, {3}, 3},
                      SelectionCase{"SingleIgnoresShift", LVS_SINGLESEL, {{1, 0}, {4, VK_SHIFT}}, {4}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListView, TheParentIsToldOfEachChangeAndOfTheKeysClicksAndActivations)
{
    Make(0, 4);
    Click(1);
    Click(2, {VK_CONTROL});
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}, {2, true}}), parent.Changes());
    parent.told.clear();
    Click(3); // 1 and 2 lose the selection before 3 takes it
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}}), parent.Changes());
    EXPECT_EQ(parent.Codes().back(), NM_CLICK);

    parent.told.clear();
    Key(VK_F2);
    Key(VK_DELETE);
    Key(VK_RETURN);
    DoubleClick(0);
    std::vector<UINT> expected{LVN_KEYDOWN, LVN_KEYDOWN, LVN_KEYDOWN, NM_RETURN, LVN_ITEMACTIVATE};
    std::vector<UINT> codes = parent.Codes();
    ASSERT_GE(codes.size(), expected.size());
    EXPECT_EQ(std::vector<UINT>(codes.begin(), codes.begin() + 5), expected);
    EXPECT_EQ(parent.told[0].key, VK_F2);
    EXPECT_EQ(parent.told[1].key, VK_DELETE);
    // The double click: the first press selects and clicks, the second tells both.
    EXPECT_EQ(codes[codes.size() - 2], NM_DBLCLK);
    EXPECT_EQ(codes.back(), LVN_ITEMACTIVATE);
    EXPECT_EQ(parent.told.back().item, 0);
    EXPECT_EQ(parent.told.back().data, 100);
    EXPECT_EQ(Selected(), std::vector<int>{0});

    // Enter belongs to the list inside a dialog; Tab and Escape do not.
    EXPECT_NE(list.SendMessage(WM_GETDLGCODE, VK_RETURN) & DLGC_WANTALLKEYS, 0);
    EXPECT_EQ(list.SendMessage(WM_GETDLGCODE, VK_ESCAPE) & DLGC_WANTALLKEYS, 0);
}

TEST_F(ListView, KeysMoveTheFocusAndTheSelectionWithItAndExtendItWithShift)
{
    Make(0, 30);
    Key(VK_DOWN); // nothing focused yet: the first row
    EXPECT_EQ(Selected(), std::vector<int>{0});
    Key(VK_DOWN);
    Key(VK_DOWN, {VK_SHIFT});
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetSelectionMark(), 1);
    Key(VK_DOWN, {VK_CONTROL}); // the focus alone moves
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 4);
    Key(VK_SPACE, {VK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    Key('A', {VK_CONTROL});
    EXPECT_EQ(static_cast<int>(list.GetSelectedCount()), 30);

    Key(VK_END);
    EXPECT_EQ(Selected(), std::vector<int>{29});
    const int top = list.GetTopIndex();
    EXPECT_GT(top, 0);
    EXPECT_EQ(top + list.GetCountPerPage(), 30); // the last row just shows
    Key(VK_HOME);
    EXPECT_EQ(list.GetTopIndex(), 0);

    // Deleting rows below the page pulls the top back.
    EXPECT_TRUE(list.EnsureVisible(29));
    while (list.GetItemCount() > 3)
        list.DeleteItem(list.GetItemCount() - 1);
    EXPECT_EQ(list.GetTopIndex(), 0);
    list.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELPARAM(0, static_cast<std::uint16_t>(-WHEEL_DELTA))), 0);
    EXPECT_EQ(list.GetTopIndex(), 0); // nothing to scroll
}

TEST_F(ListView, SetItemStateSelectsFromCodeAndSingleSelectionKeepsOneRow)
{
    Make(LVS_SINGLESEL, 3);
    EXPECT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_FALSE(list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_EQ(list.GetItemState(2, LVIS_FOCUSED | LVIS_SELECTED), LVIS_FOCUSED);
}

TEST_F(ListView, TheSelectionShowsInTheHighlightWithTheFocusAndGreyWithoutIt)
{
    for (const bool always : {true, false}) {
        SCOPED_TRACE(always);
        Make(always ? LVS_SHOWSELALWAYS : 0, 3);
        Click(1);
        EXPECT_EQ(RowPixel(1), AsPixel(platform::GetSysColor(COLOR_HIGHLIGHT)));
        EXPECT_EQ(RowPixel(0), AsPixel(platform::GetSysColor(COLOR_WINDOW)));
        platform::SetFocus(parent.m_hWnd);
        platform::appkit::PumpPendingMessages();
        EXPECT_EQ(RowPixel(1), always ? 0xD9D9D9u : AsPixel(platform::GetSysColor(COLOR_WINDOW)));
        list.DestroyWindow();
    }
}

TEST_F(ListView, WithoutFullRowSelectionOnlyTheFirstColumnTakesTheClick)
{
    Make(0, 3, 0);
    Click(1); // the middle of the row is in the second column
    EXPECT_TRUE(Selected().empty());
    RECT rect;
    ASSERT_TRUE(list.GetRowRect(1, rect));
    EXPECT_EQ(list.HitTest({rect.left + 3, rect.top + 2}), 1);
    EXPECT_EQ(list.HitTest({rect.left + 100, rect.top + 2}), -1);
}

} // namespace
