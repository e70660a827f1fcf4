#include "platform/imaging/metadata/xmp_tree.h"

#include <exiv2/error.hpp>
#include <exiv2/value.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/imaging/format_ids.h"
#include "platform/system/debug_output.h"

namespace platform::metadata {

namespace {

void ExivLog(int, const char* message)
{
    std::string line = "[platform::metadata] exiv2: ";
    line += message ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    line += "\n";
    WriteDebugOutput(line);
}

// The XMP toolkit inside exiv2 keeps process-wide state (its namespace registry among it);
// photos are read on several threads at once, so every call into it holds this lock.
std::recursive_mutex toolkitLock;

void LockToolkit(void*, bool lock)
{
    if (lock)
        toolkitLock.lock();
    else
        toolkitLock.unlock();
}

void SetUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(ExivLog);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::XmpParser::initialize(LockToolkit, nullptr);
    });
}

// exiv2 names a few namespaces by prefixes of its own; files (and so the names callers see)
// use the namespaces' usual prefixes.
std::string DocumentPrefix(const std::string& exivPrefix)
{
    if (exivPrefix == "iptc")
        return "Iptc4xmpCore";
    if (exivPrefix == "iptcExt")
        return "Iptc4xmpExt";
    return exivPrefix;
}

// And back: the prefix exiv2 knows a namespace by, for the prefix a file uses.
std::string ExivPrefix(const std::string& documentPrefix)
{
    if (documentPrefix == "Iptc4xmpCore")
        return "iptc";
    if (documentPrefix == "Iptc4xmpExt")
        return "iptcExt";
    return documentPrefix;
}

std::shared_ptr<XmpNode> NewNode(std::string name, const GUID& format)
{
    auto node = std::make_shared<XmpNode>();
    node->name = std::move(name);
    node->format = format;
    return node;
}

std::shared_ptr<XmpNode> FindOrAdd(XmpNode& parent, const std::string& name, const GUID& format)
{
    for (auto& child : parent.children)
        if (child->name == name)
            return child;
    parent.children.push_back(NewNode(name, format));
    return parent.children.back();
}

std::string ItemName(long index)
{
    return "/{ulong=" + std::to_string(index) + "}";
}

// Splits a property path below the top property ("[1]/stEvt:action") into the names of its
// steps ("/{ulong=0}", "/stEvt:action"). False for qualifier steps and malformed paths.
bool SplitPath(std::string_view path, std::vector<std::string>& steps)
{
    while (!path.empty()) {
        if (path.front() == '[') {
            const auto close = path.find(']');
            if (close == std::string_view::npos)
                return false;
            long index = 0;
            for (char c : path.substr(1, close - 1)) {
                if (c < '0' || c > '9' || index > 1000000)
                    return false;
                index = index * 10 + (c - '0');
            }
            if (index < 1)
                return false;
            steps.push_back(ItemName(index - 1));
            path.remove_prefix(close + 1);
        } else if (path.front() == '/') {
            if (path.size() > 1 && path[1] == '?')
                return false;
            const auto end = path.find_first_of("[/", 1);
            steps.emplace_back(path.substr(0, end));
            path.remove_prefix(end == std::string_view::npos ? path.size() : end);
        } else {
            return false;
        }
    }
    return true;
}

const GUID& ArrayFormat(Exiv2::XmpValue::XmpArrayType type)
{
    switch (type) {
    case Exiv2::XmpValue::xaAlt: return kMetadataFormatXMPAlt;
    case Exiv2::XmpValue::xaBag: return kMetadataFormatXMPBag;
    case Exiv2::XmpValue::xaSeq: return kMetadataFormatXMPSeq;
    default: return kMetadataFormatXMPStruct;
    }
}

PropVariant Text(const std::string& text)
{
    return PropVariant::Text(VT_LPWSTR, text);
}

