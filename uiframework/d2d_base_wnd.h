// Direct drawing for framework windows: a render target on the thread's graphics devices that
// is made again after the device is lost, a paint cycle that draws only the invalid area
// through an overridable hook, and the window class that combines it with the base window.
// Mode 0 draws straight into the window; mode 1 into a swap chain made for it.
#pragma once

#include <memory>

#include "imageprocess/d2d_device.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/rendering_params.h"
#include "platform/gfx/swap_chain.h"
#include "platform/gfx/window_render_target.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL {

// One drawing pass: opening begins drawing and saves the drawing state; closing restores it,
// ends drawing and stores EndDraw's result.
struct D2D_DRAW_SCOPE {
    D2D_DRAW_SCOPE(platform::gfx::RenderTarget* dc, HRESULT* result);
    ~D2D_DRAW_SCOPE();
    D2D_DRAW_SCOPE(const D2D_DRAW_SCOPE&) = delete;
    D2D_DRAW_SCOPE& operator=(const D2D_DRAW_SCOPE&) = delete;

    platform::gfx::RenderTarget* dc;
    std::unique_ptr<platform::gfx::DrawingStateBlock> block;
    HRESULT* result;
    bool active = false;
};

class CD2DRenderTarget {
public:
    CD2DRenderTarget(platform::appkit::CWnd* window, int renderMode);
    virtual ~CD2DRenderTarget();
    CD2DRenderTarget(const CD2DRenderTarget&) = delete;
    CD2DRenderTarget& operator=(const CD2DRenderTarget&) = delete;

    virtual HRESULT CreateDeviceResources();
    virtual void DiscardDeviceResources();
    virtual bool IsGdiCompatible() { return false; }
    // Makes missing resources; on failure shows the error message and returns false.
    virtual bool EnsureDeviceResources();
    virtual void OnDeviceLost() { DiscardDeviceResources(); }
    virtual void OnColorContextChanged(const CWICColorContext* /*displayContext*/) {}
    // The drawing hook: draws the window's content (client coordinates).
    virtual void FillBackground(platform::gfx::RenderTarget* /*dc*/, int /*width*/, int /*height*/,
                                const RECT& /*update*/, const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
    {
    }
    virtual void DrawGdi(platform::gfx::RenderTarget* /*dc*/, int /*width*/, int /*height*/,
                         const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/)
    {
    }

    // The paint cycle (WM_PAINT).
    void OnRender();
    HRESULT SwapchainSetupRenderTarget();
    HRESULT Draw(int width, int height, const RECT& update, const UI_METRICS* metrics, const COLOR_SCHEME* scheme,
                 const std::shared_ptr<platform::gfx::RenderingParams>& params);
    // Makes the resources when missing; after a lost device the thread's devices are dropped.
    HRESULT EnsureResources();

    std::shared_ptr<platform::gfx::WindowRenderTarget> hwndTarget;
    std::int32_t software = 0;
    ImageProcess::D2D::DeviceInfo device;
    std::shared_ptr<platform::gfx::SwapChain> swapChain;
    std::shared_ptr<platform::gfx::RenderTarget> deviceContext;
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    ColorF backgroundColor{0, 0, 0, 1};
    platform::appkit::CWnd* window;
    const std::int32_t renderMode;

private:
    HRESULT ResizeSurface(int width, int height, bool& resized);
    platform::gfx::SizeU drawnSize_;
};

class CD2DBaseWnd : public CBaseWnd, public CD2DRenderTarget {
public:
    explicit CD2DBaseWnd(int renderMode = 0);
    ~CD2DBaseWnd() override;

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;
    void DrawBackground(platform::gfx::RenderTarget* /*dc*/, int /*width*/, int /*height*/,
                        const UI_METRICS* /*metrics*/, const COLOR_SCHEME* /*scheme*/) override
    {
    }
    // Fills the update rectangle with the window's scheme colour.
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
