// A render target that draws into a window: into the window's part of its top-level
// window's back buffer, clipped to what shows of the window (children and siblings above it
// are left alone). Its pixel size is always the window's client size; each pass that ends
// well is presented on the display. It belongs to the window's thread.
#pragma once

#include <memory>

#include "platform/gfx/render_target.h"
#include "platform/result.h"
#include "platform/window/messages.h"

namespace platform::gfx {

class WindowRenderTarget : public RenderTarget {
public:
    explicit WindowRenderTarget(HWND window);
    HWND GetHwnd() const { return window_; }
    // The size follows the window; kept for callers that resize a target to the client size.
    HRESULT Resize(SizeU /*size*/) { return S_OK; }

private:
    HWND window_;
};

// E_INVALIDARG for a window that does not exist.
HRESULT CreateWindowRenderTarget(HWND window, std::shared_ptr<WindowRenderTarget>& target);

// Test hooks for the loss of the graphics device: the next `count` creations of window
// targets and swap chains fail with the code, and the next `count` passes on window targets
// and swap-chain buffers end with it. A count of 0 cancels.
void FailWindowTargetCreationsForTesting(HRESULT code, int count);
void FailWindowTargetPassesForTesting(HRESULT code, int count);

namespace window_target_internal {
// S_OK, or the code of a failure the hooks ask for (one fewer pending).
HRESULT TakeCreationFailure();
HRESULT TakePassFailure();
} // namespace window_target_internal

} // namespace platform::gfx
