#include "imageprocess/d2d_renderer.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "imageprocess/d2d_dither_effect.h"
#include "imageprocess/d2d_effect_base.h"
#include "imageprocess/d2d_factory.h"

namespace ImageProcess::D2D {

using platform::gfx::Effect;

ColorContext::ColorContext(platform::gfx::DrawingContext* deviceContext, CWICColorContext* wicContext)
{
    if (!wicContext || !*wicContext)
        return;
    const HRESULT hr = deviceContext ? platform::gfx::CreateColorContextFromWicColorContext(
                                           *deviceContext, *wicContext->Get(), context)
                                     : E_POINTER;
    if (Failed(hr)) {
        ReportEffectError("ImageProcess::D2D::ColorContext::ColorContext", hr,
                          "CreateColorContextFromWicColorContext");
        throw hr;
    }
}

void EffectChain::DiscardDeviceResources()
{
    chain.clear();
    deviceContext.reset();
}

void EffectChain::LinkChain()
{
    Effect* previous = nullptr;
    for (Effect* effect : chain) {
        if (previous)
            effect->SetInput(0, previous->shared_from_this());
        previous = effect;
    }
}

void ImageRenderer::DiscardDeviceResources()
{
    addedEffects.clear();
    inactiveEffects.clear();
    colorManagement.reset();
    dither.reset();
    scale.reset();
    sourceContext.reset();
    destinationContext.reset();
    scaleX = scaleY = 1.0f;
    EffectChain::DiscardDeviceResources();
}

HRESULT ImageRenderer::CreateDeviceResources(const std::shared_ptr<platform::gfx::DrawingContext>& context)
{
    DiscardDeviceResources();
    if (!context)
        return E_INVALIDARG;
    deviceContext = context;
    const std::uint32_t relativeColorimetric = 1;
    HRESULT hr = platform::gfx::CreateEffect(*context, platform::gfx::kColorManagementEffect, colorManagement);
    if (Succeeded(hr))
        hr = colorManagement->SetValue(platform::gfx::kColorManagementSourceIntent, relativeColorimetric);
    if (Succeeded(hr))
        hr = colorManagement->SetValue(platform::gfx::kColorManagementDestinationIntent, relativeColorimetric);
    if (Succeeded(hr))
        hr = platform::gfx::CreateEffect(*context, platform::gfx::kScaleEffect, scale);
    if (Succeeded(hr)) {
        hr = platform::gfx::CreateEffect(*context, CLSID_DitherEffect, dither);
        if (hr == D2DERR_EFFECT_IS_NOT_REGISTERED) {
            hr = DitherEffect::Register(CreateD2DFactory(), DitherEffect::Bindings());
            if (Succeeded(hr))
                hr = platform::gfx::CreateEffect(*context, CLSID_DitherEffect, dither);
        }
    }
    if (Failed(hr)) {
        DiscardDeviceResources();
        return hr;
    }
    chain = {colorManagement.get(), dither.get(), scale.get()};
    LinkChain();
    const std::uint32_t hardBorder = 1;
    scale->SetValue(platform::gfx::kScaleBorderMode, hardBorder);
    return S_OK;
}

void ImageRenderer::AddEffect(const std::shared_ptr<Effect>& effect)
{
    if (!effect)
        return;
    addedEffects.push_back(effect);
    RebuildChain();
}

void ImageRenderer::RebuildChain()
{
    chain.clear();
    for (const auto& effect : addedEffects)
        if (std::find(inactiveEffects.begin(), inactiveEffects.end(), effect.get()) == inactiveEffects.end())
            chain.push_back(effect.get());
    for (Effect* own : {colorManagement.get(), dither.get(), scale.get()})
        if (own)
            chain.push_back(own);
    LinkChain();
}

void ImageRenderer::SetEffectActive(const Effect* effect, bool active)
{
    const auto found = std::find(inactiveEffects.begin(), inactiveEffects.end(), effect);
    if (active == (found == inactiveEffects.end()))
        return;
    if (active)
        inactiveEffects.erase(found);
    else
        inactiveEffects.push_back(effect);
    RebuildChain();
}

HRESULT ImageRenderer::SetColorContexts(std::shared_ptr<platform::gfx::ColorContext> destination,
                                        std::shared_ptr<platform::gfx::ColorContext> source)
{
    destinationContext = std::move(destination);
    sourceContext = std::move(source);
    if (!colorManagement || !deviceContext)
        return D2DERR_NOT_INITIALIZED;
    if (!sourceContext) {
        try {
            sourceContext = ColorContext(deviceContext.get(), &GetStandardColorContext(0)).Get();
        } catch (HRESULT hr) {
            return hr;
        }
    }
    HRESULT hr = colorManagement->SetColorContext(platform::gfx::kColorManagementSourceContext, sourceContext);
    if (Succeeded(hr))
        hr = colorManagement->SetColorContext(platform::gfx::kColorManagementDestinationContext, destinationContext);
    return hr;
}

HRESULT ImageRenderer::SetColorContextsFromWIC(CWICColorContext* destination, CWICColorContext* source)
{
    const ColorContext to(deviceContext.get(), destination);
    const ColorContext from(deviceContext.get(), source);
    return SetColorContexts(to.Get(), from.Get());
}

HRESULT ImageRenderer::SetScale(float x, float y)
{
    if (!scale)
        return D2DERR_NOT_INITIALIZED;
    const float value[2] = {x, y};
    const HRESULT hr = scale->SetValue(platform::gfx::kScaleScale, value);
    if (Succeeded(hr)) {
        scaleX = x;
        scaleY = y;
    }
    return hr;
}

void ImageRenderer::SetChainInput(std::shared_ptr<platform::gfx::Image> input)
{
    if (!chain.empty())
        chain.front()->SetInput(0, std::move(input));
}

void BitmapRenderer::DiscardDeviceResources()
{
    bitmap.reset();
    ImageRenderer::DiscardDeviceResources();
}

void BitmapRenderer::SetBitmap(std::shared_ptr<platform::gfx::Bitmap> input)
{
    bitmap = std::move(input);
    SetChainInput(bitmap);
}

HRESULT BitmapRenderer::SetOutputSize(platform::gfx::SizeF size)
{
    if (!bitmap)
        return E_POINTER;
    const platform::gfx::SizeU pixels = bitmap->GetPixelSize();
    return SetScale(size.width / static_cast<float>(pixels.width), size.height / static_cast<float>(pixels.height));
}

void WICBitmapRenderer::DiscardDeviceResources()
{
    bitmap.reset();
    source.reset();
    ImageRenderer::DiscardDeviceResources();
}

HRESULT WICBitmapRenderer::SetBitmap(const std::shared_ptr<platform::BitmapSource>& input)
{
    constexpr const char* kSource = "ImageProcess::D2D::WICBitmapRenderer::SetBitmap";
    if (!input) {
        bitmap.reset();
        source.reset();
        SetChainInput(nullptr);
        return S_OK;
    }
    platform::PixelFormat format;
    HRESULT hr = input->GetPixelFormat(format);
    if (Failed(hr))
        return ReportEffectError(kSource, hr, "GetPixelFormat");
    std::shared_ptr<platform::BitmapSource> used = input;
    if (format != platform::PixelFormat::Format32bppPBGRA && format != platform::PixelFormat::Format64bppPRGBA) {
        CWICFormatConverter converter;
        hr = converter.Create(input);
        if (Failed(hr))
            return ReportEffectError(kSource, hr, "create converter");
        used = converter.object;
    }
    bitmap.reset();
    hr = deviceContext ? platform::gfx::CreateBitmapFromWicBitmap(*deviceContext, used, nullptr, bitmap)
                       : D2DERR_NOT_INITIALIZED;
    if (Failed(hr)) {
        source.reset();
        SetChainInput(nullptr);
        return hr;
    }
    source = std::move(used);
    SetChainInput(bitmap);
    return S_OK;
}

HRESULT WICBitmapRenderer::SetOutputSize(float width, float height)
{
    std::uint32_t w = 0, h = 0;
    const HRESULT hr = source ? source->GetSize(w, h) : E_POINTER;
    if (Failed(hr))
        return ReportEffectError("ImageProcess::D2D::WICBitmapRenderer::SetOutputSize", hr, "GetSize");
    return SetScale(width / static_cast<float>(w), height / static_cast<float>(h));
}

} // namespace ImageProcess::D2D
