// The 2-D drawing factory: the source of every geometry, stroke style, memory render target
// and drawing device. One factory serves the whole process and may be used by any number of
// threads at once; what it makes belongs to the thread that uses it (geometries may be shared
// once complete, see geometry.h).
#pragma once

#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/render_target.h"
#include "platform/imaging/bitmap.h"
#include "platform/result.h"

namespace platform::gfx {

class Factory {
public:
    HRESULT CreatePathGeometry(std::shared_ptr<PathGeometry>& geometry);
    HRESULT CreateStrokeStyle(const StrokeStyleProperties& properties, std::shared_ptr<StrokeStyle>& style);
    // A target drawing into the caller's pixel block (see render_target.h). E_INVALIDARG for a
    // null block, a zero or over-large size (more than 32767 pixels either way) or a stride that
    // is not a multiple of 4 or does not hold a row.
    HRESULT CreateBitmapRenderTarget(const PixelBuffer& target, std::shared_ptr<RenderTarget>& renderTarget);
    // A target drawing into an imaging bitmap of 32bppPBGRA pixels, which it keeps alive.
    // D2DERR_UNSUPPORTED_PIXEL_FORMAT for any other format; otherwise as above.
    HRESULT CreateWicBitmapRenderTarget(const std::shared_ptr<platform::Bitmap>& bitmap,
                                        std::shared_ptr<RenderTarget>& renderTarget);
    // The drawing device over a graphics device (device.h).
    HRESULT CreateDevice(const std::shared_ptr<Device>& device, std::shared_ptr<DrawingDevice>& drawingDevice);
};

// Makes a factory. Fails only through the test hook below (E_FAIL).
HRESULT CreateFactory(std::unique_ptr<Factory>& factory);

// Test hook: the next `count` factory creations fail.
void FailFactoryCreationsForTesting(int count);

} // namespace platform::gfx
