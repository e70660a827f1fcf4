// The built-in drop-down list class "ComboBox": a list of texts, one of them chosen, whose
// window takes the height of one text line of its font (WM_SETFONT) plus its frame. A click
// (or F4) drops the list below it in a pop-up; a click on an item there, or Enter, chooses
// it; the arrow keys step the choice while the list is closed. A choice the user changes is
// told to the parent with CBN_SELCHANGE; CB_SETCURSEL tells nobody.
//
// The editable form (CBS_DROPDOWN) shows an edit in place of the chosen text: the combo's
// child with the id kComboEditId, which the class library makes (platform/appkit) and this
// class places over the field, gives the font and keeps as the combo's text (WM_SETTEXT on
// the combo sets the edit's text; the combo's window text follows the edit's). Choosing an
// item fills the edit with it; typing tells the parent CBN_EDITCHANGE and leaves no item
// chosen, so the text typed is what the combo holds. CB_LIMITTEXT limits the edit.
#pragma once

#include "platform/window/messages.h"

constexpr UINT CBS_DROPDOWN = 0x0002;
constexpr UINT CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CBS_HASSTRINGS = 0x0200;
constexpr UINT CBS_KINDMASK = 0x0003;
constexpr UINT CBS_AUTOHSCROLL = 0x0040;
constexpr UINT CB_LIMITTEXT = 0x0141;      // wParam the most bytes the edit takes (0: no limit)
constexpr UINT CB_ADDSTRING = 0x0143;      // lParam const char*: the index, appended
constexpr UINT CB_DELETESTRING = 0x0144;   // the count left
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;      // lParam std::string* to fill: the length
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;   // wParam index (-1: at the end), lParam const char*
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;  // wParam -1: the field (ignored), else the list items
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;

namespace platform {

// The frame above and below the text line of a drop-down list at 96 DPI: a one-pixel border
// and two pixels of padding, scaled with the DPI of the list's top-level window.
constexpr int kComboFrame = 3;

// The id of the edit of an editable combo box.
constexpr int kComboEditId = 1001;

// The edit of an editable combo box (0 for any other window or before it is made).
HWND GetComboEdit(HWND combo);
// Puts the edit over the combo's field and gives it the combo's font; the class library calls
// it once it made the edit.
void PlaceComboEdit(HWND combo);

} // namespace platform
