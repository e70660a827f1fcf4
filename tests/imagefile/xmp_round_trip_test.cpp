// A photo's XMP comes back whole from a save: every namespace as it was, each property under
// its own namespace, texts as they stand, XMP larger than one JPEG segment as main and extended
// parts; whether the metadata tool copies it from the photo's file or, the file gone or
// changed, the save writes it from the metadata the photo was opened with.
#include <algorithm>
#include <fstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using platform::codecs::Container;

constexpr char kHead[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:studio=\"http://example.com/studio/1.0/\">";
constexpr char kTail[] = "</rdf:Description></rdf:RDF></x:xmpmeta>\n";
constexpr char kEnd[] = "<?xpacket end=\"w\"?>";

std::string Packet(const std::string& properties, std::size_t padding = 0)
{
    return kHead + properties + kTail + std::string(padding, ' ') + kEnd;
}

constexpr char kDublinCore[] = "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title>"
                               "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>"
                               "<dc:subject><rdf:Bag><rdf:li>boat</rdf:li></rdf:Bag></dc:subject>";

class XmpRoundTrip : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        if (!testsupport::HaveExifTool())
            GTEST_SKIP() << "the metadata tool is not installed";
        phototest::PatientExifTool();
    }

    // A photo of the container holding the packet as it stands.
    void MakePhoto(const std::string& name, Container container, const std::string& packet)
    {
        testsupport::WritePhoto(Path(name), container, 32, 24);
        std::ofstream(dir / "packet.xmp", std::ios::binary) << packet;
        testsupport::RunExifTool({"-overwrite_original", "-XMP<=" + Path("packet.xmp"), Path(name)});
    }

    // The XMP the tool reads from the file, structs as structs, less the writer's own marks.
    std::string Xmp(const std::string& name)
    {
        const std::string answer = testsupport::RunExifTool(
            {"-j", "-struct", "-G1", "-XMP:all", Path(name)});
        rapidjson::Document json;
        json.Parse(answer.c_str());
        if (!json.IsArray() || json.Size() != 1)
            return answer;
        std::string out;
        for (auto it = json[0].MemberBegin(); it != json[0].MemberEnd(); ++it) {
            const std::string tag = it->name.GetString();
            if (tag == "SourceFile" || tag.starts_with("XMP-x:") || tag.starts_with("XMP-xmpNote:"))
                continue;
            out += tag + " = ";
            if (it->value.IsString()) {
                out += it->value.GetString();
            } else {
                rapidjson::StringBuffer text;
                rapidjson::Writer<rapidjson::StringBuffer> writer(text);
                it->value.Accept(writer);
                out += text.GetString();
            }
            out += "\n";
        }
        return out;
    }
    std::string PacketText(const std::string& name)
    {
        return testsupport::RunExifTool({"-b", "-XMP", Path(name)});
    }
};

