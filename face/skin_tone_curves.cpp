#include "face/skin_tone_curves.h"

#include <algorithm>
#include <mutex>

namespace ImageProcess {

namespace {

constexpr std::size_t kSamples = 65536;

std::vector<std::uint16_t> Padded(const std::uint16_t* curve)
{
    std::vector<std::uint16_t> padded(curve, curve + kSamples);
    padded.push_back(curve[kSamples - 1]);
    return padded;
}

bool MadeFrom(const std::vector<std::uint16_t>& padded, const std::uint16_t* curve)
{
    return std::equal(curve, curve + kSamples, padded.begin());
}

} // namespace

std::shared_ptr<const SKIN_TONE_CURVES> GetSkinToneCurves(const PrecalcData& tables)
{
    static std::mutex lock;
    static std::shared_ptr<const SKIN_TONE_CURVES> kept;
    const std::uint16_t* raising = tables.Curve16(PCD_CURVE_SKIN_TONE_A);
    const std::uint16_t* lowering = tables.Curve16(PCD_CURVE_SKIN_TONE_B);
    std::shared_ptr<const SKIN_TONE_CURVES> curves;
    {
        const std::lock_guard<std::mutex> guard(lock);
        curves = kept;
    }
    // The samples, not the tables' addresses, tell: tables read again after a new start-up
    // may land where the old ones were.
    if (curves != nullptr && MadeFrom(curves->raising, raising) && MadeFrom(curves->lowering, lowering))
        return curves;
    auto made = std::make_shared<SKIN_TONE_CURVES>();
    made->raising = Padded(raising);
    made->lowering = Padded(lowering);
    const std::lock_guard<std::mutex> guard(lock);
    kept = made;
    return made;
}

} // namespace ImageProcess
