#include "fuzz/fuzz_targets.h"

namespace fuzz {

const std::vector<Target>& Targets()
{
    static const std::vector<Target> targets{
        {"img_blob", ImgBlob},         {"rgn_blob", RgnBlob},
        {"data_pack", DataPack},       {"dictionary", Dictionary},
        {"xml", Xml},                  {"ppm", Ppm},
        {"jpeg_file", JpegFile},       {"png_file", PngFile},
        {"tiff_file", TiffFile},       {"bmp_file", BmpFile},
        {"metadata_blocks", MetadataBlocks}, {"exif_thumbnail", ExifThumbnail},
        {"face_blob", FaceBlob},       {"preset_file", PresetFile},
        {"effect_description", EffectDescription},
        {"metadata_preset", MetadataPreset},
        {"batch_preset", BatchPreset},       {"batch_settings", BatchSettings},
        {"settings_file", SettingsFile},     {"handover", HandOver},
        {"filter_command_line", FilterCommandLine},
        {"filter_blocks", FilterBlocks},     {"filter_image_out", FilterImageOut},
        {"app_info", AppInfo},               {"key_store", KeyStore},
    };
    return targets;
}

const Target* FindTarget(const std::string& name)
{
    for (const Target& target : Targets())
        if (name == target.name)
            return &target;
    return nullptr;
}

} // namespace fuzz
