// The metadata stand-in: readers over files ExifTool wrote, damaged and hostile blocks, the
// writers (read back by our readers and by ExifTool), and the in-place Orientation change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cstring>
#include <numeric>
#include <fstream>
#include <functional>

#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/format_ids.h"
#include "platform/imaging/metadata/block_readers.h"
#include "platform/imaging/metadata/iptc_record.h"
#include "platform/imaging/metadata/metadata.h"
#include "platform/imaging/metadata/tiff_values.h"
#include "platform/imaging/metadata/xmp_extension.h"
#include "platform/imaging/metadata/xmp_tree.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace platform {

// Readable failure messages for values.
void PrintTo(const PropVariant& value, std::ostream* out)
{
    *out << "{type " << value.Type();
    if (value.AsText())
        *out << " text \"" << *value.AsText() << "\"";
    if (!value.AsBytes().empty())
        *out << " " << value.AsBytes().size() << " bytes";
    *out << " int " << value.AsInt() << " uint " << value.AsUInt() << "}";
}

} // namespace platform

namespace {

using namespace platform;
using namespace platform::metadata;
using codecs::Container;

using testsupport::DecodePhoto;
using testsupport::HaveExifTool;
using testsupport::ReadBytes;
using testsupport::RunExifTool;

// A 16 × 8 photo with metadata added through the frame's writer.
void WritePhoto(const std::filesystem::path& path, Container container,
                const std::function<void(MetadataQueryWriter&)>& fill = {})
{
    testsupport::WritePhoto(path, container, 16, 8, {}, fill ? testsupport::WithMetadata(fill) : nullptr);
}

PropVariant Tag(std::uint16_t tag) { return PropVariant::UInt(VT_UI2, tag); }

std::shared_ptr<MetadataReader> Nested(const MetadataReader& reader, const PropVariant& id)
{
    PropVariant value;
    if (Failed(reader.GetValue(nullptr, id, value)))
        return nullptr;
    return AsMetadataReader(value);
}

PropVariant ValueOf(const MetadataReader& reader, const PropVariant& id)
{
    PropVariant value;
    reader.GetValue(nullptr, id, value);
    return value;
}

// The first readable block of the frame with one of these formats.
std::shared_ptr<MetadataReader> FindBlock(const codecs::FrameDecoder& frame, std::initializer_list<GUID> formats)
{
    std::shared_ptr<MetadataBlockReader> blocks;
    if (Failed(GetMetadataBlockReader(frame, blocks)))
        return nullptr;
    for (std::uint32_t i = 0; i < blocks->GetCount(); ++i) {
        std::shared_ptr<MetadataReader> block;
        if (Failed(blocks->GetReaderByIndex(i, block)))
            continue;
        for (const GUID& format : formats)
            if (block->GetMetadataFormat() == format)
                return block;
    }
    return nullptr;
}

// The primary directory: a TIFF's IFD block, or a JPEG's through its APP1 block.
std::shared_ptr<MetadataReader> PrimaryDirectory(const codecs::FrameDecoder& frame)
{
    auto block = FindBlock(frame, {kMetadataFormatIfd, kMetadataFormatApp1});
    if (!block || block->GetMetadataFormat() == kMetadataFormatIfd)
        return block;
    return Nested(*block, Tag(0));
}

// The IPTC reader: under a TIFF's directory, or a JPEG's APP13 through its resource blocks.
std::shared_ptr<MetadataReader> IptcOf(const codecs::FrameDecoder& frame)
{
    auto block = FindBlock(frame, {kMetadataFormatIfd, kMetadataFormatApp13});
    if (!block)
        return nullptr;
    if (block->GetMetadataFormat() == kMetadataFormatIfd)
        return Nested(*block, Tag(33723));
    auto irb = Nested(*block, Tag(0));
    auto bim = irb ? Nested(*irb, PropVariant::UInt(VT_UI8, 0x3842494D0404ull)) : nullptr;
    return bim ? Nested(*bim, PropVariant::Text(VT_LPWSTR, std::string("iptc"))) : nullptr;
}

constexpr std::uint64_t Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return numerator | (std::uint64_t(denominator) << 32);
}

// UTF-16LE with its terminating zero, as the XP tags hold text.
std::vector<std::uint8_t> Utf16Le(const std::u16string& text)
{
    std::vector<std::uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.insert(out.end(), {0, 0});
    return out;
}

class ExifToolPhoto : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveExifTool())
            GTEST_SKIP() << "ExifTool is not installed";
        path_ = dir_ / "tagged.jpg";
        WritePhoto(path_, Container::Jpeg);
        RunExifTool({"-q", "-overwrite_original", "-EXIF:Make=Canon", "-EXIF:Orientation#=6",
                     "-EXIF:XResolution=300", "-EXIF:FNumber=2.8", "-EXIF:ISO=400", "-EXIF:UserComment=hello",
                     "-EXIF:XPTitle=Titel", "-InteropIndex=R03", "-GPSLatitude=48.8583", "-GPSLatitudeRef=N",
                     "-GPSAltitude=35", "-GPSAltitudeRef=0", "-IPTC:Keywords=k1", "-IPTC:Keywords=k2",
                     "-IPTC:By-line=Bob", "-IPTC:City=Berlin", "-IPTC:Caption-Abstract=Été",
                     "-XMP-dc:Subject=red", "-XMP-dc:Subject=green", "-XMP-dc:Title=Hello", "-XMP-dc:Title-de=Hallo",
                     "-XMP-photoshop:City=Paris", "-XMP-iptcCore:CreatorContactInfo={CiAdrCity=Lyon}",
                     path_.string()});
    }

    testsupport::TempDir dir_;
    std::filesystem::path path_;
};

TEST_F(ExifToolPhoto, DirectoriesGiveTheirValuesInTheImagingTypes)
{
    auto frame = DecodePhoto(path_, Container::Jpeg);
    ASSERT_TRUE(frame);
    auto ifd = PrimaryDirectory(*frame);
    ASSERT_TRUE(ifd);
    EXPECT_EQ(ValueOf(*ifd, Tag(271)), PropVariant::Text(VT_LPSTR, std::string("Canon")));
    EXPECT_EQ(ValueOf(*ifd, Tag(274)), PropVariant::UInt(VT_UI2, 6));
    EXPECT_EQ(ValueOf(*ifd, Tag(282)), PropVariant::UInt(VT_UI8, Rational(300, 1)));
    EXPECT_EQ(ValueOf(*ifd, Tag(40091)), PropVariant::Bytes(VT_VECTOR | VT_UI1, Utf16Le(u"Titel")));

    auto exif = Nested(*ifd, Tag(34665));
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->GetMetadataFormat(), kMetadataFormatExif);
    EXPECT_EQ(ValueOf(*exif, Tag(33437)), PropVariant::UInt(VT_UI8, Rational(14, 5))); // ExifTool reduces 2.8
    EXPECT_EQ(ValueOf(*exif, Tag(34855)), PropVariant::UInt(VT_UI2, 400));
    EXPECT_EQ(ValueOf(*exif, Tag(37510)), PropVariant::Text(VT_LPSTR, std::string("hello")));
    EXPECT_EQ(ValueOf(*exif, Tag(36864)).Type(), VT_BLOB); // ExifVersion, UNDEFINED
    auto interop = Nested(*exif, Tag(40965));
    ASSERT_TRUE(interop);
    EXPECT_EQ(ValueOf(*interop, Tag(1)), PropVariant::Text(VT_LPSTR, std::string("R03")));

    auto gps = Nested(*ifd, Tag(34853));
    ASSERT_TRUE(gps);
    EXPECT_EQ(ValueOf(*gps, Tag(1)), PropVariant::Text(VT_LPSTR, std::string("N")));
    PropVariant latitude = ValueOf(*gps, Tag(2));
    ASSERT_EQ(latitude.Type(), VT_VECTOR | VT_UI8);
    ASSERT_EQ(latitude.AsUInt64Vector().size(), 3u);
    EXPECT_EQ(latitude.AsUInt64Vector()[0], Rational(48, 1));
    EXPECT_EQ(ValueOf(*gps, Tag(5)), PropVariant::UInt(VT_UI1, 0));
    EXPECT_EQ(ValueOf(*gps, Tag(6)), PropVariant::UInt(VT_UI8, Rational(35, 1)));
}

