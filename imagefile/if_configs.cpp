#include "imagefile/if_configs.h"

#include <strings.h>
#include <tinyxml.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/xml_file.h"

namespace ImageFile {
namespace {

struct DemosaicName {
    const char* name;
    std::int32_t number;
};
constexpr DemosaicName DemosaicNames[] = {
    {"linear", 0}, {"vng", 1}, {"ppg", 2}, {"ahd", 3}, {"dcb", 4}, {"dht", 11}, {"ap-ahd", 12},
};

// A decimal number at the start of the text (as "%d" reads it); false when there is none or
// it does not fit.
bool ReadInt(const char* text, std::int32_t& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(read);
    return true;
}

} // namespace

std::int32_t IFConfigs::DemosaicFromName(const char* name)
{
    if (name)
        for (const auto& entry : DemosaicNames)
            if (strcasecmp(name, entry.name) == 0)
                return entry.number;
    return -1;
}

void IFConfigs::SetDefaults()
{
    demosaic = 11;
    cameras.clear();
    // Cameras whose files report a saturation level above the one they really reach.
    for (const char* model : {"Canon EOS 1200D", "Canon EOS 1300D", "Canon EOS 100D", "Canon EOS 550D", "Canon EOS 600D",
                              "Canon EOS 650D", "Canon EOS 700D", "Canon EOS 60D", "Canon EOS 7D"})
        cameras[model] = CAMERA{-1, 12277};
    cameras["Canon EOS 40D"] = CAMERA{-1, 13824};
    cameras["Canon EOS 80D"] = CAMERA{-1, 10749};
    cameras["Fujifilm S5000"] = CAMERA{3, -1};
}

void IFConfigs::Load(const TiXmlNode* node)
{
    const TiXmlElement* own = FindOwnNode(node);
    if (!own)
        return;
    std::string name;
    if (GetXmlElementText(name, own->FirstChildElement("demosaic")))
        if (const std::int32_t number = DemosaicFromName(name.c_str()); number >= 0)
            demosaic = number;

    const TiXmlElement* list = own->FirstChildElement("cameras");
    if (!list)
        return;
    for (const TiXmlElement* camera = list->FirstChildElement("camera"); camera;
         camera = camera->NextSiblingElement("camera")) {
        const char* model = camera->Attribute("model");
        if (!model || !*model)
            continue;
        CAMERA& entry = cameras[model];
        ReadInt(camera->Attribute("whiteLevel"), entry.whiteLevel);
        if (entry.whiteLevel < 255 || entry.whiteLevel > 65535)
            entry.whiteLevel = -1;
        if (const std::int32_t number = DemosaicFromName(camera->Attribute("demosaic")); number >= 0)
            entry.demosaic = number;
    }
}

namespace {
std::atomic<const IFConfigs*> processConfigs{nullptr};
}

void SetIFConfigs(const IFConfigs* configs) { processConfigs.store(configs); }
const IFConfigs* GetIFConfigs() { return processConfigs.load(); }

} // namespace ImageFile
