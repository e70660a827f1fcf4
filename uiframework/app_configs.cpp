#include "uiframework/app_configs.h"

namespace CVCTRL {

void AppConfigs::SetDefaults()
{
    ipConfigs.SetDefaults();
    ifConfigs.SetDefaults();
}

void AppConfigs::Load(const TiXmlNode* node)
{
    ipConfigs.Load(node);
    ifConfigs.Load(node);
}

} // namespace CVCTRL
