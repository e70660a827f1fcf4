// Whole filter runs: the editor stand-in loads the built plug-in, which starts the stand-in
// program; the result must come back into the editor's layer exactly where the filter ran.
#include "tests/filterplugin/filter_run_fixture.h"

namespace filterplugintest {
namespace {

struct LayerCase {
    const char* name;
    std::vector<std::string> arguments;
    // The filter rectangle (left, top, right, bottom; -1: the whole picture).
    int left, top, right, bottom;
    std::vector<std::string> seen; // lines the program must have seen
};

TEST_F(FilterRunTest, ResultIsTheInverseInsideTheFilterRectangleAndTheHostsPixelsElsewhere)
{
    const LayerCase cases[] = {
        {"rgb8", {}, -1, 0, 0, 0, {"mode ps", "img_in 9 7 3 1", "doc in.png", "layer Layer 1"}},
        {"rgb16", {"--mode", "rgb16"}, -1, 0, 0, 0, {"img_in 9 7 3 2"}},
        {"gray8", {"--mode", "gray8"}, -1, 0, 0, 0, {"img_in 9 7 1 1"}},
        {"gray16", {"--mode", "gray16"}, -1, 0, 0, 0, {"img_in 9 7 1 2"}},
        // The transparency plane travels in its own block and stays as it was.
        {"rgb8 with transparency", {"--transparency"}, -1, 0, 0, 0, {"img_in 9 7 3 1", "transparency 9 0 255"}},
        {"gray8 with transparency", {"--mode", "gray8", "--transparency"}, -1, 0, 0, 0,
         {"img_in 9 7 1 1", "transparency 9 0 255"}},
        {"rgb16 with transparency", {"--mode", "rgb16", "--transparency"}, -1, 0, 0, 0,
         {"img_in 9 7 3 2", "transparency 18 0 128"}},
        // A layer whose transparency the host hands over as its mask.
        {"layer mask as transparency", {"--case", "4"}, -1, 0, 0, 0, {"transparency 9 255 255"}},
        {"selection", {"--selection", "2,1,6,5"}, 2, 1, 6, 5, {"selection 2 1 4 4 4"}},
        {"selection without mask data", {"--selection", "3,2,9,4", "--no-mask-data"}, 3, 2, 9, 4,
         {"selection 3 2 6 2 0"}},
        {"big document", {"--mode", "rgb16", "--big", "--selection", "1,1,8,6"}, 1, 1, 8, 6, {"selection 1 1 7 5 7"}},
        {"colour profile", {"--icc", "132"}, -1, 0, 0, 0, {"profile 132"}},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.arguments);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.Has("result 0"));
        for (const auto& line : c.seen)
            EXPECT_TRUE(run.Saw(line)) << line;
        ASSERT_EQ(run.width, 9);
        ASSERT_EQ(run.before.size(), run.after.size());
        ASSERT_FALSE(run.before.empty());
        const bool transparency = std::find(c.arguments.begin(), c.arguments.end(), "--transparency") != c.arguments.end();
        const int colourPlanes = run.planes - (transparency ? 1 : 0);
        const int top = run.depth == 16 ? 32768 : 255;
        int inverted = 0;
        for (int y = 0; y < run.height; ++y)
            for (int x = 0; x < run.width; ++x) {
                const bool inside = c.left < 0 || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
                for (int plane = 0; plane < run.planes; ++plane) {
                    const int was = run.Sample(run.before, x, y, plane);
                    const int now = run.Sample(run.after, x, y, plane);
                    if (inside && plane < colourPlanes) {
                        ASSERT_EQ(now, top - was) << x << "," << y << " plane " << plane;
                        ++inverted;
                    } else {
                        ASSERT_EQ(now, was) << x << "," << y << " plane " << plane;
                    }
                }
            }
        EXPECT_GT(inverted, 0);
        ExpectNoNamesLeft(run);
    }
}

