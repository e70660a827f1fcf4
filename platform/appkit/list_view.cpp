#include "platform/appkit/list_view.h"

#include <algorithm>
#include <cmath>

#include "platform/window/control_paint.h"

namespace platform::appkit {

namespace {

// Colours of the light desktop scheme (0x00BBGGRR) beside the system ones.
constexpr std::uint32_t kSelectionWithoutFocus = 0xD9D9D9;
constexpr std::uint32_t kSelectedText = 0xFFFFFF;
constexpr std::uint32_t kHeaderLine = 0xE5E5E5;
constexpr std::uint32_t kFocusFrame = 0x5A5A5A;
constexpr std::uint32_t kTrack = 0xF0F0F0;
constexpr std::uint32_t kThumb = 0xC2C2C2;
// At 96 DPI: the room above and below a row's text, the room left and right of a cell's
// text, the scroll bar's width, and the rows a wheel notch scrolls.
constexpr int kRowPadding = 2;
constexpr int kCellPadding = 6;
constexpr int kScrollBarWidth = 12;
constexpr int kWheelRows = 3;

} // namespace

bool CListCtrl::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("SysListView32", CS_DBLCLKS, IDC_ARROW))
        return false;
    return CreateEx(0, "SysListView32", "", style, rect, parent ? parent->m_hWnd : 0, id);
}

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width)
{
    LVCOLUMN record;
    record.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
    record.text = heading;
    record.fmt = format;
    record.cx = width;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&record)));
}

int CListCtrl::GetColumnCount() const
{
    LVCOLUMN probe;
    int count = 0;
    while (SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&probe)))
        ++count;
    return count;
}

int CListCtrl::InsertItem(int index, const std::string& text)
{
    LVITEM record;
    record.mask = LVIF_TEXT;
    record.iItem = index;
    record.text = text;
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&record)));
}

int CListCtrl::InsertItem(int index, const std::string& text, LPARAM data)
{
    LVITEM record;
    record.mask = LVIF_TEXT | LVIF_PARAM;
    record.iItem = index;
    record.text = text;
    record.lParam = data;
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&record)));
}

bool CListCtrl::SetItemText(int index, int column, const std::string& text)
{
    LVITEM record;
    record.iSubItem = column;
    record.text = text;
    return SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record)) != 0;
}

std::string CListCtrl::GetItemText(int index, int column) const
{
    LVITEM record;
    record.iSubItem = column;
    SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record));
    return record.text;
}

bool CListCtrl::SetItemData(int index, LPARAM data)
{
    LVITEM record;
    record.mask = LVIF_PARAM;
    record.iItem = index;
    record.lParam = data;
    return SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

LPARAM CListCtrl::GetItemData(int index) const
{
    LVITEM record;
    record.mask = LVIF_PARAM;
    record.iItem = index;
    return SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&record)) ? record.lParam : 0;
}

bool CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEM record;
    record.state = state;
    record.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&record)) != 0;
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    const int index = static_cast<int>(position) - 1;
    position = GetNextItem(index, LVNI_SELECTED) + 1;
    return index;
}

