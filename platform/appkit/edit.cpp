#include "platform/appkit/edit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/system/code_pages.h"
#include "platform/window/clipboard.h"
#include "platform/window/control_paint.h"
#include "platform/window/key_names.h"

namespace platform::appkit {

namespace {

// Room between the edit's edge and its text.
constexpr int kMargin = 2;

bool Continues(const std::string& text, std::size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The character boundaries before and after an offset.
std::size_t PreviousBoundary(const std::string& text, std::size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && Continues(text, at))
        --at;
    return at;
}

std::size_t NextBoundary(const std::string& text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (Continues(text, at))
        ++at;
    return at;
}

std::string& PasteCutNotice()
{
    static std::string text = "The text was too long: only its first %s characters were pasted.";
    return text;
}

std::size_t CharacterCount(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A character an edit holds: any but the control characters, the surrogates' code points
// and those beyond Unicode.
bool IsTextCharacter(char32_t c)
{
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

} // namespace

EditClipboardKey ClipboardKeyOf(UINT key)
{
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case 'C': return control ? EditClipboardKey::Copy : EditClipboardKey::None;
    case 'X': return control ? EditClipboardKey::Cut : EditClipboardKey::None;
    case 'V': return control ? EditClipboardKey::Paste : EditClipboardKey::None;
    case VK_INSERT:
        return control ? EditClipboardKey::Copy : shift ? EditClipboardKey::Paste : EditClipboardKey::None;
    case VK_DELETE: return shift && !control ? EditClipboardKey::Cut : EditClipboardKey::None;
    default: return EditClipboardKey::None;
    }
}

std::string PastedText(const std::string& clipboard, bool multiLine)
{
    std::string out;
    out.reserve(clipboard.size());
    for (std::size_t pos = 0; pos < clipboard.size();) {
        char32_t c = 0;
        if (!DecodeUtf8Strict(clipboard, pos, c))
            c = 0xFFFD;
        if (c == '\r' || c == '\n') {
            if (!multiLine)
                break;
            if (c == '\r' && pos < clipboard.size() && clipboard[pos] == '\n')
                ++pos;
            out += '\n';
        } else if (c == '\t') {
            out += ' ';
        } else if (IsTextCharacter(c)) {
            AppendUtf8(out, c);
        }
    }
    return out;
}

void SetPasteCutNotice(const std::string& text) { PasteCutNotice() = text; }

bool CEdit::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!RegisterWndClass("Edit", CS_DBLCLKS, IDC_IBEAM))
        return false;
    return CreateEx(0, "Edit", "", style, rect, parent ? parent->m_hWnd : 0, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    const auto packed = static_cast<std::uintptr_t>(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, 0, 0));
    start = LOWORD(packed);
    end = HIWORD(packed);
}

