#include "foundation/configs.h"

#include <tinyxml.h>

#include <cstring>

const TiXmlElement* IConfigs::FindOwnNode(const TiXmlNode* node) const
{
    if (!node)
        return nullptr;
    if (const TiXmlElement* element = node->ToElement(); element && std::strcmp(element->Value(), GetName()) == 0)
        return element;
    return node->FirstChildElement(GetName());
}