TEST_F(ExifToolPhoto, IptcIsReachedThroughTheResourceBlockByName)
{
    auto frame = DecodePhoto(path_, Container::Jpeg);
    ASSERT_TRUE(frame);
    auto iptc = IptcOf(*frame);
    ASSERT_TRUE(iptc);
    auto text = [](const char* s) { return PropVariant::Text(VT_LPSTR, std::string(s)); };
    EXPECT_EQ(ValueOf(*iptc, text("Keywords")), PropVariant::TextVector(VT_LPWSTR, {"k1", "k2"}));
    EXPECT_EQ(ValueOf(*iptc, text("By-line")), PropVariant::TextVector(VT_LPWSTR, {"Bob"}));
    EXPECT_EQ(ValueOf(*iptc, text("City")), PropVariant::Text(VT_LPWSTR, std::string("Berlin")));
    EXPECT_EQ(ValueOf(*iptc, text("Caption")), PropVariant::Text(VT_LPWSTR, std::string("Été")));
}

// The item names of the container under `name`, whose format must be `format`.
std::vector<std::string> ItemsOf(const MetadataQueryReader& reader, const std::string& name, const GUID& format)
{
    std::vector<std::string> names;
    PropVariant value;
    EXPECT_TRUE(Succeeded(reader.GetMetadataByName(name, value))) << name;
    auto nested = AsMetadataQueryReader(value);
    if (!nested) {
        ADD_FAILURE() << name << " is not a container";
        return names;
    }
    EXPECT_TRUE(nested->GetContainerFormat() == format) << name;
    nested->GetEnumerator(names);
    return names;
}

TEST_F(ExifToolPhoto, XmpIsATreeInDocumentOrder)
{
    auto frame = DecodePhoto(path_, Container::Jpeg);
    ASSERT_TRUE(frame);
    std::shared_ptr<MetadataQueryReader> query;
    ASSERT_TRUE(Succeeded(GetMetadataQueryReader(*frame, query)));
    // ExifTool writes its namespaces in this order.
    EXPECT_EQ(ItemsOf(*query, "/xmp", kMetadataFormatXMP),
              (std::vector<std::string>{"/Iptc4xmpCore:CreatorContactInfo", "/dc:subject", "/dc:title", "/photoshop:City"}));
    EXPECT_EQ(ItemsOf(*query, "/xmp/dc:subject", kMetadataFormatXMPBag),
              (std::vector<std::string>{"/{ulong=0}", "/{ulong=1}"}));
    EXPECT_EQ(ItemsOf(*query, "/xmp/dc:title", kMetadataFormatXMPAlt), (std::vector<std::string>{"/x-default", "/de"}));
    EXPECT_EQ(ItemsOf(*query, "/xmp/Iptc4xmpCore:CreatorContactInfo", kMetadataFormatXMPStruct),
              (std::vector<std::string>{"/Iptc4xmpCore:CiAdrCity"}));

    PropVariant value;
    ASSERT_TRUE(Succeeded(query->GetMetadataByName("/xmp/dc:subject/{ulong=1}", value)));
    EXPECT_EQ(value, PropVariant::Text(VT_LPWSTR, std::string("green")));
    ASSERT_TRUE(Succeeded(query->GetMetadataByName("/xmp/Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity", value)));
    EXPECT_EQ(value, PropVariant::Text(VT_LPWSTR, std::string("Lyon")));
    EXPECT_EQ(query->GetMetadataByName("/ifd/xmp", value), WINCODEC_ERR_PROPERTYNOTFOUND);
    EXPECT_EQ(query->GetMetadataByName("/xmp/dc:nothing", value), WINCODEC_ERR_PROPERTYNOTFOUND);
}

TEST_F(ExifToolPhoto, SeveralThreadsReadTheXmpAtOnce)
{
    auto frame = DecodePhoto(path_, Container::Jpeg);
    ASSERT_TRUE(frame);
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                std::shared_ptr<MetadataQueryReader> query;
                PropVariant value;
                if (Succeeded(GetMetadataQueryReader(*frame, query)) &&
                    Succeeded(query->GetMetadataByName("/xmp/photoshop:City", value)) &&
                    value == PropVariant::Text(VT_LPWSTR, std::string("Paris")))
                    ++found;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(found, 40);
}

// ---- Damaged and hostile blocks -----------------------------------------------------------

// A little-endian TIFF structure put together byte by byte.
class Block {
public:
    Block() : bytes_{'I', 'I', 42, 0, 8, 0, 0, 0} {}
    void First(std::uint32_t offset) { Put32(4, offset); }
    // A directory at the current end with these entries (tag, type, count, value or offset).
    std::uint32_t Directory(const std::vector<std::array<std::uint32_t, 4>>& entries, std::uint32_t next = 0)
    {
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + 2 + entries.size() * 12 + 4);
        Put16(at, static_cast<std::uint16_t>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t e = at + 2 + static_cast<std::uint32_t>(i) * 12;
            Put16(e, static_cast<std::uint16_t>(entries[i][0]));
            Put16(e + 2, static_cast<std::uint16_t>(entries[i][1]));
            Put32(e + 4, entries[i][2]);
            Put32(e + 8, entries[i][3]);
        }
        Put32(at + 2 + static_cast<std::uint32_t>(entries.size()) * 12, next);
        return at;
    }
    void Patch32(std::uint32_t at, std::uint32_t v) { Put32(at, v); }
    void Append(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    void Put16(std::size_t at, std::uint16_t v)
    {
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void Put32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::vector<std::uint8_t> bytes_;
};

constexpr std::uint32_t kOrientationSix = 6;

struct HostileCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> build;
    bool orientationKept;
    std::vector<std::uint16_t> absent; // tags of the primary directory that must be left out
};

std::vector<HostileCase> HostileCases()
{
    return {
        {"count larger than the block",
         [] {
             Block b;
             b.Directory({{271, kTiffAscii, 1000, 26}, {274, kTiffShort, 1, kOrientationSix}});
             return b.Bytes();
         },
         true, {271}},
        {"count whose size overflows 32 bits",
         [] {
             Block b;
             b.Directory({{271, kTiffRational, 0x20000001, 8}, {274, kTiffShort, 1, kOrientationSix}});
             return b.Bytes();
         },
         true, {271}},
        {"EXIF pointer looping back to the primary directory",
         [] {
             Block b;
             b.Directory({{274, kTiffShort, 1, kOrientationSix}, {34665, kTiffLong, 1, 8}});
             return b.Bytes();
         },
         true, {34665}},
        {"directories chained into a loop through the next pointer",
         [] {
             Block b;
             b.Directory({{274, kTiffShort, 1, kOrientationSix}}, 8);
             return b.Bytes();
         },
         true, {}},
        {"EXIF pointer of the wrong type",
         [] {
             Block b;
             b.Directory({{274, kTiffShort, 1, kOrientationSix}, {34665, kTiffAscii, 4, 0x00414141}});
             return b.Bytes();
         },
         true, {34665}},
        {"GPS pointer past the end",
         [] {
             Block b;
             b.Directory({{274, kTiffShort, 1, kOrientationSix}, {34853, kTiffLong, 1, 0xFFFFFFF0u}});
             return b.Bytes();
         },
         true, {34853}},
        {"entry of an unknown type",
         [] {
             Block b;
             b.Directory({{271, 99, 4, 0}, {274, kTiffShort, 1, kOrientationSix}});
             return b.Bytes();
         },
         true, {271}},
        {"directory table cut short",
         [] {
             Block b;
             b.Directory({{274, kTiffShort, 1, kOrientationSix}, {271, kTiffAscii, 2, 0x41}});
             b.Bytes()[8] = 200; // claims 200 entries
             return b.Bytes();
         },
         false, {}},
        {"first directory past the end",
         [] {
             Block b;
             b.First(100000);
             return b.Bytes();
         },
         false, {}},
    };
}

