// A second start hands its command line to the running instance in another process: the
// running one answers, the second ends quietly, and then the running one opens the first file
// named, also when that open asks about unsaved changes or takes longer than the second start
// waits; each argument arrives whole (quotes, blanks, bytes that are not UTF-8) as at a first
// start; a busy, filter-run or filter-form hand-over is refused and the second start says that
// the program runs, as it does when the running instance never answers; a message claiming
// more than its block holds is refused unread. The block's reading, and the tokenizer's cases.
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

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
    // A second start in another process with this command line as one text, from `folder`:
    // "quiet" when it handed over, else the messages it showed. Then what the running
    // instance does after its answer.
    std::string SecondStart(const std::string& commandLine, const fs::path& folder)
    {
        const std::string answer = RunInOtherProcess("second-start", {folder.string(), commandLine});
        platform::DispatchPendingMessages();
        return answer;
    }
    // The same with the arguments one by one, as the program is started, waiting at most
    // `timeout` for the running instance's answer.
    std::string SecondStartWith(const std::vector<std::string>& arguments, const fs::path& folder,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::vector<std::string> roleArguments{folder.string(), std::to_string(timeout.count())};
        roleArguments.insert(roleArguments.end(), arguments.begin(), arguments.end());
        const std::string answer = RunInOtherProcess("second-start-arguments", roleArguments);
        platform::DispatchPendingMessages();
        return answer;
    }
    std::string AlreadyRunning() const
    {
        return localization::FormatText(localization::GetDictionary().GetText("IDS_MSG_APP_AREADY_RUNNING"),
                                        {"MV Morvane"});
    }
    int OpensReceived() const
    {
        return static_cast<int>(std::count(RecordingMainWindow::received.begin(), RecordingMainWindow::received.end(),
                                           WM_APP_OPEN_FIRST_FILE));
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
        EXPECT_EQ(OpensReceived(), c.opens) << c.name;
    }
    first->ExitInstance();
}

TEST_F(HandOver, AFileNameThatIsNotUtf8ReachesTheRunningInstanceByteForByte)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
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
    // The second start with its arguments, and with its command line as one text (as a
    // start that has only that hands it over).
    for (bool whole : {true, false}) {
        RecordingMainWindow::received.clear();
        first->m_fileList.clear();
        EXPECT_EQ(whole ? SecondStartWith({name}, dir.path()) : SecondStart(platform::appkit::JoinCommandLine({name}), dir.path()),
                  "quiet");
        EXPECT_EQ(first->m_fileList, files) << whole;
        EXPECT_EQ(OpensReceived(), 1) << whole;
    }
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

// The running instance with its libraries, so that a handed-over photo really opens; the
// question about unsaved changes is answered No (the changes are let go).
class OpeningApp : public TestApp {
public:
    bool InitLibraries() override { return CMVMorvaneApp::InitLibraries(); }
    int ShowMessage(const std::string& text, UINT flags) override
    {
        TestApp::ShowMessage(text, flags);
        if (onMessage)
            onMessage(text);
        return text == Unsaved() ? CVCTRL::kIdNo : CVCTRL::kIdOk;
    }
    static std::string Unsaved() { return localization::GetDictionary().GetText("IDS_MSG_UNSAVE_WARNING"); }
    std::function<void(const std::string&)> onMessage;
};

