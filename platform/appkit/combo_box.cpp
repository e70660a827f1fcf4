#include "platform/appkit/combo_box.h"

namespace platform::appkit {

bool CComboBox::Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id)
{
    return CreateEx(0, "ComboBox", "", style, rect, parent ? parent->m_hWnd : 0, id);
}

} // namespace platform::appkit
