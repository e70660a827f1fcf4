// HEIF and HEIC photos (and the AVIF brand) on libheif: recognising the file by its brand,
// decoding the primary image or a thumbnail into the working buffer at 8 or 16 bits, and
// turning the file's colour description (NCLX or an embedded ICC profile) into a colour
// profile. libheif objects are held by the owner classes below and never shared between calls.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"
#include "imageprocess/color_profile.h"

struct heif_context;
struct heif_image_handle;
struct heif_image;
struct heif_decoding_options;
struct heif_color_profile_nclx;

namespace ImageFile {

// One pointer to a libheif object; each subclass releases its kind in its destructor.
template <typename T>
class HeifAutoPtr {
public:
    HeifAutoPtr() = default;
    explicit HeifAutoPtr(T* object) : ptr(object) {}
    virtual ~HeifAutoPtr() = default;
    HeifAutoPtr(const HeifAutoPtr&) = delete;
    HeifAutoPtr& operator=(const HeifAutoPtr&) = delete;

    T* get() const { return ptr; }
    T** out() { return &ptr; }
    explicit operator bool() const { return ptr != nullptr; }

protected:
    T* ptr = nullptr;
};

// The context is made with its owner.
class HeifContext : public HeifAutoPtr<heif_context> {
public:
    HeifContext();
    ~HeifContext() override;
};

class HeifImageHandle : public HeifAutoPtr<heif_image_handle> {
public:
    ~HeifImageHandle() override;
};

class HeifImage : public HeifAutoPtr<heif_image> {
public:
    ~HeifImage() override;
};

class HeifDecodeOptions : public HeifAutoPtr<heif_decoding_options> {
public:
    ~HeifDecodeOptions() override;
};

class HeifNCLXProfile : public HeifAutoPtr<heif_color_profile_nclx> {
public:
    ~HeifNCLXProfile() override;
};

// The first 12 bytes say "ftyp" and one of the brands "heic", "heix", "mif1", "avif".
bool IsHeifFile(const std::string& path);

// The primary image of a HEIF file into `image`, 3 channels (blue, green, red), 8-bit, or
// 16-bit for 10- and 12-bit files; the record describes the file. The alpha output is emptied
// and never filled.
ERR_CODE OpenHeifFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path, CImageDataInfo* alpha);

// Decodes the handle's image (rotations and mirrors applied) into `image`.
ERR_CODE DecodeHeifImage(heif_image_handle* handle, CImageDataInfo& image);

// The colour profile the handle describes: built from NCLX primaries and transfer curve (HDR
// curves tone-mapped into the profile, `hdr` set to 1), or the embedded ICC profile. No colour
// description gives 0 with the profile left empty; limited range or an unknown code gives 4.
ERR_CODE ReadHeifColorProfile(heif_image_handle* handle, ImageProcess::ColorProfile::Profile& profile,
                              std::int32_t& hdr);

// Describes the file behind `handle` in the record: through the metadata tool on the file
// itself, else through a one-pixel TIFF carrier that the tool fills with the file's tags.
ERR_CODE ReadHeifDescription(IMAGE_FILE_DATA& data, const std::string& path, heif_image_handle* handle);

// The first thumbnail libheif can open (else the primary image), fitted into the box and
// made 3 channels of 8 bits; the record describes the file with the preview's size.
ERR_CODE LoadHeifPreview(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                         const std::int32_t box[2]);

} // namespace ImageFile
