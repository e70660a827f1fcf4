#include "nivra/grey_image.h"

#include <algorithm>

namespace nivra {

double GreyImage::Sample(double x, double y) const
{
    x = std::clamp(x, 0.0, static_cast<double>(width - 1));
    y = std::clamp(y, 0.0, static_cast<double>(height - 1));
    const long x0 = static_cast<long>(x);
    const long y0 = static_cast<long>(y);
    const long x1 = std::min(x0 + 1, width - 1);
    const long y1 = std::min(y0 + 1, height - 1);
    const double fx = x - static_cast<double>(x0);
    const double fy = y - static_cast<double>(y0);
    const double top = At(x0, y0) + fx * (At(x1, y0) - At(x0, y0));
    const double bottom = At(x0, y1) + fx * (At(x1, y1) - At(x0, y1));
    return top + fy * (bottom - top);
}

} // namespace nivra