TEST(MetadataHostileBlocks, DamagedPartsAreLeftOutAndTheRestKept)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.build();
        auto app1 = BuildApp1Reader(bytes);
        ASSERT_TRUE(app1);
        auto ifd = Nested(*app1, Tag(0));
        if (!c.orientationKept) {
            EXPECT_FALSE(ifd && ifd->GetCount() > 0);
            continue;
        }
        ASSERT_TRUE(ifd);
        EXPECT_EQ(ValueOf(*ifd, Tag(274)), PropVariant::UInt(VT_UI2, 6));
        for (std::uint16_t tag : c.absent)
            EXPECT_TRUE(ValueOf(*ifd, Tag(tag)).IsEmpty()) << tag;
    }
}

TEST(MetadataHostileBlocks, NestedDirectoryLoopsAreCutWhereTheyCloseAndTheirItemsKept)
{
    Block b;
    b.Directory({{34665, kTiffLong, 1, 26}}); // IFD at 8, its EXIF at 26
    b.Directory({{33437, kTiffShort, 1, 4}, {40965, kTiffLong, 1, 26}}); // EXIF points to itself
    auto app1 = BuildApp1Reader(b.Bytes());
    auto ifd = app1 ? Nested(*app1, Tag(0)) : nullptr;
    ASSERT_TRUE(ifd);
    auto exif = Nested(*ifd, Tag(34665));
    ASSERT_TRUE(exif);
    EXPECT_EQ(ValueOf(*exif, Tag(33437)), PropVariant::UInt(VT_UI2, 4));
    EXPECT_TRUE(ValueOf(*exif, Tag(40965)).IsEmpty());
}

TEST(MetadataHostileBlocks, UnreadableBlockHeadersFailThatBlockOnly)
{
    EXPECT_FALSE(BuildApp1Reader({'X', 'X', 42, 0, 8, 0, 0, 0}));
    EXPECT_FALSE(BuildApp1Reader({'I', 'I', 42}));
    EXPECT_FALSE(BuildApp13Reader({'A', 'B', 'C', 'D'}));
}

TEST(MetadataHostileBlocks, IptcDatasetRunningPastTheEndEndsTheRecordKeepingWhatCameBefore)
{
    std::vector<std::uint8_t> record = {0x1C, 2, 90, 0, 6, 'B', 'e', 'r', 'l', 'i', 'n', // City
                                        0x1C, 2, 25, 0x7F, 0xFF, 'x'};                   // Keywords, too long
    std::vector<IptcItem> items = ReadIptcRecord(record.data(), record.size());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "City");

    // An extended length that claims more bytes than there are.
    record = {0x1C, 2, 90, 0, 2, 'N', 'Y', 0x1C, 2, 25, 0x80, 0x04, 0x7F, 0xFF, 0xFF, 0xFF, 'x'};
    EXPECT_EQ(ReadIptcRecord(record.data(), record.size()).size(), 1u);
}

TEST(MetadataHostileBlocks, IptcTextWithoutDeclaredCharacterSetFallsBackToLatin1)
{
    const std::vector<std::uint8_t> record = {0x1C, 2, 90, 0, 5, 'K', 0xF6, 'l', 'n', '!'};
    std::vector<IptcItem> items = ReadIptcRecord(record.data(), record.size());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, PropVariant::Text(VT_LPWSTR, std::string("Köln!")));
}

TEST(MetadataHostileBlocks, ImageResourceLongerThanItsBlockEndsTheList)
{
    std::vector<std::uint8_t> block = WriteImageResources({{0x0404, "", {0x1C, 2, 90, 0, 1, 'X'}}});
    const std::size_t whole = block.size();
    block.insert(block.end(), {'8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 1, 0, 'Y'});
    auto resources = ReadImageResources(block.data(), block.size());
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].data.size() + 12, whole);
}

TEST(MetadataHostileBlocks, XmpThatDoesNotParseIsLeftOut)
{
    testsupport::TempDir dir;
    const auto path = dir / "broken.jpg";
    WritePhoto(path, Container::Jpeg);
    if (!HaveExifTool())
        GTEST_SKIP() << "ExifTool is not installed";
    // A packet cut in the middle of an element.
    std::ofstream(dir / "broken.xmp") << "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/"
                                         "1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' xmlns:dc='http://"
                                         "purl.org/dc/elements/1.1/'><dc:format>image/jpeg</dc:for";
    auto bytes = ReadBytes(path);
    std::ifstream packetFile(dir / "broken.xmp", std::ios::binary);
    const std::string packet((std::istreambuf_iterator<char>(packetFile)), {});
    // APP1 with the XMP identifier right after the SOI marker.
    const std::string id = "http://ns.adobe.com/xap/1.0/";
    const std::size_t length = 2 + id.size() + 1 + packet.size();
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), id.begin(), id.end());
    segment.push_back(0);
    segment.insert(segment.end(), packet.begin(), packet.end());
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    testsupport::WriteBytes(path, bytes);

    testsupport::DebugCapture capture;
    auto frame = DecodePhoto(path, Container::Jpeg);
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->Metadata().xmp.empty());
    std::shared_ptr<MetadataQueryReader> query;
    ASSERT_TRUE(Succeeded(GetMetadataQueryReader(*frame, query)));
    PropVariant value;
    EXPECT_EQ(query->GetMetadataByName("/xmp", value), WINCODEC_ERR_PROPERTYNOTFOUND);
    EXPECT_TRUE(capture.contains("XMP packet that does not parse"));
}

// ---- Values -------------------------------------------------------------------------------

