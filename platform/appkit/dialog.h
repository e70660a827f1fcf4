// The class library's modal dialog. A dialog is made from a template (the dialog's window
// style, size in dialog units, caption and font; templates are registered by id, and 1000,
// the empty pop-up the program builds its dialogs on, is built in) and run by DoModal: the
// owner (the parent's top-level window, else the thread's active window, else the main
// window) is disabled, the dialog is shown and activated, and a nested message loop runs
// until EndDialog; then the owner is enabled and activated again before the dialog goes,
// and DoModal returns the code given to EndDialog (-1 when the dialog could not be made, or
// ended by the quit message or the end of the session before any answer; IDCANCEL when
// another program destroyed it on the display). A dialog that shows work the end of the
// session waits for (StaysAtTheSessionEnd) runs on past that end until the work is over, the
// quit message kept for the loop outside.
//
// The keyboard of a dialog: Tab and Shift+Tab move the focus over the visible, enabled tab
// stops (wrapping); Enter sends the command of the focused push button, else of the default
// button (DM_SETDEFID); Escape sends IDCANCEL; a command whose button is disabled is not
// sent. A control that answers WM_GETDLGCODE with DLGC_WANTALLKEYS keeps every key. IDOK and
// IDCANCEL reach OnOK and OnCancel, WM_CLOSE (the close box, the window manager's close
// request) reaches OnCancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box_flags.h"

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr LRESULT DC_HASDEFID = 0x534B;
constexpr UINT DS_SETFONT = 0x40;
constexpr UINT DS_MODALFRAME = 0x80;
constexpr LRESULT DLGC_WANTTAB = 0x0002;

namespace platform::appkit {

struct DialogTemplate {
    UINT style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    UINT exStyle = 0;
    int cx = 1, cy = 1; // dialog units: a quarter of the font's average width, an eighth of its height
    std::string title;
    std::string fontFace = "MS Shell Dlg";
    int pointSize = 9;
};

// The empty pop-up dialog: caption, system menu, modal frame, 1 × 1 units, "MS Shell Dlg"
// 9 points, no title, no controls.
constexpr UINT kEmptyDialogTemplate = 1000;

// False when the id is taken.
bool RegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate);
bool FindDialogTemplate(UINT id, DialogTemplate& out);

// The dialog window class.
extern const char kDialogClassName[];

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual std::intptr_t DoModal();
    // Ends the modal loop with the code; the dialog goes when the loop ends.
    void EndDialog(int result);
    // After the controls exist; nonzero puts the focus on the first tab stop.
    virtual int OnInitDialog() { return 1; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // The child with the id, and its object (null when it has none).
    HWND GetDlgItemHandle(int id) const;
    CWnd* GetDlgItem(int id) const;
    // Centres the dialog on the window (null: its owner) when that is shown and not
    // minimised, else on its monitor's work area; kept inside the work area.
    void CenterWindow(CWnd* alternate = nullptr);
    CWnd* GetParentWnd() const { return parent_; }
    // The dialog's font (from the template) while the window exists.
    HFONT GetDialogFont() const { return font_; }
    bool IsRunningModal() const { return running_; }

    bool PreTranslateMessage(Message& message) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // True while the dialog shows work the end of the session lets finish: once it is false
    // again the dialog ends unanswered, as every dialog does at that end.
    virtual bool StaysAtTheSessionEnd() const { return false; }
    // Sends the command of a button id as the keyboard does (nothing when it is disabled).
    void SendDialogCommand(int id);

private:
    void MoveFocus(bool back);
    void MarkDefault(HWND focus);

    UINT templateId_;
    CWnd* parent_;
    bool running_ = false;
    bool ended_ = false;
    int result_ = -1;
    int defId_ = 0;
    HFONT font_ = nullptr;
};

// The tab stops of a dialog in order: its visible, enabled WS_TABSTOP children, and those of
// children with WS_EX_CONTROLPARENT in their place.
std::vector<HWND> DialogTabStops(HWND dialog);

// Tests act inside a running modal loop through this hook: every modal loop of the thread
// calls it (with the modal window) whenever it has no message to handle, instead of
// waiting. An empty function removes it.
void SetModalIdleHook(std::function<void(HWND modal)> hook);
// What modal loops call when idle; false when the thread has no hook (the loop then waits).
bool RunModalIdleHook(HWND modal);

} // namespace platform::appkit
