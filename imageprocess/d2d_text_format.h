// A text format held for the framework's controls, which describe their text layout with the
// system's text-drawing flags (platform/gfx/text_flags.h); SetLayoutFlags turns those flags
// into the format's alignment, wrapping and trimming.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/text.h"
#include "platform/result.h"

namespace ImageProcess::D2D {

class TextFormat {
public:
    TextFormat() = default;
    explicit TextFormat(std::shared_ptr<platform::gfx::TextFormat> format) : format_(std::move(format)) {}

    // Horizontal: centre (DT_CENTER), else trailing (DT_RIGHT), else leading. Vertical: centre
    // (DT_VCENTER), else far (DT_BOTTOM), else near. Wrapping: none for DT_SINGLELINE or
    // DT_NOCLIP, else whole words (DT_WORDBREAK), else wrap. Trimming: none with DT_NOCLIP;
    // else with an ellipsis flag an ellipsis at word (DT_WORD_ELLIPSIS) or character
    // granularity, cutting paths at '\' (DT_PATH_ELLIPSIS); else character granularity without
    // a sign. E_UNEXPECTED without a format; a text factory failure is returned.
    HRESULT SetLayoutFlags(std::uint32_t flags);

    platform::gfx::TextFormat* Get() const { return format_.get(); }
    platform::gfx::TextFormat* operator->() const { return format_.get(); }
    explicit operator bool() const { return format_ != nullptr; }

private:
    std::shared_ptr<platform::gfx::TextFormat> format_;
};

} // namespace ImageProcess::D2D