TEST(MetadataValues, UserCommentFormsByCharacterCode)
{
    struct Case {
        const char* name;
        ByteOrder order;
        std::vector<std::uint8_t> bytes;
        PropVariant expected;
    };
    const std::vector<std::uint8_t> jis = {'J', 'I', 'S', 0, 0, 0, 0, 0, 0x30, 0x42};
    const std::vector<Case> cases = {
        {"ASCII", ByteOrder::Little, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', 0, 0},
         PropVariant::Text(VT_LPSTR, std::string("hi"))},
        {"eight spaces", ByteOrder::Little, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
         PropVariant::Text(VT_LPSTR, std::string(8, ' '))},
        {"UNICODE little-endian", ByteOrder::Little, {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0xE9, 0, 't', 0},
         PropVariant::Text(VT_LPWSTR, std::string("ét"))},
        {"UNICODE big-endian", ByteOrder::Big, {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0, 0xE9, 0, 't'},
         PropVariant::Text(VT_LPWSTR, std::string("ét"))},
        {"another code", ByteOrder::Little, jis, PropVariant::Bytes(VT_BLOB, jis)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> header = c.order == ByteOrder::Little
                                                     ? std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}
                                                     : std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8};
        MemorySource source(header.data(), header.size());
        TiffReader reader;
        ASSERT_TRUE(reader.Open(source));
        TiffEntry entry;
        entry.tag = kTagUserComment;
        entry.type = kTiffUndefined;
        entry.count = static_cast<std::uint32_t>(c.bytes.size());
        entry.value = c.bytes;
        PropVariant value;
        ASSERT_TRUE(EntryToValue(reader, entry, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(MetadataValues, EveryWritableTypeComesBackAsItWent)
{
    const std::vector<PropVariant> values = {
        PropVariant::UInt(VT_UI1, 200), PropVariant::UInt(VT_UI2, 65535), PropVariant::UInt(VT_UI4, 4000000000u),
        PropVariant::UInt(VT_UI8, Rational(28, 10)), PropVariant::Int(VT_I1, -5), PropVariant::Int(VT_I2, -1),
        PropVariant::Int(VT_I4, -70000), PropVariant::Int(VT_I8, static_cast<std::int64_t>(Rational(0xFFFFFFFEu, 3))),
        PropVariant::Float(1.5f), PropVariant::Double(-2.25), PropVariant::Text(VT_LPSTR, std::string("Canon")),
        PropVariant::Bytes(VT_BLOB, {1, 2, 3, 4, 5}), PropVariant::Bytes(VT_VECTOR | VT_UI1, {'T', 0, 0, 0}),
        PropVariant::UInt64Vector({Rational(48, 1), Rational(51, 1), Rational(296, 10)}),
        PropVariant::IntegerVector(VT_UI2, {8, 8, 8}),
        PropVariant::IntegerVector(VT_I2, {static_cast<std::uint64_t>(-3), 4}),
        PropVariant::RealVector(VT_R8, {0.5, 0.25}),
    };
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        for (const PropVariant& value : values) {
            SCOPED_TRACE(value.Type());
            TiffField field;
            ASSERT_TRUE(ValueToField(271, value, order, field));
            TiffDirectory directory;
            directory.fields.push_back(field);
            const std::vector<std::uint8_t> bytes = TiffWriter(order).WriteStructure(directory);
            MemorySource source(bytes.data(), bytes.size());
            TiffReader reader;
            ASSERT_TRUE(reader.Open(source));
            std::vector<TiffEntry> entries;
            ASSERT_TRUE(reader.ReadDirectory(reader.FirstDirectory(), entries));
            ASSERT_EQ(entries.size(), 1u);
            PropVariant back;
            ASSERT_TRUE(EntryToValue(reader, entries[0], back));
            EXPECT_EQ(back, value);
        }
    }
    TiffField field;
    EXPECT_FALSE(ValueToField(271, PropVariant::Bool(true), ByteOrder::Little, field));
    EXPECT_FALSE(ValueToField(271, PropVariant(), ByteOrder::Little, field));
}

// ---- Writers ------------------------------------------------------------------------------

void FillDirectories(MetadataQueryWriter& root, const std::string& prefix, const std::string& iptcPath)
{
    std::shared_ptr<MetadataQueryWriter> ifd, exif, gps, iptc;
    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatIfd, ifd)));
    ASSERT_TRUE(Succeeded(root.SetMetadataByName(prefix, PropVariant::Object(ifd))));
    // Items set after the writer was attached still reach the file.
    EXPECT_TRUE(Succeeded(ifd->SetMetadataByName("/{ushort=271}", PropVariant::Text(VT_LPSTR, std::string("Canon")))));
    EXPECT_TRUE(Succeeded(ifd->SetMetadataByName("/{ushort=274}", PropVariant::UInt(VT_UI2, 1))));
    EXPECT_TRUE(Succeeded(ifd->SetMetadataByName("/{ushort=282}", PropVariant::UInt(VT_UI8, Rational(3000000, 10000)))));
    EXPECT_TRUE(Succeeded(ifd->SetMetadataByName("/{ushort=296}", PropVariant::UInt(VT_UI2, 3))));
    EXPECT_TRUE(Succeeded(ifd->SetMetadataByName("/{ushort=40093}", PropVariant::Bytes(VT_VECTOR | VT_UI1, Utf16Le(u"Ann")))));
    EXPECT_EQ(ifd->SetMetadataByName("/{ushort=34665}", PropVariant::UInt(VT_UI4, 8)), WINCODEC_ERR_INVALIDQUERYREQUEST);
    EXPECT_EQ(ifd->SetMetadataByName("/{ushort=306}", PropVariant::Bool(true)), WINCODEC_ERR_UNEXPECTEDMETADATATYPE);
    EXPECT_TRUE(Succeeded(root.SetMetadataByName(prefix + "/PaddingSchema:padding", PropVariant::UInt(VT_UI4, 4096))));

    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatExif, exif)));
    ASSERT_TRUE(Succeeded(root.SetMetadataByName(prefix + "/exif", PropVariant::Object(exif))));
    EXPECT_TRUE(Succeeded(exif->SetMetadataByName("/{ushort=33437}", PropVariant::UInt(VT_UI8, Rational(28, 10)))));
    EXPECT_TRUE(Succeeded(exif->SetMetadataByName("/{ushort=37510}", PropVariant::Text(VT_LPWSTR, std::string("été")))));
    EXPECT_TRUE(Succeeded(exif->SetMetadataByName("/{ushort=40961}", PropVariant::UInt(VT_UI2, 65535))));

    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatGps, gps)));
    ASSERT_TRUE(Succeeded(root.SetMetadataByName(prefix + "/gps", PropVariant::Object(gps))));
    EXPECT_TRUE(Succeeded(gps->SetMetadataByName("/{ushort=1}", PropVariant::Text(VT_LPSTR, std::string("N")))));
    EXPECT_TRUE(Succeeded(gps->SetMetadataByName(
        "/{ushort=2}", PropVariant::UInt64Vector({Rational(48, 1), Rational(51, 1), Rational(296, 10)}))));

    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatIPTC, iptc)));
    ASSERT_TRUE(Succeeded(root.SetMetadataByName(iptcPath, PropVariant::Object(iptc))));
    EXPECT_TRUE(Succeeded(iptc->SetMetadataByName("/{str=Keywords}", PropVariant::TextVector(VT_LPWSTR, {"k1", "k2"}))));
    EXPECT_TRUE(Succeeded(iptc->SetMetadataByName("/{str=City}", PropVariant::Text(VT_LPWSTR, std::string("Köln")))));
    EXPECT_TRUE(Succeeded(iptc->SetMetadataByName("/{str=Province/State}", PropVariant::Text(VT_LPWSTR, std::string("NRW")))));
    EXPECT_EQ(iptc->SetMetadataByName("/{str=No Such Item}", PropVariant::Text(VT_LPWSTR, std::string("x"))),
              WINCODEC_ERR_UNEXPECTEDMETADATATYPE);
}

