#include "imageview/croper.h"

#include <algorithm>

namespace CVCTRL::IMGWND_TOOL {
namespace {

bool Matches(const CCroper::Ratio& r, float a, float b)
{
    return (r.first == a && r.second == b) || (r.first == b && r.second == a);
}

} // namespace

CCroper::CCroper()
    : m_builtinRatios{{1, 1}, {2, 1}, {3, 2},      {4, 3},     {5, 3},  {5, 3.5f},
                      {5, 4}, {7, 5}, {11, 8.5f}, {14, 11},   {16, 9}, {21, 9}}
{
    m_name = kToolNameCroper;
    m_eventMask = 0x614291;
    m_takeOverView = 1;
}

std::int64_t CCroper::SetAspectRatio(float a, float b)
{
    if (!(a > 0.0f) || !(b > 0.0f)) {
        m_ratioMode = kRatioFree;
        m_ratioIndex = 0;
        return -1;
    }
    m_ratioMode = kRatioListed;
    const auto builtin = static_cast<std::int64_t>(m_builtinRatios.size());
    for (std::size_t i = 0; i < m_builtinRatios.size(); ++i)
        if (Matches(m_builtinRatios[i], a, b))
            return m_ratioIndex = static_cast<std::int64_t>(i);
    for (std::size_t j = 0; j < m_customRatios.size(); ++j)
        if (Matches(m_customRatios[j], a, b))
            return m_ratioIndex = builtin + static_cast<std::int64_t>(j);
    if (m_customRatios.size() >= kMaxCustomRatios)
        m_customRatios.pop_back();
    m_customRatios.insert(m_customRatios.begin(), Ratio{std::min(a, b), std::max(a, b)});
    return m_ratioIndex = builtin;
}

std::int64_t CCroper::GetRatios(std::vector<Ratio>& out) const
{
    out = m_customRatios;
    return static_cast<std::int64_t>(out.size());
}

} // namespace CVCTRL::IMGWND_TOOL
