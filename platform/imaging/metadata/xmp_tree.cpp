#include "platform/imaging/metadata/xmp_tree.h"

#include <expat.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/xmp_extension.h"
#include "platform/system/debug_output.h"

namespace platform::metadata {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlns = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view kNote = "http://ns.adobe.com/xmp/note/";
constexpr char kHasExtended[] = "/xmpNote:HasExtendedXMP";
// A qualified value (a value with qualifiers beside it, or a text with a language) is a struct
// holding the value under this name, its language under the next and its qualifiers as fields.
constexpr char kValueName[] = "/rdf:value";
constexpr char kLanguageName[] = "/xml:lang";
// The prefix a property written without one (in a default namespace) is named with.
constexpr char kDefaultPrefix[] = "ns";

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
    bool cut = false; // elements deeper than the reader keeps were below it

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

// Elements deeper than the reader keeps are passed over, the element above them marked, so
// that they cost only the property that holds them.
struct Builder {
    std::unique_ptr<Element> root;
    std::vector<Element*> open;
    std::size_t skipped = 0; // open elements passed over
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* builder = static_cast<Builder*>(data);
    if (builder->skipped > 0 || builder->open.size() >= kMaxElementDepth) {
        if (builder->skipped++ == 0)
            builder->open.back()->cut = true;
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
    auto* builder = static_cast<Builder*>(data);
    if (builder->skipped > 0)
        --builder->skipped;
    else
        builder->open.pop_back();
}

void OnText(void* data, const XML_Char* text, int length)
{
    auto* builder = static_cast<Builder*>(data);
    if (builder->skipped == 0 && !builder->open.empty())
        builder->open.back()->text.append(text, static_cast<std::size_t>(length));
}

std::unique_ptr<Element> ParseXml(const std::string& text)
{
    Builder builder;
    XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (!parser)
        return nullptr;
    XML_SetReturnNSTriplet(parser, 1);
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed)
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
// file's own, else (a default namespace) one of the tree's.
std::string PropertyName(const std::string& uri, const std::string& prefix, const std::string& local)
{
    const std::string_view standard = StandardPrefix(uri);
    return "/" + (!standard.empty() ? std::string(standard) : !prefix.empty() ? prefix : kDefaultPrefix) + ":" + local;
}

bool IsSyntax(const std::string& uri)
{
    return uri == kRdf || uri == kXml || uri.empty();
}

void ReadValue(XmpNode& node, const Element& element, int depth, bool languageInName = false);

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

std::shared_ptr<XmpNode> LanguageNode(const std::string& language)
{
    auto node = NewNode(kLanguageName, GUID{});
    node->ns = kXml;
    node->value = PropVariant::Text(VT_LPWSTR, language);
    return node;
}

// A text with a language of its own becomes a qualified value.
void Qualify(XmpNode& node, const std::string* language)
{
    if (!language)
        return;
    auto value = NewNode(kValueName, GUID{});
    value->ns = kRdf;
    value->value = std::move(node.value);
    node.value = PropVariant();
    node.format = kMetadataFormatXMPStruct;
    node.children.push_back(std::move(value));
    node.children.push_back(LanguageNode(*language));
}

// A description of a value (rdf:parseType="Resource" or an rdf:Description inside): a struct,
// or a qualified value when it holds rdf:value.
void ReadDescription(XmpNode& node, const Element& element, int depth, const std::string* language)
{
    node.format = kMetadataFormatXMPStruct;
    const Element* valueElement = nullptr;
    for (const auto& part : element.children)
        if (!valueElement && part->Is(kRdf, "value"))
            valueElement = part.get();
    const std::string* valueText = element.Attr(kRdf, "value");
    if (!valueElement && !valueText) {
        ReadFields(node, element, depth);
        return;
    }
    auto value = NewNode(kValueName, GUID{});
    value->ns = kRdf;
    if (valueElement) {
        // A language on the value itself is the value's language.
        if (const std::string* own = valueElement->Attr(kXml, "lang"); own && !language)
            language = own;
        ReadValue(*value, *valueElement, depth + 1, true);
    } else {
        value->value = PropVariant::Text(VT_LPWSTR, *valueText);
    }
    node.children.push_back(std::move(value));
    if (language)
        node.children.push_back(LanguageNode(*language));
    ReadFields(node, element, depth);
}

// The value of a property element or array item: a text, a struct, an array or a qualified
// value. `languageInName`: the element's language is the item's name (an item of a language
// alternative).
void ReadValue(XmpNode& node, const Element& element, int depth, bool languageInName)
{
    if (depth > kMaxDepth || element.cut)
        throw std::runtime_error("deeper than a photo's description");
    const std::string* language = languageInName ? nullptr : element.Attr(kXml, "lang");
    const std::string* parseType = element.Attr(kRdf, "parseType");
    if (parseType && *parseType == "Resource") {
        ReadDescription(node, element, depth, language);
        return;
    }
    if (!element.children.empty()) {
        const Element& inner = *element.children.front();
        const bool bag = inner.Is(kRdf, "Bag"), seq = inner.Is(kRdf, "Seq"), alt = inner.Is(kRdf, "Alt");
        if (bag || seq || alt) {
            if (inner.cut)
                throw std::runtime_error("deeper than a photo's description");
            node.format = bag ? kMetadataFormatXMPBag : seq ? kMetadataFormatXMPSeq : kMetadataFormatXMPAlt;
            std::size_t index = 0;
            for (const auto& li : inner.children) {
                if (!li->Is(kRdf, "li"))
                    continue;
                const std::string* itemLanguage = alt ? li->Attr(kXml, "lang") : nullptr;
                auto item = NewNode(itemLanguage ? "/" + *itemLanguage : ItemName(index), GUID{});
                ++index;
                ReadValue(*item, *li, depth + 1, itemLanguage != nullptr);
                node.children.push_back(std::move(item));
            }
            return;
        }
        if (inner.Is(kRdf, "Description")) {
            if (inner.cut)
                throw std::runtime_error("deeper than a photo's description");
            ReadDescription(node, inner, depth, language);
            return;
        }
        node.format = kMetadataFormatXMPStruct;
        ReadFields(node, element, depth);
        return;
    }
    const std::string* resource = element.Attr(kRdf, "resource");
    for (const Element::Attribute& attribute : element.attributes) {
        if (!resource && !IsSyntax(attribute.uri)) {
            node.format = kMetadataFormatXMPStruct;
            ReadFields(node, element, depth);
            return;
        }
    }
    node.value = PropVariant::Text(VT_LPWSTR, resource ? *resource : element.text);
    Qualify(node, language);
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

// Whether `text` is UTF-8 of characters XML can hold: no byte run that is no character (a
// surrogate's, an overlong form), no control character but tab, line feed and carriage return,
// neither U+FFFE nor U+FFFF.
bool IsXmlText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t c = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
            (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return false;
        i += length;
    }
    return true;
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsName(std::string_view name)
{
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])) || !IsXmlText(name))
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
    if (!IsXmlText(text))
        return false;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#xD;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        default: out += c;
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
        if (uri == kRdf || uri == kXml || uri == kXmlns)
            Fail("a namespace the packet's syntax keeps for itself");
        if (const auto known = byUri_.find(uri); known != byUri_.end())
            return known->second;
        Escaped(uri);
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
                Namespaces& namespaces, int depth, bool languageInName = false);

