#include "platform/appkit/combo_box.h"

namespace platform::appkit {

namespace {

// The edit of an editable combo box: the keys that work the list go to the combo.
class ComboEdit : public CEdit {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const HWND combo = platform::GetParent(m_hWnd);
        const auto dropped = [&] { return combo && platform::SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
        switch (message) {
        case WM_GETDLGCODE:
            return CEdit::WindowProc(message, wParam, lParam) | (dropped() ? DLGC_WANTALLKEYS : 0);
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 ||
                ((wParam == VK_RETURN || wParam == VK_ESCAPE) && dropped())) {
                platform::SendMessage(combo, message, wParam, lParam);
                return 0;
            }
            break;
        case WM_CHAR:
            if ((wParam == 13 || wParam == 27) && dropped())
                return 0;
            break;
        default: break;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

} // namespace

CComboBox::CComboBox() = default;

CComboBox::~CComboBox()
{
    // The combo goes first, so that it never outlives its edit's object.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CComboBox::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    if (!CreateEx(0, "ComboBox", "", style, rect, parent ? parent->m_hWnd : 0, id))
        return false;
    if ((style & CBS_KINDMASK) != CBS_DROPDOWN)
        return true;
    auto edit = std::make_unique<ComboEdit>();
    const UINT editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (!edit->Create(editStyle, {0, 0, 1, 1}, this, kComboEditId)) {
        DestroyWindow();
        return false;
    }
    edit_ = std::move(edit);
    PlaceComboEdit(m_hWnd);
    return true;
}

} // namespace platform::appkit
