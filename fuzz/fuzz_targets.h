// The project's fuzz targets: one entry point per reader that a user's file reaches. Each
// takes the bytes of one input, reads them the way the program does, checks what it can (a
// blob that loads saves and loads again to the same thing; a decoded image is valid) and
// stops the process on a broken promise. libFuzzer runs each target on its own (fuzz.sh);
// the replay program runs them over the checked-in corpora and the damaged inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name; // also the folder of its corpus under fuzz/corpus/
    Entry entry;
};

const std::vector<Target>& Targets();
// Null for a name that is no target.
const Target* FindTarget(const std::string& name);

void ImgBlob(const std::uint8_t* data, std::size_t size);
void RgnBlob(const std::uint8_t* data, std::size_t size);
void DataPack(const std::uint8_t* data, std::size_t size);
void Dictionary(const std::uint8_t* data, std::size_t size);
void Xml(const std::uint8_t* data, std::size_t size);
void EffectDescription(const std::uint8_t* data, std::size_t size);
void Ppm(const std::uint8_t* data, std::size_t size);
void JpegFile(const std::uint8_t* data, std::size_t size);
void PngFile(const std::uint8_t* data, std::size_t size);
void TiffFile(const std::uint8_t* data, std::size_t size);
void BmpFile(const std::uint8_t* data, std::size_t size);
void MetadataBlocks(const std::uint8_t* data, std::size_t size);
void ExifThumbnail(const std::uint8_t* data, std::size_t size);
void FaceBlob(const std::uint8_t* data, std::size_t size);
void PresetFile(const std::uint8_t* data, std::size_t size);
void MetadataPreset(const std::uint8_t* data, std::size_t size);
void BatchPreset(const std::uint8_t* data, std::size_t size);
void BatchSettings(const std::uint8_t* data, std::size_t size);
void SettingsFile(const std::uint8_t* data, std::size_t size);
void HandOver(const std::uint8_t* data, std::size_t size);
void FilterCommandLine(const std::uint8_t* data, std::size_t size);
void FilterBlocks(const std::uint8_t* data, std::size_t size);
void FilterImageOut(const std::uint8_t* data, std::size_t size);
void AppInfo(const std::uint8_t* data, std::size_t size);
void KeyStore(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
