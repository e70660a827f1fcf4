// The imaging layer's metadata: a decoded frame's metadata blocks read as nested readers of
// (id, value) items and as a query tree; writers whose items a frame encoder stores as the
// file's metadata blocks; and the fast encoder that changes a file's Orientation in place.
//
// What callers rely on:
// - A frame's block reader lists its blocks in a fixed order: JPEG: APP1 (EXIF), XMP, APP13
//   (IPTC), each only when present; TIFF: the frame's directory (IFD). PNG and BMP frames have
//   no blocks. A block whose header cannot be read is listed, and GetReaderByIndex fails for
//   it with WINCODEC_ERR_BADMETADATAHEADER.
// - A reader's items are (schema, id, value); the schema is always empty. A nested reader is
//   a VT_UNKNOWN value holding a MetadataReader (AsMetadataReader):
//     APP1    id VT_UI2 0 -> the primary directory (IFD)
//     IFD     id VT_UI2 tag -> the value typed as tiff_values.h says; 34665 -> EXIF,
//             34853 -> GPS, 33723 -> IPTC and 700 -> XMP are nested readers
//     EXIF    40965 -> interoperability directory (INTEROP)
//     APP13   id VT_UI2 0 -> IRB; IRB: id VT_UI8 ("8BIM" << 16 | resource number) -> for
//             0x0404 an 8BIMIPTC reader, for other resources VT_BLOB; 8BIMIPTC: id VT_LPWSTR
//             "iptc" -> IPTC; IPTC: id VT_LPSTR dataset name -> VT_LPWSTR text (VT_VECTOR |
//             VT_LPWSTR for repeatable datasets such as "Keywords")
// - Everything read is outside input: a count larger than its block, an offset outside it, a
//   directory reached twice (a loop), a pointer of the wrong type, unparsable XMP: that part
//   is left out and everything else is kept. Nothing is ever read past a block's end.
// - The query reader of a frame answers "/xmp" (JPEG) or "/ifd/xmp" (TIFF) with a query reader
//   of the XMP tree: its item names are a slash, the namespace prefix, a colon and the property
//   name ("/dc:subject"); array items are "/{ulong=N}" and language alternatives "/x-default",
//   "/de", ...; in document order. Values are VT_LPWSTR; structs and arrays are nested query
//   readers whose container format is XMPSTRUCT, XMPBAG, XMPSEQ or XMPALT. Qualified values and
//   repeated names read as xmp_tree.h says; GetMetadataByIndex reaches every item.
// - Writers: the query writer of a JPEG or TIFF frame encoder takes nested writers made by
//   CreateQueryWriter (IFD, EXIF, GPS, IPTC) under "/app1/ifd", "/app1/ifd/exif",
//   "/app1/ifd/gps", "/app13/irb/8bimiptc/iptc" (JPEG) or "/ifd", "/ifd/exif", "/ifd/gps",
//   "/ifd/iptc" (TIFF); items "/{ushort=N}" in directories and "/{str=NAME}" in IPTC;
//   "PaddingSchema:padding" (VT_UI4) in the IFD or EXIF directory reserves that many bytes.
//   The XMP tree goes under "/xmp" (JPEG) or "/ifd/xmp" (TIFF) as a writer made by
//   CreateQueryWriter (XMP) holding writers of the levels below (XMPSTRUCT, XMPBAG, XMPSEQ,
//   XMPALT), with the item names and VT_LPWSTR texts the query reader answers; it is stored as
//   a packet that reads back as the same tree (xmp_tree.h).
//   A nested writer stays live after it is set: later items reach the file. What the writers
//   hold is stored when the frame writes its first row (JPEG) or finishes (TIFF). A writer
//   must not outlive its frame encoder.
// - The fast encoder changes only the Orientation (274) of the primary directory, in place:
//   the file keeps its size and every other byte. It fails (and the file is untouched) when
//   the file has no such entry of type SHORT, or when anything else is asked.
// Objects are used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/guid.h"
#include "platform/com/propvariant.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/result.h"

namespace platform::metadata {

class MetadataReader : public PropObject {
public:
    explicit MetadataReader(const GUID& format) : format_(format) {}

    const GUID& GetMetadataFormat() const { return format_; }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(items_.size()); }
    // Any of the outputs may be null. E_INVALIDARG for an index past the last item.
    HRESULT GetValueByIndex(std::uint32_t index, PropVariant* schema, PropVariant* id, PropVariant* value) const;
    // The first item with this schema (null: empty) and id; WINCODEC_ERR_PROPERTYNOTFOUND
    // when there is none.
    HRESULT GetValue(const PropVariant* schema, const PropVariant& id, PropVariant& value) const;

    void Add(PropVariant id, PropVariant value);

private:
    struct Item {
        PropVariant id;
        PropVariant value;
    };
    GUID format_{};
    std::vector<Item> items_;
};

class MetadataBlockReader {
public:
    const GUID& GetContainerFormat() const { return container_; }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(blocks_.size()); }
    HRESULT GetReaderByIndex(std::uint32_t index, std::shared_ptr<MetadataReader>& reader) const;

private:
    friend HRESULT GetMetadataBlockReader(const codecs::FrameDecoder&, std::shared_ptr<MetadataBlockReader>&);
    struct Block {
        std::shared_ptr<MetadataReader> reader; // null when its header is unreadable
    };
    GUID container_{};
    std::vector<Block> blocks_;
};

