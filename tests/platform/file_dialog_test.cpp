#include "platform/appkit/file_dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/appkit/file_dialog_internal.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::appkit::FileDialogKind;
using platform::appkit::FileDialogRequest;

constexpr UINT kProbe = WM_USER + 77;

// Answers like zenity: the names of $ZENITY_NAMES (NUL-separated) joined by the separator it
// was given and ended with one line feed, some noise on standard error, and $ZENITY_EXIT.
// Its arguments go to $ZENITY_ARGS, NUL-separated, and a line per run to $ZENITY_ARGS.runs.
constexpr const char* kStandIn = R"(#!/bin/bash
printf '%s\0' "$@" > "$ZENITY_ARGS"
echo run >> "$ZENITY_ARGS.runs"
sep=
for a in "$@"; do case "$a" in --separator=*) sep="${a#--separator=}";; esac; done
first=1
while IFS= read -r -d '' name; do
    [ $first = 0 ] && printf '%s' "$sep"
    printf '%s' "$name"
    first=0
done < "$ZENITY_NAMES"
[ $first = 0 ] && printf '\n'
echo "(zenity:1): Gtk-WARNING **: mapped without a transient parent" >&2
exit "${ZENITY_EXIT:-0}"
)";

// Notes whether its owner was disabled when a posted message reached it.
class Probe : public platform::appkit::CWnd {
public:
    bool Make()
    {
        return platform::appkit::RegisterWndClass("FileDialogProbe", 0, IDC_ARROW) &&
               CreateEx(0, "FileDialogProbe", "", WS_VISIBLE, {0, 0, 200, 100}, 0, 0);
    }
    int probes = 0;
    bool disabledDuringProbe = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe) {
            ++probes;
            disabledDuringProbe = !platform::IsWindowEnabled(m_hWnd);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ZenityRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        platform::appkit::ClearDialogAnswersForTesting();
        fs::create_directories(dir / "bin");
        const fs::path script = dir / "bin" / "zenity";
        std::ofstream(script) << kStandIn;
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
        setenv("ZENITY_ARGS", (dir / "args").c_str(), 1);
        setenv("ZENITY_NAMES", (dir / "names").c_str(), 1);
        setenv("ZENITY_EXIT", "0", 1);
        Answer({});
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        platform::appkit::PumpPendingMessages();
    }

    void Answer(const std::vector<std::string>& names)
    {
        std::string joined;
        for (const std::string& name : names)
            joined += name + '\0';
        std::ofstream(dir / "names", std::ios::binary) << joined;
    }
    std::vector<std::string> Arguments()
    {
        std::ifstream in(dir / "args", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\0', start);
            arguments.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    testsupport::TempDir dir;
    std::string savedPath;
};

TEST_F(ZenityRoad, EachKindOfDialogAsksZenityForWhatTheRequestSays)
{
    fs::create_directories(dir / "start");
    const std::string start = (dir / "start").string();
    const std::string separatorArgument = "--separator=\x1e\x1f\x1e";
    const std::vector<platform::appkit::FileFilter> filters = {{"JPEG (*.jpg;*.jpeg)", {"*.jpg", "*.jpeg"}},
                                                               {"Odd | name", {"*.png"}}};
    const struct {
        FileDialogKind kind;
        UINT flags;
        std::string fileName;
        std::vector<std::string> expected;
        std::string title = {};
    } cases[] = {
        {FileDialogKind::Open, 0, "",
         {"--file-selection", "--filename=" + start + "/", "--file-filter=JPEG (*.jpg;*.jpeg) | *.jpg *.JPG *.jpeg *.JPEG",
          "--file-filter=Odd / name | *.png *.PNG", separatorArgument}},
        {FileDialogKind::OpenMultiple, 0, "",
         {"--file-selection", "--multiple", "--filename=" + start + "/",
          "--file-filter=JPEG (*.jpg;*.jpeg) | *.jpg *.JPG *.jpeg *.JPEG", "--file-filter=Odd / name | *.png *.PNG",
          separatorArgument}},
        {FileDialogKind::Save, OFN_OVERWRITEPROMPT, "-portrait.jpg",
         {"--file-selection", "--save", "--confirm-overwrite", "--filename=" + start + "/-portrait.jpg",
          "--file-filter=JPEG (*.jpg;*.jpeg) | *.jpg *.JPG *.jpeg *.JPEG", "--file-filter=Odd / name | *.png *.PNG",
          separatorArgument, "--title=-Export Preset"},
         "-Export Preset"},
        {FileDialogKind::Folder, 0, "", {"--file-selection", "--directory", "--filename=" + start + "/", separatorArgument}},
    };
    for (const auto& c : cases) {
        Answer({start + "/x"});
        FileDialogRequest request;
        request.kind = c.kind;
        request.flags = c.flags;
        request.fileName = c.fileName;
        request.initialFolder = start;
        request.filters = filters;
        request.title = c.title;
        const auto chosen = platform::appkit::ShowFileDialog(request);
        ASSERT_TRUE(chosen.has_value());
        // A saved name gets the first filter's extension.
        const std::string answered = start + (c.kind == FileDialogKind::Save ? "/x.jpg" : "/x");
        EXPECT_EQ(*chosen, std::vector<std::string>{answered});
        EXPECT_EQ(Arguments(), c.expected) << "kind " << static_cast<int>(c.kind);
    }
}

TEST_F(ZenityRoad, ASaveStartsAtHomeWithTheKindsExtensionAndABareAnswerGetsIt)
{
    fs::create_directories(dir / "home");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.flags = OFN_OVERWRITEPROMPT;
    request.fileName = "portrait_hat";
    request.filters = {{"JPEG (*.jpg;*.jpeg)", {"*.jpg", "*.jpeg"}}};
    Answer({(dir / "portrait_hat").string()});
    const auto chosen = platform::appkit::ShowFileDialog(request);
    setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::vector<std::string>{(dir / "portrait_hat.jpg").string()});
    const std::vector<std::string> arguments = Arguments();
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--filename=" + (dir / "home/portrait_hat.jpg").string()),
              arguments.end());
}

