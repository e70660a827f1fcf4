// Renderers: the short effect chain every picture on screen goes through on a window's drawing
// context — the caller's own effects, colour management into the display's profile, Dither and
// scaling — fed by a drawing bitmap (BitmapRenderer) or an imaging bitmap source
// (WICBitmapRenderer). A window makes a renderer's device resources with its own, sets the
// colour contexts, input and output size, and draws the output image. A renderer belongs to
// its window's thread.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "foundation/wic_wrappers.h"
#include "platform/gfx/effects.h"

namespace ImageProcess::D2D {

// An owning pointer to a drawing colour context.
class ColorContext {
public:
    ColorContext() = default;
    // The context of the imaging colour context; empty for a null one. A failure is reported
    // and thrown as the HRESULT.
    ColorContext(platform::gfx::DrawingContext* deviceContext, CWICColorContext* wicContext);

    const std::shared_ptr<platform::gfx::ColorContext>& Get() const { return context; }
    explicit operator bool() const { return context != nullptr; }

private:
    std::shared_ptr<platform::gfx::ColorContext> context;
};

class EffectChain {
public:
    // Empties the chain and lets go of the drawing context.
    virtual void DiscardDeviceResources();

    // The effects in drawing order; the list holds no references of its own.
    const std::list<platform::gfx::Effect*>& GetChain() const { return chain; }

protected:
    // Input 0 of each effect becomes the output of the one before; the first one's is left.
    void LinkChain();

    std::shared_ptr<platform::gfx::DrawingContext> deviceContext;
    std::list<platform::gfx::Effect*> chain;
};

class ImageRenderer : public EffectChain {
public:
    ImageRenderer() = default;

    // Also drops the added effects, the three own effects and both colour contexts, and sets
    // the scale back to 1, 1.
    void DiscardDeviceResources() override;
    // Makes colour management (relative colorimetric both ways), Dither (registering it on the
    // process-wide factory when it is not yet) and a hard-bordered scale on the context and
    // chains them. E_INVALIDARG for a null context; any failure leaves the renderer discarded.
    virtual HRESULT CreateDeviceResources(const std::shared_ptr<platform::gfx::DrawingContext>& context);

    // Keeps the effect and puts it in front of colour management, after those added before.
    void AddEffect(const std::shared_ptr<platform::gfx::Effect>& effect);
    void RebuildChain();
    // Takes an added effect out of the chain while it has nothing to do, and puts it back in
    // its place; the chain is linked again only when that changes. The chain's input is then
    // to be set again (SetBitmap).
    void SetEffectActive(const platform::gfx::Effect* effect, bool active);

    // Keeps both; a null source becomes built-in profile 0 (sRGB), a null destination stays
    // null (colour management then takes sRGB). The first failure of setting the source and
    // then the destination on colour management; D2DERR_NOT_INITIALIZED without device
    // resources.
    HRESULT SetColorContexts(std::shared_ptr<platform::gfx::ColorContext> destination,
                             std::shared_ptr<platform::gfx::ColorContext> source);
    // The same from imaging colour contexts (null stays null); a context the drawing layer
    // refuses is reported and thrown as the HRESULT.
    HRESULT SetColorContextsFromWIC(CWICColorContext* destination, CWICColorContext* source);

    // What a window draws: the scale effect's output; null without device resources.
    std::shared_ptr<platform::gfx::Image> GetOutput() const { return scale; }
    platform::gfx::Effect* GetColorManagementEffect() const { return colorManagement.get(); }
    platform::gfx::Effect* GetDitherEffect() const { return dither.get(); }
    platform::gfx::Effect* GetScaleEffect() const { return scale.get(); }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }

protected:
    // Sets the scale effect's scale; kept only when the effect takes it.
    HRESULT SetScale(float x, float y);
    // Sets input 0 of the first effect of the chain, when there is one.
    void SetChainInput(std::shared_ptr<platform::gfx::Image> input);

    std::shared_ptr<platform::gfx::Effect> colorManagement;
    std::shared_ptr<platform::gfx::Effect> dither;
    std::shared_ptr<platform::gfx::Effect> scale;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::shared_ptr<platform::gfx::ColorContext> sourceContext;
    std::shared_ptr<platform::gfx::ColorContext> destinationContext;
    std::vector<std::shared_ptr<platform::gfx::Effect>> addedEffects;
    std::vector<const platform::gfx::Effect*> inactiveEffects;
};

class BitmapRenderer : public ImageRenderer {
public:
    void DiscardDeviceResources() override;
    // Keeps the bitmap and, when the chain exists, makes it the chain's input.
    void SetBitmap(std::shared_ptr<platform::gfx::Bitmap> input);
    // Scales the bitmap to the size; E_POINTER without a bitmap.
    HRESULT SetOutputSize(platform::gfx::SizeF size);

    const std::shared_ptr<platform::gfx::Bitmap>& GetBitmap() const { return bitmap; }

private:
    std::shared_ptr<platform::gfx::Bitmap> bitmap;
};

class WICBitmapRenderer : public ImageRenderer {
public:
    void DiscardDeviceResources() override;
    // The name the framework's windows use for DiscardDeviceResources.
    void ReleaseDeviceResources() { DiscardDeviceResources(); }
    // Makes the chain's input from the source: premultiplied 32-bit BGRA and 64-bit RGBA as
    // they are, any other layout through a converter to 32-bit BGRA. Null clears the input.
    // On failure the renderer has no input; D2DERR_NOT_INITIALIZED without device resources.
    HRESULT SetBitmap(const std::shared_ptr<platform::BitmapSource>& input);
    // Scales the source to width × height; E_POINTER without a source.
    HRESULT SetOutputSize(float width, float height);

    // The source in use: the caller's or its converter.
    const std::shared_ptr<platform::BitmapSource>& GetSource() const { return source; }
    const std::shared_ptr<platform::gfx::Bitmap>& GetBitmap() const { return bitmap; }

private:
    std::shared_ptr<platform::gfx::Bitmap> bitmap;
    std::shared_ptr<platform::BitmapSource> source;
};

} // namespace ImageProcess::D2D
