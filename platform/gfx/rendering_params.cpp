#include "platform/gfx/rendering_params.h"

#include "platform/window/monitor.h"

namespace platform::gfx {

HRESULT CreateMonitorRenderingParams(HMONITOR monitor, std::shared_ptr<RenderingParams>& params)
{
    params.reset();
    MONITORINFOEX info;
    if (!GetMonitorInfo(monitor, info))
        return E_INVALIDARG;
    params = std::make_shared<RenderingParams>();
    return S_OK;
}

} // namespace platform::gfx