TEST_F(ZenityRoad, ABareAnswerThatNamesAnExistingFileWithTheExtensionIsAskedAbout)
{
    const fs::path existing = dir / "portrait.jpg";
    std::ofstream(existing) << "keep";
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.flags = OFN_OVERWRITEPROMPT;
    request.initialFolder = dir.path();
    request.fileName = "portrait";
    request.filters = {{"JPEG (*.jpg;*.jpeg)", {"*.jpg", "*.jpeg"}}};
    const auto runs = [&] {
        std::ifstream in(dir / "args.runs");
        int count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        fs::remove(dir / "args.runs");
        return count;
    };

    // zenity asked about "portrait", not "portrait.jpg": it comes again proposing the whole
    // name; the same bare answer again replaces nothing.
    Answer({(dir / "portrait").string()});
    EXPECT_FALSE(platform::appkit::ShowFileDialog(request).has_value());
    EXPECT_EQ(runs(), 2);
    const std::vector<std::string> arguments = Arguments();
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--filename=" + existing.string()), arguments.end());

    // Confirmed in zenity's own question: the answer has the extension and is taken.
    Answer({existing.string()});
    EXPECT_EQ(platform::appkit::ShowFileDialog(request), std::vector<std::string>{existing.string()});
    EXPECT_EQ(runs(), 1);

    // Without the question there is nothing to ask.
    request.flags = 0;
    Answer({(dir / "portrait").string()});
    EXPECT_EQ(platform::appkit::ShowFileDialog(request), std::vector<std::string>{existing.string()});
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(fs::file_size(existing), 4u) << "the file was never touched";
}

TEST_F(ZenityRoad, NamesWithBarsAndLineFeedsComeBackWhole)
{
    const std::vector<std::string> names = {(dir / "a|b.jpg").string(), (dir / "two\nlines.jpg").string(),
                                            (dir / "ends in a line feed\n").string(), (dir / "plain.jpg").string()};
    Answer(names);
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMultiple;
    const auto chosen = platform::appkit::ShowFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, names);

    // zenity's own closing line feed is told apart from one that ends the name.
    Answer({names[2]});
    request.kind = FileDialogKind::Save;
    const auto saved = platform::appkit::ShowFileDialog(request);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, std::vector<std::string>{names[2]});
}

TEST_F(ZenityRoad, ThousandsOfNamesComeBackWithoutALimit)
{
    // Far more than a pipe holds: the answer is read while zenity is still writing it.
    std::vector<std::string> names;
    for (int i = 0; i < 4000; ++i)
        names.push_back((dir / ("shoot/IMG_" + std::to_string(100000 + i) + ".JPG")).string());
    Answer(names);
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMultiple;
    const auto chosen = platform::appkit::ShowFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, names);
}

