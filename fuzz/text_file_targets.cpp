// The readers of the program's own text files: the data pack, the language dictionary, XML
// (plain and scrambled, and the XML entry point's promises) with the configuration sections
// read from it, the effect registry's description of an effect, and the key store.
#include <tinyxml.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/data_pack.h"
#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "platform/gfx/effect_impl.h"
#include "platform/gfx/effects.h"
#include "platform/gfx/factory.h"
#include "platform/registry/registry.h"
#include "platform/system/code_pages.h"
#include "platform/system/xml_text.h"
#include "imagefile/if_configs.h"
#include "imageprocess/ip_configs.h"
#include "tools/datapack/datapack_writer.h"
#include "uiframework/app_configs.h"

namespace fuzz {

void DataPack(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok())
        return;
    DataPackReader pack;
    try {
        if (!pack.Open(file.path()))
            return;
    } catch (const std::runtime_error&) {
        return; // a damaged pack says so
    }
    // Every entry reads, and a pack built from what was read holds the same entries.
    DataPackWriter writer;
    std::vector<std::uint8_t> bytes;
    for (const auto& [id, entry] : pack.Index()) {
        const bool read = pack.ReadEntry(id, bytes);
        Check(read == (entry.size > 0), "every indexed entry reads");
        writer.Add(id, bytes.data(), bytes.size());
    }
    const std::vector<std::uint8_t> rebuilt = writer.Build();
    MemoryFile rebuiltFile(rebuilt.data(), rebuilt.size());
    DataPackReader again;
    Check(rebuiltFile.ok() && again.Open(rebuiltFile.path()), "a rebuilt pack opens");
    Check(again.Index().size() == pack.Index().size(), "a rebuilt pack has every entry");
    std::vector<std::uint8_t> first, second;
    for (const auto& [id, entry] : pack.Index()) {
        pack.ReadEntry(id, first);
        again.ReadEntry(id, second);
        Check(first == second, "a rebuilt pack holds the same bytes");
        std::int32_t cachedSize = -1;
        pack.GetData(id, cachedSize);
    }
}

void Dictionary(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok())
        return;
    // The file in both stored forms, each over an English reference with a placeholder.
    static const std::uint8_t english[] = {'"', 0, 'A', 0, '"', 0, '=', 0, '"', 0, '%', 0, 's', 0, '"', 0};
    MemoryFile reference(english, sizeof english);
    for (const bool hexForm : {false, true}) {
        localization::dictionary dictionary;
        dictionary.LoadFallback(reference.path(), false);
        Check(dictionary.Load(file.path(), hexForm), "a readable file loads");
        for (const auto& [key, text] : dictionary) {
            const char* found = dictionary.GetText(key.c_str());
            if (key.c_str()[0] != '\0') // a key may hold a zero byte
                Check(found != nullptr, "every key answers");
            if (found)
                localization::FormatText(found, {"x", "y"});
        }
        localization::FormatText(dictionary.GetText("A"), {"x"});
    }
}

namespace {

bool IsUtf8WithoutZero(const std::string& text)
{
    return text.find('\0') == std::string::npos && platform::RepairUtf8(text) == text;
}

// Every name, text and value of the node and the nodes below it.
void CheckTexts(const TiXmlNode& node)
{
    constexpr const char* kWhat = "every text TinyXML hands out is UTF-8 without a zero byte";
    Check(IsUtf8WithoutZero(node.ValueStr()), kWhat);
    if (const TiXmlElement* element = node.ToElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            Check(IsUtf8WithoutZero(a->NameTStr()) && IsUtf8WithoutZero(a->ValueStr()), kWhat);
    } else if (const TiXmlDeclaration* declaration = node.ToDeclaration()) {
        for (const char* value : {declaration->Version(), declaration->Encoding(), declaration->Standalone()})
            Check(IsUtf8WithoutZero(value), kWhat);
    }
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        CheckTexts(*child);
}

// Whether the two have the same nodes: kinds, element and attribute names, comments, unknown
// nodes and CDATA sections alike. Other texts and values may differ where a reference was
// replaced, and a text TinyXML reads as blanks or nothing (a reference from U+200000 up gives
// no bytes) is no node: they are left out.
bool SameNodes(const TiXmlNode& a, const TiXmlNode& b)
{
    if (a.Type() != b.Type())
        return false;
    if (a.ToComment() || a.ToUnknown() || a.ToElement() || (a.ToText() && a.ToText()->CDATA())) {
        if (a.ValueStr() != b.ValueStr())
            return false;
    }
    if (a.ToElement()) {
        const TiXmlAttribute* x = a.ToElement()->FirstAttribute();
        const TiXmlAttribute* y = b.ToElement()->FirstAttribute();
        for (; x && y; x = x->Next(), y = y->Next())
            if (x->NameTStr() != y->NameTStr())
                return false;
        if (x || y)
            return false;
    }
    const auto next = [](const TiXmlNode* node) {
        while (node && node->ToText() && !node->ToText()->CDATA())
            node = node->NextSibling();
        return node;
    };
    const TiXmlNode* x = next(a.FirstChild());
    const TiXmlNode* y = next(b.FirstChild());
    for (; x && y; x = next(x->NextSibling()), y = next(y->NextSibling()))
        if (!SameNodes(*x, *y))
            return false;
    return !x && !y;
}

// What the entry point promises of any text: clean texts, and for a text it hands TinyXML as
// it stands but for the references it replaces (UTF-8 with LF line ends, no declared encoding),
// the nodes TinyXML itself makes of it, and its error if any.
void CheckXmlText(std::string_view input)
{
    TiXmlDocument document;
    const platform::XmlTextResult result = platform::ParseXmlText(document, input);
    if (result != platform::XmlTextResult::Parsed && result != platform::XmlTextResult::Malformed)
        return;
    CheckTexts(document);
    std::string text(input.substr(0, input.find('\0')));
    if (platform::RepairUtf8(text) != text || text.find('\r') != std::string::npos ||
        text.find("encoding") != std::string::npos)
        return;
    text.append(4, '\0'); // as the entry point pads it
    TiXmlDocument direct;
    direct.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    Check(direct.Error() == document.Error(), "replacing references changes no error");
    Check(SameNodes(direct, document), "replacing references changes no node TinyXML makes");
}

} // namespace

