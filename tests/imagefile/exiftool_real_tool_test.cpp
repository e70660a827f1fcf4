// The driver with the real metadata tool: version, JSON reads, tag copies, callers on two
// threads, and file names built to smuggle options into the tool.

#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "imagefile/exiftool_driver.h"
#include "tests/support/test_support.h"

namespace {

using ImageFile::ExifTool;

class RealExifTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExifTool::Release();
        ImageFile::ExifToolSettings settings;
        settings.argumentFolder = dir / "args";
        // Time-outs are not under test here; a busy machine may start the tool slowly.
        settings.silenceLimit = 30000;
        settings.answerWait = 60000;
        ExifTool::Configure(settings);
        ASSERT_TRUE(ExifTool::Start()) << "the metadata tool should be installed at " << settings.toolPath;
    }
    void TearDown() override { ExifTool::Release(); }

    std::filesystem::path Photo(const std::string& fixture, const std::string& name)
    {
        const auto path = dir / name;
        std::filesystem::copy_file(testsupport::PhotoFixture(fixture), path);
        return path;
    }
    // Reads tags as JSON and parses the answer, which must be one object.
    rapidjson::Document ReadTags(const std::filesystem::path& file, std::vector<const char*> tags)
    {
        std::string answer;
        rapidjson::Document json;
        EXPECT_TRUE(ImageFile::ExifToolReadTagsJson(file, tags.data(), static_cast<int>(tags.size()), answer)) << file;
        json.Parse(answer.c_str(), answer.size());
        EXPECT_FALSE(json.HasParseError()) << answer;
        EXPECT_TRUE(json.IsObject()) << answer;
        return json;
    }
    static std::string Text(const rapidjson::Document& json, const char* name)
    {
        if (!json.IsObject() || !json.HasMember(name))
            return "<missing>";
        const auto& value = json[name];
        return value.IsString() ? value.GetString() : value.IsInt() ? std::to_string(value.GetInt()) : "<other>";
    }
    // Gives a photo an author and a title.
    void Tag(const std::filesystem::path& file)
    {
        const std::string path = file.string();
        const char* arguments[] = {"-overwrite_original", "-Artist=Ann", "-XMP-dc:Title=Harbour", path.c_str()};
        std::string answer;
        ASSERT_TRUE(ImageFile::ExecuteExifTool(4, arguments, &answer));
        ASSERT_NE(answer.find("1 image files updated"), std::string::npos) << answer;
    }

    testsupport::TempDir dir;
};

TEST_F(RealExifTool, TheVersionIsAnswered)
{
    const char* arguments[] = {"-ver"};
    std::string answer;
    ASSERT_TRUE(ImageFile::ExecuteExifTool(1, arguments, &answer));
    EXPECT_TRUE(!answer.empty() && std::isdigit(static_cast<unsigned char>(answer[0])) && answer.find('.') != std::string::npos &&
                answer.find('\n') == std::string::npos)
        << answer;
}

TEST_F(RealExifTool, TagsAreCopiedBetweenTwoFilesAndReadBack)
{
    const auto source = Photo("astronaut.png", "source.png");
    const auto target = Photo("coffee.png", "target.png");
    Tag(source);
    const char* tags[] = {"-Artist", "-XMP-dc:Title"};
    ASSERT_TRUE(ImageFile::ExifToolCopyTags(source, target, tags, 2));
    const auto json = ReadTags(target, {"Artist", "XMP-dc:Title", "ImageWidth"});
    EXPECT_EQ(Text(json, "SourceFile"), target.string());
    EXPECT_EQ(Text(json, "Artist"), "Ann");
    EXPECT_EQ(Text(json, "Title"), "Harbour");
    EXPECT_EQ(Text(json, "ImageWidth"), "600"); // still the target's own picture
    EXPECT_FALSE(std::filesystem::exists(target.string() + "_original"));
}

TEST_F(RealExifTool, TwoThreadsAskingAtOnceEachGetTheirOwnAnswer)
{
    const std::filesystem::path files[2] = {Photo("astronaut.png", "a.png"), Photo("coffee.png", "b.png")};
    const std::string widths[2] = {"512", "600"};
    std::vector<std::string> wrong[2];
    auto caller = [&](int who) {
        for (int i = 0; i < 5; ++i) {
            const auto json = ReadTags(files[who], {"ImageWidth"});
            if (Text(json, "SourceFile") != files[who].string() || Text(json, "ImageWidth") != widths[who])
                wrong[who].push_back(Text(json, "SourceFile"));
        }
    };
    std::thread first(caller, 0), second(caller, 1);
    first.join();
    second.join();
    EXPECT_TRUE(wrong[0].empty()) << wrong[0].front();
    EXPECT_TRUE(wrong[1].empty()) << wrong[1].front();
}

TEST_F(RealExifTool, HostileFileNamesNameOnlyThemselves)
{
    const auto source = Photo("astronaut.png", "source.png");
    Tag(source);
    const std::string names[] = {
        "evil\n-Artist=Injected\n.png", // a line feed followed by an option
        "#hash.png",
        "trailing\r",
        "-all= x.png",
    };
    for (const auto& name : names) {
        const auto target = Photo("coffee.png", name);
        const char* tags[] = {"-Artist"};
        EXPECT_TRUE(ImageFile::ExifToolCopyTags(source, target, tags, 1)) << name;
        const auto json = ReadTags(target, {"Artist", "ImageWidth"});
        EXPECT_EQ(Text(json, "SourceFile"), target.string()) << name;
        EXPECT_EQ(Text(json, "Artist"), "Ann") << name;
        EXPECT_EQ(Text(json, "ImageWidth"), "600") << name;
    }
    EXPECT_EQ(Text(ReadTags(source, {"Artist"}), "Artist"), "Ann");

    // A name that starts with a dash, given relative to the current folder.
    const auto dashed = Photo("coffee.png", "-Artist=Injected.png");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto json = ReadTags("-Artist=Injected.png", {"ImageWidth", "Artist"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(Text(json, "SourceFile"), dashed.string());
    EXPECT_EQ(Text(json, "Artist"), "<missing>");

    // A line break together with "$" has no exact form in the argument file: refused.
    const auto unsendable = Photo("coffee.png", "a\n$b.png");
    const char* tags[] = {"ImageWidth"};
    std::string answer;
    EXPECT_FALSE(ImageFile::ExifToolReadTagsJson(unsendable, tags, 1, answer));
}

} // namespace
