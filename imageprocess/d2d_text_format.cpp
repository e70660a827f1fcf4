#include "imageprocess/d2d_text_format.h"

#include "imageprocess/d2d_factory.h"
#include "platform/gfx/text_flags.h"

namespace ImageProcess::D2D {

HRESULT TextFormat::SetLayoutFlags(std::uint32_t flags)
{
    using namespace platform::gfx;
    if (!format_)
        return E_UNEXPECTED;

    HRESULT hr = format_->SetTextAlignment((flags & DT_CENTER)  ? TextAlignment::Center
                                           : (flags & DT_RIGHT) ? TextAlignment::Trailing
                                                                : TextAlignment::Leading);
    if (Succeeded(hr))
        hr = format_->SetParagraphAlignment((flags & DT_VCENTER)  ? ParagraphAlignment::Center
                                            : (flags & DT_BOTTOM) ? ParagraphAlignment::Far
                                                                  : ParagraphAlignment::Near);
    if (Succeeded(hr))
        hr = format_->SetWordWrapping((flags & (DT_SINGLELINE | DT_NOCLIP)) ? WordWrapping::NoWrap
                                      : (flags & DT_WORDBREAK)              ? WordWrapping::WholeWord
                                                                            : WordWrapping::Wrap);
    if (Failed(hr))
        return hr;

    Trimming trimming;
    std::shared_ptr<TrimmingSign> sign;
    if (flags & DT_NOCLIP) {
        trimming.granularity = TrimmingGranularity::None;
    } else if (flags & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        trimming.granularity = (flags & DT_WORD_ELLIPSIS) ? TrimmingGranularity::Word : TrimmingGranularity::Character;
        if (flags & DT_PATH_ELLIPSIS) {
            trimming.delimiter = U'\\';
            trimming.delimiterCount = 260;
        }
        try {
            hr = GetDWriteFactory()->CreateEllipsisTrimmingSign(*format_, sign);
        } catch (HRESULT thrown) {
            hr = thrown;
        }
        if (Failed(hr))
            return hr;
    } else {
        trimming.granularity = TrimmingGranularity::Character;
    }
    return format_->SetTrimming(trimming, std::move(sign));
}

} // namespace ImageProcess::D2D
