// Scope guard of the component runtime on the current thread: the application object holds
// one for the window thread's life, image-file threads one on their stack.
#pragma once

#include "platform/result.h"

namespace GS_COM {

class CComAutoInit {
public:
    // A failed start is reported ("[GS_COM::COM_BEGIN] Error: 0x%.8X. ...") and thrown as a long.
    CComAutoInit();
    virtual ~CComAutoInit();
    CComAutoInit(const CComAutoInit&) = delete;
    CComAutoInit& operator=(const CComAutoInit&) = delete;

    HRESULT hr;
};

} // namespace GS_COM
