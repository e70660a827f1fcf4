// The class library's object for the built-in drop-down list "ComboBox" (its behaviour is the
// window layer's, platform/window/combo_box.h): the window is made through the object, which
// then sees every message before the list does. The editable form (CBS_DROPDOWN) gets its
// edit here, a child the object owns; the edit hands the combo the keys that work its list
// (Up, Down, F4, and Enter and Escape while the list is dropped).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/appkit/edit.h"
#include "platform/appkit/wnd.h"
#include "platform/window/combo_box.h"
#include "platform/window/gdi.h"

namespace platform::appkit {

class CComboBox : public CWnd {
public:
    CComboBox();
    ~CComboBox() override;

    bool Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id);
    // The edit of the editable form; null for the list form.
    CEdit* GetEditCtrl() const { return edit_.get(); }
    void SetWindowText(const std::string& text) { platform::SetWindowText(m_hWnd, text); }
    // The most bytes the edit of the editable form takes (0: no limit).
    void LimitText(int limit) { SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(limit)); }
    int AddString(const std::string& text)
    {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    int InsertString(int index, const std::string& text)
    {
        return static_cast<int>(
            SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
    }
    int DeleteString(int index) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    // False for an index outside the list.
    bool GetLBText(int index, std::string& text) const
    {
        return SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text)) != CB_ERR;
    }
    int SetItemHeight(int index, int height)
    {
        return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
    }
    int SetDroppedWidth(int width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width))); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    void ShowDropDown(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0); }
    bool GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
    void SetFont(HFONT font, bool redraw = true) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

private:
    std::unique_ptr<CEdit> edit_;
};

} // namespace platform::appkit
