#include "platform/gfx/shader_resources.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::gfx {

namespace {

std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

std::mutex g_mutex;
std::map<std::string, PixelShader>& Resources()
{
    static std::map<std::string, PixelShader> resources;
    return resources;
}

} // namespace

HRESULT RegisterShaderResource(std::string_view name, PixelShader shader)
{
    if (!shader || name.empty())
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(g_mutex);
    Resources()[Folded(name)] = shader;
    return S_OK;
}

HRESULT FindShaderResource(std::string_view name, PixelShader& shader)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = Resources().find(Folded(name));
    shader = found == Resources().end() ? nullptr : found->second;
    return shader ? S_OK : HResultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND);
}

} // namespace platform::gfx
