// The program's compiled-in pixel shaders, found by resource name as a program finds the data
// resources built into it. Names compare without regard to ASCII case.
#pragma once

#include <string_view>

#include "platform/gfx/effect_impl.h"
#include "platform/result.h"

namespace platform::gfx {

// Adds the shader under the name, or replaces the one there. E_INVALIDARG for a null shader
// or an empty name. Any thread.
HRESULT RegisterShaderResource(std::string_view name, PixelShader shader);
// The shader of that name; HResultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND) and null when
// there is none.
HRESULT FindShaderResource(std::string_view name, PixelShader& shader);

} // namespace platform::gfx
