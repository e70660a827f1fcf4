// The query writers: one per directory or IPTC block, one per level of an XMP tree, and the
// frame encoder's root writer that holds them and hands what they hold to the frame as
// metadata blocks after every change.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/block_writers.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/query_names.h"
#include "platform/imaging/metadata/tiff_values.h"
#include "platform/imaging/metadata/xmp_tree.h"

namespace platform::metadata {

namespace {

const std::string kPaddingName = "/PaddingSchema:padding";
// More padding than this would not fit a JPEG's EXIF segment with anything else in it.
constexpr std::uint64_t kMaxPadding = 0x8000;

std::string Join(const std::vector<std::string>& steps, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < steps.size(); ++i)
        out += steps[i];
    return out;
}

bool ParseTagStep(const std::string& step, std::uint16_t& tag)
{
    constexpr std::string_view prefix = "/{ushort=";
    if (step.size() <= prefix.size() + 1 || step.compare(0, prefix.size(), prefix) != 0 || step.back() != '}')
        return false;
    const char* first = step.data() + prefix.size();
    const char* last = step.data() + step.size() - 1;
    unsigned value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value > 0xFFFF)
        return false;
    tag = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseNameStep(const std::string& step, std::string& name)
{
    constexpr std::string_view prefix = "/{str=";
    if (step.size() <= prefix.size() + 1 || step.compare(0, prefix.size(), prefix) != 0 || step.back() != '}')
        return false;
    name = step.substr(prefix.size(), step.size() - prefix.size() - 1);
    return true;
}

class WriterNode : public MetadataQueryWriter, public std::enable_shared_from_this<WriterNode> {
public:
    virtual void Changed()
    {
        if (auto parent = parent_.lock())
            parent->Changed();
    }
    void AttachTo(const std::shared_ptr<WriterNode>& parent) { parent_ = parent; }

private:
    std::weak_ptr<WriterNode> parent_;
};

class IptcWriter : public WriterNode {
public:
    const GUID& GetContainerFormat() const override { return kMetadataFormatIPTC; }

    HRESULT SetMetadataByName(const std::string& query, const PropVariant& value) override
    {
        std::vector<std::string> steps;
        std::string name;
        if (!SplitQueryName(query, steps, true) || steps.size() != 1 || !ParseNameStep(steps[0], name))
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        if (!IsWritableIptcItem(name, value))
            return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
        bool replaced = false;
        for (IptcItem& item : items_) {
            if (item.name == name) {
                item.value = value;
                replaced = true;
            }
        }
        if (!replaced)
            items_.push_back({name, value});
        Changed();
        return S_OK;
    }

    const std::vector<IptcItem>& Items() const { return items_; }

private:
    std::vector<IptcItem> items_;
};

class DirectoryWriter : public WriterNode {
public:
    explicit DirectoryWriter(const GUID& format) : format_(format) {}

    const GUID& GetContainerFormat() const override { return format_; }

    HRESULT SetMetadataByName(const std::string& query, const PropVariant& value) override
    {
        std::vector<std::string> steps;
        if (!SplitQueryName(query, steps, true))
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        if (steps.size() == 1 && steps[0] == kPaddingName) {
            if (value.Type() != VT_UI4 && value.Type() != VT_UI2)
                return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
            if (value.AsUInt() > kMaxPadding)
                return WINCODEC_ERR_VALUEOUTOFRANGE;
            content_.padding = static_cast<std::uint32_t>(value.AsUInt());
            Changed();
            return S_OK;
        }
        std::uint16_t tag = 0;
        if (steps.size() == 1 && ParseTagStep(steps[0], tag)) {
            if (IsLayoutTag(tag))
                return WINCODEC_ERR_INVALIDQUERYREQUEST;
            TiffField field;
            if (!ValueToField(tag, value, ByteOrder::Little, field))
                return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
            content_.fields[tag] = std::move(field);
            Changed();
            return S_OK;
        }
        if (format_ == kMetadataFormatIfd && (steps[0] == "/exif" || steps[0] == "/gps")) {
            const bool exif = steps[0] == "/exif";
            std::shared_ptr<DirectoryWriter>& child = exif ? exif_ : gps_;
            const GUID& childFormat = exif ? kMetadataFormatExif : kMetadataFormatGps;
            if (steps.size() == 1)
                return SetChild(child, childFormat, value);
            if (!child)
                Adopt(child, std::make_shared<DirectoryWriter>(childFormat));
            return child->SetMetadataByName(Join(steps, 1), value);
        }
        return WINCODEC_ERR_INVALIDQUERYREQUEST;
    }

