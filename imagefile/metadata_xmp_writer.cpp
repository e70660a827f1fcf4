// Writing the metadata model's XMP tree into a frame being encoded, level by level.
#include "foundation/diagnostics.h"
#include "imagefile/metadata_blocks.h"

using platform::PropVariant;
using platform::metadata::MetadataQueryWriter;

namespace {

// Deeper XMP than this is not a photo's description; the readers do not follow it either.
constexpr int kMaxXmpDepth = 32;

const GUID& LevelFormat(ImageFile::XmpNodeKind kind)
{
    switch (kind) {
    case ImageFile::Struct: return GUID_MetadataFormatXMPStruct;
    case ImageFile::Bag: return GUID_MetadataFormatXMPBag;
    case ImageFile::Alt: return GUID_MetadataFormatXMPAlt;
    case ImageFile::Seq: return GUID_MetadataFormatXMPSeq;
    default: return GUID_MetadataFormatXMP;
    }
}

// A writer of the node's level holding everything below it, made before it is set anywhere so
// that the frame stores the tree once. Items the writers refuse are left out.
std::shared_ptr<MetadataQueryWriter> LevelWriter(const ImageFile::METADATA_XMP_NODE& node, int depth,
                                                 std::size_t& written)
{
    std::shared_ptr<MetadataQueryWriter> writer;
    if (depth > kMaxXmpDepth || Failed(platform::metadata::CreateQueryWriter(LevelFormat(node.kind), writer)))
        return nullptr;
    for (const ImageFile::METADATA_XMP_NODE& child : node.children) {
        bool set = false;
        // Added, not set: a level may hold one name twice, and each item goes as it is named.
        if (child.kind == ImageFile::Value) {
            set = Succeeded(writer->AddMetadataByName(child.name, child.value));
            written += set ? 1 : 0;
        } else if (child.kind != ImageFile::Root) {
            if (auto level = LevelWriter(child, depth + 1, written))
                set = Succeeded(writer->AddMetadataByName(child.name, PropVariant::Object(level)));
        }
        if (set && !child.ns.empty())
            writer->SetNamespaceByName(child.name, child.ns);
    }
    return writer;
}

} // namespace

bool WriteXmpToFrame(platform::ImagingFactory* factory, platform::codecs::FrameEncoder* frame,
                     const ImageFile::METADATA_XMP_NODE& xmp)
{
    if (!factory || !frame)
        return false;
    try {
        std::shared_ptr<MetadataQueryWriter> root;
        if (Failed(platform::metadata::GetMetadataQueryWriter(*frame, root)))
            return true;
        std::size_t written = 0;
        auto tree = LevelWriter(xmp, 0, written);
        if (!tree)
            return true;
        const char* name = frame->GetContainer() == platform::codecs::Container::Tiff ? "/ifd/xmp" : "/xmp";
        if (Succeeded(root->SetMetadataByName(name, PropVariant::Object(tree))))
            DebugPrint("[WriteXmpToFrame] %u XMP values written.\n", static_cast<unsigned>(written));
    } catch (...) {
        return false;
    }
    return true;
}
