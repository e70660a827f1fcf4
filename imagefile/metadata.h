// The metadata model of one photo: the primary image directory, the EXIF and GPS
// directories, the IPTC record and the XMP tree, as the photo readers fill them, with what a
// JPEG or PNG file held besides them that a save gives back or names as lost; the texts
// shown for metadata values; and the filter that decides what a save carries over.
//
// Texts are UTF-8 throughout (the program's wide texts). A block pointer is null or points
// to a map with at least one entry: every producer drops a block that ends up empty.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/com_prop_variant.h"
#include "foundation/wic_format_ids.h"

namespace ImageFile {

template <typename Key>
class METADATA_ITEMS : public std::map<Key, GS_COM::CPropVariant> {
public:
    virtual ~METADATA_ITEMS() = default;
};

using TagItems = METADATA_ITEMS<std::uint16_t>;  // keyed by tag number
using IptcItems = METADATA_ITEMS<std::string>;   // keyed by IPTC item name

enum XmpNodeKind : std::int32_t { Root = 0, Struct = 1, Bag = 2, Alt = 3, Seq = 4, Value = 5 };

struct METADATA_XMP_NODE {
    XmpNodeKind kind = Root;
    // The query name component under which the parent enumerated it ("/dc:subject"); the
    // root is "/xmp" for JPEG files and "/ifd/xmp" for TIFF and HEIF files.
    std::string name;
    // The namespace of a property or struct field ("http://purl.org/dc/elements/1.1/"), as
    // the photo had it; empty for array items, the root, and where the standard namespace of
    // the name's prefix is meant.
    std::string ns;
    GS_COM::CPropVariant value; // kind Value only
    std::list<METADATA_XMP_NODE> children;
};

// Removal flags of the save options (0 to 255); other bits mean nothing here.
enum MetadataRemoveFlags : std::uint32_t {
    RemoveCameraAndDate = 2,
    RemoveAuthorAndCopyright = 4,
    RemoveLocation = 8,
};

struct METADATA {
    METADATA() = default;
    METADATA(const METADATA& other) { *this = other; }
    METADATA& operator=(const METADATA& other);
    ~METADATA() { Clear(); }

    void Clear();

    std::unique_ptr<TagItems> ifd;
    std::unique_ptr<TagItems> exif;
    std::unique_ptr<TagItems> gps;
    std::unique_ptr<IptcItems> iptc;
    std::unique_ptr<METADATA_XMP_NODE> xmp;
    std::string interopIndex; // "R03" and the like; empty when absent

    // What a JPEG file held besides the blocks above, which a JPEG save gives back as it was:
    // the data of its comment segments, its EXIF blocks after the first (the data of their APP1
    // segments, "Exif\0\0" included) and its components' sampling factors (horizontal << 4 |
    // vertical). Empty for other files.
    std::vector<std::vector<std::uint8_t>> jpegComments;
    std::vector<std::vector<std::uint8_t>> jpegFurtherExif;
    std::vector<std::uint8_t> jpegSampling;
    // A PNG file held metadata chunks (XMP, EXIF, text), which a PNG save does not write.
    bool pngMetadataChunks = false;
};

// Display text of one value; the text is emptied first. False for a type without text.
bool PropVariantToText(const GS_COM::CPropVariant& value, std::string& text);

// Display text of an IPTC value; returns the number of text elements taken (0: none).
int IptcValueToText(const GS_COM::CPropVariant& value, std::string& text);

// Normalises a list text (keywords, names) in place: any list separator, with the blanks
// around it, becomes ", ".
void NormalizeListText(std::string& text);

// Short name of a metadata format for the debug output ("IFD", "XMPBAG", "NULL", or the
// identifier in upper-case hex); returns the text's length.
std::size_t GetMetadataFormatName(const GUID& format, std::string& name);

// The save filter for IFD and EXIF tags and for IPTC items.
bool KeepTagOnSave(std::uint16_t tag, std::uint32_t removeFlags);
bool KeepIptcItemOnSave(const std::string& name, std::uint32_t removeFlags);

// Fills the target with what a save carries over from the source.
void CopyMetadataForSave(std::uint32_t removeFlags, const METADATA& source, METADATA& target);

} // namespace ImageFile
