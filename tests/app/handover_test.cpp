// A second start hands its command line to the running instance in another process: the
// running one opens the first file named and the second ends quietly; a file name that is not
// UTF-8 arrives byte for byte; a busy, filter-run or filter-form hand-over is refused and the
// second start says that the program runs, as it does when the running instance never
// answers; a message claiming more than its block holds is refused unread. The block's
// reading, and the tokenizer's cases.
#include <chrono>
#include <filesystem>
#include <optional>

#include "app_run_fixture.h"
#include "foundation/dictionary.h"
#include "platform/appkit/win_app.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/named_mutex.h"
#include "uiframework/calvero_handover.h"

namespace {

using namespace apprun;

class HandOver : public AppRun {
protected:
    // A second start in another process with this command line, from `folder`: "quiet" when
    // it handed over, else the messages it showed.
    std::string SecondStart(const std::string& commandLine, const fs::path& folder)
    {
        return RunInOtherProcess("second-start", {folder.string(), commandLine});
    }
    std::string AlreadyRunning() const
    {
        return localization::FormatText(localization::GetDictionary().GetText("IDS_MSG_APP_AREADY_RUNNING"),
                                        {"MV Morvane"});
    }
};

TEST_F(HandOver, TheRunningInstanceOpensTheFirstFileOfASecondStart)
{
    const fs::path folder = dir / "my photos";
    WriteText(folder / "a b.jpg", "x");
    WriteText(folder / "second.jpg", "x");
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    ASSERT_NE(first->GetMessageWindow(), 0u);

    struct Case {
        const char* name;
        std::string commandLine;
        std::vector<std::string> files; // the running instance's file list afterwards
        int opens;                      // open requests its main window got
    };
    const Case cases[] = {
        {"a quoted path with blanks, then a bare name", "\"" + (folder / "a b.jpg").string() + "\" loose", {(folder / "a b.jpg").string()}, 1},
        {"a name relative to the second start's folder", "\"a b.jpg\" second.jpg",
         {(folder / "a b.jpg").string(), (folder / "second.jpg").string()}, 1},
        {"nothing", "", {}, 0},
    };
    for (const Case& c : cases) {
        RecordingMainWindow::received.clear();
        first->m_fileList = {"stale"};
        EXPECT_EQ(SecondStart(c.commandLine, folder), "quiet") << c.name;
        EXPECT_EQ(first->m_fileList, c.files) << c.name;
        EXPECT_EQ(std::count(RecordingMainWindow::received.begin(), RecordingMainWindow::received.end(),
                             WM_APP_OPEN_FIRST_FILE),
                  c.opens)
            << c.name;
    }
    first->ExitInstance();
}

TEST_F(HandOver, AFileNameThatIsNotUtf8ReachesTheRunningInstanceByteForByte)
{
    const std::vector<unsigned char> fixture = testsupport::ReadDamagedFixture("handover-latin1-file-name.arg");
    ASSERT_FALSE(fixture.empty());
    const std::string name(fixture.begin(), fixture.end()); // "/tmp/Caf\xE9.jpg"
    // What a first start given the same argument would open.
    std::vector<std::string> tokens, files;
    CVCTRL::CCalveroApp::ParseCommandLine(tokens, files, platform::appkit::JoinCommandLine({name}).c_str(),
                                          dir.path());
    ASSERT_EQ(files, std::vector<std::string>{name});

    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    RecordingMainWindow::received.clear();
    EXPECT_EQ(SecondStart(platform::appkit::JoinCommandLine({name}), dir.path()), "quiet");
    EXPECT_EQ(first->m_fileList, files);
    EXPECT_EQ(std::count(RecordingMainWindow::received.begin(), RecordingMainWindow::received.end(),
                         WM_APP_OPEN_FIRST_FILE),
              1);
    first->ExitInstance();
}

TEST_F(HandOver, ASecondStartGivesUpOnARunningInstanceThatNeverAnswers)
{
    // A running instance that hangs: it holds the lock, and its start-up endpoint takes
    // messages but never answers them.
    platform::NamedMutex lock;
    ASSERT_TRUE(lock.Create("MV Morvane", true));
    ASSERT_TRUE(lock.Owned());
    platform::MessageEndpoint silent;
    ASSERT_TRUE(silent.Create("msgwnd_MV Morvane_startup"));

    auto second = MakeApp();
    EXPECT_LE(second->m_handOverTimeout, std::chrono::seconds(10));
    second->m_handOverTimeout = std::chrono::milliseconds(200);
    second->m_lpCmdLine = "/photos/a.jpg";
    EXPECT_FALSE(second->InitInstance());
    EXPECT_EQ(second->messages, std::vector<std::string>{AlreadyRunning()});
    second->ExitInstance();
}

TEST_F(HandOver, ABusyOrFilterRunRefusesAndTheSecondStartSaysSo)
{
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    const HWND main = first->GetMainHwnd();
    struct Case {
        const char* name;
        std::function<void()> before, after;
        std::string commandLine;
    };
    const Case cases[] = {
        {"a modal dialog is open", [&] { platform::EnableWindow(main, false); },
         [&] { platform::EnableWindow(main, true); }, "/photos/a.jpg"},
        {"the filter plug-in's form", [] {}, [] {}, "pn|6.0.1|00001234|1a"},
        {"a filter run", [&] { first->m_filterMode = CMVMorvaneApp::kFilterRun; }, [&] { first->m_filterMode = 0; },
         "/photos/a.jpg"},
    };
    for (const Case& c : cases) {
        RecordingMainWindow::received.clear();
        c.before();
        EXPECT_EQ(SecondStart(c.commandLine, dir.path()), AlreadyRunning()) << c.name;
        c.after();
        EXPECT_TRUE(RecordingMainWindow::received.empty()) << c.name;
    }
    first->ExitInstance();
    EXPECT_EQ(SecondStart("", dir.path()), "ran") << "once the first ended, a start runs";
}

TEST_F(HandOver, AMaximisedWindowIsMaximisedAfterAHandOverAndAtTheNextStart)
{
    platform::SetMonitors({{"screen", {0, 0, 1600, 1000}, {0, 0, 1600, 960}, true, 96, ""}});
    WriteText(dataFolder() / "settings.xml",
              "<settings><mainwnd_rect x='10' y='20' width='960' height='690' maximized='1'/></settings>");
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    const HWND main = first->GetMainHwnd();
    ASSERT_TRUE(platform::IsZoomed(main));
    EXPECT_EQ(SecondStart("", dir.path()), "quiet");
    EXPECT_TRUE(platform::IsZoomed(main)) << "the hand-over's minimise and restore keep it maximised";
    RECT rect;
    platform::GetWindowRect(main, rect);
    EXPECT_EQ(rect, (RECT{0, 0, 1600, 960}));
    EXPECT_EQ(first->m_mainWndMaximized, 1);
    EXPECT_EQ(first->m_mainWndRect, (RECT{10, 20, 970, 710})) << "the normal rectangle stays";
    first->ExitInstance();

    auto next = MakeApp();
    next->SetupFolders();
    next->LoadSettings();
    EXPECT_EQ(next->m_mainWndMaximized, 1);
    EXPECT_EQ(next->m_mainWndRect, (RECT{10, 20, 970, 710}));
}

TEST_F(HandOver, AMessageClaimingMoreThanItsBlockIsRefusedUnread)
{
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance());
    const std::string name = first->GetMessageWindowName();
    struct Case {
        const char* name;
        std::int64_t extra; // bytes claimed beyond the block
        char status;        // the status the block ends with
    };
    const Case cases[] = {{"claims more", 1, 'x'}, {"exact", 0, '1'}};
    for (const Case& c : cases) {
        RecordingMainWindow::received.clear();
        const std::string status = RunInOtherProcess("raw-send", {name, std::to_string(c.extra)});
        EXPECT_EQ(status, std::string(1, c.status)) << c.name;
        EXPECT_EQ(first->m_fileList.empty(), c.status != '1') << c.name;
    }
    first->ExitInstance();
}

