#include "imageprocess/ip_configs.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "foundation/xml_file.h"

namespace ImageProcess {

void IPConfigs::SetDefaults()
{
    hwAccl = 1;
    vramUsage = 1;
}

void IPConfigs::Load(const TiXmlNode* node)
{
    const TiXmlElement* own = FindOwnNode(node);
    if (!own)
        return;
    if (const TiXmlElement* element = own->FirstChildElement("hwAccl")) {
        std::string text;
        // An element without text counts as "on".
        hwAccl = !GetXmlElementText(text, element) || GetXmlElementBool(element, true) ? 1 : 0;
    }
    std::string usage;
    if (GetXmlElementText(usage, own->FirstChildElement("vramUsage"))) {
        if (usage == "low")
            vramUsage = 0;
        else if (usage == "medium")
            vramUsage = 1;
        else if (usage == "high")
            vramUsage = 2;
    }
}

} // namespace ImageProcess