TEST_F(HandOver, TheSecondStartEndsQuietlyAndThePhotoOpensAfterItsQuestionOrASlowRead)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const fs::path first = dir / "first.png", other = dir / "other photo.png";
    for (const fs::path& copy : {first, other}) {
        fs::copy_file(testsupport::PhotoFixture("astronaut.png"), copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    }
    auto app = std::make_unique<OpeningApp>();
    app->SetProgramFolder(programFolder());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenImage(first.string(), false));

    // The second start waits a fifth of a second for its answer; the open after it takes
    // longer than that each time: it waits for the second start to have ended, and then the
    // user thinks over the question, or the photo reads slowly.
    constexpr std::chrono::milliseconds kWait{200};
    struct Case {
        const char* name;
        bool modified;
        int questions; // about unsaved changes, asked after the second start ended
    };
    const Case cases[] = {
        {"the open photo has changes: the question comes after the answer", true, 1},
        {"an open that reads longer than the second start waits", false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app->OpenImage(first.string(), false)) << c.name;
        if (c.modified)
            app->SetModified();
        app->messages.clear();
        RecordingMainWindow::received.clear();
        const fs::path answer = AnswerPath("second-start-arguments");
        // Whether the second start had written its answer (it then has ended its work) when
        // the running instance came to the open, and to each message it showed.
        auto ended = [&] {
            for (int tries = 0; tries < 3000 && (!fs::exists(answer) || fs::is_empty(answer)); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return fs::exists(answer) && !fs::is_empty(answer);
        };
        std::vector<bool> endedAtMessages;
        bool endedAtOpen = false;
        app->onMessage = [&](const std::string&) {
            endedAtMessages.push_back(ended());
            std::this_thread::sleep_for(2 * kWait);
        };
        RecordingMainWindow::onOpenFirstFile = [&] {
            endedAtOpen = ended();
            if (!c.modified)
                std::this_thread::sleep_for(2 * kWait);
            app->OpenImage(app->m_fileList.front(), false);
        };
        EXPECT_EQ(SecondStartWith({other.filename().string()}, dir.path(), kWait), "quiet") << c.name;
        EXPECT_TRUE(endedAtOpen) << c.name;
        EXPECT_EQ(std::count(app->messages.begin(), app->messages.end(), OpeningApp::Unsaved()), c.questions)
            << c.name;
        EXPECT_EQ(app->messages.size(), static_cast<std::size_t>(c.questions)) << c.name << ": no other message";
        EXPECT_EQ(endedAtMessages, std::vector<bool>(c.questions, true)) << c.name;
        EXPECT_EQ(OpensReceived(), 1) << c.name;
        EXPECT_EQ(app->m_documentName, "other photo") << c.name << ": the photo opened once answered";
        EXPECT_FALSE(app->IsModified()) << c.name;
    }
    app->onMessage = {};
    RecordingMainWindow::onOpenFirstFile = {};
    app->ExitInstance();
}

// Names as the system hands them to the program, one argument each: whole at a first start and
// through a second one, and a path that names no file is told as such.
TEST_F(HandOver, EveryArgumentArrivesWholeAtAFirstStartAndThroughASecondOne)
{
    const fs::path folder = dir / "photos";
    const std::string names[] = {
        "a\"b.jpg",              // a double quote
        "it's \"my\" photo.jpg", // both quotes and blanks
        "my  photo.jpg",         // two blanks
        " photo.jpg",            // a leading blank
        "Caf\xE9 \"x\".jpg",      // a byte that is not UTF-8, and quotes
        "\"",                    // a quote alone
    };
    for (const std::string& name : names)
        WriteText(folder / name, "x");

    auto first = MakeApp();
    first->m_startFolder = folder;
    first->SetArguments({names[0], "loose"});
    ASSERT_TRUE(first->InitInstance());
    EXPECT_EQ(first->m_fileList, std::vector<std::string>{(folder / names[0]).string()}) << "the first start";
    EXPECT_EQ(first->m_tokenList, (std::vector<std::string>{names[0], "loose"}));
    for (const std::string& name : names) {
        RecordingMainWindow::received.clear();
        first->m_fileList = {"stale"};
        EXPECT_EQ(SecondStartWith({name}, folder), "quiet") << name;
        EXPECT_EQ(first->m_fileList, std::vector<std::string>{(folder / name).string()}) << name;
        EXPECT_EQ(OpensReceived(), 1) << name;

        // What a first start given the name would take.
        std::vector<std::string> tokens, files;
        CVCTRL::CCalveroApp::ReadCommandLine(tokens, files, {"", std::vector<std::string>{name}}, folder);
        EXPECT_EQ(files, first->m_fileList) << name;
    }
    first->ExitInstance();
}

