// Metadata readers, the block reader of a frame, and the query readers of a frame and of its
// XMP tree.
#include <string_view>

#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/block_readers.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/query_names.h"
#include "platform/imaging/metadata/xmp_tree.h"

namespace platform::metadata {

HRESULT MetadataReader::GetValueByIndex(std::uint32_t index, PropVariant* schema, PropVariant* id,
                                        PropVariant* value) const
{
    if (index >= items_.size())
        return E_INVALIDARG;
    if (schema)
        schema->Clear();
    if (id)
        *id = items_[index].id;
    if (value)
        *value = items_[index].value;
    return S_OK;
}

HRESULT MetadataReader::GetValue(const PropVariant* schema, const PropVariant& id, PropVariant& value) const
{
    if (schema && !schema->IsEmpty())
        return WINCODEC_ERR_PROPERTYNOTFOUND;
    for (const Item& item : items_) {
        if (item.id == id) {
            value = item.value;
            return S_OK;
        }
    }
    return WINCODEC_ERR_PROPERTYNOTFOUND;
}

void MetadataReader::Add(PropVariant id, PropVariant value)
{
    items_.push_back({std::move(id), std::move(value)});
}

HRESULT MetadataBlockReader::GetReaderByIndex(std::uint32_t index, std::shared_ptr<MetadataReader>& reader) const
{
    reader.reset();
    if (index >= blocks_.size())
        return E_INVALIDARG;
    if (!blocks_[index].reader)
        return WINCODEC_ERR_BADMETADATAHEADER;
    reader = blocks_[index].reader;
    return S_OK;
}

HRESULT GetMetadataBlockReader(const codecs::FrameDecoder& frame, std::shared_ptr<MetadataBlockReader>& reader)
{
    reader.reset();
    const codecs::MetadataBlocks& blocks = frame.Metadata();
    auto result = std::make_shared<MetadataBlockReader>();
    result->container_ = codecs::ContainerId(frame.GetContainer());
    switch (frame.GetContainer()) {
    case codecs::Container::Jpeg:
        if (!blocks.exif.empty())
            result->blocks_.push_back({BuildApp1Reader(blocks.exif)});
        if (!blocks.xmp.empty())
            result->blocks_.push_back({std::make_shared<MetadataReader>(kMetadataFormatXMP)});
        if (!blocks.iptc.empty())
            result->blocks_.push_back({BuildApp13Reader(blocks.iptc)});
        break;
    case codecs::Container::Tiff: {
        if (!frame.FileBytes())
            return WINCODEC_ERR_NOTINITIALIZED;
        MemorySource source(frame.FileBytes()->data(), frame.FileBytes()->size());
        result->blocks_.push_back({BuildIfdReader(source, frame.DirectoryOffset())});
        break;
    }
    case codecs::Container::Png:
        break;
    case codecs::Container::Bmp:
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    reader = std::move(result);
    return S_OK;
}

HRESULT MetadataQueryReader::GetMetadataByIndex(std::uint32_t index, PropVariant& value, std::string& uri) const
{
    uri.clear();
    std::vector<std::string> names;
    if (const HRESULT result = GetEnumerator(names); Failed(result))
        return result;
    if (index >= names.size())
        return E_INVALIDARG;
    if (const HRESULT result = GetMetadataByName(names[index], value); Failed(result))
        return result;
    GetNamespaceByName(names[index], uri);
    return S_OK;
}

std::shared_ptr<MetadataReader> AsMetadataReader(const PropVariant& value)
{
    return value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<MetadataReader>(value.AsObject()) : nullptr;
}

std::shared_ptr<MetadataQueryReader> AsMetadataQueryReader(const PropVariant& value)
{
    return value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<MetadataQueryReader>(value.AsObject()) : nullptr;
}

namespace {

class XmpQueryReader : public MetadataQueryReader {
public:
    XmpQueryReader(std::shared_ptr<const XmpNode> root, const XmpNode* node) : root_(std::move(root)), node_(node) {}

    const GUID& GetContainerFormat() const override { return node_->format; }

    HRESULT GetMetadataByName(const std::string& name, PropVariant& value) const override
    {
        std::vector<std::string> steps;
        if (!SplitQueryName(name, steps))
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        const XmpNode* node = node_;
        for (const std::string& step : steps) {
            node = node->Child(step);
            if (!node)
                return WINCODEC_ERR_PROPERTYNOTFOUND;
        }
        value = node->IsContainer() ? PropVariant::Object(std::make_shared<XmpQueryReader>(root_, node)) : node->value;
        return S_OK;
    }

    HRESULT GetEnumerator(std::vector<std::string>& names) const override
    {
        names.clear();
        for (const auto& child : node_->children)
            names.push_back(child->name);
        return S_OK;
    }

    HRESULT GetNamespaceByName(const std::string& name, std::string& uri) const override
    {
        uri.clear();
        const XmpNode* node = node_->Child(name);
        if (!node)
            return WINCODEC_ERR_PROPERTYNOTFOUND;
        uri = node->ns;
        return S_OK;
    }

    HRESULT GetMetadataByIndex(std::uint32_t index, PropVariant& value, std::string& uri) const override
    {
        uri.clear();
        if (index >= node_->children.size())
            return E_INVALIDARG;
        const XmpNode& node = *node_->children[index];
        value = node.IsContainer() ? PropVariant::Object(std::make_shared<XmpQueryReader>(root_, &node)) : node.value;
        uri = node.ns;
        return S_OK;
    }

private:
    std::shared_ptr<const XmpNode> root_; // keeps node_ alive
    const XmpNode* node_;
};

// The frame's own query reader: its only readable item is the XMP tree, under "/xmp" in a
// JPEG and "/ifd/xmp" in a TIFF.
class FrameQueryReader : public MetadataQueryReader {
public:
    FrameQueryReader(const GUID& container, std::string xmpName, std::shared_ptr<const XmpNode> xmp)
        : container_(container), xmpName_(std::move(xmpName)), xmp_(std::move(xmp)) {}

    const GUID& GetContainerFormat() const override { return container_; }

    HRESULT GetMetadataByName(const std::string& name, PropVariant& value) const override
    {
        std::vector<std::string> steps;
        if (!SplitQueryName(name, steps))
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        if (!xmp_ || name.compare(0, xmpName_.size(), xmpName_) != 0)
            return WINCODEC_ERR_PROPERTYNOTFOUND;
        XmpQueryReader root(xmp_, xmp_.get());
        if (name.size() == xmpName_.size()) {
            value = PropVariant::Object(std::make_shared<XmpQueryReader>(xmp_, xmp_.get()));
            return S_OK;
        }
        if (name[xmpName_.size()] != '/')
            return WINCODEC_ERR_PROPERTYNOTFOUND;
        return root.GetMetadataByName(name.substr(xmpName_.size()), value);
    }

    HRESULT GetEnumerator(std::vector<std::string>& names) const override
    {
        names.clear();
        if (xmp_)
            names.push_back(xmpName_);
        return S_OK;
    }

private:
    GUID container_{};
    std::string xmpName_;
    std::shared_ptr<const XmpNode> xmp_;
};

} // namespace

HRESULT GetMetadataQueryReader(const codecs::FrameDecoder& frame, std::shared_ptr<MetadataQueryReader>& reader)
{
    reader.reset();
    const codecs::Container container = frame.GetContainer();
    if (container == codecs::Container::Bmp)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    const codecs::MetadataBlocks& blocks = frame.Metadata();
    std::shared_ptr<const XmpNode> xmp =
        blocks.xmp.empty() ? nullptr : ParseXmpPacket(blocks.xmp, blocks.xmpExtensionPieces);
    const std::string name = container == codecs::Container::Tiff ? "/ifd/xmp" : "/xmp";
    reader = std::make_shared<FrameQueryReader>(codecs::ContainerId(container), name, std::move(xmp));
    return S_OK;
}

} // namespace platform::metadata