CEdit::Geometry CEdit::Measure() const
{
    Geometry g;
    RECT client;
    GetClientRect(m_hWnd, client);
    const UINT style = GetStyle();
    g.inner = InflateRect((style & WS_BORDER) ? InflateRect(client, -1, -1) : client, -kMargin, 0);
    g.font = font_ ? font_ : GetDefaultFont();
    g.line = std::max(1, ControlPainter::LineHeight(g.font));
    g.text = GetWindowText();
    g.right = (style & ES_RIGHT) && !(style & ES_MULTILINE);
    for (std::size_t start = 0;;) {
        const std::size_t end = (style & ES_MULTILINE) ? g.text.find('\n', start) : std::string::npos;
        g.lines.emplace_back(start, end == std::string::npos ? g.text.size() : end);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return g;
}

float CEdit::LineShift(const Geometry& g, const std::string& shown) const
{
    // A right-aligned line starts where its width ends at the right edge.
    return g.right ? float(g.inner.right - g.inner.left) - ControlPainter::TextWidth(shown, g.font) : -float(scrollX_);
}

std::size_t CEdit::OffsetAt(POINT point) const
{
    const Geometry g = Measure();
    const int row = std::clamp((point.y - g.inner.top) / g.line + scrollY_, 0, static_cast<int>(g.lines.size()) - 1);
    const auto& [start, end] = g.lines[static_cast<std::size_t>(row)];
    const std::string shown = g.text.substr(start, end - start);
    const float x = float(point.x - g.inner.left) - LineShift(g, shown);
    // The character boundary nearest the point.
    std::size_t best = 0;
    float bestDistance = std::abs(x);
    for (std::size_t i = 1; i <= shown.size(); ++i) {
        if (i < shown.size() && (static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80)
            continue;
        const float distance = std::abs(x - ControlPainter::TextWidth(shown.substr(0, i), g.font));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return start + best;
}

void CEdit::Paint()
{
    ControlPainter painter(m_hWnd);
    const RECT client = painter.Client();
    const UINT style = GetStyle();
    const bool enabled = IsWindowEnabled(m_hWnd);
    // The parent may give the colours (and a font of the same size as the edit's own, which
    // places the caret and the clicks).
    Geometry g = Measure();
    HDC dc = GetDC(m_hWnd);
    SelectObject(dc, g.font);
    const HWND parent = platform::GetParent(m_hWnd);
    const auto answer = parent ? static_cast<HBRUSH>(platform::SendMessage(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                                 static_cast<LPARAM>(m_hWnd)))
                               : HBRUSH(0);
    const std::uint32_t background = answer ? BrushColor(answer) : GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const std::uint32_t textColor = answer ? GetTextColor(dc) : GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (answer && GetCurrentFont(dc))
        g.font = GetCurrentFont(dc);
    ReleaseDC(m_hWnd, dc);
    painter.Fill(client, background);
    if (style & WS_BORDER)
        painter.Frame(client, GetSysColor(COLOR_BTNSHADOW));
    const RECT& inner = g.inner;
    if (IsRectEmpty(inner))
        return;
    const int width = inner.right - inner.left;
    const std::string& text = g.text;
    const std::size_t caret = std::min(selEnd_, text.size());
    const std::size_t selFrom = std::min({selStart_, selEnd_, text.size()});
    const std::size_t selTo = std::min(std::max(selStart_, selEnd_), text.size());
    // The line holding the caret is kept in view.
    int caretLine = 0;
    for (std::size_t i = 0; i < g.lines.size(); ++i)
        if (caret >= g.lines[i].first && caret <= g.lines[i].second)
            caretLine = static_cast<int>(i);
    const int visibleLines = std::max(1, (inner.bottom - inner.top) / g.line);
    scrollY_ = std::clamp(scrollY_, std::max(0, caretLine - visibleLines + 1), caretLine);
    const auto& [caretStart, caretEnd] = g.lines[static_cast<std::size_t>(caretLine)];
    const std::string caretText = text.substr(caretStart, caretEnd - caretStart);
    const float caretX = ControlPainter::TextWidth(caretText.substr(0, caret - caretStart), g.font);
    const float lineWidth = ControlPainter::TextWidth(caretText, g.font);
    if (!(style & ES_MULTILINE) && (style & ES_AUTOHSCROLL) && !g.right) {
        if (caretX - scrollX_ > width - 1)
            scrollX_ = static_cast<int>(std::ceil(caretX)) - width + 1;
        if (caretX < scrollX_)
            scrollX_ = static_cast<int>(caretX);
        scrollX_ = std::clamp(scrollX_, 0, std::max(0, static_cast<int>(std::ceil(lineWidth)) - width + 1));
    } else {
        scrollX_ = 0;
    }
    ControlText how;
    how.valign = gfx::ParagraphAlignment::Near;
    for (std::size_t i = static_cast<std::size_t>(scrollY_); i < g.lines.size(); ++i) {
        const int top = inner.top + (static_cast<int>(i) - scrollY_) * g.line;
        if (top >= inner.bottom)
            break;
        const int bottom = std::min(top + g.line, inner.bottom);
        const std::size_t start = g.lines[i].first, end = g.lines[i].second;
        const std::string shown = text.substr(start, end - start);
        const float shift = LineShift(g, shown);
        const auto xAt = [&](std::size_t offset) {
            return inner.left +
                   static_cast<int>(std::lround(shift + ControlPainter::TextWidth(shown.substr(0, offset - start), g.font)));
        };
        const std::size_t from = std::max(selFrom, start), to = std::min(selTo, end);
        if (focused_ && from < to)
            painter.Fill({std::max(inner.left, xAt(from)), top, std::min(inner.right, xAt(to)), bottom},
                         GetSysColor(COLOR_HIGHLIGHT));
        const int left = inner.left + static_cast<int>(std::lround(shift));
        const int textRight = left + static_cast<int>(std::ceil(ControlPainter::TextWidth(shown, g.font))) + 1;
        painter.Text(shown, {left, top, std::max(inner.right, textRight), bottom}, g.font, textColor, how);
        if (focused_ && static_cast<int>(i) == caretLine) {
            const int x = std::clamp(xAt(caret), inner.left, inner.right - 1);
            painter.Fill({x, top, x + 1, bottom}, textColor);
        }
    }
}

std::size_t CEdit::Replace(const std::string& with)
{
    std::string text = GetWindowText();
    const std::size_t from = std::min({selStart_, selEnd_, text.size()});
    const std::size_t to = std::min(std::max(selStart_, selEnd_), text.size());
    std::string insert = with;
    const std::size_t room = limit_ > text.size() - (to - from) ? limit_ - (text.size() - (to - from)) : 0;
    if (insert.size() > room) {
        std::size_t cut = room; // never inside a character
        while (cut > 0 && Continues(insert, cut))
            --cut;
        insert.resize(cut);
    }
    if (insert.empty() && from == to)
        return 0;
    text.replace(from, to - from, insert);
    selStart_ = selEnd_ = from + insert.size();
    DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text));
    InvalidateRect(m_hWnd, nullptr, false);
    NotifyParent(EN_CHANGE);
    return insert.size();
}

std::string CEdit::Selected() const
{
    const std::string text = GetWindowText();
    const std::size_t from = std::min({selStart_, selEnd_, text.size()});
    const std::size_t to = std::min(std::max(selStart_, selEnd_), text.size());
    return text.substr(from, to - from);
}

void CEdit::Copy()
{
    if (const std::string selected = Selected(); !selected.empty())
        platform::SetClipboardText(selected);
}

void CEdit::Cut()
{
    // The text goes only once the clipboard holds it.
    if (const std::string selected = Selected(); !selected.empty() && platform::SetClipboardText(selected))
        Replace("");
}

void CEdit::Paste()
{
    std::string clipboard;
    bool cut = false;
    if (!platform::GetClipboardText(clipboard, &cut))
        return;
    const std::string pasted = PastedText(clipboard, GetStyle() & ES_MULTILINE);
    const std::size_t put = Replace(pasted);
    if (!cut && put == pasted.size())
        return;
    NotifyParent(EN_MAXTEXT);
    std::string notice = PasteCutNotice();
    if (const std::size_t at = notice.find("%s"); at != std::string::npos)
        notice.replace(at, 2, std::to_string(CharacterCount(pasted.substr(0, put))));
    notice_.Show(m_hWnd, notice);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool multiLine = GetStyle() & ES_MULTILINE;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS | (multiLine ? DLGC_WANTALLKEYS : 0);
    case EM_GETSEL:
        return MAKELPARAM(std::uint16_t(std::min<std::size_t>(selStart_, 0xFFFF)),
                          std::uint16_t(std::min<std::size_t>(selEnd_, 0xFFFF)));
    case EM_SETSEL: {
        const std::size_t size = GetWindowText().size();
        const auto start = static_cast<std::intptr_t>(wParam), end = static_cast<std::intptr_t>(lParam);
        selStart_ = start < 0 ? size : std::min<std::size_t>(std::size_t(start), size);
        selEnd_ = end < 0 ? size : std::min<std::size_t>(std::size_t(end), size);
        InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    }
    case EM_SCROLLCARET: scrolled_ = true; return 1;
    case EM_LIMITTEXT: limit_ = wParam ? std::size_t(wParam) : 0x7FFFFFFE; return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        selStart_ = selEnd_ = 0;
        scrollX_ = scrollY_ = 0;
        InvalidateRect(m_hWnd, nullptr, false);
        NotifyParent(EN_CHANGE);
        return result;
    }
    case WM_CHAR:
        if (wParam == 8) {
            if (selStart_ == selEnd_)
                selStart_ = PreviousBoundary(GetWindowText(), selStart_);
            Replace("");
        } else if (wParam == 13) {
            if (multiLine && (GetStyle() & ES_WANTRETURN))
                Replace("\n");
        } else if (IsTextCharacter(static_cast<char32_t>(wParam))) {
            std::string typed;
            AppendUtf8(typed, static_cast<char32_t>(wParam));
            Replace(typed);
        }
        return 0;
    case WM_KEYDOWN: {
        switch (ClipboardKeyOf(static_cast<UINT>(wParam))) {
        case EditClipboardKey::Copy: Copy(); return 0;
        case EditClipboardKey::Cut: Cut(); return 0;
        case EditClipboardKey::Paste: Paste(); return 0;
        case EditClipboardKey::None: break;
        }
        const std::string text = GetWindowText();
        const std::size_t size = text.size();
        // With Shift the caret moves and the selection's other end stays.
        const bool extend = GetKeyState(VK_SHIFT) < 0;
        const auto moveTo = [&](std::size_t caret) {
            selEnd_ = caret;
            if (!extend)
                selStart_ = caret;
        };
        switch (wParam) {
        case VK_LEFT:
            moveTo(extend || selStart_ == selEnd_ ? PreviousBoundary(text, selEnd_) : std::min(selStart_, selEnd_));
            break;
        case VK_RIGHT:
            moveTo(extend || selStart_ == selEnd_ ? NextBoundary(text, selEnd_) : std::max(selStart_, selEnd_));
            break;
        case VK_HOME: moveTo(0); break;
        case VK_END: moveTo(size); break;
        case 'A': // Ctrl+A: the whole text, the caret at its end
            if (GetKeyState(VK_CONTROL) >= 0)
                return CControl::WindowProc(message, wParam, lParam);
            selStart_ = 0;
            selEnd_ = size;
            break;
        case VK_DELETE:
            if (selStart_ == selEnd_)
                selEnd_ = NextBoundary(text, selEnd_);
            Replace("");
            return 0;
        default: return CControl::WindowProc(message, wParam, lParam);
        }
        InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        if (!focused_)
            notice_.Hide();
        InvalidateRect(m_hWnd, nullptr, false);
        NotifyParent(focused_ ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        const std::size_t at = OffsetAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetFocus(m_hWnd);
        selEnd_ = at;
        if (!(wParam & MK_SHIFT))
            selStart_ = at;
        SetCapture(m_hWnd);
        InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == m_hWnd && (wParam & MK_LBUTTON)) {
            selEnd_ = OffsetAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            InvalidateRect(m_hWnd, nullptr, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK: // the whole text
        selStart_ = 0;
        selEnd_ = GetWindowText().size();
        InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: notice_.Hide(); break;
    default: break;
    }
    return CControl::WindowProc(message, wParam, lParam);
}

} // namespace platform::appkit
