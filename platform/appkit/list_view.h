// The standard list control "SysListView32" in its report view: a header of columns (text,
// width, alignment) over rows of texts, one per column, each row with a number of the
// caller's (item data). Rows are selected by the pointer and the keyboard, one at a time
// (LVS_SINGLESEL) or several; the selection mark is the row a Shift range starts from, the
// focused row the one the keyboard moves. The parent is told through WM_NOTIFY:
// LVN_ITEMCHANGED for every row whose selection or focus changed, LVN_KEYDOWN for each key
// the list takes (F2, Delete, ...), NM_RETURN and LVN_ITEMACTIVATE for Enter, NM_CLICK,
// NM_DBLCLK (with LVN_ITEMACTIVATE) and NM_RCLICK for the pointer, and LVN_INSERTITEM,
// LVN_DELETEITEM, LVN_DELETEALLITEMS as rows come and go.
//
// It draws in the system colours: the selection in the highlight colour while the list has
// the focus, in a quiet grey without it (LVS_SHOWSELALWAYS; otherwise not at all). Rows are
// as high as a line of the font with a little room; a column of the window colour fills what
// the columns leave. Drawing always goes through the window's back buffer, so double
// buffering (LVS_EX_DOUBLEBUFFER) is kept as a flag and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/control.h"

// Styles.
constexpr UINT LVS_REPORT = 0x0001;
constexpr UINT LVS_SINGLESEL = 0x0004;
constexpr UINT LVS_SHOWSELALWAYS = 0x0008;
constexpr UINT LVS_NOCOLUMNHEADER = 0x4000;
constexpr UINT LVS_NOSORTHEADER = 0x8000;

// Extended styles.
constexpr UINT LVS_EX_GRIDLINES = 0x00000001;
constexpr UINT LVS_EX_FULLROWSELECT = 0x00000020;
constexpr UINT LVS_EX_ONECLICKACTIVATE = 0x00000040;
constexpr UINT LVS_EX_TWOCLICKACTIVATE = 0x00000080;
constexpr UINT LVS_EX_DOUBLEBUFFER = 0x00010000;

// Row states.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// Which fields of an LVITEM or LVCOLUMN count.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// LVM_GETNEXTITEM flags.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// LVM_SETCOLUMNWIDTH widths: as wide as the column's texts, or (the last column) what the
// other columns leave of the list, at least the header's text.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// Messages. Texts travel as UTF-8 in the records below (lParam points to one).
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18; // lParam: LVHITTESTINFO*
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43; // wParam row (-1: all), lParam LVITEM*
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44; // wParam row, lParam mask
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54; // wParam mask (0: all), lParam styles
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_GETITEM = LVM_FIRST + 75;        // lParam LVITEM*
constexpr UINT LVM_SETITEM = LVM_FIRST + 76;        // lParam const LVITEM*
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 77;     // lParam const LVITEM*
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 95;      // wParam column, lParam LVCOLUMN*
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 96;      // wParam column, lParam const LVCOLUMN*
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 97;   // wParam column, lParam const LVCOLUMN*
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 115;   // wParam row, lParam LVITEM* (iSubItem)
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 116;   // wParam row, lParam const LVITEM*

// Notification codes (NMHDR::code).
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_INSERTITEM = static_cast<UINT>(-102);
constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
constexpr UINT LVN_DELETEALLITEMS = static_cast<UINT>(-104);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);
constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);

// Hit-test answers.
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEM = 0x000E;

namespace platform::appkit {

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    std::string text;
    LPARAM lParam = 0;
};

struct LVCOLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::string text;
};

struct LVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

// With LVN_ITEMCHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_ITEMACTIVATE
// and the pointer's NM_ codes (iItem -1: no row).
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0; // MK_SHIFT, MK_CONTROL of a pointer notification
};
using NMITEMACTIVATE = NMLISTVIEW;

struct NMLVKEYDOWN {
    NMHDR hdr;
    UINT wVKey = 0;
    UINT flags = 0;
};

