// The fast encoder: the Orientation of a file's primary directory changed where it stands.
// The file is read again at Commit (it may have changed since it was decoded), the entry is
// found through the same checked reader as everything else, and only its two bytes are written.
#include <cstring>
#include <optional>

#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/tiff_structure.h"
#include "platform/imaging/metadata/tiff_values.h"

namespace platform::metadata {

namespace {

// Where a JPEG's EXIF block lies: after the "Exif\0\0" of the first APP1 segment that has
// it, before the first scan. False when there is none.
bool FindJpegExif(const ByteSource& file, std::uint64_t& start, std::uint64_t& size)
{
    std::uint8_t marker[4];
    if (!file.ReadAt(0, marker, 2) || marker[0] != 0xFF || marker[1] != 0xD8)
        return false;
    std::uint64_t pos = 2;
    while (file.ReadAt(pos, marker, 4)) {
        if (marker[0] != 0xFF)
            return false;
        const std::uint8_t code = marker[1];
        if (code == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (code == 0xDA || code == 0xD9)
            return false;
        const std::uint32_t length = (std::uint32_t(marker[2]) << 8) | marker[3];
        if (length < 2)
            return false;
        std::uint8_t id[6];
        if (code == 0xE1 && length >= 8 && file.ReadAt(pos + 4, id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0) {
            start = pos + 10;
            size = length - 8;
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

class OrientationWriter : public MetadataQueryWriter {
public:
    OrientationWriter(codecs::Container container, std::optional<std::uint16_t>& orientation, bool& refused)
        : container_(container), orientation_(orientation), refused_(refused) {}

    const GUID& GetContainerFormat() const override { return codecs::ContainerId(container_); }

    HRESULT SetMetadataByName(const std::string& name, const PropVariant& value) override
    {
        const char* expected = container_ == codecs::Container::Jpeg ? "/app1/ifd/{ushort=274}" : "/ifd/{ushort=274}";
        if (name != expected || value.Type() != VT_UI2) {
            // Anything else would need room the file may not have.
            refused_ = true;
            return WINCODEC_ERR_TOOMUCHMETADATA;
        }
        orientation_ = static_cast<std::uint16_t>(value.AsUInt());
        return S_OK;
    }

private:
    codecs::Container container_;
    std::optional<std::uint16_t>& orientation_;
    bool& refused_;
};

class OrientationEncoder : public FastMetadataEncoder {
public:
    OrientationEncoder(std::filesystem::path path, codecs::Container container)
        : path_(std::move(path)), container_(container) {}

    HRESULT GetMetadataQueryWriter(std::shared_ptr<MetadataQueryWriter>& writer) override
    {
        writer = std::make_shared<OrientationWriter>(container_, orientation_, refused_);
        return S_OK;
    }

    HRESULT Commit() override
    {
        if (refused_)
            return WINCODEC_ERR_TOOMUCHMETADATA;
        if (!orientation_)
            return S_OK;
        FileSource file;
        if (!file.Open(path_, true))
            return E_ACCESSDENIED;
        std::uint64_t base = 0, size = file.Size();
        if (container_ == codecs::Container::Jpeg && !FindJpegExif(file, base, size))
            return WINCODEC_ERR_TOOMUCHMETADATA;
        TiffReader tiff;
        std::vector<TiffEntry> entries;
        if (!tiff.Open(file, base, size) || !tiff.ReadDirectory(tiff.FirstDirectory(), entries))
            return WINCODEC_ERR_TOOMUCHMETADATA;
        for (const TiffEntry& entry : entries) {
            if (entry.tag != kTagOrientation)
                continue;
            if (entry.type != kTiffShort || entry.count != 1)
                return WINCODEC_ERR_TOOMUCHMETADATA;
            TiffWriter writer(tiff.Order());
            std::uint8_t bytes[2];
            writer.Put16(bytes, *orientation_);
            if (!file.WriteAt(base + entry.valueOffset, bytes, 2) || !file.Sync())
                return WINCODEC_ERR_STREAMWRITE;
            return S_OK;
        }
        return WINCODEC_ERR_TOOMUCHMETADATA;
    }

private:
    std::filesystem::path path_;
    codecs::Container container_;
    std::optional<std::uint16_t> orientation_;
    bool refused_ = false;
};

} // namespace

HRESULT CreateFastMetadataEncoder(const std::filesystem::path& path, const codecs::FrameDecoder& frame,
                                  std::unique_ptr<FastMetadataEncoder>& encoder)
{
    encoder.reset();
    const codecs::Container container = frame.GetContainer();
    if (container != codecs::Container::Jpeg && container != codecs::Container::Tiff)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    encoder = std::make_unique<OrientationEncoder>(path, container);
    return S_OK;
}

} // namespace platform::metadata
