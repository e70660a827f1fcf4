// The metadata edit writer: with the real metadata tool, every field reaches every tag of its
// row exactly as typed, whatever the text holds; with the scripted stand-in, the runs carry
// the arguments asked for, and a failed run leaves the photo as it was.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "imagefile/exiftool_driver.h"
#include "imagefile/metadata_edit_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;

class EditWriter : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        CreateMetadataModifyItems(items);
    }
    void TearDown() override
    {
        ExifTool::Release();
        PhotoFolder::TearDown();
    }
    // A small JPEG tagged by the tool with a capture time, an author and a few other tags.
    std::filesystem::path Photo(const std::string& name)
    {
        const auto path = std::filesystem::absolute(dir / name);
        testsupport::WritePhoto(path, platform::codecs::Container::Jpeg);
        testsupport::RunExifTool({"-overwrite_original", "-EXIF:DateTimeOriginal=2021:12:31 23:00:00",
                                  "-EXIF:OffsetTimeOriginal=+01:00", "-EXIF:Artist=Zed", "-XMP-dc:Creator=Zed",
                                  "-XMP-photoshop:City=Oslo", "-XMP-xmp:Label=red", "-IPTC:Keywords=old",
                                  path.string()});
        data.path = path.string();
        data.texts.tagTexts[36867] = "2021:12:31 23:00:00";
        data.texts.tagTexts[36881] = "+01:00";
        return path;
    }
    void Set(int index, const std::string& text)
    {
        auto& item = dynamic_cast<MetadataModifyString&>(*items[index]);
        item.enabled = true;
        item.value->SetText(text);
    }
    CapTimeModify& CapTime()
    {
        items[ModifyCapTime]->enabled = true;
        return dynamic_cast<MetadataModifyCapTime&>(*items[ModifyCapTime]).modify;
    }
    ERR_CODE Write(std::uint32_t removeFlags = 0)
    {
        return WriteMetadataWithExifTool(data, items, removeFlags, false,
                                         [this](int step, int total) { steps.push_back(step * 10 + total); });
    }

    MetadataModifyItems items;
    IMAGE_FILE_DATA data;
    std::vector<int> steps;
};

// ---- with the real tool ----

class EditWriterRealTool : public EditWriter {
protected:
    void SetUp() override
    {
        EditWriter::SetUp();
        phototest::PatientExifTool();
    }
    // Every tag of the file by "Group1:Name" as the tool reads it back.
    rapidjson::Document ReadBack(const std::filesystem::path& file)
    {
        const std::string output = testsupport::RunExifTool({"-j", "-G1", "-a", file.string()});
        rapidjson::Document json;
        json.Parse(output.c_str());
        EXPECT_TRUE(json.IsArray() && json.Size() == 1) << output;
        rapidjson::Document one;
        if (json.IsArray() && json.Size() == 1)
            one.CopyFrom(json[0], one.GetAllocator());
        return one;
    }
    // A text, or a list's entries joined with "|", or "<missing>".
    static std::string Value(const rapidjson::Document& json, const std::string& tag)
    {
        if (!json.IsObject() || !json.HasMember(tag.c_str()))
            return "<missing>";
        const auto& value = json[tag.c_str()];
        if (value.IsString())
            return value.GetString();
        if (value.IsNumber())
            return std::to_string(value.GetInt());
        std::string joined;
        if (value.IsArray())
            for (const auto& entry : value.GetArray())
                joined += (joined.empty() ? "" : "|") + std::string(entry.IsString() ? entry.GetString() : "?");
        return joined;
    }
};

