// The image-processing library's section of "configs.xml" ("IPConfigs"): whether the
// graphics hardware may be used, and how much memory the drawing layer may keep.
#pragma once

#include <cstdint>

#include "foundation/configs.h"

namespace ImageProcess {

class IPConfigs : public IConfigs {
public:
    IPConfigs() { IPConfigs::SetDefaults(); }

    const char* GetName() const override { return "IPConfigs"; }
    void SetDefaults() override;
    // "hwAccl": a decimal number, non-zero (or no text) allows the hardware;
    // "vramUsage": exactly "low", "medium" or "high"; anything else keeps the value.
    void Load(const TiXmlNode* node) override;

    std::int32_t hwAccl = 1;     // 0: every device is a software device
    std::int32_t vramUsage = 1;  // 0 low, 1 medium, 2 high
};

} // namespace ImageProcess
