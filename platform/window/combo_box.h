// The built-in drop-down list class "ComboBox": a list of texts, one of them chosen, whose
// window takes the height of one text line of its font (WM_SETFONT) plus its frame.
#pragma once

#include "platform/window/messages.h"

constexpr UINT CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr LRESULT CB_ERR = -1;

namespace platform {

// The frame above and below the text line of a drop-down list at 96 DPI: a one-pixel border
// and two pixels of padding, scaled with the DPI of the list's top-level window.
constexpr int kComboFrame = 3;

} // namespace platform