TEST_F(FilterRunTest, ProgramExitCodesBecomeResultsAndOnlyErrorsShowABox)
{
    struct Case {
        const char* exit;
        int result;
        const char* box; // the error line, or none
    };
    const Case cases[] = {
        {"107", 107, "error MV Morvane: Morvane could not hand the result back to the image editor."},
        {"109", 109,
         "error MV Morvane: The filter plug-in and Morvane are of different versions. Please install the plug-in again."},
        {"0xFF80", -128, nullptr},
        {"0x1FF80", -128, nullptr},
        {"104", 104, "error MV Morvane: Morvane could not be started. Please install it again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        const HostRun run = Run({}, {{"FAKE_MORVANE_EXIT", c.exit}});
        EXPECT_TRUE(run.Saw("img_in 9 7 3 1"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.Has("result " + std::to_string(c.result)));
        const auto boxes = run.Starting("error ");
        if (c.box != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(run.after, run.before);
        EXPECT_TRUE(run.Has("handles 0"));
        ExpectNoNamesLeft(run);
    }
    // A program that ends before it serves the exchange answers with its exit code too.
    const HostRun early = Run({}, {{"FAKE_MORVANE_EARLY", "109"}});
    EXPECT_TRUE(early.Has("result 109"));
    EXPECT_FALSE(early.Saw("img_in 9 7 3 1"));
    EXPECT_EQ(early.after, early.before);
    ExpectNoNamesLeft(early);
}

TEST_F(FilterRunTest, StageAndProgressMessagesMapOntoTheHostsProgress)
{
    const HostRun run = Run({}, {{"FAKE_MORVANE_MESSAGES",
                                  "1027:0:0,1026:-5:10,1027:2:3,1026:4:10,1026:20:10,1027:9:3,1026:1:0"}});
    ASSERT_TRUE(run.Has("result 0"));
    EXPECT_EQ(run.Starting("progress "),
              (std::vector<std::string>{"progress 0 1", "progress 0 10", "progress 1 3", "progress 14 30",
                                        "progress 20 30", "progress 2 3", "progress 3 3"}));
}

TEST_F(FilterRunTest, AnAbortDuringProgressSendsOneCancelAndLeavesTheLayerUntouched)
{
    const HostRun run = Run({"--abort-at", "3"});
    EXPECT_TRUE(run.Has("result -128"));
    EXPECT_TRUE(run.Saw("cancels 1"));
    EXPECT_TRUE(run.Starting("error ").empty());
    EXPECT_EQ(run.after, run.before);
    ExpectNoNamesLeft(run);
}

TEST_F(FilterRunTest, BrokenEndsOfTheProgramGiveAnErrorAndLeaveTheLayerUntouched)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        int result;
    };
    const Case cases[] = {
        {"killed mid-run", {{"FAKE_MORVANE_DIE", "1"}}, 108},
        {"result block with another width", {{"FAKE_MORVANE_OUT", "width"}}, 106},
        {"result block with another stride", {{"FAKE_MORVANE_OUT", "stride"}}, 106},
        {"result block claiming a payload beyond its mapping", {{"FAKE_MORVANE_OUT", "size"}}, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run({}, c.settings);
        EXPECT_TRUE(run.Has("result " + std::to_string(c.result)));
        EXPECT_EQ(run.Starting("error ").size(), 1u);
        EXPECT_EQ(run.after, run.before);
        ExpectNoNamesLeft(run);
    }
}

TEST_F(FilterRunTest, ABlockNameAlreadyTakenGives106AndStaysWithItsMaker)
{
    for (const char* kind : {"img_in", "img_out", "mask_selection"}) {
        SCOPED_TRACE(kind);
        const HostRun run = Run({"--hold", kind, "--selection", "1,1,5,5"});
        EXPECT_TRUE(run.Has("result 106"));
        EXPECT_TRUE(run.Has("held kept"));
        EXPECT_TRUE(run.report.empty()); // the program never started
        EXPECT_EQ(run.after, run.before);
    }
}

TEST_F(FilterRunTest, AnUntrustedOrIncompleteInstallationGives102WithTheEnglishText)
{
    const std::string text = "error MV Morvane: The plug-in & program is not properly installed!";
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"no appinfo.xml", [&] { fs::remove(data() / "appinfo.xml"); }},
        {"appinfo.xml writable by others",
         [&] { fs::permissions(data() / "appinfo.xml", fs::perms::others_write, fs::perm_options::add); }},
        {"another root element", [&] { std::ofstream(data() / "appinfo.xml") << "<other><path>/</path></other>"; }},
        {"a relative program folder", [&] { WriteAppInfo("program"); }},
        {"no program in the folder", [&] { fs::remove(program() / "Morvane"); }},
        {"no language files", [&] { fs::remove_all(program() / "dict"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAppInfo(program().string());
        fs::create_directories(program() / "dict");
        for (const char* file : {"en_com.lc", "en.lc"})
            fs::copy_file(fs::path(MORVANE_DICT_FOLDER) / file, program() / "dict" / file,
                          fs::copy_options::overwrite_existing);
        if (!fs::is_symlink(program() / "Morvane"))
            fs::create_symlink(MORVANE_FAKE_PROGRAM, program() / "Morvane");
        c.damage();
        const HostRun run = Run({});
        EXPECT_TRUE(run.Has("result 102"));
        EXPECT_EQ(run.Starting("error "), std::vector<std::string>{text});
        EXPECT_TRUE(run.report.empty()); // nothing was started
        EXPECT_EQ(run.after, run.before);
    }
}

TEST_F(FilterRunTest, OnlyAnEditorNamedAndSignedAsTheKnownOneHasItsVersionChecked)
{
    struct Case {
        const char* name;
        const char* signature;
        const char* version; // null: no property procedures
        int result;
    };
    const Case cases[] = {
        {"Photoshop.bin", "8BIM", "0x80000", 0},
        {"Photoshop.bin", "8BIM", "0x7ffff", 101},
        {"my-photoshop", "8BIM", nullptr, 101},
        {"my-photoshop", "XXXX", "0x10000", 0}, // another signature is not the known editor
        {"photosho", "8BIM", "0x10000", 0},     // eight characters are never the known editor
        {"editor", "8BIM", "0x10000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.signature);
        std::vector<std::string> arguments = {"--host-name", c.name, "--signature", c.signature};
        if (c.version != nullptr)
            arguments.insert(arguments.end(), {"--host-version", c.version});
        else
            arguments.push_back("--no-property-procs");
        const HostRun run = Run(arguments);
        EXPECT_TRUE(run.Has("result " + std::to_string(c.result)));
        if (c.result == 101) {
            EXPECT_EQ(run.Starting("error "), std::vector<std::string>{"error MV Morvane: This image editor cannot run "
                                                                       "the filter. Please update the image editor."});
        }
    }
}

TEST_F(FilterRunTest, HostErrorsBeforeTheProgramStartsAreReported)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int result;
    };
    const Case cases[] = {
        {"no host window", {"--no-window"}, 101},
        {"an image mode the filter does not take", {"--image-mode", "9"}, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.arguments);
        EXPECT_TRUE(run.Has("result " + std::to_string(c.result)));
        EXPECT_EQ(run.Starting("error ").size(), 1u);
        EXPECT_TRUE(run.report.empty());
        EXPECT_EQ(run.after, run.before);
    }
}

TEST_F(FilterRunTest, AboutStartsTheProgramInAboutModeAndAnswers0WhateverItsExit)
{
    const HostRun run = Run({"--about"}, {{"FAKE_MORVANE_EXIT", "108"}});
    EXPECT_TRUE(run.Has("result 0"));
    EXPECT_TRUE(run.Saw("mode pa"));
}

TEST_F(FilterRunTest, FinishStoresOneZeroByteSoAReplayAsksForTheDialogAndARepeatDoesNot)
{
    const HostRun dialog = Run({"--dialog"});
    EXPECT_TRUE(dialog.Saw("mode pn"));
    EXPECT_TRUE(dialog.Has("parameters 1"));
    EXPECT_TRUE(dialog.Has("descriptor mvM0 1 0"));

    const HostRun replay = Run({"--replay"});
    EXPECT_EQ(replay.report.size() > 0, true);
    std::vector<std::string> modes;
    for (const auto& line : replay.report)
        if (line.rfind("mode ", 0) == 0)
            modes.push_back(line);
    EXPECT_EQ(modes, (std::vector<std::string>{"mode ps", "mode pn"}));

    const HostRun repeat = Run({"--repeat"});
    modes.clear();
    for (const auto& line : repeat.report)
        if (line.rfind("mode ", 0) == 0)
            modes.push_back(line);
    EXPECT_EQ(modes, (std::vector<std::string>{"mode ps", "mode ps"}));
    EXPECT_TRUE(repeat.Has("handles 0"));
}

TEST_F(FilterRunTest, TheProgramRunsInItsFolderWithTheFilterCommandLine)
{
    const HostRun run = Run({});
    ASSERT_NE(run.hostPid, 0u);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "args ps|6.0.1|%.8x|%x", run.hostPid, 0x4d000000u | (run.hostPid & 0xFFFFFu));
    EXPECT_TRUE(run.Saw(expected));
    EXPECT_TRUE(run.Saw("cwd " + program().string()));
}

} // namespace
} // namespace filterplugintest
