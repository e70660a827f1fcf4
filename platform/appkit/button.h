// The standard button control "Button": a push button, a check box, or a group box (a frame
// with a title round other controls). A click (the left button pressed and released over
// it, the space bar, or BM_CLICK) sends BN_CLICKED to the parent; an automatic check box
// first turns its check. Check boxes and group boxes are drawn in the colours their parent
// gives static controls (WM_CTLCOLORSTATIC).
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/control.h"

constexpr UINT BS_PUSHBUTTON = 0x0000;
constexpr UINT BS_DEFPUSHBUTTON = 0x0001;
constexpr UINT BS_CHECKBOX = 0x0002;
constexpr UINT BS_AUTOCHECKBOX = 0x0003;
constexpr UINT BS_GROUPBOX = 0x0007;
constexpr UINT BS_TYPEMASK = 0x000F;
constexpr UINT BS_LEFT = 0x0100;
constexpr UINT BS_RIGHT = 0x0200;
constexpr UINT BS_CENTER = 0x0300;
constexpr UINT BS_TOP = 0x0400;
constexpr UINT BS_BOTTOM = 0x0800;
constexpr UINT BS_VCENTER = 0x0C00;
constexpr UINT BS_NOTIFY = 0x4000; // focus changes are told too

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0x0000;
constexpr WPARAM BST_CHECKED = 0x0001;
constexpr LRESULT BST_PUSHED = 0x0004;
constexpr LRESULT BST_FOCUS = 0x0008;
// wParam non-zero: the push button shows the shield of a command that needs administrator rights.
constexpr UINT BCM_SETSHIELD = 0x160C;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

namespace platform::appkit {

class CButton : public CControl {
public:
    bool Create(const std::string& text, UINT style, const RECT& rect, CWnd* parent, std::intptr_t id);
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT Kind() const { return GetStyle() & BS_TYPEMASK; }
    bool IsCheckBox() const { return Kind() == BS_CHECKBOX || Kind() == BS_AUTOCHECKBOX; }
    void SetPushed(bool pushed);
    void Click();
    void Paint();

    WPARAM check_ = BST_UNCHECKED;
    bool pushed_ = false;
    bool focused_ = false;
    bool shield_ = false;
};

} // namespace platform::appkit
