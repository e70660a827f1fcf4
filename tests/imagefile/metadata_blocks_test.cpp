// Metadata blocks into the metadata model and back: photos tagged by ExifTool, the record's
// frame description, and the writers read back by our readers and by ExifTool.
#include <gtest/gtest.h>

#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"
#include "imagefile/metadata_blocks.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;
using platform::PropVariant;
using platform::VT_BLOB;
using platform::VT_LPSTR;
using platform::VT_LPWSTR;
using platform::VT_UI1;
using platform::VT_UI2;
using platform::VT_UI4;
using platform::VT_UI8;
using platform::VT_VECTOR;
using platform::codecs::Container;

platform::ImagingFactory* Factory() { return &platform::ImagingFactory::Instance(); }

constexpr std::uint64_t Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return numerator | (std::uint64_t(denominator) << 32);
}

PropVariant Ascii(const char* text) { return PropVariant::Text(VT_LPSTR, std::string(text)); }
PropVariant Wide(const char* text) { return PropVariant::Text(VT_LPWSTR, std::string(text)); }
PropVariant Short(std::uint16_t value) { return PropVariant::UInt(VT_UI2, value); }

// The stored value of a tag, or an empty one.
PropVariant At(const std::unique_ptr<TagItems>& items, std::uint16_t tag)
{
    if (!items)
        return PropVariant();
    auto it = items->find(tag);
    return it == items->end() ? PropVariant() : PropVariant(it->second);
}

PropVariant At(const std::unique_ptr<IptcItems>& items, const std::string& name)
{
    if (!items)
        return PropVariant();
    auto it = items->find(name);
    return it == items->end() ? PropVariant() : PropVariant(it->second);
}