void AddDatum(XmpNode& root, const Exiv2::Xmpdatum& datum)
{
    const std::string tag = datum.tagName();
    const auto firstStep = tag.find_first_of("[/");
    std::string first(1, '/');
    first += DocumentPrefix(datum.groupName());
    first += ':';
    first += std::string_view(tag).substr(0, firstStep);
    std::vector<std::string> steps{std::move(first)};
    if (firstStep != std::string::npos && !SplitPath(std::string_view(tag).substr(firstStep), steps))
        return;

    XmpNode* parent = &root;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const bool item = steps[i + 1].rfind("/{ulong=", 0) == 0;
        parent = FindOrAdd(*parent, steps[i], item ? kMetadataFormatXMPBag : kMetadataFormatXMPStruct).get();
        if (!parent->IsContainer())
            return;
    }

    const Exiv2::Value& value = datum.value();
    std::shared_ptr<XmpNode> node;
    switch (value.typeId()) {
    case Exiv2::xmpBag:
    case Exiv2::xmpSeq:
    case Exiv2::xmpAlt: {
        const GUID& format = value.typeId() == Exiv2::xmpBag   ? kMetadataFormatXMPBag
                             : value.typeId() == Exiv2::xmpSeq ? kMetadataFormatXMPSeq
                                                               : kMetadataFormatXMPAlt;
        node = FindOrAdd(*parent, steps.back(), format);
        for (long i = 0; i < value.count(); ++i) {
            auto item = NewNode(ItemName(i), GUID{});
            item->value = Text(value.toString(i));
            node->children.push_back(std::move(item));
        }
        break;
    }
    case Exiv2::langAlt: {
        node = FindOrAdd(*parent, steps.back(), kMetadataFormatXMPAlt);
        const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&value);
        if (!alt)
            return;
        // The default language first, as files hold it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [language, text] : alt->value_) {
                if ((language == "x-default") != (pass == 0))
                    continue;
                auto item = NewNode("/" + language, GUID{});
                item->value = Text(text);
                node->children.push_back(std::move(item));
            }
        }
        break;
    }
    default: {
        const auto* xmp = dynamic_cast<const Exiv2::XmpValue*>(&value);
        if (xmp && xmp->xmpStruct() == Exiv2::XmpValue::xsStruct) {
            FindOrAdd(*parent, steps.back(), kMetadataFormatXMPStruct);
        } else if (xmp && xmp->xmpArrayType() != Exiv2::XmpValue::xaNone) {
            FindOrAdd(*parent, steps.back(), ArrayFormat(xmp->xmpArrayType()));
        } else {
            node = FindOrAdd(*parent, steps.back(), GUID{});
            if (!node->IsContainer())
                node->value = Text(value.toString());
        }
        break;
    }
    }
}

// Deeper than this is no photo's description (the reader follows no further either).
constexpr int kMaxWriteDepth = 32;

bool IsItemName(const std::string& name)
{
    return name.rfind("/{ulong=", 0) == 0;
}

bool IsArrayFormat(const GUID& format)
{
    return format == kMetadataFormatXMPBag || format == kMetadataFormatXMPSeq || format == kMetadataFormatXMPAlt;
}

// An alternative whose items are named by their languages.
bool IsLanguageAlternative(const XmpNode& node)
{
    if (!(node.format == kMetadataFormatXMPAlt) || node.children.empty())
        return false;
    for (const auto& child : node.children)
        if (child->IsContainer() || IsItemName(child->name))
            return false;
    return true;
}

bool HoldsOnlyValues(const XmpNode& node)
{
    for (const auto& child : node.children)
        if (child->IsContainer())
            return false;
    return true;
}

std::string NodeText(const XmpNode& node)
{
    const auto& text = node.value.AsText();
    return text ? *text : std::string();
}

Exiv2::XmpArrayValue::XmpArrayType ArrayType(const GUID& format)
{
    if (format == kMetadataFormatXMPBag)
        return Exiv2::XmpValue::xaBag;
    if (format == kMetadataFormatXMPSeq)
        return Exiv2::XmpValue::xaSeq;
    return Exiv2::XmpValue::xaAlt;
}

Exiv2::TypeId ArrayTypeId(const GUID& format)
{
    if (format == kMetadataFormatXMPBag)
        return Exiv2::xmpBag;
    if (format == kMetadataFormatXMPSeq)
        return Exiv2::xmpSeq;
    return Exiv2::xmpAlt;
}

