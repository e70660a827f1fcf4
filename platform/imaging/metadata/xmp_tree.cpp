#include "platform/imaging/metadata/xmp_tree.h"

#include <expat.h>
#include <glib.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/imaging/format_ids.h"
#include "platform/system/debug_output.h"

namespace platform::metadata {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kNote = "http://ns.adobe.com/xmp/note/";
constexpr char kHasExtended[] = "/xmpNote:HasExtendedXMP";

// Deeper than this is no photo's description; neither the reader nor the writer follows it.
constexpr int kMaxDepth = 32;
constexpr int kMaxElementDepth = 3 * kMaxDepth;

// The standard namespaces by the prefixes the tree names them with, whatever prefix a file
// gives them.
constexpr struct {
    std::string_view prefix;
    std::string_view uri;
} kStandardNamespaces[] = {
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
    {"xmpRights", "http://ns.adobe.com/xap/1.0/rights/"},
    {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"xmpNote", kNote},
    {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/"},
    {"exif", "http://ns.adobe.com/exif/1.0/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
    {"aux", "http://ns.adobe.com/exif/1.0/aux/"},
    {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"Iptc4xmpExt", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"},
    {"plus", "http://ns.useplus.org/ldf/xmp/1.0/"},
    {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
    {"stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"},
    {"stRef", "http://ns.adobe.com/xap/1.0/sType/ResourceRef#"},
    {"stDim", "http://ns.adobe.com/xap/1.0/sType/Dimensions#"},
    {"xmpDM", "http://ns.adobe.com/xmp/1.0/DynamicMedia/"},
    {"xmpBJ", "http://ns.adobe.com/xap/1.0/bj/"},
    {"xmpTPg", "http://ns.adobe.com/xap/1.0/t/pg/"},
    {"xmpG", "http://ns.adobe.com/xap/1.0/g/"},
    {"xmpidq", "http://ns.adobe.com/xmp/Identifier/qual/1.0/"},
    {"pdf", "http://ns.adobe.com/pdf/1.3/"},
    {"lr", "http://ns.adobe.com/lightroom/1.0/"},
    {"mwg-rs", "http://www.metadataworkinggroup.com/schemas/regions/"},
};

std::string_view StandardPrefix(std::string_view uri)
{
    for (const auto& entry : kStandardNamespaces)
        if (entry.uri == uri)
            return entry.prefix;
    return {};
}

std::string_view StandardUri(std::string_view prefix)
{
    for (const auto& entry : kStandardNamespaces)
        if (entry.prefix == prefix)
            return entry.uri;
    return {};
}

std::shared_ptr<XmpNode> NewNode(std::string name, const GUID& format)
{
    auto node = std::make_shared<XmpNode>();
    node->name = std::move(name);
    node->format = format;
    return node;
}

std::string ItemName(std::size_t index)
{
    return "/{ulong=" + std::to_string(index) + "}";
}

bool IsItemName(const std::string& name)
{
    return name.rfind("/{ulong=", 0) == 0;
}

bool IsArrayFormat(const GUID& format)
{
    return format == kMetadataFormatXMPBag || format == kMetadataFormatXMPSeq || format == kMetadataFormatXMPAlt;
}

std::string NodeText(const XmpNode& node)
{
    const auto& text = node.value.AsText();
    return text ? *text : std::string();
}

// ---- Reading -------------------------------------------------------------------------------

// An element as the namespace-aware XML reader gives it.
struct Element {
    std::string uri, local, prefix;
    struct Attribute {
        std::string uri, local, prefix, value;
    };
    std::vector<Attribute> attributes;
    std::string text;
    std::vector<std::unique_ptr<Element>> children;

    bool Is(std::string_view u, std::string_view l) const { return uri == u && local == l; }
    const std::string* Attr(std::string_view u, std::string_view l) const
    {
        for (const Attribute& a : attributes)
            if (a.uri == u && a.local == l)
                return &a.value;
        return nullptr;
    }
};

constexpr char kSeparator = '\x01';

// "uri<sep>local<sep>prefix", "uri<sep>local" or "local".
void SplitName(const char* name, std::string& uri, std::string& local, std::string& prefix)
{
    const std::string_view text(name);
    const auto first = text.find(kSeparator);
    if (first == std::string_view::npos) {
        local = text;
        return;
    }
    uri = text.substr(0, first);
    const auto second = text.find(kSeparator, first + 1);
    local = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    if (second != std::string_view::npos)
        prefix = text.substr(second + 1);
}

struct Builder {
    XML_Parser parser = nullptr;
    std::unique_ptr<Element> root;
    std::vector<Element*> open;
    bool tooDeep = false;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* builder = static_cast<Builder*>(data);
    if (builder->open.size() >= kMaxElementDepth) {
        builder->tooDeep = true;
        XML_StopParser(builder->parser, XML_FALSE);
        return;
    }
    auto element = std::make_unique<Element>();
    SplitName(name, element->uri, element->local, element->prefix);
    for (const XML_Char** a = attributes; a[0]; a += 2) {
        Element::Attribute attribute;
        SplitName(a[0], attribute.uri, attribute.local, attribute.prefix);
        attribute.value = a[1];
        element->attributes.push_back(std::move(attribute));
    }
    Element* raw = element.get();
    if (builder->open.empty())
        builder->root = std::move(element);
    else
        builder->open.back()->children.push_back(std::move(element));
    builder->open.push_back(raw);
}

void OnEnd(void* data, const XML_Char*)
{
    static_cast<Builder*>(data)->open.pop_back();
}

void OnText(void* data, const XML_Char* text, int length)
{
    auto* builder = static_cast<Builder*>(data);
    if (!builder->open.empty())
        builder->open.back()->text.append(text, static_cast<std::size_t>(length));
}

std::unique_ptr<Element> ParseXml(const std::string& text)
{
    Builder builder;
    builder.parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (!builder.parser)
        return nullptr;
    XML_SetReturnNSTriplet(builder.parser, 1);
    XML_SetUserData(builder.parser, &builder);
    XML_SetElementHandler(builder.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(builder.parser, OnText);
    const bool parsed = XML_Parse(builder.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(builder.parser);
    if (!parsed || builder.tooDeep)
        return nullptr;
    return std::move(builder.root);
}

const Element* FindRdf(const Element& element)
{
    if (element.Is(kRdf, "RDF"))
        return &element;
    for (const auto& child : element.children)
        if (const Element* found = FindRdf(*child))
            return found;
    return nullptr;
}

// The tree's name of a property or field: the standard prefix of its namespace, else the
// file's own.
std::string PropertyName(const std::string& uri, const std::string& prefix, const std::string& local)
{
    const std::string_view standard = StandardPrefix(uri);
    return "/" + (standard.empty() ? prefix : std::string(standard)) + ":" + local;
}

bool IsSyntax(const std::string& uri)
{
    return uri == kRdf || uri == kXml || uri.empty();
}

void ReadValue(XmpNode& node, const Element& element, int depth);

// The fields of a struct (or the properties of a description): its attributes and elements.
void ReadFields(XmpNode& parent, const Element& element, int depth)
{
    for (const Element::Attribute& attribute : element.attributes) {
        if (IsSyntax(attribute.uri))
            continue;
        auto field = NewNode(PropertyName(attribute.uri, attribute.prefix, attribute.local), GUID{});
        field->ns = attribute.uri;
        field->value = PropVariant::Text(VT_LPWSTR, attribute.value);
        parent.children.push_back(std::move(field));
    }
    for (const auto& child : element.children) {
        if (IsSyntax(child->uri))
            continue;
        auto field = NewNode(PropertyName(child->uri, child->prefix, child->local), GUID{});
        field->ns = child->uri;
        if (depth > 0) {
            ReadValue(*field, *child, depth + 1);
        } else {
            // One property the reader cannot follow costs only itself.
            try {
                ReadValue(*field, *child, depth + 1);
            } catch (const std::exception& e) {
                WriteDebugOutput("[platform::metadata] the XMP property " + field->name + " is left out: " + e.what() +
                                 "\n");
                continue;
            }
        }
        parent.children.push_back(std::move(field));
    }
}

// The value of a property element or array item: a text, a struct or an array.
void ReadValue(XmpNode& node, const Element& element, int depth)
{
    if (depth > kMaxDepth)
        throw std::runtime_error("deeper than a photo's description");
    const std::string* parseType = element.Attr(kRdf, "parseType");
    if (parseType && *parseType == "Resource") {
        // A qualified value (rdf:value beside its qualifiers) reads as its value.
        for (const auto& part : element.children) {
            if (part->Is(kRdf, "value")) {
                ReadValue(node, *part, depth + 1);
                return;
            }
        }
        node.format = kMetadataFormatXMPStruct;
        ReadFields(node, element, depth);
        return;
    }
    if (!element.children.empty()) {
        const Element& inner = *element.children.front();
        const bool bag = inner.Is(kRdf, "Bag"), seq = inner.Is(kRdf, "Seq"), alt = inner.Is(kRdf, "Alt");
        if (bag || seq || alt) {
            node.format = bag ? kMetadataFormatXMPBag : seq ? kMetadataFormatXMPSeq : kMetadataFormatXMPAlt;
            std::size_t index = 0;
            for (const auto& li : inner.children) {
                if (!li->Is(kRdf, "li"))
                    continue;
                const std::string* language = li->Attr(kXml, "lang");
                auto item = NewNode(alt && language ? "/" + *language : ItemName(index), GUID{});
                ++index;
                ReadValue(*item, *li, depth + 1);
                node.children.push_back(std::move(item));
            }
            return;
        }
        if (inner.Is(kRdf, "Description")) {
            // A qualified value reads as its value; otherwise the description is a struct.
            for (const auto& part : inner.children) {
                if (part->Is(kRdf, "value")) {
                    ReadValue(node, *part, depth + 1);
                    return;
                }
            }
            if (const std::string* value = inner.Attr(kRdf, "value")) {
                node.value = PropVariant::Text(VT_LPWSTR, *value);
                return;
            }
            node.format = kMetadataFormatXMPStruct;
            ReadFields(node, inner, depth);
            return;
        }
        node.format = kMetadataFormatXMPStruct;
        ReadFields(node, element, depth);
        return;
    }
    if (const std::string* resource = element.Attr(kRdf, "resource")) {
        node.value = PropVariant::Text(VT_LPWSTR, *resource);
        return;
    }
    for (const Element::Attribute& attribute : element.attributes) {
        if (!IsSyntax(attribute.uri)) {
            node.format = kMetadataFormatXMPStruct;
            ReadFields(node, element, depth);
            return;
        }
    }
    node.value = PropVariant::Text(VT_LPWSTR, element.text);
}

// The properties of every description of the packet, in document order; null when it is not
// well-formed XMP.
std::shared_ptr<XmpNode> ReadPacket(const std::vector<std::uint8_t>& packet)
{
    std::string text(packet.begin(), packet.end());
    // A packet may be padded with NULs after its end.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    const std::unique_ptr<Element> document = ParseXml(text);
    const Element* rdf = document ? FindRdf(*document) : nullptr;
    if (!rdf)
        return nullptr;
    auto root = NewNode(std::string(), kMetadataFormatXMP);
    for (const auto& description : rdf->children)
        if (description->Is(kRdf, "Description"))
            ReadFields(*root, *description, 0);
    return root;
}

// ---- Writing -------------------------------------------------------------------------------

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsName(std::string_view name)
{
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!IsNameStart(u) && !(u >= '0' && u <= '9') && u != '-' && u != '.')
            return false;
    }
    return true;
}

// Text as XML holds it, in an element or in a double-quoted attribute; false for a character
// XML cannot hold.
bool Escape(std::string_view text, std::string& out)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#xD;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        default:
            if (u < 0x20)
                return false;
            out += c;
        }
    }
    return true;
}

void Fail(const char* why)
{
    throw std::runtime_error(why);
}

std::string Escaped(std::string_view text)
{
    std::string out;
    if (!Escape(text, out))
        Fail("a character XML cannot hold");
    return out;
}

// The prefixes a packet declares, one per namespace.
class Namespaces {
public:
    // The prefix the packet writes `node`'s namespace with (the node's own where it is free).
    std::string PrefixFor(const XmpNode& node, std::string_view* local)
    {
        const std::string& name = node.name;
        const auto colon = name.find(':');
        if (name.size() < 4 || name[0] != '/' || colon == std::string::npos || colon < 2 || colon + 1 == name.size())
            Fail("not a property's name");
        const std::string_view wanted = std::string_view(name).substr(1, colon - 1);
        *local = std::string_view(name).substr(colon + 1);
        if (!IsName(*local) || local->find(':') != std::string_view::npos)
            Fail("not a name XML can hold");
        const std::string uri = node.ns.empty() ? std::string(StandardUri(wanted)) : node.ns;
        if (uri.empty())
            Fail("no namespace");
        if (const auto known = byUri_.find(uri); known != byUri_.end())
            return known->second;
        std::string prefix = IsName(wanted) && wanted.find(':') == std::string_view::npos &&
                                     wanted.rfind("xml", 0) != 0 && wanted != "rdf" && wanted != "x"
                                 ? std::string(wanted)
                                 : std::string("ns");
        const std::string base = prefix;
        for (int n = 1; taken_.count(prefix); ++n)
            prefix = base + std::to_string(n);
        taken_[prefix] = uri;
        byUri_[uri] = prefix;
        order_.push_back(prefix);
        return prefix;
    }

    // "prefix:name" of the node as the packet writes it.
    std::string QualifiedName(const XmpNode& node)
    {
        std::string_view local;
        std::string qname = PrefixFor(node, &local);
        qname += ':';
        qname += local;
        return qname;
    }

    std::string Declarations() const
    {
        std::string out;
        for (const std::string& prefix : order_)
            out += "\n    xmlns:" + prefix + "=\"" + Escaped(taken_.at(prefix)) + "\"";
        return out;
    }

private:
    std::map<std::string, std::string> taken_; // prefix -> namespace
    std::map<std::string, std::string> byUri_;
    std::vector<std::string> order_;
};

void WriteValue(std::string& out, const XmpNode& node, const std::string& open, const std::string& close,
                Namespaces& namespaces, int depth);

// The named members of a struct (or the properties of the packet), each as an element.
void WriteFields(std::string& out, const XmpNode& node, Namespaces& namespaces, int depth)
{
    for (const auto& field : node.children) {
        const std::string qname = namespaces.QualifiedName(*field);
        WriteValue(out, *field, "<" + qname, "</" + qname + ">", namespaces, depth + 1);
    }
}

// An element whose start tag begins with `open` (its attributes still to come) and ends with
// `close`, holding the node's value.
void WriteValue(std::string& out, const XmpNode& node, const std::string& open, const std::string& close,
                Namespaces& namespaces, int depth)
{
    if (depth > kMaxDepth)
        Fail("deeper than a photo's description");
    if (!node.IsContainer()) {
        out += open + ">" + Escaped(NodeText(node)) + close;
        return;
    }
    if (!IsArrayFormat(node.format)) {
        out += open + " rdf:parseType=\"Resource\">";
        WriteFields(out, node, namespaces, depth);
        out += close;
        return;
    }
    const char* kind = node.format == kMetadataFormatXMPBag ? "rdf:Bag" : node.format == kMetadataFormatXMPSeq ? "rdf:Seq" : "rdf:Alt";
    out += open + "><" + kind + ">";
    for (const auto& item : node.children) {
        std::string li = "<rdf:li";
        if (node.format == kMetadataFormatXMPAlt && !IsItemName(item->name)) {
            if (item->name.size() < 2)
                Fail("an item without a language");
            li += " xml:lang=\"" + Escaped(std::string_view(item->name).substr(1)) + "\"";
        }
        WriteValue(out, *item, li, "</rdf:li>", namespaces, depth + 1);
    }
    out += std::string("</") + kind + ">" + close;
}

std::vector<std::uint8_t> Packet(const std::vector<std::string>& properties, const Namespaces& namespaces,
                                 std::size_t padding, bool wrapper)
{
    std::string out;
    if (wrapper)
        out += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    out += "  <rdf:Description rdf:about=\"\"" + namespaces.Declarations() + ">\n";
    for (const std::string& property : properties)
        out += "   " + property + "\n";
    out += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    if (wrapper) {
        for (std::size_t i = 0; i < padding; ++i)
            out += (i % 100 == 99) ? '\n' : ' ';
        out += "<?xpacket end=\"w\"?>";
    }
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

// The properties the packet can hold, each written on its own; what cannot be written of one
// goes, the rest stays.
std::vector<std::string> WriteProperties(const XmpNode& root, Namespaces& namespaces, bool pointer)
{
    std::vector<std::string> properties;
    for (const auto& property : root.children) {
        if (!pointer && property->name == kHasExtended)
            continue;
        std::string out;
        Namespaces tried = namespaces;
        try {
            const std::string qname = tried.QualifiedName(*property);
            WriteValue(out, *property, "<" + qname, "</" + qname + ">", tried, 0);
        } catch (const std::exception& e) {
            WriteDebugOutput("[platform::metadata] the XMP property " + property->name + " is not written: " +
                             e.what() + "\n");
            continue;
        }
        namespaces = std::move(tried);
        properties.push_back(std::move(out));
    }
    return properties;
}

std::string Md5Hex(const std::vector<std::uint8_t>& bytes)
{
    gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_MD5, bytes.data(), bytes.size());
    std::string hex = sum ? sum : "";
    g_free(sum);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    return hex;
}

} // namespace

const XmpNode* XmpNode::Child(const std::string& childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

std::shared_ptr<const XmpNode> ParseXmpPacket(const std::vector<std::uint8_t>& packet,
                                              const std::vector<std::uint8_t>& extended,
                                              const std::string& extendedGuid)
{
    std::shared_ptr<XmpNode> root;
    try {
        root = ReadPacket(packet);
    } catch (const std::exception& e) {
        WriteDebugOutput(std::string("[platform::metadata] an XMP packet that does not parse is left out: ") +
                         e.what() + "\n");
        return nullptr;
    }
    if (!root) {
        WriteDebugOutput("[platform::metadata] an XMP packet that does not parse is left out\n");
        return nullptr;
    }
    const XmpNode* pointer = root->Child(kHasExtended);
    if (!extended.empty() && pointer && !pointer->IsContainer() && NodeText(*pointer) == extendedGuid) {
        std::shared_ptr<XmpNode> rest;
        try {
            rest = ReadPacket(extended);
        } catch (const std::exception&) {
        }
        if (rest) {
            for (auto& child : rest->children)
                if (!root->Child(child->name))
                    root->children.push_back(std::move(child));
        } else {
            WriteDebugOutput("[platform::metadata] the extended part of an XMP packet does not parse\n");
        }
    }
    return root;
}

namespace {

// The packet, with the tree's pointer to an extended part only where `pointer` says so.
std::vector<std::uint8_t> Write(const XmpNode& root, std::size_t padding, bool wrapper, bool pointer)
{
    Namespaces namespaces;
    const std::vector<std::string> properties = WriteProperties(root, namespaces, pointer);
    if (properties.empty())
        return {};
    return Packet(properties, namespaces, padding, wrapper);
}

} // namespace

std::vector<std::uint8_t> WriteXmpPacket(const XmpNode& root, std::size_t padding, bool wrapper)
{
    return Write(root, padding, wrapper, false);
}

JpegXmp WriteJpegXmp(const XmpNode& root, std::size_t room)
{
    JpegXmp result;
    result.packet = WriteXmpPacket(root, 0);
    if (result.packet.size() <= room) {
        result.packet = WriteXmpPacket(root, std::min(kXmpPadding, room - result.packet.size()));
        return result;
    }
    // The largest properties go to the extended part until the main packet, with its pointer
    // to that part, fits.
    XmpNode main = root;
    std::erase_if(main.children, [](const auto& child) { return child->name == kHasExtended; });
    std::vector<std::pair<std::size_t, std::size_t>> sizes; // size, index
    for (std::size_t i = 0; i < main.children.size(); ++i) {
        XmpNode one;
        one.format = kMetadataFormatXMP;
        one.children.push_back(main.children[i]);
        sizes.emplace_back(WriteXmpPacket(one, 0).size(), i);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    auto pointer = NewNode(kHasExtended, GUID{});
    pointer->ns = kNote;
    pointer->value = PropVariant::Text(VT_LPWSTR, std::string(32, '0'));
    std::vector<bool> moved(main.children.size(), false);
    auto mainTree = [&] {
        XmpNode tree;
        tree.format = kMetadataFormatXMP;
        for (std::size_t i = 0; i < main.children.size(); ++i)
            if (!moved[i])
                tree.children.push_back(main.children[i]);
        tree.children.push_back(pointer);
        return tree;
    };
    std::size_t next = 0;
    while (Write(mainTree(), 0, true, true).size() > room) {
        if (next == sizes.size())
            return {};
        moved[sizes[next++].second] = true;
    }
    XmpNode rest;
    rest.format = kMetadataFormatXMP;
    for (std::size_t i = 0; i < main.children.size(); ++i)
        if (moved[i])
            rest.children.push_back(main.children[i]);
    result.extended = WriteXmpPacket(rest, 0, false);
    result.extendedGuid = Md5Hex(result.extended);
    pointer->value = PropVariant::Text(VT_LPWSTR, result.extendedGuid);
    const XmpNode tree = mainTree();
    result.packet = Write(tree, 0, true, true);
    result.packet = Write(tree, std::min(kXmpPadding, room - std::min(room, result.packet.size())), true, true);
    return result;
}

} // namespace platform::metadata