const METADATA_XMP_NODE* Child(const METADATA_XMP_NODE& node, const std::string& name)
{
    for (const auto& child : node.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

// Opens a photo the way the readers do and describes it into the record.
bool Describe(const std::filesystem::path& path, IMAGE_FILE_DATA& record)
{
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    GUID container{};
    if (OpenFrameDecoder(path.string(), Factory(), stream, decoder, frame, container) != ERR_OK)
        return false;
    record.containerFormat = container;
    record.pixelFormat = frame->Format();
    return record.ReadFrameInfo(Factory(), frame.get(), frame.get());
}

class TaggedJpeg : public ::testing::Test {
protected:
    void Tag(const std::vector<std::string>& arguments)
    {
        if (!testsupport::HaveExifTool())
            GTEST_SKIP() << "ExifTool is not installed";
        path_ = dir_ / "tagged.jpg";
        testsupport::WritePhoto(path_, Container::Jpeg);
        std::vector<std::string> all = {"-q", "-overwrite_original"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.push_back(path_.string());
        testsupport::RunExifTool(all);
    }

    bool Read(METADATA& metadata)
    {
        auto frame = testsupport::DecodePhoto(path_, Container::Jpeg);
        return frame && ReadMetadataFromJpegFrame(frame.get(), metadata);
    }

    testsupport::TempDir dir_;
    std::filesystem::path path_;
};

TEST_F(TaggedJpeg, EveryBlockReadsBackWithItsValuesAndTypes)
{
    Tag({"-EXIF:Make=Canon", "-EXIF:Orientation#=6", "-EXIF:FNumber=2.8", "-EXIF:UserComment=hello",
         "-EXIF:XPAuthor=Ann", "-InteropIndex=R03", "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSAltitudeRef=0",
         "-IPTC:Keywords=k1", "-IPTC:Keywords=k2", "-IPTC:City=Berlin", "-XMP-dc:Subject=red", "-XMP-dc:Subject=green",
         "-XMP-dc:Title=Hello"});
    testsupport::DebugCapture capture;
    METADATA metadata;
    ASSERT_TRUE(Read(metadata));

    EXPECT_EQ(At(metadata.ifd, 271), Ascii("Canon"));
    EXPECT_EQ(At(metadata.ifd, 274), Short(6));
    EXPECT_EQ(At(metadata.ifd, 40093).Type(), VT_VECTOR | VT_UI1);
    EXPECT_TRUE(At(metadata.ifd, 34665).IsEmpty()); // nested readers are never kept as values
    EXPECT_EQ(At(metadata.exif, 33437), PropVariant::UInt(VT_UI8, Rational(14, 5)));
    EXPECT_EQ(At(metadata.exif, 37510), Wide("hello"));
    EXPECT_EQ(metadata.interopIndex, "R03");
    EXPECT_EQ(At(metadata.gps, 1), Ascii("N"));
    EXPECT_EQ(At(metadata.gps, 2), PropVariant::UInt64Vector({Rational(48, 1), Rational(30, 1), Rational(0, 1)}));
    EXPECT_EQ(At(metadata.gps, 5), PropVariant::UInt(VT_UI1, 0));
    EXPECT_EQ(At(metadata.iptc, "Keywords"), PropVariant::TextVector(VT_LPWSTR, {"k1", "k2"}));
    EXPECT_EQ(At(metadata.iptc, "City"), Wide("Berlin"));
    std::string keywords;
    EXPECT_EQ(IptcValueToText(metadata.iptc->at("Keywords"), keywords), 2);
    EXPECT_EQ(keywords, "k1, k2");

    ASSERT_TRUE(metadata.xmp);
    EXPECT_EQ(metadata.xmp->kind, Root);
    EXPECT_EQ(metadata.xmp->name, "/xmp");
    const METADATA_XMP_NODE* subject = Child(*metadata.xmp, "/dc:subject");
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->kind, Bag);
    ASSERT_EQ(subject->children.size(), 2u);
    EXPECT_EQ(subject->children.back().kind, Value);
    EXPECT_EQ(subject->children.back().value, Wide("green"));
    const METADATA_XMP_NODE* title = Child(*metadata.xmp, "/dc:title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->kind, Alt);

    EXPECT_TRUE(capture.contains("[ImageFile::ReadMetadataFromJpegFrame] Metadata Block Count: 3"));
    EXPECT_TRUE(capture.contains("[ImageFile::ReadMetadataFromJpegFrame] Metadata Block ID: APP1"));
    EXPECT_TRUE(capture.contains("[ImageFile::ReadMetadataFromJpegFrame] EXIF's item count is"));
    EXPECT_TRUE(capture.contains("[ImageFile::ReadMetadataFromJpegFrame] IPTC's item count is"));
}

TEST_F(TaggedJpeg, XmpAloneGivesOnlyTheXmpTree)
{
    Tag({"-XMP-dc:Title=Only"});
    METADATA metadata;
    ASSERT_TRUE(Read(metadata));
    EXPECT_FALSE(metadata.ifd);
    EXPECT_FALSE(metadata.exif);
    EXPECT_FALSE(metadata.gps);
    EXPECT_FALSE(metadata.iptc);
    EXPECT_TRUE(metadata.xmp);
}

TEST_F(TaggedJpeg, RecordTakesOrientationResolutionAndUnitFromTheDirectory)
{
    Tag({"-EXIF:Orientation#=6", "-EXIF:XResolution=300", "-EXIF:YResolution=300", "-EXIF:ResolutionUnit=cm"});
    IMAGE_FILE_DATA record;
    ASSERT_TRUE(Describe(path_, record));
    EXPECT_EQ(At(record.metadata.ifd, 274), Short(1)); // the pixels are turned; a saved copy must not be
    EXPECT_EQ(record.resolution, 300.0);
    EXPECT_EQ(record.resolutionUnit, 4u);
    EXPECT_EQ(record.tiffCompression, 0u);
}

TEST_F(TaggedJpeg, UncalibratedColourSpaceIsAdobeRgbOnlyWithTheR03Index)
{
    for (const char* index : {"R98", "R03"}) {
        SCOPED_TRACE(index);
        Tag({"-EXIF:ColorSpace#=65535", std::string("-InteropIndex=") + index});
        IMAGE_FILE_DATA record;
        ASSERT_TRUE(Describe(path_, record));
        EXPECT_STREQ(record.profile.GetDescription(),
                     std::string(index) == "R03" ? "Adobe RGB (1998)" : "sRGB IEC61966-2.1");
    }
}

TEST(FrameInfo, EmbeddedProfileWinsAndWrongTypedTagsChangeNothing)
{
    testsupport::TempDir dir;
    const auto path = dir / "profiled.jpg";
    std::vector<std::uint8_t> adobe;
    ASSERT_GT(ImageProcess::ColorProfile::GetStandardProfile(1).SaveToMemory(adobe), 0u);
    testsupport::WritePhoto(path, Container::Jpeg, 16, 8, {}, [&](platform::codecs::FrameEncoder& frame) {
        ASSERT_TRUE(Succeeded(frame.SetColorProfile(adobe)));
        std::shared_ptr<platform::metadata::MetadataQueryWriter> writer;
        ASSERT_TRUE(Succeeded(platform::metadata::GetMetadataQueryWriter(frame, writer)));
        // A damaged directory: the resolution as text, the unit as a rational, Compression 5.
        writer->SetMetadataByName("/app1/ifd/{ushort=282}", Ascii("300"));
        writer->SetMetadataByName("/app1/ifd/{ushort=296}", PropVariant::UInt(VT_UI8, Rational(3, 1)));
        writer->SetMetadataByName("/app1/ifd/{ushort=259}", Short(5));
        writer->SetMetadataByName("/app1/ifd/exif/{ushort=40961}", Short(1));
    });
    IMAGE_FILE_DATA record;
    ASSERT_TRUE(Describe(path, record));
    EXPECT_STREQ(record.profile.GetDescription(), "Adobe RGB (1998)");
    EXPECT_EQ(record.resolution, 96.0); // from the file's own density
    EXPECT_EQ(record.resolutionUnit, 8u);
    EXPECT_EQ(record.tiffCompression, 0u); // Compression counts for TIFF files only
}

TEST(FrameInfo, TiffCompressionComesFromTheDirectory)
{
    testsupport::TempDir dir;
    const auto path = dir / "lzw.tif";
    {
        std::unique_ptr<platform::codecs::ImageEncoder> encoder;
        ASSERT_TRUE(Succeeded(platform::codecs::CreateEncoder(Container::Tiff, encoder)));
        std::unique_ptr<platform::codecs::OutputStream> stream;
        ASSERT_TRUE(Succeeded(platform::codecs::CreateFileStream(path, stream)));
        ASSERT_TRUE(Succeeded(encoder->Initialize(std::move(stream))));
        std::unique_ptr<platform::codecs::FrameEncoder> frame;
        std::unique_ptr<platform::codecs::EncoderOptions> options;
        ASSERT_TRUE(Succeeded(encoder->CreateNewFrame(frame, options)));
        ASSERT_TRUE(Succeeded(options->Write("TiffCompressionMethod",
                                             PropVariant::UInt(VT_UI1, platform::codecs::TiffCompressionLZW))));
        ASSERT_TRUE(Succeeded(frame->Initialize(options.get())));
        ASSERT_TRUE(Succeeded(frame->SetSize(4, 4)));
        platform::PixelFormat layout = platform::PixelFormat::Format24bppBGR;
        ASSERT_TRUE(Succeeded(frame->SetPixelLayout(layout)));
        std::vector<std::uint8_t> rows(4 * 4 * 3, 128);
        ASSERT_TRUE(Succeeded(frame->WritePixels(4, 12, rows.size(), rows.data())));
        ASSERT_TRUE(Succeeded(frame->Commit()));
        ASSERT_TRUE(Succeeded(encoder->Commit()));
    }
    testsupport::DebugCapture capture;
    IMAGE_FILE_DATA record;
    ASSERT_TRUE(Describe(path, record));
    EXPECT_TRUE(record.containerFormat == GUID_ContainerFormatTiff);
    EXPECT_EQ(record.tiffCompression, 1u);
    EXPECT_EQ(At(record.metadata.ifd, 259), Short(5));
    EXPECT_TRUE(capture.contains("[ImageFile::ReadMetadataFromTiffFrame] Metadata Block: IFD("));
}

TEST(FrameInfo, PngHasNoMetadataAndTheDefaults)
{
    IMAGE_FILE_DATA record;
    ASSERT_TRUE(Describe(testsupport::PhotoFixture("coffee.png"), record));
    EXPECT_FALSE(record.metadata.ifd);
    EXPECT_FALSE(record.metadata.xmp);
    EXPECT_GT(record.resolution, 0.0);
    EXPECT_TRUE(record.profile.IsValid());

    IMAGE_FILE_DATA empty;
    EXPECT_FALSE(empty.ReadFrameInfo(Factory(), nullptr, nullptr));
}

TEST(TagItems, UserCommentIsKeptAsTextUnlessItIsBlank)
{
    platform::metadata::MetadataReader reader(GUID_MetadataFormatExif);
    const auto id = Short(37510);
    struct Case {
        PropVariant stored;
        PropVariant kept; // empty: not kept
    } cases[] = {
        {Ascii("        "), PropVariant()},
        {Ascii(""), PropVariant()},
        {Ascii(" hi "), Wide(" hi ")},
        {PropVariant::TextVector(VT_LPSTR, {"charset", "text"}), Wide("text")},
        {PropVariant::TextVector(VT_LPSTR, {"alone"}), PropVariant()},
        {PropVariant::Bytes(VT_BLOB, {'J', 'I', 'S', 0, 0, 0, 0, 0, 1}),
         PropVariant::Bytes(VT_BLOB, {'J', 'I', 'S', 0, 0, 0, 0, 0, 1})},
        {Wide("wide"), Wide("wide")},
        {Short(7), PropVariant()},
    };
    for (const Case& c : cases) {
        platform::metadata::MetadataReader one(GUID_MetadataFormatExif);
        one.Add(id, c.stored);
        one.Add(Short(33437), PropVariant::UInt(VT_UI8, Rational(4, 1)));
        auto items = ReadTagItems(&one);
        ASSERT_TRUE(items);
        EXPECT_EQ(At(items, 37510), c.kept);
    }
    EXPECT_FALSE(ReadTagItems(&reader)); // an empty directory gives no map
}

// ---- Writers ------------------------------------------------------------------------------

METADATA SampleMetadata()
{
    METADATA metadata;
    metadata.ifd = std::make_unique<TagItems>();
    (*metadata.ifd)[271] = Ascii("Canon");
    (*metadata.ifd)[274] = Short(1);
    (*metadata.ifd)[282] = PropVariant::UInt(VT_UI8, Rational(3000000, 10000));
    (*metadata.ifd)[296] = Short(3);
    (*metadata.ifd)[34665] = PropVariant::UInt(VT_UI4, 8); // an offset: never written
    metadata.exif = std::make_unique<TagItems>();
    (*metadata.exif)[33437] = PropVariant::UInt(VT_UI8, Rational(28, 10));
    (*metadata.exif)[37510] = Wide("café");
    metadata.gps = std::make_unique<TagItems>();
    (*metadata.gps)[1] = Ascii("S");
    (*metadata.gps)[2] = PropVariant::UInt64Vector({Rational(33, 1), Rational(52, 1), Rational(0, 1)});
    metadata.iptc = std::make_unique<IptcItems>();
    (*metadata.iptc)["Keywords"] = PropVariant::TextVector(VT_LPWSTR, {"portrait", "studio"});
    (*metadata.iptc)["By-line"] = PropVariant::TextVector(VT_LPWSTR, {"Zoë"});
    (*metadata.iptc)["No Such Item"] = Wide("dropped");
    return metadata;
}

void ExpectSampleBack(const METADATA& back)
{
    EXPECT_EQ(At(back.ifd, 271), Ascii("Canon"));
    EXPECT_EQ(At(back.ifd, 282), PropVariant::UInt(VT_UI8, Rational(3000000, 10000)));
    EXPECT_EQ(At(back.ifd, 296), Short(3));
    EXPECT_EQ(At(back.ifd, 0xEA1C).Type(), VT_BLOB); // the padding
    EXPECT_EQ(At(back.exif, 33437), PropVariant::UInt(VT_UI8, Rational(28, 10)));
    EXPECT_EQ(At(back.exif, 37510), Wide("café"));
    EXPECT_EQ(At(back.exif, 0xEA1C).Type(), VT_BLOB);
    EXPECT_EQ(At(back.gps, 2), PropVariant::UInt64Vector({Rational(33, 1), Rational(52, 1), Rational(0, 1)}));
    EXPECT_TRUE(At(back.gps, 0xEA1C).IsEmpty()); // GPS gets no padding
    EXPECT_EQ(At(back.iptc, "Keywords"), PropVariant::TextVector(VT_LPWSTR, {"portrait", "studio"}));
    EXPECT_EQ(At(back.iptc, "By-line"), PropVariant::TextVector(VT_LPWSTR, {"Zoë"}));
    EXPECT_TRUE(At(back.iptc, "No Such Item").IsEmpty());
}

void ExpectExifToolReadsSample(const std::filesystem::path& path)
{
    if (!testsupport::HaveExifTool())
        return;
    const std::string out = testsupport::RunExifTool(
        {"-S", "-n", "-Make", "-XResolution", "-ResolutionUnit", "-FNumber", "-UserComment", "-GPSLatitude",
         "-GPSLatitudeRef", "-Keywords", "-By-line", "-Warning", path.string()});
    for (const char* expected : {"Make: Canon", "XResolution: 300", "ResolutionUnit: 3", "FNumber: 2.8",
                                 "UserComment: café", "GPSLatitude: -33.8666", "GPSLatitudeRef: S",
                                 "Keywords: portrait, studio", "By-line: Zoë"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

struct WriterCase {
    Container container;
    const char* file;
    bool (*write)(platform::ImagingFactory*, platform::codecs::FrameEncoder*, const METADATA&, bool);
    bool (*read)(const platform::codecs::FrameDecoder*, METADATA&);
    const char* ifdLine;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.file; }

class MetadataBlockWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(MetadataBlockWriters, WrittenBlocksReadBackTheSame)
{
    const WriterCase& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / c.file;
    const METADATA metadata = SampleMetadata();
    testsupport::DebugCapture capture;
    testsupport::WritePhoto(path, c.container, 16, 8, {}, [&](platform::codecs::FrameEncoder& frame) {
        EXPECT_TRUE(c.write(Factory(), &frame, metadata, true));
    });
    EXPECT_TRUE(capture.contains(c.ifdLine)) << capture.text();
    EXPECT_TRUE(capture.contains("[CreateMetadataQueryWriter] IPTC"));

    auto frame = testsupport::DecodePhoto(path, c.container);
    ASSERT_TRUE(frame);
    METADATA back;
    ASSERT_TRUE(c.read(frame.get(), back));
    ExpectSampleBack(back);
    ExpectExifToolReadsSample(path);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, MetadataBlockWriters,
    ::testing::Values(WriterCase{Container::Jpeg, "written.jpg", WriteMetadataToJpegFrame, ReadMetadataFromJpegFrame,
                                 "[WriteMetadataToJpegFrame] 4 IFD items written."},
                      WriterCase{Container::Tiff, "written.tif", WriteMetadataToTiffFrame, ReadMetadataFromTiffFrame,
                                 "[WriteMetadataToTiffFrame] 4 IFD items written."}),
    [](const auto& info) { return std::string(platform::codecs::ContainerName(info.param.container)); });

TEST(MetadataWriterArguments, NullArgumentsFailAndFramesWithoutMetadataWriteNothing)
{
    const METADATA metadata = SampleMetadata();
    EXPECT_FALSE(WriteMetadataToJpegFrame(nullptr, nullptr, metadata, false));
    testsupport::TempDir dir;
    testsupport::WritePhoto(dir / "plain.png", Container::Png, 4, 4, {}, [&](platform::codecs::FrameEncoder& frame) {
        EXPECT_FALSE(WriteMetadataToJpegFrame(nullptr, &frame, metadata, false));
        EXPECT_TRUE(WriteMetadataToJpegFrame(Factory(), &frame, metadata, true));
    });
    EXPECT_FALSE(CreateMetadataQueryWriter(Factory(), nullptr, "/app1/ifd", GUID_MetadataFormatIfd));
}

TEST(IfdReader, FoundInJpegAndTiffFramesButNotInPng)
{
    testsupport::TempDir dir;
    auto orientation = testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
        w.SetMetadataByName("/app1/ifd/{ushort=274}", Short(3));
    });
    testsupport::WritePhoto(dir / "a.jpg", Container::Jpeg, 4, 4, {}, orientation);
    testsupport::WritePhoto(dir / "a.tif", Container::Tiff, 4, 4);
    std::shared_ptr<platform::metadata::MetadataReader> ifd;

    auto jpeg = testsupport::DecodePhoto(dir / "a.jpg", Container::Jpeg);
    ASSERT_TRUE(GetIfdReader(jpeg.get(), ifd));
    PropVariant value;
    EXPECT_TRUE(Succeeded(ifd->GetValue(nullptr, Short(274), value)));
    EXPECT_EQ(value, Short(3));

    auto tiff = testsupport::DecodePhoto(dir / "a.tif", Container::Tiff);
    ASSERT_TRUE(GetIfdReader(tiff.get(), ifd));
    EXPECT_TRUE(ifd->GetMetadataFormat() == GUID_MetadataFormatIfd);

    auto png = testsupport::DecodePhoto(testsupport::PhotoFixture("coffee.png"), Container::Png);
    EXPECT_FALSE(GetIfdReader(png.get(), ifd));
    EXPECT_FALSE(GetIfdReader(nullptr, ifd));
}

} // namespace