bool IsSyntaxMember(const XmpNode& node, const char* name, std::string_view uri)
{
    return node.name == name && (node.ns.empty() || node.ns == uri);
}

// The named members of a struct (or the properties of the packet), each as an element; the
// value and the language of a qualified value are not among them.
void WriteFields(std::string& out, const XmpNode& node, Namespaces& namespaces, int depth)
{
    for (const auto& field : node.children) {
        if (IsSyntaxMember(*field, kValueName, kRdf) || IsSyntaxMember(*field, kLanguageName, kXml))
            continue;
        const std::string qname = namespaces.QualifiedName(*field);
        WriteValue(out, *field, "<" + qname, "</" + qname + ">", namespaces, depth + 1);
    }
}

// The value of a qualified value; null for a plain struct.
const XmpNode* QualifiedValue(const XmpNode& node)
{
    if (node.format != kMetadataFormatXMPStruct)
        return nullptr;
    for (const auto& child : node.children)
        if (IsSyntaxMember(*child, kValueName, kRdf))
            return child.get();
    return nullptr;
}

// A qualified value: a text with no more than its language as a plain element with xml:lang,
// anything else as rdf:value beside its qualifiers.
void WriteQualified(std::string& out, const XmpNode& node, const XmpNode& value, std::string start,
                    const std::string& close, Namespaces& namespaces, int depth, bool languageInName)
{
    bool qualifiers = false;
    // An item of a language alternative has its language in its name already; an element
    // holds one language.
    bool language = languageInName;
    for (const auto& child : node.children) {
        if (IsSyntaxMember(*child, kLanguageName, kXml)) {
            if (language)
                continue;
            if (child->IsContainer())
                Fail("a language that is not a text");
            start += " xml:lang=\"" + Escaped(NodeText(*child)) + "\"";
            language = true;
        } else if (child.get() != &value) {
            qualifiers = true;
        }
    }
    if (!qualifiers && !value.IsContainer()) {
        out += start + ">" + Escaped(NodeText(value)) + close;
        return;
    }
    out += start + " rdf:parseType=\"Resource\">";
    WriteValue(out, value, "<rdf:value", "</rdf:value>", namespaces, depth + 1);
    WriteFields(out, node, namespaces, depth);
    out += close;
}

