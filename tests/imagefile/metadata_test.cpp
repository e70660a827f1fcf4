#include "imagefile/metadata.h"

#include <gtest/gtest.h>

namespace {

using namespace ImageFile;
using platform::PropVariant;
namespace vt = platform;

std::string Text(const PropVariant& value)
{
    std::string text = "stale";
    EXPECT_TRUE(PropVariantToText(value, text));
    return text;
}

TEST(PropVariantToText, EachTypeAtItsOwnWidthAndSignedness)
{
    EXPECT_EQ(Text(PropVariant::Int(vt::VT_I2, -1)), "-1");
    EXPECT_EQ(Text(PropVariant::UInt(vt::VT_UI2, 65535)), "65535");
    EXPECT_EQ(Text(PropVariant::Int(vt::VT_I1, 200)), "-56"); // the byte 200 read signed
    EXPECT_EQ(Text(PropVariant::UInt(vt::VT_UI1, 200)), "200");
    EXPECT_EQ(Text(PropVariant::Int(vt::VT_I8, -5000000000)), "-5000000000");
    EXPECT_EQ(Text(PropVariant::Int(vt::VT_CY, 123456)), "123456");
    EXPECT_EQ(Text(PropVariant::UInt(vt::VT_UI8, 18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Text(PropVariant::Float(0.5f)), "0.500000");
    EXPECT_EQ(Text(PropVariant::Bool(true)), "true");
    EXPECT_EQ(Text(PropVariant::Null()), "null");
}

TEST(PropVariantToText, TextsAreJoinedDecodedAndTrimmed)
{
    EXPECT_EQ(Text(PropVariant::TextVector(vt::VT_LPSTR, {"a", "", "b "})), "a b");
    EXPECT_EQ(Text(PropVariant::TextVector(vt::VT_LPSTR, {"", "x"})), "x"); // the empty first stays, then trimmed
    EXPECT_EQ(Text(PropVariant::TextVector(vt::VT_LPWSTR, {" wide", "", "t"})), "wide t");
    EXPECT_EQ(Text(PropVariant::Text(vt::VT_LPWSTR, std::nullopt)), "");
    EXPECT_EQ(Text(PropVariant::Text(vt::VT_BSTR, std::string("\t Canon \r\n"))), "Canon");
    // Bytes that are no UTF-8 show as replacement characters, never as broken text.
    EXPECT_EQ(Text(PropVariant::Text(vt::VT_LPSTR, std::string("Caf\xE9"))), "Caf\xEF\xBF\xBD");
    EXPECT_EQ(Text(PropVariant::Text(vt::VT_LPSTR, std::string("Caf\xC3\xA9"))), "Caf\xC3\xA9");

    std::string text = "stale";
    EXPECT_FALSE(PropVariantToText(PropVariant::Bytes(vt::VT_BLOB, {1, 2}), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(PropVariantToText(PropVariant(), text));
}

TEST(IptcValueToText, CountsTheElementsTaken)
{
    std::string text;
    EXPECT_EQ(IptcValueToText(PropVariant::Text(vt::VT_LPWSTR, std::string("Paris")), text), 1);
    EXPECT_EQ(text, "Paris");
    EXPECT_EQ(IptcValueToText(PropVariant::Text(vt::VT_LPWSTR, std::nullopt), text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(IptcValueToText(PropVariant::TextVector(vt::VT_LPWSTR, {"red", "", "green;blue"}), text), 2);
    EXPECT_EQ(text, "red, green, blue");
    EXPECT_EQ(IptcValueToText(PropVariant::TextVector(vt::VT_LPWSTR, {}), text), 0);
    EXPECT_EQ(IptcValueToText(PropVariant::Text(vt::VT_LPSTR, std::string("Paris")), text), 0);
    EXPECT_EQ(text, "");
}

TEST(NormalizeListText, Table)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"red\xEF\xBC\x9Bgreen\r\nblue\t\tsky", "red, green, blue sky"},
        {" , a ,, ", "a"},
        {"a ; b", "a, b"},
        {"b ,a", "b, a"},
        {"a  ,\t, b", "a, , b"},
        {";;", ""},
        {"a,,b", "a, , b"},
        {"one\xE3\x80\x81two\xE3\x80\x82three\xEF\xBC\x8C" "four", "one, two, three, four"},
        {"x\ny", "x, y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        NormalizeListText(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(GetMetadataFormatName, KnownNamesNullAndHex)
{
    std::string name;
    EXPECT_EQ(GetMetadataFormatName(GUID_MetadataFormatXMPBag, name), 6u);
    EXPECT_EQ(name, "XMPBAG");
    GetMetadataFormatName(GUID_MetadataFormatThumbnail, name);
    EXPECT_EQ(name, "THUMB");
    GetMetadataFormatName(GUID_NULL, name);
    EXPECT_EQ(name, "NULL");
    GUID other{0x0a1b2c3d, 0x4e5f, 0x6071, {0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9}};
    EXPECT_EQ(GetMetadataFormatName(other, name), 36u);
    EXPECT_EQ(name, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

TEST(KeepTagOnSave, RangesAndFlags)
{
    for (std::uint32_t flags : {0u, 2u, 4u, 8u, 14u}) {
        EXPECT_FALSE(KeepTagOnSave(296, flags));   // ResolutionUnit
        EXPECT_FALSE(KeepTagOnSave(37500, flags)); // MakerNote
        EXPECT_FALSE(KeepTagOnSave(34675, flags)); // ICC profile
        EXPECT_FALSE(KeepTagOnSave(273, flags));
        EXPECT_FALSE(KeepTagOnSave(500, flags));
        EXPECT_FALSE(KeepTagOnSave(20600, flags));
        EXPECT_TRUE(KeepTagOnSave(274, flags));
        EXPECT_TRUE(KeepTagOnSave(37510, flags)); // UserComment survives flag 2
        EXPECT_TRUE(KeepTagOnSave(65535, flags));
    }
    EXPECT_TRUE(KeepTagOnSave(271, 0));
    EXPECT_FALSE(KeepTagOnSave(271, 2));
    EXPECT_FALSE(KeepTagOnSave(36867, 2));
    EXPECT_FALSE(KeepTagOnSave(37377, 2));
    EXPECT_FALSE(KeepTagOnSave(42036, 2));
    EXPECT_TRUE(KeepTagOnSave(42040, 2));
    EXPECT_TRUE(KeepTagOnSave(315, 2));
    EXPECT_FALSE(KeepTagOnSave(315, 4));
    EXPECT_FALSE(KeepTagOnSave(33432, 4));
    EXPECT_TRUE(KeepTagOnSave(33432, 8));
}

TEST(KeepIptcItemOnSave, NamesPerFlag)
{
    EXPECT_FALSE(KeepIptcItemOnSave("Date Created", 2));
    EXPECT_TRUE(KeepIptcItemOnSave("Date Created", 4));
    EXPECT_FALSE(KeepIptcItemOnSave("By-line Title", 4));
    EXPECT_TRUE(KeepIptcItemOnSave("by-line", 4)); // names compare exactly
    EXPECT_FALSE(KeepIptcItemOnSave("Sub-location", 8));
    EXPECT_FALSE(KeepIptcItemOnSave("Country/Primary Location Name", 8));
    EXPECT_FALSE(KeepIptcItemOnSave("xLocation", 8));
    EXPECT_FALSE(KeepIptcItemOnSave("City", 8));
    EXPECT_TRUE(KeepIptcItemOnSave("City Code", 8));
    EXPECT_TRUE(KeepIptcItemOnSave("Keywords", 14));
}

METADATA Sample()
{
    METADATA m;
    m.ifd = std::make_unique<TagItems>();
    (*m.ifd)[271] = PropVariant::Text(vt::VT_LPSTR, std::string("Maker"));
    (*m.ifd)[296] = PropVariant::UInt(vt::VT_UI2, 2);
    m.exif = std::make_unique<TagItems>();
    (*m.exif)[37500] = PropVariant::Bytes(vt::VT_BLOB, {1, 2, 3});
    m.gps = std::make_unique<TagItems>();
    (*m.gps)[1] = PropVariant::Text(vt::VT_LPSTR, std::string("N"));
    m.iptc = std::make_unique<IptcItems>();
    (*m.iptc)["City"] = PropVariant::Text(vt::VT_LPWSTR, std::string("Oslo"));
    (*m.iptc)["Keywords"] = PropVariant::TextVector(vt::VT_LPWSTR, {"a", "b"});
    m.xmp = std::make_unique<METADATA_XMP_NODE>();
    m.xmp->name = "/xmp";
    METADATA_XMP_NODE bag;
    bag.kind = Bag;
    bag.name = "/dc:subject";
    METADATA_XMP_NODE item;
    item.kind = Value;
    item.name = "/{ulong=0}";
    item.value = PropVariant::Text(vt::VT_LPWSTR, std::string("tree"));
    bag.children.push_back(item);
    m.xmp->children.push_back(bag);
    m.interopIndex = "R03";
    return m;
}

TEST(CopyMetadataForSave, LocationFlagDropsGpsAndLocationItems)
{
    METADATA source = Sample();
    METADATA target;
    target.interopIndex = "old";
    CopyMetadataForSave(8, source, target);
    ASSERT_TRUE(target.ifd);
    EXPECT_EQ(target.ifd->size(), 1u); // Make stays, ResolutionUnit never travels
    EXPECT_FALSE(target.exif);         // only a MakerNote: the block is not created
    EXPECT_FALSE(target.gps);
    ASSERT_TRUE(target.iptc);
    EXPECT_EQ(target.iptc->count("City"), 0u);
    EXPECT_EQ(target.iptc->count("Keywords"), 1u);
    ASSERT_TRUE(target.xmp);
    EXPECT_EQ(target.xmp->children.front().children.front().value, source.xmp->children.front().children.front().value);
    EXPECT_EQ(target.interopIndex, "");

    CopyMetadataForSave(0, source, target);
    EXPECT_TRUE(target.gps);
    CopyMetadataForSave(2, METADATA(), target);
    EXPECT_FALSE(target.ifd || target.exif || target.gps || target.iptc || target.xmp);
    EXPECT_EQ(target.interopIndex, "");
}

TEST(METADATA, CopiesAreDeepAndClearEmptiesAll)
{
    METADATA source = Sample();
    METADATA copy;
    copy = source;
    (*source.ifd)[271] = PropVariant::Text(vt::VT_LPSTR, std::string("Changed"));
    source.xmp->children.front().name = "/dc:changed";
    EXPECT_EQ((*copy.ifd)[271].AsText(), std::optional<std::string>("Maker"));
    EXPECT_EQ(copy.xmp->children.front().name, "/dc:subject");
    EXPECT_EQ(copy.xmp->children.front().children.size(), 1u);
    EXPECT_EQ(copy.interopIndex, "R03");

    // A node copied over a larger one ends with the source's children only.
    METADATA_XMP_NODE big = *source.xmp;
    big.children.push_back(big.children.front());
    big = *copy.xmp;
    EXPECT_EQ(big.children.size(), 1u);

    copy.Clear();
    EXPECT_FALSE(copy.ifd || copy.exif || copy.gps || copy.iptc || copy.xmp);
    EXPECT_EQ(copy.interopIndex, "");
}

} // namespace
