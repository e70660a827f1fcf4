// The driver against a scripted stand-in of the tool (fake_exiftool.pl beside this file), which
// can go silent, answer late, fail, and logs every start and every block it runs.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "imagefile/exiftool_driver.h"
#include "imagefile/image_file.h"
#include "imagefile/info_texts.h"
#include "tests/support/test_support.h"

namespace {

using ImageFile::ExecuteExifTool;
using ImageFile::ExifTool;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class ExifToolDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("FAKE_EXIFTOOL_LOG", log().c_str(), 1);
        settings.toolPath = testsupport::SourceDir() / "tests" / "imagefile" / "fake_exiftool.pl";
        settings.argumentFolder = dir / "args";
        settings.answerWait = 3000;
        settings.silenceLimit = 500;
        Configure();
    }
    void TearDown() override
    {
        ExifTool::Release();
        unsetenv("FAKE_EXIFTOOL_LOG");
    }

    void Configure()
    {
        ExifTool::Release();
        ExifTool::Configure(settings);
    }
    std::filesystem::path log() const { return dir / "tool.log"; }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadText(log()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> files;
        for (const auto& line : LogLines())
            if (line.starts_with("start "))
                files.push_back(line.substr(6));
        return files;
    }
    bool Execute(std::vector<const char*> arguments, std::string* answer = nullptr)
    {
        return ExecuteExifTool(static_cast<int>(arguments.size()), arguments.data(), answer);
    }

    testsupport::TempDir dir;
    ImageFile::ExifToolSettings settings;
};

TEST_F(ExifToolDriver, AnswersArriveAndJsonArraysOfOneObjectAreUnwrapped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", "plain text"},
        {"[{\"a\":1}]", "{\"a\":1}"},
        {"[]", "[]"},
        {"[{}]", "[{}]"}, // not longer than 4 characters
    };
    for (const auto& [echo, expected] : cases) {
        std::string answer;
        ASSERT_TRUE(Execute({"-echo", echo}, &answer)) << echo;
        EXPECT_EQ(answer, expected);
    }
    // One tool served every request, started with its start-up block first.
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(LogLines().at(1), "exec -ver");
}

TEST_F(ExifToolDriver, AToolErrorOrARefusedArgumentFailsAndARefusedRequestWritesNothing)
{
    EXPECT_FALSE(Execute({"-fail"}));
    ASSERT_TRUE(Execute({"-echo", "one"}));
    const auto argumentFile = Starts().at(0);
    const std::string before = ReadText(argumentFile);

    EXPECT_FALSE(Execute({"-echo", ""}));
    EXPECT_FALSE(Execute({"-echo", nullptr}));
    EXPECT_FALSE(Execute({"-echo", "x", "-execute"}));
    EXPECT_FALSE(Execute({"/a\n$b"}));
    EXPECT_FALSE(Execute({}));
    EXPECT_EQ(ReadText(argumentFile), before);

    std::string answer;
    ASSERT_TRUE(Execute({"-echo", "two"}, &answer));
    EXPECT_EQ(answer, "two");
}

TEST_F(ExifToolDriver, TheArgumentFileIsTheUsersAlone)
{
    ASSERT_TRUE(Execute({"-echo", "x"}));
    struct stat folder {}, file {};
    ASSERT_EQ(lstat(settings.argumentFolder.c_str(), &folder), 0);
    ASSERT_EQ(lstat(Starts().at(0).c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(file.st_mode));
}

TEST_F(ExifToolDriver, TheArgumentFileIsNamedForItsProcessAndAStartRemovesThoseOfEndedOnes)
{
    // Left behind by a driver whose process was killed: no process can have a pid past the
    // system's highest (2^22).
    std::filesystem::create_directories(settings.argumentFolder);
    const auto stale = settings.argumentFolder / "exiftool-args-4194305-1-42.txt";
    const auto stranger = settings.argumentFolder / "notes.txt";
    WriteText(stale, "/photos/private.jpg\n");
    WriteText(stranger, "kept\n");
    ASSERT_TRUE(Execute({"-echo", "x"}));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(stranger));
    const std::string name = std::filesystem::path(Starts().at(0)).filename().string();
    EXPECT_TRUE(name.starts_with("exiftool-args-" + std::to_string(getpid()) + "-")) << name;
    ExifTool::Release();
    EXPECT_FALSE(std::filesystem::exists(Starts().at(0))) << "an orderly end removes its own";
}