int CListCtrl::HitTest(POINT point) const
{
    LVHITTESTINFO info;
    info.pt = point;
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

bool CListCtrl::GetRowRect(int index, RECT& rect) const
{
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return false;
    const Geometry g = Measure();
    const int top = g.rows.top + (index - top_) * g.row;
    rect = {g.rows.left, top, g.rows.right, top + g.row};
    return true;
}

HFONT CListCtrl::Font() const { return font_ ? font_ : GetDefaultFont(); }

int CListCtrl::Scale(int value) const
{
    return static_cast<int>(std::lround(value * double(GetDpiForWindow(m_hWnd)) / 96.0));
}

int CListCtrl::TextWidth(const std::string& text) const
{
    return static_cast<int>(std::ceil(ControlPainter::TextWidth(text, Font())));
}

CListCtrl::Geometry CListCtrl::Measure() const
{
    Geometry g;
    RECT client;
    GetClientRect(m_hWnd, client);
    const UINT style = GetStyle();
    g.inner = (style & WS_BORDER) ? InflateRect(client, -1, -1) : client;
    g.inner.right = std::max(g.inner.left, g.inner.right);
    g.inner.bottom = std::max(g.inner.top, g.inner.bottom);
    const int line = std::max(1, ControlPainter::LineHeight(Font()));
    g.row = line + 2 * Scale(kRowPadding);
    g.header = (style & LVS_NOCOLUMNHEADER) ? 0 : line + 2 * Scale(kRowPadding + 1);
    g.rows = {g.inner.left, std::min(g.inner.bottom, g.inner.top + g.header), g.inner.right, g.inner.bottom};
    g.perPage = std::max(1, (g.rows.bottom - g.rows.top) / g.row);
    g.scrollBar = static_cast<int>(rows_.size()) > g.perPage;
    if (g.scrollBar) {
        const int width = std::min(Scale(kScrollBarWidth), g.rows.right - g.rows.left);
        g.track = {g.rows.right - width, g.rows.top, g.rows.right, g.rows.bottom};
        g.rows.right = g.track.left;
        const int height = g.track.bottom - g.track.top;
        const int count = static_cast<int>(rows_.size());
        const int thumb = std::max(Scale(kScrollBarWidth), height * g.perPage / std::max(1, count));
        const int travel = std::max(0, height - thumb);
        const int maxTop = std::max(1, count - g.perPage);
        const int offset = travel * std::clamp(top_, 0, maxTop) / maxTop;
        g.thumb = {g.track.left, g.track.top + offset, g.track.right, g.track.top + offset + std::min(thumb, height)};
    }
    return g;
}

int CListCtrl::MaxTop(const Geometry& g) const { return std::max(0, static_cast<int>(rows_.size()) - g.perPage); }

void CListCtrl::ScrollTo(int top)
{
    top = std::clamp(top, 0, MaxTop(Measure()));
    if (top != top_) {
        top_ = top;
        InvalidateRect(m_hWnd, nullptr, false);
    }
}

void CListCtrl::ScrollIntoView(int index)
{
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    const Geometry g = Measure();
    if (index < top_)
        ScrollTo(index);
    else if (index >= top_ + g.perPage)
        ScrollTo(index - g.perPage + 1);
}

int CListCtrl::RowAt(POINT point, bool wholeRow) const
{
    const Geometry g = Measure();
    if (point.x < g.rows.left || point.x >= g.rows.right || point.y < g.rows.top || point.y >= g.rows.bottom)
        return -1;
    const int index = top_ + (point.y - g.rows.top) / g.row;
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return -1;
    if (!wholeRow) {
        // Without full-row selection only the first column's text takes the pointer.
        const std::string& text = rows_[static_cast<std::size_t>(index)].texts.empty()
                                      ? std::string()
                                      : rows_[static_cast<std::size_t>(index)].texts[0];
        const int first = columns_.empty() ? 0 : columns_[0].width;
        const int right = g.rows.left + std::min(first, TextWidth(text) + 2 * Scale(kCellPadding));
        if (point.x >= right)
            return -1;
    }
    return index;
}

int CListCtrl::AutoWidth(int column, bool header) const
{
    const auto at = static_cast<std::size_t>(column);
    int width = header ? TextWidth(columns_[at].text) : 0;
    for (const Row& row : rows_)
        if (at < row.texts.size())
            width = std::max(width, TextWidth(row.texts[at]));
    width += 2 * Scale(kCellPadding);
    if (header && at + 1 == columns_.size()) {
        // The last column takes what the others leave.
        const Geometry g = Measure();
        int others = 0;
        for (std::size_t i = 0; i + 1 < columns_.size(); ++i)
            others += columns_[i].width;
        width = std::max(width, (g.rows.right - g.rows.left) - others);
    }
    return width;
}

void CListCtrl::Notify(UINT code, int item, UINT newState, UINT oldState, UINT changed, POINT at, UINT keyFlags)
{
    const HWND parent = platform::GetParent(m_hWnd);
    if (!parent)
        return;
    NMLISTVIEW record;
    record.hdr = {m_hWnd, static_cast<std::uintptr_t>(GetDlgCtrlID()), code};
    record.iItem = item;
    record.uNewState = newState;
    record.uOldState = oldState;
    record.uChanged = changed;
    record.ptAction = at;
    record.uKeyFlags = keyFlags;
    if (item >= 0 && item < static_cast<int>(rows_.size()))
        record.lParam = rows_[static_cast<std::size_t>(item)].data;
    platform::SendMessage(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

LRESULT CListCtrl::NotifyKey(UINT key)
{
    const HWND parent = platform::GetParent(m_hWnd);
    if (!parent)
        return 0;
    NMLVKEYDOWN record;
    record.hdr = {m_hWnd, static_cast<std::uintptr_t>(GetDlgCtrlID()), LVN_KEYDOWN};
    record.wVKey = key;
    return platform::SendMessage(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void CListCtrl::ChangeState(int index, UINT state, UINT mask)
{
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return;
    mask &= LVIS_SELECTED | LVIS_FOCUSED;
    const UINT old = rows_[static_cast<std::size_t>(index)].state;
    const UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return;
    // One row alone holds the focus, and one the selection of a single-selection list.
    const UINT exclusive = (now & ~old) & (LVIS_FOCUSED | ((GetStyle() & LVS_SINGLESEL) ? LVIS_SELECTED : 0));
    if (exclusive)
        for (int other = 0; other < static_cast<int>(rows_.size()); ++other)
            if (other != index)
                ChangeState(other, 0, exclusive);
    if (index >= static_cast<int>(rows_.size())) // the parent took rows away meanwhile
        return;
    rows_[static_cast<std::size_t>(index)].state = now;
    InvalidateRect(m_hWnd, nullptr, false);
    Notify(LVN_ITEMCHANGED, index, now, old, LVIF_STATE);
}

void CListCtrl::SelectOnly(int index)
{
    for (int other = 0; other < static_cast<int>(rows_.size()); ++other)
        if (other != index)
            ChangeState(other, 0, LVIS_SELECTED);
    ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    mark_ = index;
}

void CListCtrl::ClearSelection()
{
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        ChangeState(i, 0, LVIS_SELECTED);
}

void CListCtrl::SelectRange(int from, int to, bool keepOthers)
{
    const int low = std::min(from, to), high = std::max(from, to);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (i >= low && i <= high)
            ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers)
            ChangeState(i, 0, LVIS_SELECTED);
    }
}

void CListCtrl::MoveFocusTo(int index, bool shift, bool control)
{
    const int count = static_cast<int>(rows_.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    const bool multiple = !(GetStyle() & LVS_SINGLESEL);
    if (multiple && shift) {
        const int anchor = mark_ >= 0 && mark_ < count ? mark_ : index;
        SelectRange(anchor, index, control);
        ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
        mark_ = anchor;
    } else if (multiple && control) {
        ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(index);
    }
    ScrollIntoView(index);
}

void CListCtrl::OnKeyDown(UINT key)
{
    NotifyKey(key);
    if (!m_hWnd)
        return;
    const int count = static_cast<int>(rows_.size());
    const int focus = GetNextItem(-1, LVNI_FOCUSED);
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    const int page = std::max(1, Measure().perPage - 1);
    switch (key) {
    case VK_UP: MoveFocusTo(focus < 0 ? 0 : focus - 1, shift, control); break;
    case VK_DOWN: MoveFocusTo(focus < 0 ? 0 : focus + 1, shift, control); break;
    case VK_HOME: MoveFocusTo(0, shift, control); break;
    case VK_END: MoveFocusTo(count - 1, shift, control); break;
    case VK_PRIOR: MoveFocusTo(focus < 0 ? 0 : focus - page, shift, control); break;
    case VK_NEXT: MoveFocusTo(focus < 0 ? 0 : focus + page, shift, control); break;
    case VK_SPACE:
        if (focus < 0)
            break;
        if (control && !(GetStyle() & LVS_SINGLESEL)) {
            const bool selected = rows_[static_cast<std::size_t>(focus)].state & LVIS_SELECTED;
            ChangeState(focus, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            mark_ = focus;
        } else {
            ChangeState(focus, LVIS_SELECTED, LVIS_SELECTED);
            mark_ = focus;
        }
        break;
    case 'A':
        if (control && !(GetStyle() & LVS_SINGLESEL))
            for (int i = 0; i < count; ++i)
                ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
        break;
    case VK_RETURN:
        Notify(NM_RETURN);
        if (m_hWnd && focus >= 0 && focus < static_cast<int>(rows_.size()))
            Notify(LVN_ITEMACTIVATE, focus);
        break;
    default: break;
    }
}

void CListCtrl::OnButtonDown(UINT message, WPARAM keys, POINT at)
{
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    const Geometry g = Measure();
    if (g.scrollBar && at.x >= g.track.left && at.x < g.track.right && at.y >= g.track.top && at.y < g.track.bottom) {
        if (message == WM_RBUTTONDOWN)
            return;
        if (at.y < g.thumb.top) {
            ScrollTo(top_ - g.perPage);
        } else if (at.y >= g.thumb.bottom) {
            ScrollTo(top_ + g.perPage);
        } else {
            dragging_ = true;
            dragStartY_ = at.y;
            dragStartTop_ = top_;
            SetCapture(m_hWnd);
        }
        return;
    }
    const int hit = RowAt(at, exStyle_ & LVS_EX_FULLROWSELECT);
    const bool multiple = !(GetStyle() & LVS_SINGLESEL);
    const bool shift = keys & MK_SHIFT, control = keys & MK_CONTROL;
    const UINT keyFlags = (shift ? MK_SHIFT : 0) | (control ? MK_CONTROL : 0);
    if (message == WM_RBUTTONDOWN) {
        if (hit >= 0 && !(rows_[static_cast<std::size_t>(hit)].state & LVIS_SELECTED))
            SelectOnly(hit);
        else if (hit < 0 && multiple)
            ClearSelection();
        Notify(NM_RCLICK, hit, 0, 0, 0, at, keyFlags);
        return;
    }
    if (hit < 0) {
        if (multiple && !shift && !control)
            ClearSelection();
    } else if (multiple && control) {
        const bool selected = rows_[static_cast<std::size_t>(hit)].state & LVIS_SELECTED;
        ChangeState(hit, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        mark_ = hit;
    } else if (multiple && shift) {
        MoveFocusTo(hit, true, false);
    } else {
        SelectOnly(hit);
    }
    if (hit >= 0 && m_hWnd)
        ScrollIntoView(hit);
    if (!m_hWnd)
        return;
    if (message == WM_LBUTTONDBLCLK) {
        Notify(NM_DBLCLK, hit, 0, 0, 0, at, keyFlags);
        if (m_hWnd && hit >= 0 && hit < static_cast<int>(rows_.size()))
            Notify(LVN_ITEMACTIVATE, hit, 0, 0, 0, at, keyFlags);
    } else {
        Notify(NM_CLICK, hit, 0, 0, 0, at, keyFlags);
    }
}

void CListCtrl::Paint()
{
    ControlPainter painter(m_hWnd);
    const RECT client = painter.Client();
    const UINT style = GetStyle();
    const bool enabled = IsWindowEnabled(m_hWnd);
    painter.Fill(client, GetSysColor(COLOR_WINDOW));
    if (style & WS_BORDER)
        painter.Frame(client, GetSysColor(COLOR_BTNSHADOW));
    const Geometry g = Measure();
    const HFONT font = Font();
    const int pad = Scale(kCellPadding);
    const std::uint32_t textColor = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const auto cellText = [&](const std::string& text, RECT box, int format, std::uint32_t color) {
        ControlText how;
        how.align = format == LVCFMT_RIGHT    ? gfx::TextAlignment::Trailing
                    : format == LVCFMT_CENTER ? gfx::TextAlignment::Center
                                              : gfx::TextAlignment::Leading;
        how.ellipsis = true;
        box.left += pad;
        box.right -= pad;
        painter.Text(text, box, font, color, how);
    };

    if (g.header > 0) {
        int x = g.inner.left;
        const RECT header{g.inner.left, g.inner.top, g.inner.right, g.rows.top};
        for (const Column& column : columns_) {
            const RECT cell{x, header.top, std::min(x + column.width, header.right), header.bottom - 1};
            if (cell.right > cell.left) {
                cellText(column.text, cell, column.format, textColor);
                painter.Fill({cell.right - 1, cell.top, cell.right, cell.bottom}, kHeaderLine);
            }
            x += column.width;
        }
        painter.Fill({header.left, header.bottom - 1, header.right, header.bottom}, kHeaderLine);
    }

    int total = 0;
    for (const Column& column : columns_)
        total += column.width;
    const bool fullRow = exStyle_ & LVS_EX_FULLROWSELECT;
    const bool showSelection = focused_ || (style & LVS_SHOWSELALWAYS);
    for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
        const int top = g.rows.top + (i - top_) * g.row;
        if (top >= g.rows.bottom)
            break;
        const Row& row = rows_[static_cast<std::size_t>(i)];
        const RECT line{g.rows.left, top, std::min(g.rows.right, g.rows.left + total), std::min(top + g.row, g.rows.bottom)};
        const bool selected = (row.state & LVIS_SELECTED) && showSelection;
        RECT mark = line;
        if (!fullRow) {
            const std::string first = row.texts.empty() ? std::string() : row.texts[0];
            const int firstWidth = columns_.empty() ? 0 : columns_[0].width;
            mark.right = std::min(line.left + firstWidth, line.left + TextWidth(first) + 2 * pad);
        }
        if (selected)
            painter.Fill(mark, focused_ && enabled ? GetSysColor(COLOR_HIGHLIGHT) : kSelectionWithoutFocus);
        int x = g.rows.left;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const RECT cell{x, line.top, std::min(x + columns_[c].width, g.rows.right), line.bottom};
            x += columns_[c].width;
            if (cell.right <= cell.left || c >= row.texts.size())
                continue;
            const bool inMark = selected && (fullRow || c == 0);
            cellText(row.texts[c], cell, columns_[c].format,
                     inMark && focused_ && enabled ? kSelectedText : textColor);
        }
        if (focused_ && (row.state & LVIS_FOCUSED))
            painter.Frame(mark, kFocusFrame);
    }

    if (g.scrollBar) {
        painter.Fill(g.track, kTrack);
        painter.Fill(InflateRect(g.thumb, -Scale(2), 0), kThumb);
    }
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(rows_.size());
    const auto valid = [&](std::intptr_t index) { return index >= 0 && index < count; };
    switch (message) {
    case WM_GETDLGCODE:
        // Enter is the list's while it has the focus (the dialog's default button does not
        // take it); Tab and Escape stay the dialog's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(exStyle_);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const UINT old = exStyle_;
        const UINT mask = wParam ? static_cast<UINT>(wParam) : ~0u;
        exStyle_ = (exStyle_ & ~mask) | (static_cast<UINT>(lParam) & mask);
        InvalidateRect(m_hWnd, nullptr, false);
        return static_cast<LRESULT>(old);
    }
    case LVM_INSERTCOLUMN: {
        const auto* record = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!record)
            return -1;
        Column column;
        if (record->mask & LVCF_TEXT)
            column.text = record->text;
        if (record->mask & LVCF_FMT)
            column.format = record->fmt & 3;
        const auto at = std::min(static_cast<std::size_t>(std::max<std::intptr_t>(0, static_cast<std::intptr_t>(wParam))),
                                 columns_.size());
        columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), column);
        for (Row& row : rows_)
            if (at < row.texts.size())
                row.texts.insert(row.texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
        columns_[at].width = (record->mask & LVCF_WIDTH) ? std::max(0, record->cx) : AutoWidth(static_cast<int>(at), false);
        InvalidateRect(m_hWnd, nullptr, false);
        return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN: {
        if (static_cast<std::size_t>(wParam) >= columns_.size())
            return 0;
        columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(wParam));
        for (Row& row : rows_)
            if (wParam < row.texts.size())
                row.texts.erase(row.texts.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(m_hWnd, nullptr, false);
        return 1;
    }
    case LVM_GETCOLUMN: {
        auto* record = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!record || static_cast<std::size_t>(wParam) >= columns_.size())
            return 0;
        const Column& column = columns_[wParam];
        record->text = column.text;
        record->fmt = column.format;
        record->cx = column.width;
        return 1;
    }
    case LVM_SETCOLUMN: {
        const auto* record = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!record || static_cast<std::size_t>(wParam) >= columns_.size())
            return 0;
        Column& column = columns_[wParam];
        if (record->mask & LVCF_TEXT)
            column.text = record->text;
        if (record->mask & LVCF_FMT)
            column.format = record->fmt & 3;
        if (record->mask & LVCF_WIDTH)
            column.width = std::max(0, record->cx);
        InvalidateRect(m_hWnd, nullptr, false);
        return 1;
    }
    case LVM_GETCOLUMNWIDTH:
        return static_cast<std::size_t>(wParam) < columns_.size() ? columns_[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (static_cast<std::size_t>(wParam) >= columns_.size())
            return 0;
        const int width = static_cast<int>(lParam);
        columns_[wParam].width = width == LVSCW_AUTOSIZE            ? AutoWidth(static_cast<int>(wParam), false)
                                 : width == LVSCW_AUTOSIZE_USEHEADER ? AutoWidth(static_cast<int>(wParam), true)
                                                                     : std::max(0, width);
        InvalidateRect(m_hWnd, nullptr, false);
        return 1;
    }
    case LVM_GETITEMCOUNT: return count;
    case LVM_INSERTITEM: {
        const auto* record = reinterpret_cast<const LVITEM*>(lParam);
        if (!record)
            return -1;
        const int at = std::clamp(record->iItem, 0, count);
        Row row;
        row.texts.assign(std::max<std::size_t>(1, columns_.size()), std::string());
        if (record->mask & LVIF_TEXT)
            row.texts[0] = record->text;
        if (record->mask & LVIF_PARAM)
            row.data = record->lParam;
        rows_.insert(rows_.begin() + at, row);
        if (mark_ >= at)
            ++mark_;
        InvalidateRect(m_hWnd, nullptr, false);
        Notify(LVN_INSERTITEM, at);
        if (m_hWnd && (record->mask & LVIF_STATE))
            ChangeState(at, record->state, record->stateMask);
        return at;
    }
    case LVM_DELETEITEM: {
        if (!valid(static_cast<std::intptr_t>(wParam)))
            return 0;
        const int at = static_cast<int>(wParam);
        Notify(LVN_DELETEITEM, at);
        if (!m_hWnd || at >= static_cast<int>(rows_.size()))
            return 0;
        rows_.erase(rows_.begin() + at);
        if (mark_ == at)
            mark_ = -1;
        else if (mark_ > at)
            --mark_;
        top_ = std::clamp(top_, 0, MaxTop(Measure()));
        InvalidateRect(m_hWnd, nullptr, false);
        return 1;
    }
    case LVM_DELETEALLITEMS:
        Notify(LVN_DELETEALLITEMS);
        if (!m_hWnd)
            return 0;
        rows_.clear();
        mark_ = -1;
        top_ = 0;
        InvalidateRect(m_hWnd, nullptr, false);
        return 1;
    case LVM_GETITEM: {
        auto* record = reinterpret_cast<LVITEM*>(lParam);
        if (!record || !valid(record->iItem))
            return 0;
        const Row& row = rows_[static_cast<std::size_t>(record->iItem)];
        if (record->mask & LVIF_TEXT)
            record->text = static_cast<std::size_t>(record->iSubItem) < row.texts.size() && record->iSubItem >= 0
                               ? row.texts[static_cast<std::size_t>(record->iSubItem)]
                               : std::string();
        if (record->mask & LVIF_PARAM)
            record->lParam = row.data;
        if (record->mask & LVIF_STATE)
            record->state = row.state & record->stateMask;
        return 1;
    }
    case LVM_SETITEM: {
        const auto* record = reinterpret_cast<const LVITEM*>(lParam);
        if (!record || !valid(record->iItem))
            return 0;
        Row& row = rows_[static_cast<std::size_t>(record->iItem)];
        if ((record->mask & LVIF_TEXT) && record->iSubItem >= 0) {
            const auto column = static_cast<std::size_t>(record->iSubItem);
            if (column >= std::max<std::size_t>(1, columns_.size()))
                return 0;
            if (column >= row.texts.size())
                row.texts.resize(column + 1);
            row.texts[column] = record->text;
        }
        if (record->mask & LVIF_PARAM)
            row.data = record->lParam;
        InvalidateRect(m_hWnd, nullptr, false);
        if (record->mask & LVIF_STATE)
            ChangeState(record->iItem, record->state, record->stateMask);
        return 1;
    }
    case LVM_GETITEMTEXT: {
        auto* record = reinterpret_cast<LVITEM*>(lParam);
        if (!record)
            return 0;
        record->text.clear();
        if (!valid(static_cast<std::intptr_t>(wParam)) || record->iSubItem < 0)
            return 0;
        const Row& row = rows_[wParam];
        if (static_cast<std::size_t>(record->iSubItem) < row.texts.size())
            record->text = row.texts[static_cast<std::size_t>(record->iSubItem)];
        return static_cast<LRESULT>(record->text.size());
    }
    case LVM_SETITEMTEXT: {
        const auto* source = reinterpret_cast<const LVITEM*>(lParam);
        if (!source)
            return 0;
        LVITEM record = *source;
        record.mask = LVIF_TEXT;
        record.iItem = static_cast<int>(static_cast<std::intptr_t>(wParam));
        return WindowProc(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&record));
    }
    case LVM_SETITEMSTATE: {
        const auto* record = reinterpret_cast<const LVITEM*>(lParam);
        if (!record)
            return 0;
        const auto index = static_cast<std::intptr_t>(wParam);
        if (index == -1) {
            for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
                ChangeState(i, record->state, record->stateMask);
            return 1;
        }
        if (!valid(index))
            return 0;
        ChangeState(static_cast<int>(index), record->state, record->stateMask);
        return 1;
    }
    case LVM_GETITEMSTATE:
        return valid(static_cast<std::intptr_t>(wParam)) ? static_cast<LRESULT>(rows_[wParam].state & static_cast<UINT>(lParam))
                                                         : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.state & LVIS_SELECTED; });
    case LVM_GETNEXTITEM: {
        const UINT want = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
        for (int i = std::max(0, static_cast<int>(static_cast<std::intptr_t>(wParam)) + 1); i < count; ++i)
            if ((rows_[static_cast<std::size_t>(i)].state & want) == want)
                return i;
        return -1;
    }
    case LVM_GETSELECTIONMARK: return mark_;
    case LVM_SETSELECTIONMARK: {
        const int old = mark_;
        mark_ = valid(lParam) ? static_cast<int>(lParam) : -1;
        return old;
    }
    case LVM_ENSUREVISIBLE:
        if (!valid(static_cast<std::intptr_t>(wParam)))
            return 0;
        ScrollIntoView(static_cast<int>(wParam));
        return 1;
    case LVM_GETTOPINDEX: return top_;
    case LVM_GETCOUNTPERPAGE: return Measure().perPage;
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->iItem = RowAt(info->pt, exStyle_ & LVS_EX_FULLROWSELECT);
        info->flags = info->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
        return info->iItem;
    }
    case WM_SIZE:
        top_ = std::clamp(top_, 0, MaxTop(Measure()));
        InvalidateRect(m_hWnd, nullptr, false);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        InvalidateRect(m_hWnd, nullptr, false);
        Notify(focused_ ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        OnButtonDown(message, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_ && GetCapture() == m_hWnd) {
            const Geometry g = Measure();
            const int travel = (g.track.bottom - g.track.top) - (g.thumb.bottom - g.thumb.top);
            if (travel > 0)
                ScrollTo(dragStartTop_ +
                         static_cast<int>(std::lround(double(GET_Y_LPARAM(lParam) - dragStartY_) * MaxTop(g) / travel)));
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_ && GetCapture() == m_hWnd)
            ReleaseCapture();
        dragging_ = false;
        return 0;
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_MOUSEWHEEL: {
        const int notches = static_cast<std::int16_t>(HIWORD(wParam)) / WHEEL_DELTA;
        ScrollTo(top_ - notches * kWheelRows);
        return 0;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY: // the object may make another list
        columns_.clear();
        rows_.clear();
        exStyle_ = 0;
        top_ = 0;
        mark_ = -1;
        focused_ = dragging_ = false;
        break;
    default: break;
    }
    return CControl::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