    void Collect(MetadataContent& content) const
    {
        content.hasIfd = true;
        content.ifd = content_;
        if (exif_)
            content.exif = std::make_unique<DirectoryContent>(exif_->content_);
        if (gps_)
            content.gps = std::make_unique<DirectoryContent>(gps_->content_);
    }

private:
    HRESULT SetChild(std::shared_ptr<DirectoryWriter>& child, const GUID& format, const PropVariant& value)
    {
        auto writer = value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<DirectoryWriter>(value.AsObject()) : nullptr;
        if (!writer || writer->format_ != format)
            return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
        Adopt(child, std::move(writer));
        Changed();
        return S_OK;
    }

    void Adopt(std::shared_ptr<DirectoryWriter>& slot, std::shared_ptr<DirectoryWriter> writer)
    {
        slot = std::move(writer);
        slot->AttachTo(shared_from_this());
    }

    GUID format_{};
    DirectoryContent content_;
    std::shared_ptr<DirectoryWriter> exif_;
    std::shared_ptr<DirectoryWriter> gps_;
};

bool IsXmpFormat(const GUID& format)
{
    return format == kMetadataFormatXMP || format == kMetadataFormatXMPStruct || format == kMetadataFormatXMPBag ||
           format == kMetadataFormatXMPSeq || format == kMetadataFormatXMPAlt;
}

bool Holds(const XmpNode& node, const XmpNode* wanted)
{
    if (&node == wanted)
        return true;
    for (const auto& child : node.children)
        if (Holds(*child, wanted))
            return true;
    return false;
}

// One level of an XMP tree: the whole packet (XMP), a struct, or an array. Its items are one
// step each: "/dc:subject" in the packet and in structs, "/{ulong=N}" in arrays, "/x-default"
// and other languages in a language alternative; a text, or a writer of the level below,
// which stays live once set.
class XmpWriter : public WriterNode {
public:
    explicit XmpWriter(const GUID& format) : node_(std::make_shared<XmpNode>())
    {
        node_->format = format;
    }

    const GUID& GetContainerFormat() const override { return node_->format; }

    HRESULT SetMetadataByName(const std::string& query, const PropVariant& value) override
    {
        std::vector<std::string> steps;
        if (!SplitQueryName(query, steps, true) || steps.size() != 1)
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        return Put(steps[0], value, true);
    }

    HRESULT AddMetadataByName(const std::string& name, const PropVariant& value) override
    {
        return Put(name, value, false);
    }

    HRESULT SetNamespaceByName(const std::string& name, const std::string& uri) override
    {
        for (auto child = node_->children.rbegin(); child != node_->children.rend(); ++child) {
            if ((*child)->name == name) {
                (*child)->ns = uri;
                Changed();
                return S_OK;
            }
        }
        return WINCODEC_ERR_INVALIDQUERYREQUEST;
    }

    std::shared_ptr<const XmpNode> Tree() const { return node_; }

private:
    // The item of one step: in place of the one of its name where `replace` says so, else after
    // the others.
    HRESULT Put(const std::string& name, const PropVariant& value, bool replace)
    {
        if (name.size() < 2 || name.front() != '/')
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        std::shared_ptr<XmpNode> child;
        if (value.Type() == VT_UNKNOWN) {
            auto writer = std::dynamic_pointer_cast<XmpWriter>(value.AsObject());
            // A level of its own, never the packet itself nor a level that holds this one.
            if (!writer || writer->node_->format == kMetadataFormatXMP || Holds(*writer->node_, node_.get()))
                return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
            writer->AttachTo(shared_from_this());
            child = writer->node_;
        } else if ((value.Type() == VT_LPWSTR || value.Type() == VT_LPSTR) && value.AsText()) {
            child = std::make_shared<XmpNode>();
            child->value = PropVariant::Text(VT_LPWSTR, *value.AsText());
        } else {
            return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
        }
        child->name = name;
        auto same = std::find_if(node_->children.begin(), node_->children.end(),
                                 [&](const auto& existing) { return existing->name == child->name; });
        if (replace && same != node_->children.end())
            *same = std::move(child);
        else
            node_->children.push_back(std::move(child));
        Changed();
        return S_OK;
    }

    std::shared_ptr<XmpNode> node_;
};

// The root writer of a JPEG or TIFF frame encoder.
class FrameWriter : public WriterNode {
public:
    FrameWriter(codecs::FrameEncoder& frame, codecs::Container container) : frame_(frame), container_(container) {}

    const GUID& GetContainerFormat() const override { return codecs::ContainerId(container_); }