// Each packet read from a photo and saved again, with the photo's file there (the tool copies),
// deleted, or rewritten by another program since it was opened (the record is written).
TEST_F(XmpRoundTrip, EveryPacketComesBackWhole)
{
    const std::string longText(64144 - Packet("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\"></rdf:li>"
                                              "</rdf:Alt></dc:description>")
                                           .size(),
                               'w');
    const struct {
        const char* what;
        const char* from; // "jpg" or "tif"
        std::string packet;
        const char* mustHold; // in the saved packet's text; empty: nothing more
    } cases[] = {
        {"a custom struct and text", "jpg",
         Packet(std::string(kDublinCore) +
                "<studio:Client>Mara</studio:Client><studio:Session rdf:parseType=\"Resource\">"
                "<studio:Room>B</studio:Room><studio:Light>soft</studio:Light></studio:Session>"),
         "http://example.com/studio/1.0/"},
        {"dc under its own namespace after a photo that bound dc elsewhere", "jpg", Packet(kDublinCore),
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\""},
        {"a namespace holding a quote", "jpg",
         std::string(kHead) + "<q:Note xmlns:q=\"http://example.com/a&quot;b/\">quoted</q:Note>" + kTail + kEnd, ""},
        {"a text that starts like a type mark", "jpg",
         Packet("<studio:Delivery>type=standard delivery</studio:Delivery><studio:Colour>type=Bag red</studio:Colour>"),
         ">type=Bag red<"},
        {"an empty default language", "tif",
         Packet("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"></rdf:li><rdf:li xml:lang=\"de\">Hafen</rdf:li>"
                "</rdf:Alt></dc:title>"),
         "xml:lang=\"x-default\"></rdf:li>"},
        {"a packet that just fits its segment", "jpg",
         Packet("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + longText +
                "</rdf:li></rdf:Alt></dc:description>"),
         ""},
        {"70 KB of XMP in a TIFF", "tif",
         Packet(std::string(kDublinCore) + "<studio:Log>" + std::string(70000, 'l') + "</studio:Log>"), ""},
    };
    // An earlier photo binds the prefix dc to another namespace.
    MakePhoto("other.jpg", Container::Jpeg,
              std::string("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
              "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
              "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://example.com/not-dc/\"><dc:title>elsewhere</dc:title>"
              "</rdf:Description></rdf:RDF></x:xmpmeta>") +
                  kEnd);
    {
        IMAGE_FILE_DATA other;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(other, image, Path("other.jpg"), 1, nullptr), ERR_OK);
    }
    int n = 0;
    for (const auto& c : cases) {
        for (const char* road : {"there", "deleted", "changed"}) {
            SCOPED_TRACE(std::string(c.what) + ", the file " + road);
            const std::string name = "source" + std::to_string(++n) + "." + c.from;
            MakePhoto(name, std::string(c.from) == "tif" ? Container::Tiff : Container::Jpeg, c.packet);
            const std::string expected = Xmp(name);
            ASSERT_NE(expected.find("XMP-"), std::string::npos) << expected;
            IMAGE_FILE_DATA data;
            CImageDataInfo image;
            ASSERT_EQ(LoadImageFile(data, image, Path(name), 1, nullptr), ERR_OK);
            ASSERT_TRUE(data.metadata.xmp) << "the record holds the XMP";
            std::string source = Path(name);
            if (std::string(road) == "deleted") {
                std::filesystem::remove(source);
            } else if (std::string(road) == "changed") {
                testsupport::WritePhoto(source, Container::Jpeg, 8, 8);
                source.clear(); // the caller names no file the record was not read from
            }
            const std::string saved = "saved" + std::to_string(n) + ".jpg";
            SaveNotes notes;
            ASSERT_EQ(SaveImageFile(image, data.metadata, CVCTRL::SAVE_OPTIONS{}, Path(saved), source, &notes), ERR_OK);
            EXPECT_EQ(Xmp(saved), expected);
            if (*c.mustHold) {
                EXPECT_NE(PacketText(saved).find(c.mustHold), std::string::npos) << PacketText(saved);
            }
            EXPECT_EQ(PacketText(saved).find("not-dc"), std::string::npos);
        }
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// The record's XMP as lines "path namespace = value", depth first; with `byNamespace` each
// step of a property is "{namespace}name", whatever prefix the packet gave it.
void RecordLines(const METADATA_XMP_NODE& node, const std::string& path, bool byNamespace,
                 std::vector<std::string>& lines)
{
    for (const METADATA_XMP_NODE& child : node.children) {
        std::string step = child.name;
        if (byNamespace && !child.ns.empty())
            step = "/{" + child.ns + "}" + step.substr(step.find(':') + 1);
        const std::string name = path + step;
        std::string text;
        if (child.kind == Value)
            PropVariantToText(child.value, text);
        lines.push_back(name + (child.ns.empty() || byNamespace ? "" : " " + child.ns) +
                        (child.kind == Value ? " = " + text : ""));
        RecordLines(child, name, byNamespace, lines);
    }
}

std::vector<std::string> RecordLines(const std::string& path, bool byNamespace)
{
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    std::vector<std::string> lines;
    if (LoadImageFile(data, image, path, 1, nullptr) == ERR_OK && data.metadata.xmp)
        RecordLines(*data.metadata.xmp, "", byNamespace, lines);
    return lines;
}

// What the record keeps of a photo's XMP is written back as it was read, the photo's file
// gone: each of two children of one name as itself, a qualified value with its qualifiers, a
// text's own language, a property of a default namespace, a language of any form; of a
// property nested deeper than a photo's description goes, only that property goes.
TEST_F(XmpRoundTrip, WhatTheRecordHoldsIsWrittenBackAsItWasRead)
{
    constexpr char kOne[] = "http://example.com/one/";
    constexpr char kTwo[] = "http://example.com/two/";
    constexpr char kDc[] = "http://purl.org/dc/elements/1.1/";
    constexpr char kStudio[] = "http://example.com/studio/1.0/";
    std::string deep = "<studio:Deep>";
    for (int i = 0; i < 47; ++i)
        deep += "<rdf:Bag><rdf:li>";
    deep += "bottom";
    for (int i = 0; i < 47; ++i)
        deep += "</rdf:li></rdf:Bag>";
    deep += "</studio:Deep>";
    const std::string next = "</rdf:Description><rdf:Description rdf:about=\"\"";
    const struct {
        const char* what;
        std::string properties;
        std::vector<std::string> read; // among the record's lines
    } cases[] = {
        {"one prefix bound to two namespaces in two descriptions",
         "<a:x xmlns:a=\"" + std::string(kOne) + "\">1</a:x>" + next + " xmlns:a=\"" + kTwo + "\"><a:x>2</a:x>",
         {"/a:x " + std::string(kOne) + " = 1", "/a:x " + std::string(kTwo) + " = 2"}},
        {"one prefix bound to two namespaces in a nested description",
         "<studio:S><rdf:Description xmlns:a=\"" + std::string(kOne) + "\" a:x=\"1\"><a:x xmlns:a=\"" + kTwo +
             "\">2</a:x></rdf:Description></studio:S>",
         {"/studio:S/a:x " + std::string(kOne) + " = 1", "/studio:S/a:x " + std::string(kTwo) + " = 2"}},
        {"a standard prefix on another namespace",
         next + " xmlns:dc=\"" + kOne + "\"><dc:title>1</dc:title>" + next + "><dc:title xmlns:dc=\"" + kDc +
             "\">2</dc:title>",
         {"/dc:title " + std::string(kOne) + " = 1", "/dc:title " + std::string(kDc) + " = 2"}},
        {"one language twice",
         "<dc:rights><rdf:Alt><rdf:li xml:lang=\"en\">1</rdf:li><rdf:li xml:lang=\"en\">2</rdf:li></rdf:Alt></dc:rights>",
         {"/dc:rights/en = 1", "/dc:rights/en = 2"}},
        {"a language holding a slash",
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li><rdf:li xml:lang=\"en/GB\">Port</rdf:li>"
         "</rdf:Alt></dc:title>",
         {"/dc:title/x-default = Harbour", "/dc:title/en/GB = Port"}},
        {"a simple property's language", "<dc:source xml:lang=\"de\">Hafen</dc:source>",
         {"/dc:source/rdf:value http://www.w3.org/1999/02/22-rdf-syntax-ns# = Hafen",
          "/dc:source/xml:lang http://www.w3.org/XML/1998/namespace = de"}},
        {"qualifiers beside rdf:value",
         "<studio:Lens rdf:parseType=\"Resource\"><rdf:value>85</rdf:value><studio:unit>mm</studio:unit>"
         "</studio:Lens><dc:subject><rdf:Bag><rdf:li><rdf:Description studio:score=\"9\"><rdf:value>boat</rdf:value>"
         "</rdf:Description></rdf:li></rdf:Bag></dc:subject>",
         {"/studio:Lens/rdf:value http://www.w3.org/1999/02/22-rdf-syntax-ns# = 85",
          "/studio:Lens/studio:unit " + std::string(kStudio) + " = mm",
          "/dc:subject/{ulong=0}/rdf:value http://www.w3.org/1999/02/22-rdf-syntax-ns# = boat",
          "/dc:subject/{ulong=0}/studio:score " + std::string(kStudio) + " = 9"}},
        {"a default namespace", "<Thing xmlns=\"" + std::string(kOne) + "\">plain</Thing>",
         {"/ns:Thing " + std::string(kOne) + " = plain"}},
        {"47 nested bags", deep + "<studio:Client>Mara</studio:Client>", {"/studio:Client " + std::string(kStudio) + " = Mara"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "record" + std::to_string(++n) + ".jpg";
        testsupport::WriteJpegWithApp1(Path(name), {testsupport::XmpApp1(Packet(c.properties))});
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path(name), 1, nullptr), ERR_OK);
        const std::vector<std::string> read = RecordLines(Path(name), false);
        const std::vector<std::string> meant = RecordLines(Path(name), true);
        for (const std::string& line : c.read)
            EXPECT_NE(std::find(read.begin(), read.end(), line), read.end()) << line << "\n" << testing::PrintToString(read);
        EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& line) { return line.starts_with("/studio:Deep"); }),
                  0);
        std::filesystem::remove(Path(name));
        const std::string saved = "saved" + std::to_string(n) + ".jpg";
        ASSERT_EQ(SaveImageFile(image, data.metadata, CVCTRL::SAVE_OPTIONS{}, Path(saved), Path(name)), ERR_OK);
        // A prefix that two namespaces shared is another for one of them in the saved packet.
        EXPECT_EQ(RecordLines(Path(saved), true), meant) << PacketText(saved);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// A JPEG whose XMP fills more than one segment (main packet and extended part): read whole,
