// How the size slider of a hands-on tool (1..100) maps to a share of the tool's largest
// radius: slowly over the lower half, so small spots and brushes are easy to set, and
// steeply over the upper half. f(a) = 0.4 a up to a = 0.5, then 1.6 (a − 0.5) + 0.2, with
// a = size / 100: size 50 gives 0.2, size 100 gives 1.
#pragma once

namespace CVCTRL::IMGWND_TOOL {

inline double ToolSizeCurve(int size)
{
    const double a = size / 100.0;
    return a <= 0.5 ? 0.4 * a : 1.6 * (a - 0.5) + 0.2;
}

// The size a share of the largest radius was made with: the inverse of ToolSizeCurve, not
// rounded.
inline double ToolSizeFromShare(double share)
{
    return 100.0 * (share <= 0.2 ? share * 0.5 / 0.2 : (share - 0.2) / 0.8 * 0.5 + 0.5);
}

} // namespace CVCTRL::IMGWND_TOOL