TEST(HandOverBlock, CarriesTheCommandLineBytesAndRefusesABlockCutShort)
{
    // The second start's block: status "0", then UTF-16 little-endian with a zero, a byte that
    // is not UTF-8 as a lone surrogate.
    const std::vector<std::uint8_t> latin1 = CVCTRL::EncodeHandOverBlock("/a\xE9");
    EXPECT_EQ(latin1, (std::vector<std::uint8_t>{'0', 0, '/', 0, 'a', 0, 0xE9, 0xDC, 0, 0}));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"a name that is not UTF-8", latin1, "/a\xE9"},
        {"a peer's plain UTF-16, accepted already", {'1', 0, 'a', 0, 0xE9, 0, 0, 0}, "a\xC3\xA9"},
        {"an empty line", {'0', 0, 0, 0}, ""},
        {"the text ends at its first zero", {'0', 0, 'a', 0, 0, 0, 'b', 0}, "a"},
        {"a lone high surrogate", {'0', 0, 0x00, 0xD8, 0, 0}, "\xEF\xBF\xBD"},
        {"no zero before the end", {'0', 0, 'a', 0}, std::nullopt},
        {"cut inside the zero", {'0', 0, 'a', 0, 0}, std::nullopt},
        {"the status only", {'0', 0}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVCTRL::DecodeHandOverBlock(c.block.data(), c.block.size()), c.line) << c.name;
    EXPECT_EQ(CVCTRL::DecodeHandOverBlock(CVCTRL::EncodeHandOverBlock("").data(), 4), std::string());
}

TEST(CommandLineTokens, QuotesBlanksAndFiles)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"\"/my photos/a b.jpg\" loose", {"/my photos/a b.jpg", "loose"}, {"/my photos/a b.jpg"}},
        {"\"\" \"", {}, {}},
        {"  a\"b  ", {"a\"b"}, {}},
        {"x \"/y", {"x", "/y"}, {"/y"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens, files;
        EXPECT_EQ(CVCTRL::CCalveroApp::ParseCommandLine(tokens, files, c.text, "/nowhere-folder"),
                  static_cast<int>(c.tokens.size()))
            << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
        EXPECT_EQ(files, c.files) << c.text;
    }
}

} // namespace
