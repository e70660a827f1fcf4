// How text is rendered for a monitor: a plain record made per monitor and handed to render
// targets with their text. Text is drawn with grey-scale anti-aliasing on every monitor, so
// the record only says so; it carries no device state.
#pragma once

#include <memory>

#include "platform/result.h"
#include "platform/window/messages.h"

namespace platform::gfx {

enum class PixelGeometry { Flat, Rgb, Bgr };
enum class RenderingMode { Default, Aliased, Natural };

struct RenderingParams {
    float gamma = 2.2f;
    float enhancedContrast = 0.5f;
    float clearTypeLevel = 0.0f; // no sub-pixel colour
    PixelGeometry pixelGeometry = PixelGeometry::Flat;
    RenderingMode renderingMode = RenderingMode::Default;
};

// E_INVALIDARG for a monitor that does not exist.
HRESULT CreateMonitorRenderingParams(HMONITOR monitor, std::shared_ptr<RenderingParams>& params);

} // namespace platform::gfx
