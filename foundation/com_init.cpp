#include "foundation/com_init.h"

#include "foundation/diagnostics.h"
#include "platform/system/apartment.h"

namespace GS_COM {

CComAutoInit::CComAutoInit() : hr(platform::EnterApartment())
{
    if (Failed(hr)) {
        ReportError("GS_COM::COM_BEGIN", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), "");
        throw static_cast<long>(hr);
    }
}

CComAutoInit::~CComAutoInit()
{
    if (Succeeded(hr))
        platform::LeaveApartment();
}

} // namespace GS_COM