// An element whose start tag begins with `open` (its attributes still to come) and ends with
// `close`, holding the node's value.
void WriteValue(std::string& out, const XmpNode& node, const std::string& open, const std::string& close,
                Namespaces& namespaces, int depth, bool languageInName)
{
    if (depth > kMaxDepth)
        Fail("deeper than a photo's description");
    if (!node.IsContainer()) {
        out += open + ">" + Escaped(NodeText(node)) + close;
        return;
    }
    if (const XmpNode* value = QualifiedValue(node)) {
        WriteQualified(out, node, *value, open, close, namespaces, depth, languageInName);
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
        const bool language = node.format == kMetadataFormatXMPAlt && !IsItemName(item->name);
        if (language) {
            if (item->name.size() < 2)
                Fail("an item without a language");
            li += " xml:lang=\"" + Escaped(std::string_view(item->name).substr(1)) + "\"";
        }
        WriteValue(out, *item, li, "</rdf:li>", namespaces, depth + 1, language);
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

} // namespace

const XmpNode* XmpNode::Child(const std::string& childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

std::shared_ptr<const XmpNode> ParseXmpPacket(const std::vector<std::uint8_t>& packet,
                                              const std::vector<codecs::XmpExtensionPiece>& extension)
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
    if (pointer && !pointer->IsContainer() && !extension.empty()) {
        const std::vector<std::uint8_t> extended = JoinXmpExtension(extension, NodeText(*pointer));
        std::shared_ptr<XmpNode> rest;
        try {
            if (!extended.empty())
                rest = ReadPacket(extended);
        } catch (const std::exception&) {
        }
        if (rest) {
            for (auto& child : rest->children)
                if (!root->Child(child->name))
                    root->children.push_back(std::move(child));
        } else if (!extended.empty()) {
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
    result.extendedGuid = XmpExtensionGuid(result.extended);
    pointer->value = PropVariant::Text(VT_LPWSTR, result.extendedGuid);
    const XmpNode tree = mainTree();
    result.packet = Write(tree, 0, true, true);
    result.packet = Write(tree, std::min(kXmpPadding, room - std::min(room, result.packet.size())), true, true);
    return result;
}

} // namespace platform::metadata