// Adds the node under `key` ("Xmp.dc.subject", "Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City"),
// and what hangs below it under the paths the toolkit reads them back from.
void AddNode(Exiv2::XmpData& data, const std::string& key, const XmpNode& node, int depth)
{
    if (depth > kMaxWriteDepth)
        throw std::runtime_error("deeper than a photo's description");
    const Exiv2::XmpKey xmpKey(key);
    if (!node.IsContainer()) {
        const Exiv2::XmpTextValue value(NodeText(node));
        data.add(xmpKey, &value);
        return;
    }
    if (IsLanguageAlternative(node)) {
        Exiv2::LangAltValue value;
        for (const auto& child : node.children)
            value.value_[child->name.substr(1)] = NodeText(*child);
        data.add(xmpKey, &value);
        return;
    }
    if (IsArrayFormat(node.format) && HoldsOnlyValues(node)) {
        Exiv2::XmpArrayValue value(ArrayTypeId(node.format));
        for (const auto& child : node.children)
            value.read(NodeText(*child));
        data.add(xmpKey, &value);
        return;
    }
    // A struct, or an array of structs and arrays: the container first, then its members.
    Exiv2::XmpTextValue container;
    if (IsArrayFormat(node.format))
        container.setXmpArrayType(ArrayType(node.format));
    else
        container.setXmpStruct();
    data.add(xmpKey, &container);
    long index = 0;
    for (const auto& child : node.children) {
        if (IsArrayFormat(node.format))
            AddNode(data, key + "[" + std::to_string(++index) + "]", *child, depth + 1);
        else if (child->name.size() > 1 && !IsItemName(child->name))
            AddNode(data, key + child->name, *child, depth + 1);
    }
}

} // namespace

const XmpNode* XmpNode::Child(const std::string& childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

std::shared_ptr<const XmpNode> ParseXmpPacket(const std::vector<std::uint8_t>& packet)
{
    SetUpExiv2();
    std::string text(packet.begin(), packet.end());
    // A packet may be padded with NULs after its end.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    auto root = NewNode(std::string(), kMetadataFormatXMP);
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, text) != 0) {
            WriteDebugOutput("[platform::metadata] an XMP packet that does not parse is left out\n");
            return nullptr;
        }
        for (const Exiv2::Xmpdatum& datum : data)
            AddDatum(*root, datum);
    } catch (const std::exception& e) {
        WriteDebugOutput(std::string("[platform::metadata] an XMP packet that does not parse is left out: ") +
                         e.what() + "\n");
        return nullptr;
    }
    return root;
}

std::vector<std::uint8_t> WriteXmpPacket(const XmpNode& root)
{
    SetUpExiv2();
    Exiv2::XmpData data;
    for (const auto& property : root.children) {
        // "/dc:subject": the namespace's prefix and the property's name.
        const std::string& name = property->name;
        const auto colon = name.find(':');
        if (name.size() < 4 || name[0] != '/' || colon == std::string::npos || colon < 2 || colon + 1 == name.size())
            continue;
        const std::string key =
            "Xmp." + ExivPrefix(name.substr(1, colon - 1)) + "." + name.substr(colon + 1);
        // One property at a time: what cannot be written of it goes, the rest stays.
        Exiv2::XmpData one;
        try {
            AddNode(one, key, *property, 0);
        } catch (const std::exception& e) {
            WriteDebugOutput("[platform::metadata] the XMP property " + name + " is not written: " + e.what() + "\n");
            continue;
        }
        for (const Exiv2::Xmpdatum& datum : one)
            data.add(datum);
    }
    if (data.empty())
        return {};
    std::string packet;
    try {
        if (Exiv2::XmpParser::encode(packet, data) != 0) {
            WriteDebugOutput("[platform::metadata] the XMP tree could not be written\n");
            return {};
        }
    } catch (const std::exception& e) {
        WriteDebugOutput(std::string("[platform::metadata] the XMP tree could not be written: ") + e.what() + "\n");
        return {};
    }
    return std::vector<std::uint8_t>(packet.begin(), packet.end());
}

} // namespace platform::metadata