TEST_F(EditWriterRealTool, EveryTextReachesEveryTagOfItsFieldExactly)
{
    const auto photo = Photo("harbour.jpg");
    const auto smuggled = std::filesystem::absolute(dir / "smuggled.jpg").string();
    Set(ModifyCreators, "Ann; Bob");
    Set(ModifyCopyright, "Ann <ann@example.org>\n$5");
    Set(ModifyTitle, "C:\\new\\table");
    Set(ModifyHeadline, " Two\nlines");
    Set(ModifyDescription, "Sky\nand sea");
    Set(ModifyCountry, "Norway");
    Set(ModifyState, "Vestland");
    Set(ModifyCity, "Bergen");
    Set(ModifyLocation, "Bryggen");
    Set(ModifyKeywords, "sky, Sky, sea, item10, item9");
    Set(ModifyComment, "-all=\n-execute\n-o\n" + smuggled + "\n#[CSTR]x\\n");
    ASSERT_EQ(Write(), ERR_OK);
    EXPECT_EQ(steps, (std::vector<int>{16, 26, 36, 46, 56}));

    const auto json = ReadBack(photo);
    const std::string copyright = "Ann <ann@example.org>\r\n$5";
    const std::string comment = "-all=\r\n-execute\r\n-o\r\n" + smuggled + "\r\n#[CSTR]x\\n";
    struct Case {
        const char* tag;
        std::string expected;
    } cases[] = {
        {"IFD0:XPAuthor", "Ann, Bob"},
        {"IFD0:Artist", "Ann, Bob"},
        {"IPTC:By-line", "Ann|Bob"},
        {"XMP-dc:Creator", "Ann|Bob"},
        // The EXIF copyright holds the photographer's and the editor's parts: the tool takes the
        // line break for the cut between them and shows them on two lines.
        {"IFD0:Copyright", "Ann <ann@example.org>\n$5"},
        {"IPTC:CopyrightNotice", copyright},
        {"XMP-dc:Rights", copyright},
        {"IFD0:XPTitle", "C:\\new\\table"},
        {"IFD0:DocumentName", "C:\\new\\table"},
        {"IPTC:ObjectName", "C:\\new\\table"},
        {"XMP-dc:Title", "C:\\new\\table"},
        {"IPTC:Headline", " Two\r\nlines"},
        {"XMP-photoshop:Headline", " Two\r\nlines"},
        {"IFD0:XPSubject", "Sky\r\nand sea"},
        {"IFD0:ImageDescription", "Sky\r\nand sea"},
        {"IPTC:Caption-Abstract", "Sky\r\nand sea"},
        {"XMP-dc:Description", "Sky\r\nand sea"},
        {"IPTC:Country-PrimaryLocationName", "Norway"},
        {"XMP-photoshop:Country", "Norway"},
        {"IPTC:Province-State", "Vestland"},
        {"XMP-photoshop:State", "Vestland"},
        {"IPTC:City", "Bergen"},
        {"XMP-photoshop:City", "Bergen"},
        {"IPTC:Sub-location", "Bryggen"},
        {"XMP-iptcCore:Location", "Bryggen"},
        {"IFD0:XPKeywords", "item9, item10, sea, Sky"},
        {"IPTC:Keywords", "item9|item10|sea|Sky"},
        {"XMP-dc:Subject", "item9|item10|sea|Sky"},
        {"IFD0:XPComment", comment},
        {"ExifIFD:UserComment", comment},
        {"IPTC:CodedCharacterSet", "UTF8"},
        {"XMP-xmp:Label", "<missing>"},                      // the wipe took what is not kept
        {"ExifIFD:DateTimeOriginal", "2021:12:31 23:00:00"}, // untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(json, c.tag), c.expected) << c.tag;
    // The comment's lines were text, not options: nothing else happened.
    EXPECT_FALSE(std::filesystem::exists(smuggled));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(EditWriterRealTool, CaptureTimeChangeWritesItsFiveTagsIntoAnyPhotoName)
{
    const auto photo = Photo("-x\nphoto.jpg");
    CapTime().flags = CapTimeModify::SetTime;
    CapTime().shiftMinutes = 90;
    ASSERT_EQ(Write(), ERR_OK);
    const auto json = ReadBack(photo);
    EXPECT_EQ(Value(json, "ExifIFD:DateTimeOriginal"), "2022:01:01 00:30:00");
    EXPECT_EQ(Value(json, "ExifIFD:OffsetTimeOriginal"), "+01:00");
    EXPECT_EQ(Value(json, "XMP-photoshop:DateCreated"), "2022:01:01 00:30:00+01:00");
    EXPECT_EQ(Value(json, "IPTC:DateCreated"), "2022:01:01");
    EXPECT_EQ(Value(json, "IPTC:TimeCreated"), "00:30:00+01:00");
    EXPECT_EQ(Value(json, "XMP-xmp:Label"), "red"); // no text item: nothing was wiped
    EXPECT_EQ(Value(json, "IPTC:Keywords"), "old");
}

// A JPEG keeps its EXIF block in one segment: an edit after which the tool would spread it over
// two is refused, text or capture time, and the photo stays as it was.
TEST_F(EditWriterRealTool, AnEditThatWouldSplitTheExifIsRefused)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    struct Case {
        const char* fixture;
        std::string artist; // empty: a capture-time shift instead
        ERR_CODE expected;
    } cases[] = {
        {"exif-block-near-segment-size.jpg", std::string(9000, 'a'), ERR_METADATA_TOO_LARGE},
        {"exif-block-near-segment-size.jpg", "Ann", ERR_OK},
        {"exif-two-segments.jpg", "", ERR_METADATA_TOO_LARGE}, // split already: no edit leaves it whole
    };
    for (const auto& c : cases) {
        const auto photo = std::filesystem::absolute(dir / c.fixture);
        std::filesystem::copy_file(testsupport::PhotoFixture(c.fixture), photo,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(photo, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        const auto before = testsupport::ReadBytes(photo);
        CreateMetadataModifyItems(items);
        data.path = photo.string();
        data.texts.tagTexts[36867] = "2020:01:02 03:04:05";
        if (c.artist.empty()) {
            CapTime().flags = CapTimeModify::SetTime;
            CapTime().shiftMinutes = 60;
        } else {
            Set(ModifyCreators, c.artist);
        }
        EXPECT_EQ(Write(), c.expected) << c.fixture << " " << c.artist.size();
        if (c.expected != ERR_OK)
            EXPECT_EQ(testsupport::ReadBytes(photo), before) << c.fixture;
        else
            EXPECT_EQ(Value(ReadBack(photo), "IFD0:Artist"), c.artist);
        EXPECT_TRUE(TempLeftovers().empty()) << c.fixture;
    }
}

// ---- with the scripted stand-in ----

class EditWriterFakeTool : public EditWriter {
protected:
    void SetUp() override
    {
        EditWriter::SetUp();
        phototest::UseFakeExifTool(dir.path());
        photo = dir / "photo.jpg";
        testsupport::WriteBytes(photo, {0xFF, 0xD8, 'p', 'h', 'o', 't', 'o', 0xFF, 0xD9});
        data.path = photo.string();
        data.texts.tagTexts[36867] = "2021:12:31 23:00:00";
        data.texts.tagTexts[36881] = "+01:00";
    }
    void TearDown() override
    {
        EditWriter::TearDown();
        unsetenv("FAKE_EXIFTOOL_LOG");
        unsetenv("FAKE_EXIFTOOL_FAIL_WRITES");
    }
    // The arguments of each run, without the start line and the driver's own keep-alives.
    std::vector<std::vector<std::string>> Runs() const
    {
        std::ifstream in(dir / "tool.log");
        std::vector<std::vector<std::string>> runs;
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("exec") || line.find(' ') == std::string::npos)
                continue;
            std::vector<std::string> arguments;
            std::stringstream rest(line.substr(line.find(' ') + 1));
            for (std::string argument; std::getline(rest, argument, '|');)
                arguments.push_back(argument);
            // The driver frames each request with the file name charset.
            if (arguments.size() >= 2 && arguments[0] == "-charset")
                arguments.erase(arguments.begin(), arguments.begin() + 2);
            if (arguments != std::vector<std::string>{"-ver"})
                runs.push_back(arguments);
        }
        return runs;
    }
    static bool Has(const std::vector<std::string>& run, const std::string& argument)
    {
        return std::find(run.begin(), run.end(), argument) != run.end();
    }

    std::filesystem::path photo;
};

TEST_F(EditWriterFakeTool, CaptureTimeAloneNeedsNoWipe)
{
    CapTime().flags = CapTimeModify::SetDate | CapTimeModify::SetZone;
    CapTime().dateTime = {2022, 3, 0, 4, 0, 0, 0, 0};
    CapTime().zoneMinutes = -90;
    ASSERT_EQ(Write(), ERR_OK);
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0][0], "-overwrite_original");
    const std::string work = runs[0][1];
    EXPECT_TRUE(work.starts_with((dir / "temp").string())) << work; // the tool never sees the photo
    EXPECT_EQ(runs[1], (std::vector<std::string>{"-overwrite_original", "-sep", ", ",
                                                 "-EXIF:DateTimeOriginal=2022:03:04 23:00:00",
                                                 "-EXIF:OffsetTimeOriginal=-01:30",
                                                 "-XMP-photoshop:DateCreated=2022-03-04 23:00:00-01:30",
                                                 "-IPTC:DateCreated=2022:03:04", "-IPTC:TimeCreated=23:00:00-01:30", work}));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(EditWriterFakeTool, RemovalFlagsKeepTheirFieldsOutOfBothRuns)
{
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> absent;
        std::vector<std::string> present;
    } cases[] = {
        {RemoveLocation,
         {"-IPTC:City", "-XMP-photoshop:City", "-IPTC:Sub-location", "-XMP-iptcCore:Location", "-IPTC:Province-State",
          "-XMP-photoshop:State", "-IPTC:Country-PrimaryLocationName", "-XMP-photoshop:Country", "-IPTC:City=Bergen",
          "-IPTC:Country-PrimaryLocationName=Norway"},
         {"-IPTC:By-line", "-XMP-dc:Rights", "-IPTC:By-line=Ann", "-EXIF:Copyright=Ann"}},
        {RemoveAuthorAndCopyright,
         {"-IPTC:By-line", "-IPTC:CopyrightNotice", "-XMP-dc:Creator", "-XMP-dc:Rights", "-IPTC:By-line=Ann",
          "-EXIF:Copyright=Ann"},
         {"-IPTC:City", "-XMP-photoshop:Country", "-IPTC:City=Bergen"}},
    };
    for (const auto& c : cases) {
        CreateMetadataModifyItems(items);
        Set(ModifyCreators, "Ann");
        Set(ModifyCopyright, "Ann");
        Set(ModifyCountry, "Norway");
        Set(ModifyCity, "Bergen");
        Set(ModifyTitle, "Harbour");
        std::filesystem::remove(dir / "tool.log");
        ASSERT_EQ(Write(c.flags), ERR_OK);
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), 2u);
        const auto all = [&](const std::string& argument) { return Has(runs[0], argument) || Has(runs[1], argument); };
        EXPECT_TRUE(Has(runs[0], "-IPTC:all=") && Has(runs[0], "-XMP-dc:Title") && Has(runs[1], "-IPTC:ObjectName=Harbour"));
        for (const auto& argument : c.absent)
            EXPECT_FALSE(all(argument)) << c.flags << " " << argument;
        for (const auto& argument : c.present)
            EXPECT_TRUE(all(argument)) << c.flags << " " << argument;
    }
}

