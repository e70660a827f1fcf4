// The program's configuration object: the sections of "configs.xml" under its root element
// "appConfigs", created with their defaults at start-up, loaded once, then only read.
#pragma once

#include "foundation/configs.h"
#include "imagefile/if_configs.h"
#include "imageprocess/ip_configs.h"

namespace CVCTRL {

class AppConfigs : public IConfigs {
public:
    const char* GetName() const override { return "appConfigs"; }
    void SetDefaults() override;
    // Hands the "appConfigs" element to every section; each finds its own element in it.
    void Load(const TiXmlNode* node) override;

    ImageProcess::IPConfigs ipConfigs;
    ImageFile::IFConfigs ifConfigs;
};

} // namespace CVCTRL