void ExpectWrittenValues(const codecs::FrameDecoder& frame)
{
    auto ifd = PrimaryDirectory(frame);
    ASSERT_TRUE(ifd);
    EXPECT_EQ(ValueOf(*ifd, Tag(271)), PropVariant::Text(VT_LPSTR, std::string("Canon")));
    EXPECT_EQ(ValueOf(*ifd, Tag(282)), PropVariant::UInt(VT_UI8, Rational(3000000, 10000)));
    EXPECT_EQ(ValueOf(*ifd, Tag(40093)), PropVariant::Bytes(VT_VECTOR | VT_UI1, Utf16Le(u"Ann")));
    PropVariant padding = ValueOf(*ifd, Tag(kTagPadding));
    ASSERT_EQ(padding.Type(), VT_BLOB);
    EXPECT_EQ(padding.AsBytes().size(), 4096u);
    auto exif = Nested(*ifd, Tag(34665));
    ASSERT_TRUE(exif);
    EXPECT_EQ(ValueOf(*exif, Tag(33437)), PropVariant::UInt(VT_UI8, Rational(28, 10)));
    EXPECT_EQ(ValueOf(*exif, Tag(37510)), PropVariant::Text(VT_LPWSTR, std::string("été")));
    auto gps = Nested(*ifd, Tag(34853));
    ASSERT_TRUE(gps);
    EXPECT_EQ(ValueOf(*gps, Tag(2)), PropVariant::UInt64Vector({Rational(48, 1), Rational(51, 1), Rational(296, 10)}));
    auto iptc = IptcOf(frame);
    ASSERT_TRUE(iptc);
    EXPECT_EQ(ValueOf(*iptc, PropVariant::Text(VT_LPSTR, std::string("Keywords"))),
              PropVariant::TextVector(VT_LPWSTR, {"k1", "k2"}));
    EXPECT_EQ(ValueOf(*iptc, PropVariant::Text(VT_LPSTR, std::string("City"))),
              PropVariant::Text(VT_LPWSTR, std::string("Köln")));
    EXPECT_EQ(ValueOf(*iptc, PropVariant::Text(VT_LPSTR, std::string("Province/State"))),
              PropVariant::Text(VT_LPWSTR, std::string("NRW")));
}

void ExpectExifToolReads(const std::filesystem::path& path)
{
    if (!HaveExifTool())
        return;
    const std::string out = RunExifTool({"-S", "-n", "-charset", "iptc=UTF8", "-Make", "-XResolution",
                                         "-ResolutionUnit", "-XPAuthor", "-FNumber", "-UserComment", "-ColorSpace",
                                         "-GPSLatitude", "-Keywords", "-City", "-Warning", path.string()});
    EXPECT_NE(out.find("Make: Canon"), std::string::npos) << out;
    EXPECT_NE(out.find("XResolution: 300"), std::string::npos) << out;
    EXPECT_NE(out.find("ResolutionUnit: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("XPAuthor: Ann"), std::string::npos) << out;
    EXPECT_NE(out.find("FNumber: 2.8"), std::string::npos) << out;
    EXPECT_NE(out.find("UserComment: été"), std::string::npos) << out;
    EXPECT_NE(out.find("ColorSpace: 65535"), std::string::npos) << out;
    EXPECT_NE(out.find("GPSLatitude: 48.8582"), std::string::npos) << out;
    EXPECT_NE(out.find("Keywords: k1, k2"), std::string::npos) << out;
    EXPECT_NE(out.find("City: Köln"), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(MetadataWriters, JpegFrameStoresTheDirectoriesAndIptcItsWritersHold)
{
    testsupport::TempDir dir;
    const auto path = dir / "written.jpg";
    WritePhoto(path, Container::Jpeg,
               [](MetadataQueryWriter& root) { FillDirectories(root, "/app1/ifd", "/app13/irb/8bimiptc/iptc"); });
    auto frame = DecodePhoto(path, Container::Jpeg);
    ASSERT_TRUE(frame);
    ExpectWrittenValues(*frame);
    ExpectExifToolReads(path);
}

TEST(MetadataWriters, TiffFrameMergesTheDirectoriesIntoItsOwnAndKeepsItsPixels)
{
    testsupport::TempDir dir;
    const auto path = dir / "written.tif";
    WritePhoto(path, Container::Tiff, [](MetadataQueryWriter& root) {
        FillDirectories(root, "/ifd", "/ifd/iptc");
        // The file's own layout wins over what a writer says about it.
        root.SetMetadataByName("/ifd/{ushort=256}", PropVariant::UInt(VT_UI4, 999));
    });
    auto frame = DecodePhoto(path, Container::Tiff);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Width(), 16u);
    std::vector<std::uint8_t> rows(16 * 3 * 8);
    ASSERT_TRUE(Succeeded(frame->CopyPixels(nullptr, 16 * 3, static_cast<std::uint32_t>(rows.size()), rows.data())));
    std::uint64_t sum = std::accumulate(rows.begin(), rows.end(), std::uint64_t(0)), expected = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        expected += static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(sum, expected);
    ExpectWrittenValues(*frame);
    ExpectExifToolReads(path);
}

TEST(MetadataWriters, WritersRefuseNamesAndFormatsTheyHaveNoPlaceFor)
{
    std::shared_ptr<MetadataQueryWriter> writer;
    EXPECT_EQ(CreateQueryWriter(kMetadataFormatApp1, writer), WINCODEC_ERR_COMPONENTNOTFOUND);
    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatGps, writer)));
    EXPECT_EQ(writer->SetMetadataByName("/exif", PropVariant::UInt(VT_UI2, 1)), WINCODEC_ERR_INVALIDQUERYREQUEST);
    EXPECT_EQ(writer->SetMetadataByName("/{ushort=70000}", PropVariant::UInt(VT_UI2, 1)), WINCODEC_ERR_INVALIDQUERYREQUEST);
    EXPECT_EQ(writer->SetMetadataByName("/PaddingSchema:padding", PropVariant::UInt(VT_UI4, 1u << 20)),
              WINCODEC_ERR_VALUEOUTOFRANGE);

    std::unique_ptr<codecs::ImageEncoder> png;
    ASSERT_TRUE(Succeeded(codecs::CreateEncoder(Container::Png, png)));
    ASSERT_TRUE(Succeeded(png->Initialize(codecs::CreateMemoryStream(std::make_shared<std::vector<std::uint8_t>>()))));
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    ASSERT_TRUE(Succeeded(png->CreateNewFrame(frame, options)));
    EXPECT_EQ(GetMetadataQueryWriter(*frame, writer), WINCODEC_ERR_UNSUPPORTEDOPERATION);
}

// Every item below the reader's level, one line each: its path, the format of a container or
// the text of a value.
void DescribeXmp(const MetadataQueryReader& reader, const std::string& path, std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    reader.GetEnumerator(names);
    for (const std::string& name : names) {
        PropVariant value;
        if (Failed(reader.GetMetadataByName(name, value))) {
            lines.push_back(path + name + " unreadable");
        } else if (auto nested = AsMetadataQueryReader(value)) {
            const GUID& format = nested->GetContainerFormat();
            lines.push_back(path + name + (format == kMetadataFormatXMPBag   ? " bag"
                                           : format == kMetadataFormatXMPSeq ? " seq"
                                           : format == kMetadataFormatXMPAlt ? " alt"
                                                                             : " struct"));
            DescribeXmp(*nested, path + name, lines);
        } else {
            lines.push_back(path + name + " = " + value.AsText().value_or("(no text)"));
        }
    }
}

std::vector<std::string> XmpLines(const codecs::FrameDecoder& frame, const std::string& root)
{
    std::shared_ptr<MetadataQueryReader> query;
    PropVariant value;
    std::vector<std::string> lines;
    if (Succeeded(GetMetadataQueryReader(frame, query)) && Succeeded(query->GetMetadataByName(root, value)))
        if (auto xmp = AsMetadataQueryReader(value))
            DescribeXmp(*xmp, "", lines);
    return lines;
}

// A writer of the reader's level holding everything below it.
std::shared_ptr<MetadataQueryWriter> CopyXmpLevel(const MetadataQueryReader& reader)
{
    std::shared_ptr<MetadataQueryWriter> writer;
    if (Failed(CreateQueryWriter(reader.GetContainerFormat(), writer)))
        return nullptr;
    std::vector<std::string> names;
    reader.GetEnumerator(names);
    for (const std::string& name : names) {
        PropVariant value;
        reader.GetMetadataByName(name, value);
        if (auto nested = AsMetadataQueryReader(value))
            value = PropVariant::Object(CopyXmpLevel(*nested));
        EXPECT_TRUE(Succeeded(writer->SetMetadataByName(name, value))) << name;
    }
    return writer;
}