TEST_F(ExifToolDriver, ASilentToolTimesOutAndTheNextRequestStartsAFreshOne)
{
    ASSERT_TRUE(Execute({"-echo", "warm"}));
    EXPECT_FALSE(Execute({"-hang"}));
    std::string answer;
    ASSERT_TRUE(Execute({"-echo", "after"}, &answer));
    EXPECT_EQ(answer, "after");

    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(starts[0])); // the old argument file went with its tool
    const auto lines = LogLines();
    const auto second = std::find(lines.begin(), lines.end(), "start " + starts[1]);
    ASSERT_NE(second, lines.end());
    ASSERT_NE(second + 1, lines.end());
    EXPECT_EQ(*(second + 1), "exec -ver"); // the new file begins with the start-up block
}

TEST_F(ExifToolDriver, ALateAnswerNeverReachesTheNextCaller)
{
    ASSERT_TRUE(Execute({"-echo", "warm"})); // the tool's start-up is not part of the timing below
    const auto gate = dir / "gate";
    // The tool keeps talking, so it is not cut off, but answers only after its caller gave up.
    EXPECT_FALSE(Execute({"-gate", gate.c_str()}));

    // The late answer lands while the next caller waits.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        WriteText(gate, "");
    });
    std::string answer;
    const bool ok = Execute({"-echo", "mine"}, &answer);
    opener.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(answer, "mine");
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ExifToolDriver, AKeepAliveRunsWhenIdleAndItsAnswerReachesNoCaller)
{
    settings.keepAliveAfter = 100;
    Configure();
    std::string answer;
    ASSERT_TRUE(Execute({"-echo", "first"}, &answer));
    // Idle: the monitor sends un-numbered "-ver" blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto keepAlives = [&] {
        const auto lines = LogLines();
        return std::count(lines.begin(), lines.end(), "exec -ver") - 1; // minus the start-up block
    };
    while (keepAlives() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(keepAlives(), 1);
    ASSERT_TRUE(Execute({"-echo", "second"}, &answer));
    EXPECT_EQ(answer, "second");
}

// A request handed ahead starts the tool with no caller waiting; its answer reaches nobody, and
// the request that follows is answered by the same tool. The texts of a photo read hand ahead
// exactly the request they then make.
TEST_F(ExifToolDriver, ARequestHandedAheadStartsTheToolAndItsAnswerReachesNoCaller)
{
    const auto photo = dir / "photo.jpg";
    WriteText(photo, "x");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto waitForExchanges = [&](std::size_t count) {
        std::vector<std::string> exchanges;
        for (;;) {
            exchanges.clear();
            for (const auto& line : LogLines())
                if (line.starts_with("exec"))
                    exchanges.push_back(line);
            if (exchanges.size() >= count || std::chrono::steady_clock::now() > deadline)
                return exchanges;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    ASSERT_TRUE(ExifTool::Start());
    const char* refused[] = {"-echo", "x", "-execute"};
    EXPECT_FALSE(ExifTool::Instance()->startTool(3, refused));
    ASSERT_TRUE(ImageFile::AskToolForInfoTextsAhead(photo.string()));
    // The start-up block, then the one handed ahead, un-numbered.
    const auto ahead = waitForExchanges(2);
    ASSERT_EQ(ahead.size(), 2u);
    EXPECT_TRUE(ahead[1].starts_with("exec -charset|filename=UTF8|-S|-j|")) << ahead[1];
    EXPECT_TRUE(ahead[1].ends_with(std::string("|").append(photo.string()))) << ahead[1];

    ImageFile::IMAGE_FILE_DATA data;
    data.path = photo.string();
    data.BuildInfoTexts();
    std::string answer;
    ASSERT_TRUE(Execute({"-echo", "mine"}, &answer));
    EXPECT_EQ(answer, "mine");
    const auto all = waitForExchanges(4);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], "exec1" + ahead[1].substr(4));
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ExifToolDriver, TwoCallersAtOnceEachGetTheirOwnAnswer)
{
    std::vector<std::string> failures[2];
    auto caller = [&](int who) {
        for (int i = 0; i < 10; ++i) {
            const std::string mine = "caller" + std::to_string(who) + "-" + std::to_string(i);
            std::string answer;
            if (!Execute({"-echo", mine.c_str()}, &answer) || answer != mine)
                failures[who].push_back(mine + " got " + answer);
        }
    };
    std::thread first(caller, 0), second(caller, 1);
    first.join();
    second.join();
    EXPECT_TRUE(failures[0].empty()) << failures[0].front();
    EXPECT_TRUE(failures[1].empty()) << failures[1].front();
}