// saved whole with its file there, deleted or changed, and with a removal flag still less what
// the flag takes out.
TEST_F(XmpRoundTrip, ExtendedXmpOfAJpegComesBackWholeAndTheFlagsStillHold)
{
    int n = 0;
    for (const char* road : {"there", "deleted", "changed"}) {
        for (const std::int32_t flags : {0, static_cast<std::int32_t>(RemoveLocation)}) {
            SCOPED_TRACE(std::string("the file ") + road + ", flags " + std::to_string(flags));
            const std::string name = "extended" + std::to_string(++n) + ".jpg";
            testsupport::WritePhoto(Path(name), Container::Jpeg, 32, 24);
            // The tool writes XMP this large as main and extended parts.
            testsupport::RunExifTool({"-overwrite_original", "-XMP-dc:Description=" + std::string(70000, 'd'),
                                      "-XMP-dc:Title=Harbour", "-XMP-photoshop:City=Paris", Path(name)});
            ASSERT_NE(testsupport::RunExifTool({"-s3", "-XMP-xmpNote:HasExtendedXMP", Path(name)}), "");
            IMAGE_FILE_DATA data;
            CImageDataInfo image;
            ASSERT_EQ(LoadImageFile(data, image, Path(name), 1, nullptr), ERR_OK);
            std::string source = Path(name);
            if (std::string(road) == "deleted") {
                std::filesystem::remove(source);
            } else if (std::string(road) == "changed") {
                testsupport::WritePhoto(source, Container::Jpeg, 8, 8);
                source.clear();
            }
            const std::string saved = "saved" + std::to_string(n) + ".jpg";
            CVCTRL::SAVE_OPTIONS options;
            options.removeMetadata = flags;
            SaveNotes notes;
            ASSERT_EQ(SaveImageFile(image, data.metadata, options, Path(saved), source, &notes), ERR_OK);
            EXPECT_EQ(testsupport::RunExifTool({"-s3", "-XMP-dc:Description", Path(saved)}),
                      std::string(70000, 'd') + "\n");
            EXPECT_EQ(testsupport::RunExifTool({"-s3", "-XMP-dc:Title", Path(saved)}), "Harbour\n");
            EXPECT_EQ(testsupport::RunExifTool({"-s3", "-XMP-photoshop:City", Path(saved)}),
                      flags ? "" : "Paris\n");
        }
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// The removal flags take their fields out of the XMP block the tool copies, and nothing else:
// a custom namespace stays whole beside them.
TEST_F(XmpRoundTrip, TheToolsBlockCopyStillLeavesOutWhatTheFlagsTake)
{
    MakePhoto("source.jpg", Container::Jpeg,
              Packet(std::string(kDublinCore) +
                     "<studio:Session rdf:parseType=\"Resource\"><studio:Room>B</studio:Room></studio:Session>"
                     "<photoshop:City xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">Paris</photoshop:City>"));
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, Path("source.jpg"), 1, nullptr), ERR_OK);
    const struct {
        std::int32_t flags;
        const char* gone;
        const char* kept;
    } cases[] = {
        {RemoveLocation, "XMP-photoshop:City", "XMP-dc:Creator"},
        {RemoveAuthorAndCopyright, "XMP-dc:Creator", "XMP-photoshop:City"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        CVCTRL::SAVE_OPTIONS options;
        options.removeMetadata = c.flags;
        const std::string saved = "saved" + std::to_string(c.flags) + ".jpg";
        ASSERT_EQ(SaveImageFile(image, data.metadata, options, Path(saved), Path("source.jpg")), ERR_OK);
        const std::string tags = Xmp(saved);
        EXPECT_EQ(tags.find(std::string(c.gone) + " = "), std::string::npos) << tags;
        EXPECT_NE(tags.find(std::string(c.kept) + " = "), std::string::npos) << tags;
        EXPECT_NE(tags.find("XMP-studio:Session = {\"Room\":\"B\"}"), std::string::npos) << tags;
    }
}

} // namespace