// The class library's handle of a selected-row walk: 0 is past the end.
using POSITION = std::intptr_t;

class CListCtrl : public CControl {
public:
    bool Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id);

    UINT GetExtendedStyle() const { return static_cast<UINT>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    UINT SetExtendedStyle(UINT styles)
    {
        return static_cast<UINT>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles)));
    }

    // Columns. -1 on failure, else the new column's index.
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    bool DeleteColumn(int column) { return SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)) != 0; }
    int GetColumnWidth(int column) const
    {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
    }
    bool SetColumnWidth(int column, int width)
    {
        return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width) != 0;
    }
    int GetColumnCount() const;

    // Rows. InsertItem puts the row at the index (past the end: last) and gives where it
    // went, -1 on failure.
    int InsertItem(int index, const std::string& text);
    int InsertItem(int index, const std::string& text, LPARAM data);
    bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    bool SetItemText(int index, int column, const std::string& text);
    std::string GetItemText(int index, int column) const;
    bool SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index) const;

    // Selection and focus. SetItemState with index -1 sets every row.
    bool SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // The next row after `after` (-1: from the start) with every state of the flags.
    int GetNextItem(int after, UINT flags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(after), static_cast<LPARAM>(flags)));
    }
    POSITION GetFirstSelectedItemPosition() const { return GetNextItem(-1, LVNI_SELECTED) + 1; }
    // The row at the position; the position moves on to the next selected row (0 after the last).
    int GetNextSelectedItem(POSITION& position) const;
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int index)
    {
        return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(index)));
    }

    // Scrolling and places.
    bool EnsureVisible(int index) { return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index)) != 0; }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    // The row at a client point, -1 for none.
    int HitTest(POINT point) const;
    // The row's rectangle across the columns in client coordinates; false for no row.
    bool GetRowRect(int index, RECT& rect) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Column {
        std::string text;
        int format = LVCFMT_LEFT;
        int width = 0;
    };
    struct Row {
        std::vector<std::string> texts; // one per column, missing ones empty
        LPARAM data = 0;
        UINT state = 0;
    };
    // Where things are, worked out from the size, the font and the rows.
    struct Geometry {
        RECT inner;       // inside the border
        int header = 0;   // height of the header (0 without one)
        int row = 1;      // height of a row
        RECT rows;        // the area the rows scroll in (without the scroll bar)
        bool scrollBar = false;
        RECT track;       // the scroll bar's track (empty without one)
        RECT thumb;       // its thumb
        int perPage = 1;  // whole rows the area shows
    };
    Geometry Measure() const;
    HFONT Font() const;
    int Scale(int value) const;
    int MaxTop(const Geometry& g) const;
    void ScrollTo(int top);
    void ScrollIntoView(int index);
    int RowAt(POINT point, bool wholeRow) const;
    int TextWidth(const std::string& text) const;
    int AutoWidth(int column, bool header) const;

    // Sets the states under the mask of one row (telling the parent when they changed);
    // a row that takes the focus takes it from the others.
    void ChangeState(int index, UINT state, UINT mask);
    // The row alone selected (or, with toggle, its selection turned), focused and marked.
    void SelectOnly(int index);
    void SelectRange(int from, int to, bool keepOthers);
    void ClearSelection();
    void MoveFocusTo(int index, bool shift, bool control);
    void Notify(UINT code, int item = -1, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                POINT at = {}, UINT keyFlags = 0);
    LRESULT NotifyKey(UINT key);

    void OnButtonDown(UINT message, WPARAM keys, POINT at);
    void OnKeyDown(UINT key);
    void Paint();

    std::vector<Column> columns_;
    std::vector<Row> rows_;
    UINT exStyle_ = 0;
    int top_ = 0;    // the first row shown
    int mark_ = -1;  // the selection mark
    bool focused_ = false;
    // A drag of the scroll bar's thumb: where it was grabbed and the top row then.
    bool dragging_ = false;
    int dragStartY_ = 0;
    int dragStartTop_ = 0;
};

} // namespace platform::appkit
