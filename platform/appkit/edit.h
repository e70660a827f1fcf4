// The standard edit control "Edit": one or more lines of text with a caret and a selection,
// typing and editing keys, and the notifications its parent receives (EN_CHANGE after each
// change of the text, EN_SETFOCUS, EN_KILLFOCUS, EN_MAXTEXT when a paste did not fit). Offsets
// and the limit count bytes of the UTF-8 text; WM_CHAR carries a character's code point, and
// any character but the control ones goes in.
// Each paint asks the parent for its colours (WM_CTLCOLOREDIT); a parent that answers 0
// leaves it the window colours. It draws its text, the selection while it has the focus, and the
// caret, scrolled so the caret shows; a click places the caret, a drag or Shift selects, a
// double click or Ctrl+A selects the whole text. The caret steps over whole characters.
//
// The selection goes to the clipboard (platform/window/clipboard.h) with Ctrl+C or
// Ctrl+Insert, and is cut there with Ctrl+X or Shift+Delete (nothing happens without a
// selection); Ctrl+V or Shift+Insert puts the clipboard's text in the selection's place, as if
// typed (PastedText): within the edit's limit, a single-line edit taking the first line only.
// A paste that was cut, to the limit or to what the program takes of a clipboard, says so in a
// notice under the edit (edit_balloon.h) with how many characters went in.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/control.h"
#include "platform/appkit/edit_balloon.h"

constexpr UINT ES_RIGHT = 0x0002;
constexpr UINT ES_MULTILINE = 0x0004;
constexpr UINT ES_AUTOHSCROLL = 0x0080;
constexpr UINT ES_WANTRETURN = 0x1000;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_MAXTEXT = 0x0501;

namespace platform::appkit {

class CEdit : public CControl {
public:
    bool Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id);
    // start..end (end -1: the end of the text); the caret goes to end.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void GetSel(int& start, int& end) const;
    void LimitText(int limit) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit), 0); }
    bool ScrolledToCaret() const { return scrolled_; }
    // The clipboard commands of the keys above.
    void Copy();
    void Cut();
    void Paste();
    // Puts the text in the selection's place, within the limit, the caret after it.
    void ReplaceSel(const std::string& text) { Replace(text); }
    // The notice under the edit (empty while none shows).
    const std::string& NoticeShown() const { return notice_.GetShownText(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Where the text sits: the box inside the margins, the font and its line height, the
    // lines (start and end offsets), and whether a single line is set against the right.
    struct Geometry {
        RECT inner;
        HFONT font = nullptr;
        int line = 1;
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        bool right = false;
    };
    Geometry Measure() const;
    // Where a line's text starts, relative to the box's left edge.
    float LineShift(const Geometry& g, const std::string& shown) const;
    // The character boundary nearest a client point.
    std::size_t OffsetAt(POINT point) const;
    // How many bytes of `with` went in.
    std::size_t Replace(const std::string& with);
    // The selection's text.
    std::string Selected() const;
    void Paint();

    std::size_t selStart_ = 0, selEnd_ = 0;
    std::size_t limit_ = 30000;
    bool scrolled_ = false;
    bool focused_ = false;
    CEditBalloon notice_;
    // Kept so the caret shows; moved as the edit paints.
    int scrollX_ = 0; // pixels of a single line scrolled out on the left
    int scrollY_ = 0; // lines scrolled out at the top
};

// The clipboard command of a key pressed in an edit, by the state of Ctrl and Shift as the
// key is handled.
enum class EditClipboardKey { None, Copy, Cut, Paste };
EditClipboardKey ClipboardKeyOf(UINT key);

// What a paste of the clipboard's text puts in an edit: valid UTF-8 only (each byte that begins
// no character becomes U+FFFD), for a single line the text before its first line break, for
// several lines every line break as a line feed; a tab becomes a space, other control
// characters are left out.
std::string PastedText(const std::string& clipboard, bool multiLine);

// The notice of a paste that was cut, in the program's language; "%s" stands for the number of
// characters that went in. Until it is set, English.
void SetPasteCutNotice(const std::string& text);

} // namespace platform::appkit
