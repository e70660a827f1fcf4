#include "platform/gfx/effect_impl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::gfx {

namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex g_shaderMutex;
std::map<GUID, PixelShader, GuidLess>& LoadedShaders()
{
    static std::map<GUID, PixelShader, GuidLess> shaders;
    return shaders;
}

} // namespace

HRESULT ResourceTexture::Update(const float* data, std::uint32_t count)
{
    if (!data || count != texels_.size())
        return E_INVALIDARG;
    std::copy(data, data + count, texels_.begin());
    return S_OK;
}

TransformGraph::~TransformGraph()
{
    if (node_)
        node_->Release();
}

HRESULT TransformGraph::SetSingleTransformNode(EffectUnknown* node)
{
    if (!node)
        return E_INVALIDARG;
    void* found = nullptr;
    const HRESULT hr = node->QueryInterface(EffectInterface::DrawTransform, &found);
    if (Failed(hr) || !found)
        return E_NOINTERFACE;
    if (node_)
        node_->Release();
    node_ = static_cast<DrawTransform*>(found);
    return S_OK;
}

HRESULT DrawInfo::SetPixelShader(const GUID& shaderId)
{
    const PixelShader shader = FindLoadedPixelShader(shaderId);
    if (!shader)
        return E_INVALIDARG;
    shader_ = shader;
    return S_OK;
}

HRESULT DrawInfo::SetPixelShaderConstantBuffer(const std::uint8_t* data, std::uint32_t size)
{
    if (!data && size != 0)
        return E_INVALIDARG;
    constants_.assign(data, data + size);
    return S_OK;
}

HRESULT DrawInfo::SetResourceTexture(std::uint32_t slot, const std::shared_ptr<ResourceTexture>& texture)
{
    if (slot == 0 || slot >= kShaderTextureSlots)
        return E_INVALIDARG;
    textures_[slot] = texture;
    textureTable_[slot] = texture.get();
    return S_OK;
}

HRESULT EffectContext::LoadPixelShader(const GUID& shaderId, PixelShader shader)
{
    if (!shader)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(g_shaderMutex);
    LoadedShaders()[shaderId] = shader;
    return S_OK;
}

HRESULT EffectContext::CreateResourceTexture(const ResourceTextureProperties& properties, const float* data,
                                             std::uint32_t count, std::shared_ptr<ResourceTexture>& texture)
{
    texture.reset();
    if (properties.channels != 1 || properties.extent == 0 || !properties.linearFilter || !properties.clamp ||
        (data && count != properties.extent))
        return E_INVALIDARG;
    auto made = std::make_shared<ResourceTexture>(properties.extent);
    if (data)
        made->Update(data, count);
    texture = std::move(made);
    return S_OK;
}

PixelShader FindLoadedPixelShader(const GUID& shaderId)
{
    std::lock_guard<std::mutex> lock(g_shaderMutex);
    const auto found = LoadedShaders().find(shaderId);
    return found == LoadedShaders().end() ? nullptr : found->second;
}

} // namespace platform::gfx
