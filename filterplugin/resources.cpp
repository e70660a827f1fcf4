// The two resources that make an editor list the filter, both with id 16000, written in host
// byte order (little-endian; a four-character code is its 32-bit number, so its characters
// appear reversed):
//
// Property list: int16 1, int32 0, int32 count, then per property: vendor '8BIM', key,
// int32 0, int32 data length, and the data padded with zeros to a multiple of 4 bytes (the
// length does not count the padding).
//
// Terminology: int16 1, version bytes 1 and 0, int16 language 0, int16 script 0, int16 suite
// count; a suite is its name and description (one length byte, then the characters), id,
// int16 level, int16 version, int16 event count and the events; an event is its name,
// description, class, id, reply type, reply description, int16 reply flags, direct
// parameter type, its description, int16 its flags, int16 parameter count and the
// parameters (name, key, type, description, int16 flags); then int16 counts of classes,
// comparison operators and enumerations, all 0.
#include <cstring>
#include <string_view>
#include <vector>

#include "filterplugin/filter_plugin.h"

namespace NS_PSFILTER {

using namespace filterhost;

namespace {

constexpr std::int32_t kResourceId = 16000;
// The scripting scope of the filter: fixed once for this plug-in.
constexpr const char* kScopeGuid = "3f6c1f52-9a4e-4d1b-8c77-5e2b9d0a61c4";

class Writer {
public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void I16(std::int32_t v)
    {
        U8(std::uint8_t(v));
        U8(std::uint8_t(v >> 8));
    }
    void I32(std::uint32_t v)
    {
        I16(std::int32_t(v & 0xFFFF));
        I16(std::int32_t(v >> 16));
    }
    void Code(const char (&code)[5]) { I32(MakeFourCC(code)); }
    void Text(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void Pascal(std::string_view text)
    {
        U8(std::uint8_t(text.size()));
        Text(text);
    }
    std::vector<std::uint8_t> bytes;
};

void Property(Writer& out, const char (&key)[5], const Writer& data)
{
    out.Code("8BIM");
    out.Code(key);
    out.I32(0);
    out.I32(static_cast<std::uint32_t>(data.bytes.size()));
    out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
    for (std::size_t padded = data.bytes.size(); padded % 4 != 0; ++padded)
        out.U8(0);
}

std::vector<std::uint8_t> MakePropertyList()
{
    Writer out;
    out.I16(1);
    out.I32(0);
    out.I32(9);
    Writer kind;
    kind.Code("8BFM");
    Property(out, "kind", kind);
    Writer name;
    name.Pascal("MV Morvane...");
    Property(out, "name", name);
    Writer category;
    category.Pascal("Orvessa");
    Property(out, "catg", category);
    Writer version;
    version.I32(0x40000);
    Property(out, "vers", version);
    Writer entry;
    entry.Text("PluginMain");
    entry.U8(0);
    Property(out, "8664", entry);
    Writer modes;
    for (const std::uint8_t b : {0x50, 0, 0, 0})
        modes.U8(b);
    Property(out, "mode", modes);
    Writer scripting;
    scripting.I32(0);
    scripting.Code("mvMv");
    scripting.Code("mvMv");
    scripting.I16(kResourceId);
    scripting.Text(kScopeGuid);
    scripting.U8(0);
    Property(out, "hstm", scripting);
    Writer enable;
    enable.Text("in(PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode)");
    Property(out, "enbl", enable);
    Writer cases;
    for (int filterCase = 1; filterCase <= 7; ++filterCase)
        for (const std::uint8_t b : {1, 1, 6, 0})
            cases.U8(b);
    Property(out, "fici", cases);
    return out.bytes;
}

std::vector<std::uint8_t> MakeTerminology()
{
    Writer out;
    out.I16(1);
    out.U8(1); // version 1.0
    out.U8(0);
    out.I16(0); // language
    out.I16(0); // script
    out.I16(1); // suites
    out.Pascal("Orvessa");
    out.Pascal("MV Morvane");
    out.Code("mvMv");
    out.I16(1); // level
    out.I16(1); // version
    out.I16(1); // events
    out.Pascal("MV Morvane");
    out.Pascal("MV Morvane");
    out.Code("mvMv");
    out.Code("mvMv");
    out.Code("null");
    out.Pascal("");
    out.I16(0);
    out.Code("#ImR");
    out.Pascal("");
    out.I16(0xB000);
    out.I16(4);
    struct Parameter {
        const char* name;
        const char (&key)[5];
        const char (&type)[5];
        std::int32_t flags;
    };
    const Parameter parameters[] = {{"Adjustment Parameters", "mvM0", "tdta", 0},
                                    {"Duplicate Layer", "DupL", "bool", 0x8000},
                                    {"Smart Filter", "SmtF", "bool", 0x8000},
                                    {"Output Mask", "OutM", "bool", 0x8000}};
    for (const Parameter& parameter : parameters) {
        out.Pascal(parameter.name);
        out.Code(parameter.key);
        out.Code(parameter.type);
        out.Pascal("");
        out.I16(parameter.flags);
    }
    out.I16(0); // classes
    out.I16(0); // comparison operators
    out.I16(0); // enumerations
    return out.bytes;
}

} // namespace

const void* PluginResource(FourCC type, std::int32_t id, std::size_t* size)
{
    static const std::vector<std::uint8_t> propertyList = MakePropertyList();
    static const std::vector<std::uint8_t> terminology = MakeTerminology();
    const std::vector<std::uint8_t>* found = nullptr;
    if (id == kResourceId && type == kResourcePropertyList)
        found = &propertyList;
    else if (id == kResourceId && type == kResourceTerminology)
        found = &terminology;
    if (size != nullptr)
        *size = found != nullptr ? found->size() : 0;
    return found != nullptr ? found->data() : nullptr;
}

} // namespace NS_PSFILTER