TEST(ZenityAnswer, OnlyAbsolutePathsAreNamesAndOneLineWithoutOneLeavesNoChoice)
{
    const std::string sep = "\x1e\x1f\x1e";
    const struct {
        std::string output;
        std::vector<std::string> paths;
        bool unnamed;
        std::string folder = {};
    } cases[] = {
        {"/photos/a.jpg\n", {"/photos/a.jpg"}, false},
        {"/photos/a.jpg" + sep + "/photos/b c.jpg\n", {"/photos/a.jpg", "/photos/b c.jpg"}, false},
        {"/photos/caf\xe9/a.jpg\n", {"/photos/caf\xe9/a.jpg"}, false},
        {"/photos/two\nlines.jpg\n", {"/photos/two\nlines.jpg"}, false},
        {"/photos/ends in a line feed\n\n", {"/photos/ends in a line feed\n"}, false},
        {"/photos/no closing line feed", {"/photos/no closing line feed"}, false},
        {"", {}, false},
        {"\n", {}, false},
        // zenity's word for a name it has no UTF-8 form of, and names that are not absolute.
        {"(null)\n", {}, true},
        {"(null)" + sep + "(null)\n", {}, true},
        {"relative/name.jpg\n", {}, true},
        {"name.jpg\n", {}, true},
        {" /photos/a.jpg\n", {}, true},
        // A name as zenity shows one it has no UTF-8 form of: U+FFFD for the bytes, and
        // " (invalid encoding)" after it, in any part of the path. It names no place, not even
        // the folders above it.
        {"/photos/\xEF\xBF\xBDt\xEF\xBF\xBD (invalid encoding)/portrait.jpg\n", {}, true},
        {"/photos/\xEF\xBF\xBDt\xEF\xBF\xBD (invalid encoding)\n", {}, true},
        {"/photos/caf\xEF\xBF\xBD.jpg\n", {}, true},
        {"/photos/shoot (invalid encoding)/a.jpg\n", {}, true},
        {"/photos/a.jpg (invalid encoding)\n", {}, true},
        {"/photos/\xEF\xBF\xBD (invalid encoding)/a.jpg" + sep + "/photos/b.jpg\n", {}, true, "/photos"},
        // ... but the words alone inside a name, or not at its end, are a name's own.
        {"/photos/(invalid encoding)/a.jpg\n", {"/photos/(invalid encoding)/a.jpg"}, false},
        {"/photos/x (invalid encoding) y.jpg\n", {"/photos/x (invalid encoding) y.jpg"}, false},
        // A mix gives nothing, but tells the folder the choice was made in.
        {"/photos/caf\xe9/a.jpg" + sep + "(null)" + sep + "/photos/caf\xe9/b.jpg\n", {}, true, "/photos/caf\xe9"},
        {"(null)" + sep + "/photos/b.jpg\n", {}, true, "/photos"},
    };
    for (const auto& c : cases) {
        const platform::appkit::ZenityAnswer answer = platform::appkit::ParseZenityOutput(c.output);
        EXPECT_EQ(answer.paths, c.paths) << c.output;
        EXPECT_EQ(answer.unnamed, c.unnamed) << c.output;
        EXPECT_EQ(answer.folder, c.folder) << c.output;
    }
}

TEST_F(ZenityRoad, CancelGivesNothingAndTheClassDialogAnEmptyList)
{
    Answer({});
    setenv("ZENITY_EXIT", "1", 1);
    EXPECT_FALSE(platform::appkit::ShowFileDialog(FileDialogRequest{}).has_value());
    EXPECT_FALSE(platform::appkit::ShowFolderDialog(0, dir.path()).has_value());

    platform::appkit::CFileDialog dialog(true, "", "", OFN_ALLOWMULTISELECT, "All|*.*|");
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_TRUE(dialog.GetPathNames().empty());
    EXPECT_EQ(dialog.GetPathName(), "");

    // An answer on a failed run is not taken either.
    Answer({(dir / "x.jpg").string()});
    setenv("ZENITY_EXIT", "255", 1);
    EXPECT_FALSE(platform::appkit::ShowFileDialog(FileDialogRequest{}).has_value());
}

