// A second start hands its command line to the running instance in another process: the
// running one opens the first file named and the second ends quietly; a busy, filter-run or
// filter-form hand-over is refused and the second start says that the program runs; a
// message claiming more than its block holds is refused unread. The tokenizer's cases.
#include <filesystem>

#include "app_run_fixture.h"
#include "foundation/dictionary.h"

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
