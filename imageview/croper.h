// The crop tool. What the program uses of it is its list of aspect ratios: twelve built-in
// ones and up to ten of the user's own, newest first, which the settings hand in one by one
// when they are read (SetAspectRatio) and read back when they are written (GetRatios).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "uiframework/image_wnd_tool.h"

namespace CVCTRL::IMGWND_TOOL {

class CCroper : public IImageWndTool {
public:
    using Ratio = std::pair<float, float>;
    enum RATIO_MODE : std::int32_t { kRatioFree = 0, kRatioImage = 1, kRatioListed = 2 };
    static constexpr std::size_t kMaxCustomRatios = 10;

    CCroper();

    // Selects the ratio a:b (either way round): a built-in one, else a custom one, else a new
    // custom one put first (the oldest goes when there are ten). Returns the index selected
    // (built-in index, or the built-in count plus the custom index); a value of 0 or below
    // selects free mode and returns -1.
    std::int64_t SetAspectRatio(float a, float b);
    // Copies the custom ratios, newest first, into `out`; returns their number.
    std::int64_t GetRatios(std::vector<Ratio>& out) const;

    std::vector<Ratio> m_builtinRatios;
    std::vector<Ratio> m_customRatios; // (smaller, larger)
    std::int32_t m_ratioMode = kRatioImage;
    std::int64_t m_ratioIndex = 0;
};

} // namespace CVCTRL::IMGWND_TOOL