// The tree a file's XMP reads as, written into another photo through the writers, reads back
// the same there and in ExifTool: struct fields, bags, sequences, language alternatives and
// arrays of structs, in their order.
class XmpWriters : public ::testing::TestWithParam<Container> {};

TEST_P(XmpWriters, ATreeWrittenThroughTheWritersReadsBackTheSame)
{
    if (!HaveExifTool())
        GTEST_SKIP() << "ExifTool is not installed";
    testsupport::TempDir dir;
    const auto source = dir / "source.jpg";
    WritePhoto(source, Container::Jpeg);
    RunExifTool({"-q", "-overwrite_original", "-XMP-dc:Subject=red", "-XMP-dc:Subject=green", "-XMP-dc:Creator=Ann",
                 "-XMP-dc:Creator=Bob", "-XMP-dc:Title=Hello", "-XMP-dc:Title-de=Hallo",
                 "-XMP-photoshop:City=Paris", "-XMP-iptcCore:CreatorContactInfo={CiAdrCity=Lyon,CiAdrCtry=France}",
                 "-XMP-iptcExt:LocationShown={City=Nice,Sublocation=Port}", "-XMP-iptcExt:LocationShown+={City=Caen}",
                 source.string()});
    auto frame = DecodePhoto(source, Container::Jpeg);
    ASSERT_TRUE(frame);
    const std::vector<std::string> lines = XmpLines(*frame, "/xmp");
    ASSERT_EQ(lines.size(), 19u); // every level and value above

    std::shared_ptr<MetadataQueryReader> query;
    PropVariant tree;
    ASSERT_TRUE(Succeeded(GetMetadataQueryReader(*frame, query)) && Succeeded(query->GetMetadataByName("/xmp", tree)));
    const Container container = GetParam();
    const bool jpeg = container == Container::Jpeg;
    const auto copy = dir / (jpeg ? "copy.jpg" : "copy.tif");
    WritePhoto(copy, container, [&](MetadataQueryWriter& root) {
        auto writer = CopyXmpLevel(*AsMetadataQueryReader(tree));
        ASSERT_TRUE(writer);
        EXPECT_TRUE(Succeeded(root.SetMetadataByName(jpeg ? "/xmp" : "/ifd/xmp", PropVariant::Object(writer))));
        // Still live once set: a later item reaches the file.
        EXPECT_TRUE(Succeeded(writer->SetMetadataByName("/xmp:Label", PropVariant::Text(VT_LPWSTR, std::string("red")))));
    });
    auto written = DecodePhoto(copy, container);
    ASSERT_TRUE(written);
    std::vector<std::string> expected = lines;
    expected.push_back("/xmp:Label = red");
    std::vector<std::string> back = XmpLines(*written, jpeg ? "/xmp" : "/ifd/xmp");
    std::sort(expected.begin(), expected.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, expected);
    // Each level keeps its order.
    std::shared_ptr<MetadataQueryReader> writtenQuery;
    ASSERT_TRUE(Succeeded(GetMetadataQueryReader(*written, writtenQuery)));
    const std::string root = jpeg ? "/xmp" : "/ifd/xmp";
    EXPECT_EQ(ItemsOf(*writtenQuery, root + "/dc:title", kMetadataFormatXMPAlt),
              (std::vector<std::string>{"/x-default", "/de"}));
    PropVariant second;
    ASSERT_TRUE(Succeeded(writtenQuery->GetMetadataByName(root + "/dc:creator/{ulong=1}", second)));
    EXPECT_EQ(second, PropVariant::Text(VT_LPWSTR, std::string("Bob")));
    const std::string out = RunExifTool({"-s", "-s", "-XMP:all", "-struct", copy.string()});
    for (const char* line : {"Title-de: Hallo", "Creator: [Ann,Bob]", "City: Paris", "Label: red",
                             "LocationShown: [{City=Nice,Sublocation=Port},{City=Caen}]",
                             "CreatorContactInfo: {CiAdrCity=Lyon,CiAdrCtry=France}"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Containers, XmpWriters, ::testing::Values(Container::Jpeg, Container::Tiff),
                         [](const auto& info) { return info.param == Container::Jpeg ? "Jpeg" : "Tiff"; });

TEST(MetadataWriters, XmpWritersTakeOneStepOfTextOrALevelBelow)
{
    std::shared_ptr<MetadataQueryWriter> packet, bag;
    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatXMP, packet)));
    ASSERT_TRUE(Succeeded(CreateQueryWriter(kMetadataFormatXMPBag, bag)));
    EXPECT_EQ(packet->SetMetadataByName("/dc:subject/{ulong=0}", PropVariant::Text(VT_LPWSTR, std::string("a"))),
              WINCODEC_ERR_INVALIDQUERYREQUEST);
    EXPECT_EQ(packet->SetMetadataByName("/xmp:Rating", PropVariant::UInt(VT_UI4, 3)),
              WINCODEC_ERR_UNEXPECTEDMETADATATYPE);
    EXPECT_TRUE(Succeeded(packet->SetMetadataByName("/dc:subject", PropVariant::Object(bag))));
    // A level is never set below itself, nor the packet below anything.
    EXPECT_EQ(bag->SetMetadataByName("/{ulong=0}", PropVariant::Object(bag)), WINCODEC_ERR_UNEXPECTEDMETADATATYPE);
    EXPECT_EQ(bag->SetMetadataByName("/{ulong=0}", PropVariant::Object(packet)), WINCODEC_ERR_UNEXPECTEDMETADATATYPE);
}

// A packet that XML cannot hold one property of (a name it has no place for, a character it
// cannot hold, a prefix no namespace stands behind) keeps every other property, and each
// keeps the namespace it came with.
TEST(XmpPackets, APropertyThatCannotBeWrittenCostsOnlyItself)
{
    auto root = std::make_shared<XmpNode>();
    root->format = kMetadataFormatXMP;
    auto add = [&](const char* name, const char* ns, const std::string& text) {
        auto node = std::make_shared<XmpNode>();
        node->name = name;
        node->ns = ns;
        node->value = PropVariant::Text(VT_LPWSTR, text);
        root->children.push_back(node);
    };
    add("/dc:format", "", "image/jpeg");
    add("/studio:1st", "http://example.com/studio/", "a name XML has no place for");
    add("/studio:Bell", "http://example.com/studio/", std::string("a \x07 bell"));
    add("/studio:Bytes", "http://example.com/studio/", "not UTF-8 \xC3\x28");
    add("/studio:Cut", "http://example.com/studio/", "a character cut short \xE2\x82");
    add("/studio:Reversed", "http://example.com/studio/", "U+FFFE \xEF\xBF\xBE");
    add("/studio:Surrogate", "http://example.com/studio/", "a lone surrogate \xED\xA0\x80");
    add("/studio:Overlong", "http://example.com/studio/", "an overlong slash \xC0\xAF");
    add("/bad:Uri", "http://example.com/\xFF/", "a namespace that is not UTF-8");
    add("/bad:Syntax", "http://www.w3.org/XML/1998/namespace", "the namespace of xml:");
    add("/nowhere:Thing", "", "no namespace");
    add("/q:Note", "http://example.com/a\"b/", "quoted <&> text");
    add("/studio:Client", "http://example.com/studio/", "Mara");
    add("/studio:Accents", "http://example.com/studio/", "caf\xC3\xA9 \xF0\x9F\x93\xB7 \xEF\xBF\xBD");
    testsupport::DebugCapture capture;
    const std::vector<std::uint8_t> packet = WriteXmpPacket(*root);
    const auto back = ParseXmpPacket(packet);
    ASSERT_TRUE(back) << std::string(packet.begin(), packet.end());
    std::vector<std::string> names;
    for (const auto& child : back->children)
        names.push_back(child->name + " " + child->ns + " " + child->value.AsText().value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"/dc:format http://purl.org/dc/elements/1.1/ image/jpeg",
                                               "/q:Note http://example.com/a\"b/ quoted <&> text",
                                               "/studio:Client http://example.com/studio/ Mara",
                                               "/studio:Accents http://example.com/studio/ caf\xC3\xA9 \xF0\x9F\x93\xB7 \xEF\xBF\xBD"}));
    for (const char* name : {"/studio:Bell", "/studio:Bytes", "/studio:Cut", "/studio:Reversed", "/studio:Surrogate",
                             "/studio:Overlong", "/bad:Uri", "/bad:Syntax"})
        EXPECT_TRUE(capture.contains(std::string(name) + " is not written")) << name;
}

