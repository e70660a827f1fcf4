#include "imageview/key_point_icon.h"

#include "platform/gfx/effects.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr unsigned kLargestStep = 288;

} // namespace

KeyPointIcon FindKeyPointIcon(const CDpiAwareImage* image, unsigned dpi)
{
    KeyPointIcon icon;
    if (!image || !image->Get(96))
        return icon;
    const auto& steps = image->GetSteps();
    for (const auto& [stepDpi, step] : steps)
        if (stepDpi >= dpi && step) {
            icon.step = step.get();
            break;
        }
    if (!icon.step && !steps.empty())
        icon.step = steps.rbegin()->second.get();
    if (!icon.step || !icon.step->bitmap.object)
        return {};
    if (dpi > kLargestStep) {
        const SIZE size = image->GetSize(dpi);
        icon.width = size.cx;
        icon.height = size.cy;
    } else {
        icon.width = static_cast<int>(icon.step->bitmap.width);
        icon.height = static_cast<int>(icon.step->bitmap.height);
    }
    return icon;
}

bool DrawKeyPointIcon(CImageWnd& view, platform::gfx::RenderTarget* dc, const KeyPointIcon& icon,
                      std::shared_ptr<platform::gfx::Bitmap>& bitmap, int left, int top)
{
    if (!icon.step || !view.m_drawingContext || !view.m_toolRenderer.GetOutput())
        return false;
    const platform::gfx::SizeU size{icon.step->bitmap.width, icon.step->bitmap.height};
    if (!bitmap || bitmap->GetPixelSize().width != size.width || bitmap->GetPixelSize().height != size.height) {
        bitmap.reset();
        const auto format = platform::gfx::PixelFormat::B8G8R8A8Unorm;
        if (Failed(platform::gfx::CreateBitmapFromWicBitmap(*view.m_drawingContext, AsBitmapSource(icon.step->bitmap),
                                                            &format, bitmap))) {
            bitmap.reset();
            return false;
        }
    }
    view.m_toolRenderer.SetBitmap(bitmap);
    view.m_toolRenderer.SetOutputSize({static_cast<float>(icon.width), static_cast<float>(icon.height)});
    dc->DrawImage(*view.m_toolRenderer.GetOutput(), {static_cast<float>(left), static_cast<float>(top)},
                  platform::gfx::InterpolationMode::Linear);
    return true;
}

} // namespace CVCTRL::IMGWND_TOOL