TEST_F(EditWriterFakeTool, AFailedSecondRunLeavesThePhotoAsItWas)
{
    setenv("FAKE_EXIFTOOL_FAIL_WRITES", "1", 1);
    const auto before = testsupport::ReadBytes(photo);
    Set(ModifyTitle, "Harbour");
    Set(ModifyCopyright, "Ann\n$5 @home"); // needs a value file, which must go too
    EXPECT_EQ(Write(), ERR_WRITE_METADATA);
    EXPECT_EQ(Runs().size(), 2u); // the first run did change the work copy
    EXPECT_EQ(testsupport::ReadBytes(photo), before);
    EXPECT_TRUE(TempLeftovers().empty());
    EXPECT_EQ(steps, (std::vector<int>{16, 26, 36}));
}

TEST_F(EditWriterFakeTool, NothingToDoOrNoPhotoTouchesNothing)
{
    EXPECT_EQ(Write(), ERR_OK); // no item enabled
    Set(ModifyTitle, "Harbour");
    data.path = (dir / "missing.jpg").string();
    EXPECT_EQ(Write(), ERR_FILE_NOT_ACCESSIBLE);
    data.path = photo.string();
    CapTime().flags = CapTimeModify::SetDate;
    CapTime().dateTime = {2021, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_EQ(Write(), ERR_UNEXPECTED); // the change gives no valid capture time
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(testsupport::ReadBytes(photo), (std::vector<std::uint8_t>{0xFF, 0xD8, 'p', 'h', 'o', 't', 'o', 0xFF, 0xD9}));
    EXPECT_TRUE(TempLeftovers().empty());
}

} // namespace