// A property nested deeper than a photo's description goes is left out on reading, however
// deep it goes; the packet's other properties stay, texts as they stand (a text never reads as
// a type mark).
TEST(XmpPackets, APropertyTooDeepToReadCostsOnlyItself)
{
    const struct {
        const char* open;
        const char* close;
        int levels;
    } nestings[] = {
        {"<s:Level rdf:parseType=\"Resource\">", "</s:Level>", 40},
        {"<rdf:Bag><rdf:li>", "</rdf:li></rdf:Bag>", 46},
        {"<rdf:Bag><rdf:li>", "</rdf:li></rdf:Bag>", 47},
        {"<rdf:Bag><rdf:li>", "</rdf:li></rdf:Bag>", 5000},
    };
    for (const auto& nesting : nestings) {
        SCOPED_TRACE(std::string(nesting.open) + " " + std::to_string(nesting.levels) + " deep");
        std::string deep;
        for (int i = 0; i < nesting.levels; ++i)
            deep += nesting.open;
        deep += "bottom";
        for (int i = 0; i < nesting.levels; ++i)
            deep += nesting.close;
        if (std::string(nesting.open) == "<rdf:Bag><rdf:li>")
            deep = "<s:Level>" + deep + "</s:Level>";
        const std::string text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                 "rdf:about=\"\" xmlns:s=\"http://example.com/s/\"><s:Note>type=standard delivery</s:Note>" +
                                 deep + "<s:Colour>type=Bag red</s:Colour></rdf:Description></rdf:RDF></x:xmpmeta>";
        testsupport::DebugCapture capture;
        const auto tree = ParseXmpPacket(std::vector<std::uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->children.size(), 2u);
        EXPECT_EQ(tree->children[0]->value, PropVariant::Text(VT_LPWSTR, std::string("type=standard delivery")));
        EXPECT_EQ(tree->children[1]->value, PropVariant::Text(VT_LPWSTR, std::string("type=Bag red")));
        EXPECT_TRUE(capture.contains("/s:Level is left out"));
    }
}