// WINCODEC_ERR_UNSUPPORTEDOPERATION for containers without metadata blocks (BMP).
HRESULT GetMetadataBlockReader(const codecs::FrameDecoder& frame, std::shared_ptr<MetadataBlockReader>& reader);

class MetadataQueryReader : public PropObject {
public:
    virtual const GUID& GetContainerFormat() const = 0;
    // A path of one or more names ("/xmp", "/xmp/dc:subject/{ulong=0}"); a container gives
    // VT_UNKNOWN holding a MetadataQueryReader. WINCODEC_ERR_PROPERTYNOTFOUND otherwise.
    virtual HRESULT GetMetadataByName(const std::string& name, PropVariant& value) const = 0;
    // The names of this level's items, in order.
    virtual HRESULT GetEnumerator(std::vector<std::string>& names) const = 0;
    // The namespace of one item of an XMP level ("/dc:subject"; empty for array items);
    // WINCODEC_ERR_PROPERTYNOTFOUND for readers without namespaces and items not there.
    virtual HRESULT GetNamespaceByName(const std::string& name, std::string& uri) const
    {
        (void)name;
        uri.clear();
        return WINCODEC_ERR_PROPERTYNOTFOUND;
    }
    // The item at `index` of the enumerator's list, with its namespace (empty where it has
    // none): each item as itself where two of a level share a name, and whatever its name
    // holds ("/en/GB"). E_INVALIDARG past the last item.
    virtual HRESULT GetMetadataByIndex(std::uint32_t index, PropVariant& value, std::string& uri) const;
};

// WINCODEC_ERR_UNSUPPORTEDOPERATION for containers without a query reader (BMP).
HRESULT GetMetadataQueryReader(const codecs::FrameDecoder& frame, std::shared_ptr<MetadataQueryReader>& reader);

// The object of a VT_UNKNOWN value as a reader; null for other values.
std::shared_ptr<MetadataReader> AsMetadataReader(const PropVariant& value);
std::shared_ptr<MetadataQueryReader> AsMetadataQueryReader(const PropVariant& value);

class MetadataQueryWriter : public PropObject {
public:
    virtual const GUID& GetContainerFormat() const = 0;
    // WINCODEC_ERR_INVALIDQUERYREQUEST for a name this writer has no place for,
    // WINCODEC_ERR_UNEXPECTEDMETADATATYPE for a value that cannot be stored there.
    virtual HRESULT SetMetadataByName(const std::string& name, const PropVariant& value) = 0;
    // The namespace of an item set into an XMP level; WINCODEC_ERR_INVALIDQUERYREQUEST for
    // writers without namespaces and items not set.
    virtual HRESULT SetNamespaceByName(const std::string& name, const std::string& uri)
    {
        (void)name;
        (void)uri;
        return WINCODEC_ERR_INVALIDQUERYREQUEST;
    }
    // An XMP level's item after those set so far, even where one of the name is there already
    // (a level that holds a name twice); `name` is one step whole, as a query reader's
    // enumerator gives it ("/en/GB"). SetNamespaceByName then names the last item of the name.
    // WINCODEC_ERR_INVALIDQUERYREQUEST for writers whose items are only set by name.
    virtual HRESULT AddMetadataByName(const std::string& name, const PropVariant& value)
    {
        (void)name;
        (void)value;
        return WINCODEC_ERR_INVALIDQUERYREQUEST;
    }
};

// A writer of one block (IFD, EXIF, GPS or IPTC) or of one level of an XMP tree, to be set
// into a frame's writer or, for XMP levels, into the level above.
// WINCODEC_ERR_COMPONENTNOTFOUND for other formats.
HRESULT CreateQueryWriter(const GUID& format, std::shared_ptr<MetadataQueryWriter>& writer);

// The writer of a JPEG or TIFF frame encoder, the same one at every call for the frame;
// WINCODEC_ERR_UNSUPPORTEDOPERATION for others.
HRESULT GetMetadataQueryWriter(codecs::FrameEncoder& frame, std::shared_ptr<MetadataQueryWriter>& writer);

class FastMetadataEncoder {
public:
    virtual ~FastMetadataEncoder() = default;
    virtual HRESULT GetMetadataQueryWriter(std::shared_ptr<MetadataQueryWriter>& writer) = 0;
    // Writes what was set into the file; WINCODEC_ERR_TOOMUCHMETADATA when it does not fit
    // where it is, an access error when the file cannot be written.
    virtual HRESULT Commit() = 0;
};

// Gives a JPEG file whose primary directory has no Orientation one, without touching its
// compressed picture: the EXIF block gets a copy of its first directory with the entry added
// (the copy at the block's end, so nothing else moves), and a file without an EXIF block gets
// one holding only the Orientation, after its JFIF segment. The file is written anew beside
// itself and renamed over (a failure leaves it as it was). WINCODEC_ERR_TOOMUCHMETADATA when
// the directory has an Orientation already or the block would outgrow its segment,
// WINCODEC_ERR_BADHEADER for a file that is not a readable JPEG, an access error when it
// cannot be read or replaced.
HRESULT AddJpegOrientation(const std::filesystem::path& path, std::uint16_t orientation);

// An encoder for the file `path` that `frame` was decoded from (JPEG or TIFF; others give
// WINCODEC_ERR_UNSUPPORTEDOPERATION).
HRESULT CreateFastMetadataEncoder(const std::filesystem::path& path, const codecs::FrameDecoder& frame,
                                  std::unique_ptr<FastMetadataEncoder>& encoder);

} // namespace platform::metadata
