// A solid-colour brush that owns what it holds: the framework's windows keep one per render
// target and recreate it when the target's device changes.
#pragma once

#include <memory>

#include "platform/gfx/render_target.h"
#include "platform/result.h"

namespace ImageProcess::D2D {

class SolidColorBrush {
public:
    SolidColorBrush() = default;
    // A failure is reported and thrown as the HRESULT.
    SolidColorBrush(platform::gfx::RenderTarget* target, const platform::gfx::ColorF& color);

    // Drops the brush held and makes one of the colour; E_POINTER without a target.
    HRESULT Recreate(platform::gfx::RenderTarget* target, const platform::gfx::ColorF& color);
    // The same in opaque black.
    HRESULT RecreateBlack(platform::gfx::RenderTarget* target);

    platform::gfx::SolidColorBrush* Get() const { return brush_.get(); }
    platform::gfx::SolidColorBrush* operator->() const { return brush_.get(); }
    explicit operator bool() const { return brush_ != nullptr; }

private:
    std::shared_ptr<platform::gfx::SolidColorBrush> brush_;
};

} // namespace ImageProcess::D2D