// The extended part in the pieces a JPEG's segments hold it in, `size` bytes each.
std::vector<codecs::XmpExtensionPiece> ExtensionPieces(const std::vector<std::uint8_t>& part, const std::string& guid,
                                                       std::size_t size = 65458)
{
    std::vector<codecs::XmpExtensionPiece> pieces;
    for (std::size_t offset = 0; offset < part.size(); offset += size) {
        codecs::XmpExtensionPiece piece;
        piece.guid = guid;
        piece.length = static_cast<std::uint32_t>(part.size());
        piece.offset = static_cast<std::uint32_t>(offset);
        piece.bytes.assign(part.begin() + static_cast<std::ptrdiff_t>(offset),
                           part.begin() + static_cast<std::ptrdiff_t>(std::min(part.size(), offset + size)));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The data of the APP1 segment holding one piece.
std::vector<std::uint8_t> ExtensionApp1(const codecs::XmpExtensionPiece& piece)
{
    static constexpr char kId[] = "http://ns.adobe.com/xmp/extension/"; // with its NUL
    std::vector<std::uint8_t> data(kId, kId + sizeof(kId));
    data.insert(data.end(), piece.guid.begin(), piece.guid.end());
    for (const std::uint32_t value : {piece.length, piece.offset})
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(static_cast<std::uint8_t>(value >> shift));
    data.insert(data.end(), piece.bytes.begin(), piece.bytes.end());
    return data;
}

// A packet's tree of `count` texts "/studio:<name><i>", each `size` letters long.
std::shared_ptr<XmpNode> TextsTree(const std::string& name, int count, std::size_t size)
{
    auto root = std::make_shared<XmpNode>();
    root->format = kMetadataFormatXMP;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<XmpNode>();
        node->name = "/studio:" + name + std::to_string(i);
        node->ns = "http://example.com/studio/";
        node->value = PropVariant::Text(VT_LPWSTR, std::string(size, static_cast<char>('a' + i)));
        root->children.push_back(node);
    }
    return root;
}

// XMP larger than a JPEG segment is written as a main packet that fits and an extended part
// named by its MD5; read together they give the tree back whole.
TEST(XmpPackets, ATreeLargerThanASegmentSplitsIntoMainAndExtendedParts)
{
    auto root = std::make_shared<XmpNode>();
    root->format = kMetadataFormatXMP;
    for (int i = 0; i < 6; ++i) {
        auto node = std::make_shared<XmpNode>();
        node->name = "/studio:Log" + std::to_string(i);
        node->ns = "http://example.com/studio/";
        node->value = PropVariant::Text(VT_LPWSTR, std::string(i < 3 ? 30000 : 10, static_cast<char>('a' + i)));
        root->children.push_back(node);
    }
    const std::size_t room = 65504;
    const JpegXmp split = WriteJpegXmp(*root, room);
    ASSERT_FALSE(split.packet.empty());
    EXPECT_LE(split.packet.size(), room);
    ASSERT_EQ(split.extendedGuid.size(), 32u);
    const std::string main(split.packet.begin(), split.packet.end());
    EXPECT_NE(main.find(split.extendedGuid), std::string::npos) << "the main packet names its extended part";
    const auto whole = ParseXmpPacket(split.packet, ExtensionPieces(split.extended, split.extendedGuid));
    ASSERT_TRUE(whole);
    for (const auto& child : root->children) {
        const XmpNode* back = whole->Child(child->name);
        ASSERT_TRUE(back) << child->name;
        EXPECT_EQ(back->value, child->value) << child->name;
    }
    // Without its extended part (or with another's) only the main packet's properties remain.
    const auto alone = ParseXmpPacket(split.packet, ExtensionPieces(split.extended, std::string(32, '0')));
    ASSERT_TRUE(alone);
    EXPECT_LT(alone->children.size(), whole->children.size());
    // What fits one segment stays one packet, with as much room reserved as the segment leaves.
    const std::vector<std::uint8_t> unpadded = WriteXmpPacket(*root, 0);
    const JpegXmp tight = WriteJpegXmp(*root, unpadded.size() + 100);
    EXPECT_TRUE(tight.extended.empty());
    EXPECT_EQ(tight.packet.size(), unpadded.size() + 100);
}

// A JPEG's extended XMP is the part its main packet names, joined whole from that part's
// pieces in whatever order and however often the file holds them; pieces of other parts (a
// stale extension, a stray piece) change nothing. Pieces that do not make up the part, or that
// do not give its MD5, leave the main packet alone, with a debug line.
TEST(XmpPackets, AJpegsExtendedXmpIsThePartItsPacketNames)
{
    const auto tree = TextsTree("Log", 4, 30000);
    const JpegXmp split = WriteJpegXmp(*tree, 65504);
    ASSERT_FALSE(split.extended.empty());
    const std::vector<codecs::XmpExtensionPiece> pieces = ExtensionPieces(split.extended, split.extendedGuid, 20000);
    ASSERT_EQ(pieces.size(), 4u);
    const std::vector<std::uint8_t> staleBytes = WriteXmpPacket(*TextsTree("Stale", 1, 10), 0, false);
    const std::vector<codecs::XmpExtensionPiece> stale = ExtensionPieces(staleBytes, XmpExtensionGuid(staleBytes));
    const std::vector<std::uint8_t> main = testsupport::XmpApp1(std::string(split.packet.begin(), split.packet.end()));
    codecs::XmpExtensionPiece otherGuid = pieces[0];
    otherGuid.guid = std::string(32, 'F');
    codecs::XmpExtensionPiece otherLength = pieces[0];
    otherLength.length += 7;
    codecs::XmpExtensionPiece changed = pieces[1];
    changed.bytes[5] ^= 1;

    using Order = std::vector<codecs::XmpExtensionPiece>;
    const struct {
        const char* what;
        Order order;
        bool whole;
    } cases[] = {
        {"in order", pieces, true},
        {"a stale part of another GUID first", {stale[0], pieces[0], pieces[1], pieces[2], pieces[3]}, true},
        {"a stray piece of another GUID first", {otherGuid, pieces[0], pieces[1], pieces[2], pieces[3]}, true},
        {"a stray piece of another length first", {otherLength, pieces[0], pieces[1], pieces[2], pieces[3]}, true},
        {"a piece twice, out of order", {pieces[2], pieces[0], pieces[1], pieces[0], pieces[3]}, true},
        {"a byte changed", {pieces[0], changed, pieces[2], pieces[3]}, false},
        {"a piece missing", {pieces[0], pieces[1], pieces[3]}, false},
        {"only another part", stale, false},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::uint8_t>> segments;
        for (const codecs::XmpExtensionPiece& piece : c.order)
            segments.push_back(ExtensionApp1(piece));
        // The main packet after the pieces, where a writer may put it too.
        segments.insert(std::string(c.what) == "a piece twice, out of order" ? segments.end() : segments.begin(), main);
        const auto path = dir / "extended.jpg";
        testsupport::WriteJpegWithApp1(path, segments);
        testsupport::DebugCapture capture;
        auto frame = DecodePhoto(path, Container::Jpeg);
        ASSERT_TRUE(frame);
        std::shared_ptr<MetadataQueryReader> query;
        ASSERT_TRUE(Succeeded(GetMetadataQueryReader(*frame, query)));
        PropVariant xmp;
        ASSERT_TRUE(Succeeded(query->GetMetadataByName("/xmp", xmp)));
        std::vector<std::string> names;
        ASSERT_TRUE(Succeeded(AsMetadataQueryReader(xmp)->GetEnumerator(names)));
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"/xmpNote:HasExtendedXMP"};
        const auto mainAlone = ParseXmpPacket(split.packet);
        for (const auto& property : mainAlone->children)
            if (property->name != expected[0])
                expected.push_back(property->name);
        if (c.whole)
            expected = {"/studio:Log0", "/studio:Log1", "/studio:Log2", "/studio:Log3", "/xmpNote:HasExtendedXMP"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(capture.contains("the main packet is read alone"), !c.whole);
        if (c.whole) {
            PropVariant log;
            ASSERT_TRUE(Succeeded(query->GetMetadataByName("/xmp/studio:Log0", log)));
            EXPECT_EQ(log, tree->children[0]->value) << "a property of the extended part";
        }
    }
}

// ---- The fast encoder ---------------------------------------------------------------------

class FastEncoder : public ::testing::TestWithParam<Container> {};

TEST_P(FastEncoder, ChangesOnlyTheTwoBytesOfTheOrientation)
{
    const Container container = GetParam();
    const bool jpeg = container == Container::Jpeg;
    testsupport::TempDir dir;
    const auto path = dir / (jpeg ? "turn.jpg" : "turn.tif");
    WritePhoto(path, container, [&](MetadataQueryWriter& root) {
        root.SetMetadataByName(jpeg ? "/app1/ifd/{ushort=274}" : "/ifd/{ushort=274}", PropVariant::UInt(VT_UI2, 1));
        root.SetMetadataByName(jpeg ? "/app1/ifd/{ushort=271}" : "/ifd/{ushort=271}",
                               PropVariant::Text(VT_LPSTR, std::string("Canon")));
    });
    const std::vector<std::uint8_t> before = ReadBytes(path);
    auto frame = DecodePhoto(path, container);
    ASSERT_TRUE(frame);

    std::unique_ptr<FastMetadataEncoder> encoder;
    ASSERT_TRUE(Succeeded(CreateFastMetadataEncoder(path, *frame, encoder)));
    std::shared_ptr<MetadataQueryWriter> writer;
    ASSERT_TRUE(Succeeded(encoder->GetMetadataQueryWriter(writer)));
    ASSERT_TRUE(Succeeded(writer->SetMetadataByName(jpeg ? "/app1/ifd/{ushort=274}" : "/ifd/{ushort=274}",
                                                    PropVariant::UInt(VT_UI2, 6))));
    ASSERT_TRUE(Succeeded(encoder->Commit()));

    const std::vector<std::uint8_t> after = ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_EQ(changed, 1u); // 1 -> 6 changes the low byte only
    auto again = DecodePhoto(path, container);
    ASSERT_TRUE(again);
    EXPECT_EQ(ValueOf(*PrimaryDirectory(*again), Tag(274)), PropVariant::UInt(VT_UI2, 6));
}

TEST_P(FastEncoder, FailsWithoutTouchingAFileThatHasNoRoomForTheChange)
{
    const Container container = GetParam();
    const bool jpeg = container == Container::Jpeg;
    testsupport::TempDir dir;
    const auto path = dir / (jpeg ? "plain.jpg" : "plain.tif");
    // No Orientation entry at all (the TIFF encoder writes one, so take it out of the file).
    WritePhoto(path, container);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (!jpeg) {
        for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
            if (bytes[i] == 0x12 && bytes[i + 1] == 0x01 && bytes[i + 2] == 3 && bytes[i + 3] == 0)
                bytes[i] = 0x13; // now tag 275
        testsupport::WriteBytes(path, bytes);
    }
    auto frame = DecodePhoto(path, container);
    ASSERT_TRUE(frame);
    std::unique_ptr<FastMetadataEncoder> encoder;
    ASSERT_TRUE(Succeeded(CreateFastMetadataEncoder(path, *frame, encoder)));
    std::shared_ptr<MetadataQueryWriter> writer;
    ASSERT_TRUE(Succeeded(encoder->GetMetadataQueryWriter(writer)));
    ASSERT_TRUE(Succeeded(writer->SetMetadataByName(jpeg ? "/app1/ifd/{ushort=274}" : "/ifd/{ushort=274}",
                                                    PropVariant::UInt(VT_UI2, 6))));
    EXPECT_EQ(encoder->Commit(), WINCODEC_ERR_TOOMUCHMETADATA);
    EXPECT_EQ(ReadBytes(path), bytes);

    // Anything but the Orientation is refused outright.
    ASSERT_TRUE(Succeeded(CreateFastMetadataEncoder(path, *frame, encoder)));
    ASSERT_TRUE(Succeeded(encoder->GetMetadataQueryWriter(writer)));
    EXPECT_FALSE(Succeeded(writer->SetMetadataByName("/app1/ifd/{ushort=271}", PropVariant::Text(VT_LPSTR, std::string("x")))));
    EXPECT_EQ(encoder->Commit(), WINCODEC_ERR_TOOMUCHMETADATA);
    EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Containers, FastEncoder, ::testing::Values(Container::Jpeg, Container::Tiff),
                         [](const auto& info) { return std::string(codecs::ContainerName(info.param)); });

} // namespace