TEST_F(ZenityRoad, TheOwnerIsDisabledWhileZenityRunsAndMessagesAreStillDispatched)
{
    Probe owner;
    ASSERT_TRUE(owner.Make());
    Answer({(dir / "x.jpg").string()});
    ASSERT_TRUE(owner.PostMessage(kProbe));
    FileDialogRequest request;
    request.owner = owner.m_hWnd;
    ASSERT_TRUE(platform::appkit::ShowFileDialog(request).has_value());
    EXPECT_EQ(owner.probes, 1) << "the message posted before the dialog is served while it runs";
    EXPECT_TRUE(owner.disabledDuringProbe);
    EXPECT_TRUE(platform::IsWindowEnabled(owner.m_hWnd));

    // An owner that was disabled before stays disabled.
    platform::EnableWindow(owner.m_hWnd, false);
    ASSERT_TRUE(platform::appkit::ShowFileDialog(request).has_value());
    EXPECT_FALSE(platform::IsWindowEnabled(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST(FileDialogAnswers, AnAnswerIsTakenByTheNextDialogOfItsKindAndTheRequestIsKept)
{
    platform::appkit::ClearDialogAnswersForTesting();
    platform::appkit::SetFolderDialogAnswerForTesting("/photos/2026");
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/photos/a.jpg", "/photos/b.jpg"});

    platform::appkit::CFileDialog dialog(true, "", "", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                                         "JPEG (*.jpg)|*.jpg|All (*.*)|*.*|");
    dialog.SetInitialFolder("/photos");
    ASSERT_TRUE(dialog.DoModal());
    EXPECT_EQ(dialog.GetPathNames(), (std::vector<std::string>{"/photos/a.jpg", "/photos/b.jpg"}));
    EXPECT_EQ(dialog.GetPathName(), "/photos/a.jpg");
    auto asked = platform::appkit::LastFileDialogRequestForTesting();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->kind, FileDialogKind::OpenMultiple);
    EXPECT_EQ(asked->initialFolder, "/photos");
    EXPECT_EQ(asked->flags, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    EXPECT_EQ(asked->filters, (std::vector<platform::appkit::FileFilter>{{"JPEG (*.jpg)", {"*.jpg"}}, {"All (*.*)", {"*.*"}}}));

    EXPECT_EQ(platform::appkit::ShowFolderDialog(0, "/photos"), "/photos/2026");
    asked = platform::appkit::LastFileDialogRequestForTesting();
    EXPECT_EQ(asked->kind, FileDialogKind::Folder);

    platform::appkit::SetFileDialogAnswerForTesting(std::nullopt);
    platform::appkit::CFileDialog save(false, "", "portrait.jpg", OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg|");
    EXPECT_FALSE(save.DoModal());
    EXPECT_EQ(platform::appkit::LastFileDialogRequestForTesting()->fileName, "portrait.jpg");
    platform::appkit::ClearDialogAnswersForTesting();
}

TEST(FileDialogAnswers, ASavedNameWithoutTheKindsExtensionGetsIt)
{
    using platform::appkit::FileFilter;
    const std::vector<FileFilter> jpeg = {{"JPEG", {"*.jpg", "*.jpeg"}}};
    const std::vector<FileFilter> two = {{"TIFF", {"*.tif", "*.tiff"}}, {"PNG", {"*.png"}}};
    const struct {
        std::string path;
        std::vector<FileFilter> filters;
        std::string named;
    } cases[] = {
        {"/photos/portrait_hat", jpeg, "/photos/portrait_hat.jpg"},
        {"/photos/portrait.jpeg", jpeg, "/photos/portrait.jpeg"},
        {"/photos/IMG_0001.JPG", jpeg, "/photos/IMG_0001.JPG"},
        {"/photos/img.001", jpeg, "/photos/img.001.jpg"},
        {"/photos/portrait.png", jpeg, "/photos/portrait.png.jpg"},
        {"/photos/.hidden", jpeg, "/photos/.hidden.jpg"},
        {"/photos.d/scan", two, "/photos.d/scan.tif"},
        {"/photos/scan.png", two, "/photos/scan.png"},
        {"Soft Glow", {{"Preset (*.mvqp)", {"*.mvqp"}}}, "Soft Glow.mvqp"},
        {"/photos/any", {{"All", {"*.*"}}}, "/photos/any"},
        {"/photos/any", {}, "/photos/any"},
        {"/photos/", jpeg, "/photos/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::appkit::WithFilterExtension(c.path, c.filters), c.named) << c.path;

    // A test's answer stands for the dialog: it gets the extension too.
    platform::appkit::ClearDialogAnswersForTesting();
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/photos/portrait_hat"});
    platform::appkit::CFileDialog save(false, "", "portrait_hat", OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg|");
    save.SetInitialFolder("/photos");
    ASSERT_TRUE(save.DoModal());
    EXPECT_EQ(save.GetPathName(), "/photos/portrait_hat.jpg");
    EXPECT_EQ(platform::appkit::LastFileDialogRequestForTesting()->fileName, "portrait_hat.jpg");
    platform::appkit::ClearDialogAnswersForTesting();
}

TEST(FileDialogAnswers, FilterTextsAreReadEntryByEntry)
{
    using platform::appkit::FileFilter;
    using platform::appkit::ParseFileFilter;
    EXPECT_EQ(ParseFileFilter("A (*.a;*.b)|*.a;*.b|C|*.c|"),
              (std::vector<FileFilter>{{"A (*.a;*.b)", {"*.a", "*.b"}}, {"C", {"*.c"}}}));
    EXPECT_EQ(ParseFileFilter("A|*.a;;*.b"), (std::vector<FileFilter>{{"A", {"*.a", "*.b"}}}));
    EXPECT_EQ(ParseFileFilter("A|*.a|Dangling"), (std::vector<FileFilter>{{"A", {"*.a"}}}));
    EXPECT_TRUE(ParseFileFilter("").empty());
}

} // namespace