TEST_F(HandOver, APathThatNamesNoFileIsToldSoWhateverItsName)
{
    WriteText(dir / "notes.txt", "x");
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    const std::string noFile = localization::GetDictionary().GetText("IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE");
    const std::string notSupported = localization::GetDictionary().GetText("IDS_MSG_FILE_FORMAT_NOT_SUPPORT");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {(dir / "it's ").string(), noFile}, // what the quotes once cut a name to
        {(dir / "it's \"my\" photo.jpg").string(), noFile},
        {(dir / "gone.jpg").string(), noFile},
        {dir.path().string(), noFile}, // a folder
        {(dir / "notes.txt").string(), notSupported},
    };
    for (const Case& c : cases) {
        app->messages.clear();
        EXPECT_FALSE(app->OpenImage(c.path, false)) << c.path;
        const std::string named =
            localization::FormatText(localization::GetDictionary().GetText("IDS_MSG_OPEN_FAILED"), {c.path, c.message});
        EXPECT_EQ(app->messages, std::vector<std::string>{named}) << c.path;
    }
    app->ExitInstance();
}

TEST(HandOverBlock, CarriesTheCommandLineBytesAndRefusesABlockCutShort)
{
    using CVCTRL::CommandLine;
    using Arguments = std::vector<std::string>;
    // The second start's block: status "0", then the text as UTF-16 little-endian with a zero,
    // a byte that is not UTF-8 as a lone surrogate; then the mark 0x0001 and each argument
    // with its zero.
    const std::vector<std::uint8_t> latin1 = CVCTRL::EncodeHandOverBlock({"/a\xE9", std::nullopt});
    EXPECT_EQ(latin1, (std::vector<std::uint8_t>{'0', 0, '/', 0, 'a', 0, 0xE9, 0xDC, 0, 0}));
    const std::vector<std::uint8_t> quoted = CVCTRL::EncodeHandOverBlock({"\"a\"\"\" b", Arguments{"a\"", "b"}});
    EXPECT_EQ(quoted, (std::vector<std::uint8_t>{'0', 0, '"', 0, 'a', 0, '"', 0, '"', 0, '"', 0, ' ', 0, 'b', 0, 0, 0,
                                                 1,   0, 'a', 0, '"', 0, 0,   0, 'b', 0, 0,   0}));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::optional<CommandLine> line;
    };
    const Case cases[] = {
        {"a name that is not UTF-8", latin1, CommandLine{"/a\xE9", std::nullopt}},
        {"the arguments beside the text", quoted, CommandLine{"\"a\"\"\" b", Arguments{"a\"", "b"}}},
        {"no arguments at all", {'0', 0, 0, 0, 1, 0}, CommandLine{"", Arguments{}}},
        {"an empty argument", {'0', 0, 0, 0, 1, 0, 0, 0}, CommandLine{"", Arguments{""}}},
        {"bytes behind the text without the mark", {'0', 0, 'a', 0, 0, 0, 'b', 0}, CommandLine{"a", std::nullopt}},
        {"an argument cut short", {'0', 0, 0, 0, 1, 0, 'b', 0}, std::nullopt},
        {"an odd byte at the end", {'0', 0, 0, 0, 1, 0, 'b', 0, 0, 0, 7}, CommandLine{"", Arguments{"b"}}},
        {"a peer's plain UTF-16, accepted already", {'1', 0, 'a', 0, 0xE9, 0, 0, 0}, CommandLine{"a\xC3\xA9", std::nullopt}},
        {"an empty line", {'0', 0, 0, 0}, CommandLine{}},
        {"a lone high surrogate", {'0', 0, 0x00, 0xD8, 0, 0}, CommandLine{"\xEF\xBF\xBD", std::nullopt}},
        {"no zero before the end", {'0', 0, 'a', 0}, std::nullopt},
        {"cut inside the zero", {'0', 0, 'a', 0, 0}, std::nullopt},
        {"the status only", {'0', 0}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVCTRL::DecodeHandOverBlock(c.block.data(), c.block.size()), c.line) << c.name;
    EXPECT_EQ(CVCTRL::DecodeHandOverBlock(CVCTRL::EncodeHandOverBlock({}).data(), 4), CommandLine{});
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