TEST_F(ExifToolDriver, AFailedCopyRestoresTheTargetAndTheUsersOwnBackupIsLeftAlone)
{
    const auto source = dir / "source.jpg";
    const auto target = dir / "target.jpg";
    WriteText(source, "source");
    WriteText(target, "original");
    const char* broken[] = {"-Broken"};
    EXPECT_FALSE(ImageFile::ExifToolCopyTags(source, target, broken, 1));
    EXPECT_EQ(ReadText(target), "original");
    EXPECT_FALSE(std::filesystem::exists(dir / "target.jpg_original"));

    WriteText(dir / "target.jpg_original", "the user's");
    EXPECT_TRUE(ImageFile::ExifToolCopyTags(source, target));
    EXPECT_EQ(ReadText(target), "originalcopied");
    EXPECT_EQ(ReadText(dir / "target.jpg_original"), "the user's");
    const auto lines = LogLines();
    EXPECT_EQ(lines.back(), "exec" + std::to_string(2) + " -charset|filename=UTF8|-overwrite_original|-tagsFromFile|" +
                                source.string() + "|-all|" + target.string());
}

TEST_F(ExifToolDriver, RequestsOnFilesThatAreNotThereOrNotPlainAreRefused)
{
    const auto file = dir / "file.jpg";
    WriteText(file, "x");
    const char* tags[] = {"ImageWidth"};
    const char* empty[] = {""};
    std::string answer;
    EXPECT_FALSE(ImageFile::ExifToolReadTagsJson(dir / "missing.jpg", tags, 1, answer));
    EXPECT_FALSE(ImageFile::ExifToolReadTagsJson(dir.path(), tags, 1, answer)); // a folder would be walked
    EXPECT_FALSE(ImageFile::ExifToolReadTagsJson(file, empty, 1, answer));
    EXPECT_FALSE(ImageFile::ExifToolReadTagsJson(file, nullptr, 0, answer));
    const auto pattern = dir / "%d%f.jpg";
    WriteText(pattern, "x");
    EXPECT_FALSE(ImageFile::ExifToolCopyTags(pattern, file));
    EXPECT_FALSE(ImageFile::ExifToolCopyTags(dir / "missing.jpg", file));
    EXPECT_TRUE(Starts().empty()); // nothing reached the tool
}

TEST_F(ExifToolDriver, AMissingToolLeavesNoDriverAndEveryRequestFails)
{
    settings.toolPath = dir / "no-such-tool";
    Configure();
    EXPECT_FALSE(ExifTool::Start());
    EXPECT_EQ(ExifTool::Instance(), nullptr);
    EXPECT_FALSE(Execute({"-ver"}));
}

TEST_F(ExifToolDriver, TheToolIsStartedWithoutAShellFromAnyFolderName)
{
    // Shell syntax in the tool's path must stay part of the name.
    const auto folder = dir / "tool dir;$(touch pwned)";
    std::filesystem::create_directories(folder);
    const auto tool = folder / "fake tool";
    std::filesystem::copy_file(settings.toolPath, tool);
    settings.toolPath = tool;
    Configure();
    std::string answer;
    ASSERT_TRUE(Execute({"-echo", "ok"}, &answer));
    EXPECT_EQ(answer, "ok");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

} // namespace
