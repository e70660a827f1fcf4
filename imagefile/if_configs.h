// The image-file layer's section of "configs.xml" ("IFConfigs"): the camera RAW demosaic
// method and a table of cameras whose saturation level or demosaic method is set by hand.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/configs.h"

namespace ImageFile {

class IFConfigs : public IConfigs {
public:
    struct CAMERA {
        std::int32_t demosaic = -1;   // -1: the section's method
        std::int32_t whiteLevel = -1; // -1: automatic
    };

    IFConfigs() { IFConfigs::SetDefaults(); }
    ~IFConfigs() override { DestroyCameraMap(); }

    const char* GetName() const override { return "IFConfigs"; }
    void SetDefaults() override;
    // <IFConfigs><demosaic>dht</demosaic><cameras><camera model="..." whiteLevel="..."
    // demosaic="..."/>...</cameras></IFConfigs>; keys that are missing or unreadable keep
    // their values, cameras not named keep their entries.
    void Load(const TiXmlNode* node) override;
    void DestroyCameraMap() { cameras.clear(); }

    // The demosaic method's number ("linear" 0, "vng" 1, "ppg" 2, "ahd" 3, "dcb" 4, "dht" 11,
    // "ap-ahd" 12, any letter case); -1 for anything else.
    static std::int32_t DemosaicFromName(const char* name);

    std::int32_t demosaic = 11;
    // Keyed by the camera's make and model joined by one space, compared exactly.
    std::map<std::string, CAMERA> cameras;
};

// The section the RAW decoder reads, set by the application at start-up; null until then
// (the decoder then uses the defaults). The section is read-only once set.
void SetIFConfigs(const IFConfigs* configs);
const IFConfigs* GetIFConfigs();

} // namespace ImageFile