    HRESULT SetMetadataByName(const std::string& query, const PropVariant& value) override
    {
        std::vector<std::string> steps;
        if (!SplitQueryName(query, steps, true))
            return WINCODEC_ERR_INVALIDQUERYREQUEST;
        const bool jpeg = container_ == codecs::Container::Jpeg;
        const std::vector<std::string> ifdPath = jpeg ? std::vector<std::string>{"/app1", "/ifd"}
                                                      : std::vector<std::string>{"/ifd"};
        const std::vector<std::string> iptcPath = jpeg ? std::vector<std::string>{"/app13", "/irb", "/8bimiptc", "/iptc"}
                                                       : std::vector<std::string>{"/ifd", "/iptc"};
        const std::vector<std::string> xmpPath = jpeg ? std::vector<std::string>{"/xmp"}
                                                      : std::vector<std::string>{"/ifd", "/xmp"};
        if (StartsWith(steps, xmpPath)) {
            if (steps.size() == xmpPath.size()) {
                auto writer = value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<XmpWriter>(value.AsObject()) : nullptr;
                if (!writer || writer->GetContainerFormat() != kMetadataFormatXMP)
                    return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
                Adopt(xmp_, std::move(writer));
                Changed();
                return S_OK;
            }
            if (!xmp_)
                Adopt(xmp_, std::make_shared<XmpWriter>(kMetadataFormatXMP));
            return xmp_->SetMetadataByName(Join(steps, xmpPath.size()), value);
        }
        if (StartsWith(steps, iptcPath)) {
            if (steps.size() == iptcPath.size()) {
                auto writer = value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<IptcWriter>(value.AsObject()) : nullptr;
                if (!writer)
                    return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
                Adopt(iptc_, std::move(writer));
                Changed();
                return S_OK;
            }
            if (!iptc_)
                Adopt(iptc_, std::make_shared<IptcWriter>());
            return iptc_->SetMetadataByName(Join(steps, iptcPath.size()), value);
        }
        if (StartsWith(steps, ifdPath)) {
            if (steps.size() == ifdPath.size()) {
                auto writer = value.Type() == VT_UNKNOWN ? std::dynamic_pointer_cast<DirectoryWriter>(value.AsObject()) : nullptr;
                if (!writer || writer->GetContainerFormat() != kMetadataFormatIfd)
                    return WINCODEC_ERR_UNEXPECTEDMETADATATYPE;
                Adopt(ifd_, std::move(writer));
                Changed();
                return S_OK;
            }
            if (!ifd_)
                Adopt(ifd_, std::make_shared<DirectoryWriter>(kMetadataFormatIfd));
            return ifd_->SetMetadataByName(Join(steps, ifdPath.size()), value);
        }
        return WINCODEC_ERR_INVALIDQUERYREQUEST;
    }

    // Everything held so far goes to the frame; once its rows have begun the frame refuses,
    // as a file whose header is written cannot take more.
    void Changed() override
    {
        MetadataContent content;
        if (ifd_)
            ifd_->Collect(content);
        if (iptc_)
            content.iptc = std::make_unique<std::vector<IptcItem>>(iptc_->Items());
        if (xmp_)
            content.xmp = xmp_->Tree();
        frame_.SetMetadata(EncodeBlocks(content, container_));
    }

private:
    static bool StartsWith(const std::vector<std::string>& steps, const std::vector<std::string>& prefix)
    {
        if (steps.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (steps[i] != prefix[i])
                return false;
        return true;
    }

    template <class W>
    void Adopt(std::shared_ptr<W>& slot, std::shared_ptr<W> writer)
    {
        slot = std::move(writer);
        slot->AttachTo(shared_from_this());
    }

    codecs::FrameEncoder& frame_;
    codecs::Container container_;
    std::shared_ptr<DirectoryWriter> ifd_;
    std::shared_ptr<IptcWriter> iptc_;
    std::shared_ptr<XmpWriter> xmp_;
};

} // namespace

HRESULT CreateQueryWriter(const GUID& format, std::shared_ptr<MetadataQueryWriter>& writer)
{
    writer.reset();
    if (format == kMetadataFormatIfd || format == kMetadataFormatExif || format == kMetadataFormatGps)
        writer = std::make_shared<DirectoryWriter>(format);
    else if (format == kMetadataFormatIPTC)
        writer = std::make_shared<IptcWriter>();
    else if (IsXmpFormat(format))
        writer = std::make_shared<XmpWriter>(format);
    else
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    return S_OK;
}

HRESULT GetMetadataQueryWriter(codecs::FrameEncoder& frame, std::shared_ptr<MetadataQueryWriter>& writer)
{
    writer.reset();
    const codecs::Container container = frame.GetContainer();
    if (container != codecs::Container::Jpeg && container != codecs::Container::Tiff)
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    // The frame's one writer: what one caller set stays when another adds to it.
    if (frame.MetadataWriter()) {
        writer = std::static_pointer_cast<FrameWriter>(frame.MetadataWriter());
        return S_OK;
    }
    auto created = std::make_shared<FrameWriter>(frame, container);
    frame.KeepMetadataWriter(created);
    writer = std::move(created);
    return S_OK;
}

} // namespace platform::metadata