void Xml(const std::uint8_t* data, std::size_t size)
{
    QuietDiagnostics();
    CheckXmlText(std::string_view(reinterpret_cast<const char*>(data), size));
    MemoryFile file(data, size);
    if (!file.ok())
        return;
    // As the program reads its settings: the scrambled form first, then the plain one.
    XmlElementPtr root = LoadXmlRootElementEx(file.path(), true);
    if (!root)
        root = LoadXmlRootElement(file.path());
    if (!root)
        return;
    CheckTexts(*root);
    ImageFile::IFConfigs imageFile;
    imageFile.Load(root.get());
    ImageProcess::IPConfigs imageProcess;
    imageProcess.Load(root.get());
    CVCTRL::AppConfigs app;
    app.Load(root.get());
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::string text;
        GetXmlElementText(text, child);
        GetXmlElementInt(child, 0, -1000, 1000);
        GetXmlElementBool(child, false);
    }
}

namespace {

HRESULT NoEffectImpl(platform::gfx::EffectImpl**) { return E_NOTIMPL; }
HRESULT StoreNothing(platform::gfx::EffectImpl*, const std::uint8_t*, std::uint32_t) { return S_OK; }
HRESULT LoadNothing(const platform::gfx::EffectImpl*, std::uint8_t*, std::uint32_t, std::uint32_t*) { return S_OK; }

} // namespace

void EffectDescription(const std::uint8_t* data, std::size_t size)
{
    namespace gfx = platform::gfx;
    // A copy of exactly the input's bytes: the registry takes the program's text as a string.
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const GUID id = {0x5EEDF00D, 0xE1, 0xD5, {0, 1, 2, 3, 4, 5, 6, 7}};
    gfx::Factory factory;
    if (gfx::RegisterEffectFromString(factory, id, xml, {}, NoEffectImpl) != S_OK)
        return;
    gfx::RegisteredEffectInfo info;
    Check(gfx::GetRegisteredEffectInfo(id, info) == S_OK, "a registered description can be read back");
    Check(!info.displayName.empty(), "a registered effect has a name");
    // Every declared property binds by its name.
    std::vector<gfx::PropertyBinding> bindings;
    for (const gfx::EffectPropertyInfo& property : info.properties)
        bindings.push_back({property.name.c_str(), StoreNothing, LoadNothing});
    Check(gfx::UnregisterEffect(factory, id) == S_OK, "a registered effect unregisters");
    if (gfx::RegisterEffectFromString(factory, id, xml, bindings, NoEffectImpl) == S_OK)
        gfx::UnregisterEffect(factory, id);
}

void KeyStore(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<platform::RegistryStoreKey> store = platform::ReadRegistryStore(text);
    if (!store)
        return;
    // What was read writes and reads again the same, and so does a value holding the input's
    // own bytes, whatever they are.
    store->values.push_back({"Input", "string", std::string(text)});
    const std::string written = platform::WriteRegistryStore(*store);
    const std::optional<platform::RegistryStoreKey> again = platform::ReadRegistryStore(written);
    Check(again.has_value(), "a written store reads");
    Check(*again == *store, "a written store reads back the same keys and values");
    Check(platform::WriteRegistryStore(*again) == written, "a store read back writes the same text");
}

} // namespace fuzz
