// The batch dialog on the headless display: what an opening shows, the pattern and start
// rules, the pattern history, the settings element, the start of a run (folder question,
// overwrite question, Retry, removal of written photos), the effect section and the layout
// rules of the overwrite question.
#include "batch/batch_dlg.h"
#include "batch/batch_file_format_dlg.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/taskbar.h"
#include "platform/window/backend.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/support/cmyk_files.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/ui_metrics.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;
using Container = platform::codecs::Container;

class BatchDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        setenv("MORVANE_DATA_DIR", (dir / "data").c_str(), 1);
        SetBatchFeatures(7);
        SetBatchCacheFolder(dir / "cache");
        localization::GetDictionary()["IDS_BATCHDLG_INPUT_FILE_STATUS"] = "%s photos, %s selected";
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
        SetBatchFeatures(0);
    }
    // Shows the dialog, runs the script once it is up, then closes it.
    template <class Dialog> void Show(Dialog& dialog, const std::function<void(Dialog&)>& script)
    {
        bool done = false;
        platform::appkit::SetModalIdleHook([&](HWND modal) {
            if (done) {
                // A progress dialog left open by errors is closed once its worker ended.
                auto* progress = dynamic_cast<CMultiTaskProgressDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
                if (progress && !progress->workerRunning && progress->updatePasses > 0)
                    progress->EndDialog(CMultiTaskProgressDlg::kClosed);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            done = true;
            script(dialog);
            dialog.EndDialog(IDCANCEL);
        });
        dialog.RunModal(nullptr);
        platform::appkit::SetModalIdleHook({});
        ASSERT_TRUE(done);
    }
    // Shows the dialog and ends, in it, a run whose one photo had no face.
    void FinishARunWithoutAFaceIn(CBatchDlg& dialog, const fs::path& photo)
    {
        Show<CBatchDlg>(dialog, [&](CBatchDlg& d) {
            BATCH_PHOTO p;
            p.path = photo.string();
            d.params->output.filename = "*";
            BuildBatchItems(*d.params, {p}, d.run.inputs, d.run.outputs);
            d.run.noFaceInputs[photo.string()] = 0;
            d.OnBatchFinished();
        });
    }
    fs::path Photo(const std::string& name)
    {
        const fs::path path = dir / "in" / name;
        fs::create_directories(path.parent_path());
        testsupport::WritePhoto(path, Container::Png, 16, 8);
        return path;
    }
    static void Command(platform::appkit::CWnd& d, int id, UINT code)
    {
        d.SendMessage(WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(code) << 16), 0);
    }
    static bool Enabled(platform::appkit::CWnd& w) { return platform::IsWindowEnabled(w.m_hWnd); }
    static bool Shown(platform::appkit::CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }

    testsupport::TempDir dir;
};

TEST_F(BatchDialog, OpeningForcesTheFeatureBitsAndOffersThreeFormats)
{
    CBatchProcessDlg dialog;
    dialog.params->mode = BATCH_MODE_CONVERT;
    dialog.params->basic_edit.rotateFlip = true;
    dialog.params->basic_edit.resizeEnabled = true;
    dialog.params->metadataEnabled = true;
    dialog.params->output.format.file_type = BATCH_FILE_BMP;
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        EXPECT_EQ(d.params->mode, BATCH_MODE_EDIT);
        EXPECT_FALSE(d.params->basic_edit.rotateFlip);
        EXPECT_FALSE(d.params->basic_edit.resizeEnabled);
        EXPECT_FALSE(d.params->metadataEnabled);
        EXPECT_FALSE(Shown(d.modeGroup));
        EXPECT_FALSE(Shown(d.basicGroup));
        EXPECT_FALSE(Shown(d.metadataCheck));
        EXPECT_EQ(d.formatList.GetCount(), 3);
        // BMP is not offered: the first format is taken.
        EXPECT_EQ(d.params->output.format.file_type, BATCH_FILE_JPEG);
        EXPECT_EQ(d.presetList.GetCurSel(), 0);
        EXPECT_FALSE(Enabled(d.startButton)); // no photos yet
    });
}

TEST_F(BatchDialog, PatternRulesGovernStartAndTheExample)
{
    CBatchProcessDlg dialog;
    dialog.params->output.folder = (dir / "out").string();
    dialog.params->output.num_start = 7;
    const fs::path photo = Photo("a.png");
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        ASSERT_EQ(d.inputList.AddFiles({photo.string()}), 1);
        struct Case {
            std::string pattern;
            bool start, number;
            std::string example;
        } cases[] = {
            {"*", true, false, "OLDNAME.jpg"},
            {"IMG-####", true, true, "IMG-0007.jpg"},
            {"*_#", true, true, "OLDNAME_7.jpg"},
            {"", false, false, ""},
            {"a/b", false, false, "Illegal characters: \\/:?\"<>|"},
            {"a:b", false, false, "Illegal characters: \\/:?\"<>|"},
        };
        for (const Case& c : cases) {
            d.patternBox.SetWindowText(c.pattern);
            Command(d, CBatchProcessDlg::kPattern, CBN_EDITCHANGE);
            EXPECT_EQ(d.params->output.filename, c.pattern);
            EXPECT_EQ(Enabled(d.startButton), c.start) << c.pattern;
            EXPECT_EQ(Enabled(d.startNumberEdit), c.number) << c.pattern;
            EXPECT_EQ(d.exampleBox.GetWindowText(), c.example) << c.pattern;
        }
        // Neither a folder nor the source folder: no start.
        d.patternBox.SetWindowText("*");
        Command(d, CBatchProcessDlg::kPattern, CBN_EDITCHANGE);
        d.folderEdit.SetWindowText("");
        EXPECT_FALSE(Enabled(d.startButton));
        d.toSourceCheck.SetCheck(BST_CHECKED);
        Command(d, CBatchProcessDlg::kToSource, BN_CLICKED);
        EXPECT_TRUE(Enabled(d.startButton));
        // Emptying the start number counts as 1; leaving it empty writes "1".
        d.startNumberEdit.SetWindowText("");
        EXPECT_EQ(d.params->output.num_start, 1);
        Command(d, CBatchProcessDlg::kStartNumber, EN_KILLFOCUS);
        EXPECT_EQ(d.startNumberEdit.GetWindowText(), "1");
    });
}

TEST_F(BatchDialog, PatternHistoryKeepsTwentyExactEntries)
{
    CBatchProcessDlg dialog;
    dialog.params->output.filename_list.clear();
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        auto push = [&](const std::string& p) {
            d.params->output.filename = p;
            d.PushPatternHistory();
        };
        for (int i = 0; i < 21; ++i) {
            std::string pattern(1, 'p');
            pattern += std::to_string(i);
            push(pattern);
        }
        EXPECT_EQ(d.patternBox.GetCount(), 20);
        std::string item;
        d.patternBox.GetLBText(19, item);
        EXPECT_EQ(item, "p1"); // the oldest went
        push("p5");
        EXPECT_EQ(d.patternBox.GetCount(), 20);
        d.patternBox.GetLBText(0, item);
        EXPECT_EQ(item, "p5");
        push("P5"); // another pattern
        d.patternBox.GetLBText(0, item);
        EXPECT_EQ(item, "P5");
        EXPECT_EQ(d.patternBox.GetCount(), 20);
    });
    // Closing keeps the history in the parameters.
    ASSERT_EQ(dialog.params->output.filename_list.size(), 20u);
    EXPECT_EQ(dialog.params->output.filename_list[0], "P5");
}

TEST_F(BatchDialog, SettingsElementKeepsEveryChoiceAndClampsThePlacement)
{
    CBatchDlg first;
    first.params->output.folder = "/photos/out";
    first.params->output.filename = "IMG_##";
    first.params->overwrite_option = BATCH_OVERWRITE_SKIP;
    first.params->sort = 2;
    first.params->ascending = false;
    first.params->thumb_type = 1;
    first.params->last_input_folder = "/photos/in";
    first.mvqParams->copyNoFaceFiles = false;
    first.mvqParams->noFaceDir = "/photos/none";
    first.placementWidth = 900;
    TiXmlElement settings("batch_settings");
    first.SaveSettings(&settings);

    CBatchDlg second;
    ASSERT_TRUE(second.LoadSettings(&settings));
    EXPECT_EQ(second.params->output.folder, "/photos/out");
    EXPECT_EQ(second.params->output.filename, "IMG_##");
    EXPECT_EQ(second.params->overwrite_option, BATCH_OVERWRITE_SKIP);
    EXPECT_EQ(second.params->sort, 2);
    EXPECT_FALSE(second.params->ascending);
    EXPECT_EQ(second.params->thumb_type, 1);
    EXPECT_EQ(second.params->last_input_folder, "/photos/in");
    EXPECT_FALSE(second.mvqParams->copyNoFaceFiles);
    EXPECT_EQ(second.mvqParams->noFaceDir, "/photos/none");
    EXPECT_EQ(second.placementWidth, 900);

    settings.FirstChildElement("wnd_info")->FirstChildElement("width")->Clear();
    settings.FirstChildElement("wnd_info")->FirstChildElement("width")->LinkEndChild(new TiXmlText("100000"));
    settings.FirstChildElement("wnd_info")->FirstChildElement("x")->Clear();
    settings.FirstChildElement("wnd_info")->FirstChildElement("x")->LinkEndChild(new TiXmlText("-99999"));
    ASSERT_TRUE(second.LoadSettings(&settings));
    EXPECT_EQ(second.placementWidth, 65535);
    EXPECT_EQ(second.placementLeft, -65535);
    EXPECT_FALSE(second.LoadSettings(nullptr));
    EXPECT_EQ(second.placementWidth, 0);
    EXPECT_EQ(second.params->output.folder, "/photos/out");
}

class BatchStart : public BatchDialog {
protected:
    void SetUp() override
    {
        BatchDialog::SetUp();
        a = Photo("a.png");
        b = Photo("b.png");
        dialog.params->output.filename = "*";
        dialog.params->show_folder_after_batch = true;
        dialog.ask = [this](const std::string& text, UINT) {
            questions.push_back(text);
            return answer;
        };
        dialog.showFolder = [this](const std::string& folder) { shown.push_back(folder); };
        dialog.overwriteDialog = [this](const std::vector<std::string>& existing, int& choice) {
            asked = existing;
            choice = overwriteChoice;
            return overwriteChoice == 0 ? IDCANCEL : CBatchOverwriteOptionDlg::kRename + overwriteChoice - 1;
        };
    }
    void Start()
    {
        Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
            d.inputList.RemoveAll();
            ASSERT_EQ(d.inputList.AddFiles({a.string(), b.string()}), 2);
            d.OnStartBatch();
            after(d);
        });
    }
    CBatchProcessDlg dialog;
    fs::path a, b;
    std::vector<std::string> questions, asked, shown;
    std::intptr_t answer = IDYES;
    int overwriteChoice = 0;
    std::function<void(CBatchProcessDlg&)> after = [](CBatchProcessDlg&) {};
};

TEST_F(BatchStart, AMissingFolderIsMadeOnYesAndRefusedOnNo)
{
    const fs::path out = dir / "new" / "deep";
    dialog.params->output.folder = " " + out.string() + "//";
    answer = IDNO;
    after = [&](CBatchProcessDlg& d) {
        EXPECT_EQ(platform::GetFocus(), d.folderEdit.m_hWnd);
        EXPECT_EQ(d.params->output.folder, out.string() + "/"); // cleaned
    };
    Start();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(fs::exists(out));

    answer = IDYES;
    after = [](CBatchProcessDlg&) {};
    Start();
    EXPECT_TRUE(fs::exists(out / "a.jpg"));
    EXPECT_TRUE(fs::exists(out / "b.jpg"));
    EXPECT_EQ(shown, (std::vector<std::string>{out.string()}));
}

TEST_F(BatchStart, TheOverwriteQuestionGovernsTheRunAndAskIsKept)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    dialog.params->output.folder = out.string();
    std::ofstream(out / "a.jpg") << "old";
    const auto oldSize = fs::file_size(out / "a.jpg");

    overwriteChoice = 0; // Cancel: nothing is written
    Start();
    EXPECT_EQ(asked, (std::vector<std::string>{(out / "a.jpg").string()}));
    EXPECT_FALSE(fs::exists(out / "b.jpg"));
    EXPECT_EQ(fs::file_size(out / "a.jpg"), oldSize);

    overwriteChoice = 3; // Skip
    Start();
    EXPECT_TRUE(fs::exists(out / "b.jpg"));
    EXPECT_EQ(fs::file_size(out / "a.jpg"), oldSize);
    EXPECT_EQ(dialog.params->overwrite_option, BATCH_OVERWRITE_ASK);

    fs::remove(out / "b.jpg");
    overwriteChoice = 2; // Overwrite
    Start();
    EXPECT_NE(fs::file_size(out / "a.jpg"), oldSize);
    EXPECT_EQ(dialog.params->overwrite_option, BATCH_OVERWRITE_ASK);
}

TEST_F(BatchStart, WrittenPhotosLeaveTheListAndFailuresStay)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    dialog.params->output.folder = out.string();
    dialog.params->remove_processed = true;
    dialog.params->overwrite_option = BATCH_OVERWRITE_SKIP;
    // b's target is a folder: it cannot be written.
    fs::create_directories(out / "b.jpg");
    std::vector<std::string> left;
    after = [&](CBatchProcessDlg& d) {
        for (const auto* item : d.inputList.Items())
            left.push_back(item->name);
    };
    Start();
    EXPECT_TRUE(fs::exists(out / "a.jpg"));
    EXPECT_EQ(left, (std::vector<std::string>{"b.png"}));
}

TEST_F(BatchStart, APhotoWithAnUpperCaseExtensionIsReadByItsOwnName)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const fs::path upper = Photo("UP.PNG");
    dialog.params->output.folder = out.string();
    dialog.params->remove_processed = true;
    int left = -1;
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        ASSERT_EQ(d.inputList.AddFiles({upper.string()}), 1);
        d.OnStartBatch();
        left = d.inputList.GetCount();
    });
    EXPECT_TRUE(fs::exists(out / "UP.jpg"));
    EXPECT_EQ(left, 0);
}

TEST_F(BatchStart, RetryRunsOnlyThePhotoThatFailed)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    dialog.params->output.folder = out.string();
    dialog.params->overwrite_option = BATCH_OVERWRITE_REPLACE;
    // b's target is a folder: replacing it fails, so b is listed as an error.
    fs::create_directories(out / "b.jpg");
    int passes = 0;
    fs::file_time_type firstWrite;
    platform::appkit::SetModalIdleHook({});
    bool started = false;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        auto* progress = dynamic_cast<CMultiTaskProgressDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
        if (!started) {
            started = true;
            dialog.inputList.RemoveAll();
            ASSERT_EQ(dialog.inputList.AddFiles({a.string(), b.string()}), 2);
            dialog.OnStartBatch();
            dialog.EndDialog(IDCANCEL);
            return;
        }
        if (progress && !progress->workerRunning && progress->updatePasses > 0) {
            if (++passes == 1) {
                firstWrite = fs::last_write_time(out / "a.jpg");
                fs::remove(out / "b.jpg");
                progress->EndDialog(CMultiTaskProgressDlg::kRetry);
            } else {
                progress->EndDialog(CMultiTaskProgressDlg::kClosed);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    dialog.RunModal(nullptr);
    platform::appkit::SetModalIdleHook({});
    EXPECT_EQ(passes, 1); // the second pass had no errors: its dialog closed by itself
    EXPECT_TRUE(fs::is_regular_file(out / "b.jpg"));
    EXPECT_EQ(fs::last_write_time(out / "a.jpg"), firstWrite);
}

// Camera JPEGs saved without their maker notes: a notice, no failure. The progress dialog
// closes by itself as after a run without errors (no error list kept open, no Retry, no error
// on the taskbar), and the notice is told once the run has ended, once, naming both photos.
TEST_F(BatchStart, MakerNotesLeftOutAreToldAtTheEndAndFailNothing)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    const fs::path out = dir / "out";
    fs::create_directories(out);
    dialog.params->output.folder = out.string();
    dialog.params->output.format.file_type = BATCH_FILE_JPEG;
    for (fs::path* photo : {&a, &b}) {
        *photo = dir / "in" / (photo->stem().string() + ".jpg");
        fs::copy_file(testsupport::PhotoFixture("exif-maker-notes-near-segment-size.jpg"), *photo);
        fs::permissions(*photo, fs::perms::owner_write, fs::perm_options::add);
    }
    bool started = false, keptOpen = false, taskbarError = false;
    platform::appkit::SetModalIdleHook({});
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        if (!started) {
            started = true;
            dialog.inputList.RemoveAll();
            ASSERT_EQ(dialog.inputList.AddFiles({a.string(), b.string()}), 2);
            dialog.OnStartBatch();
            dialog.EndDialog(IDCANCEL);
            return;
        }
        auto* progress = dynamic_cast<CMultiTaskProgressDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
        if (progress) {
            taskbarError |= platform::LastTaskbarProgressForTesting().state == platform::TaskbarProgressState::Error;
            if (!progress->workerRunning && progress->updatePasses > 0) {
                keptOpen = true;
                progress->EndDialog(CMultiTaskProgressDlg::kClosed);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    dialog.RunModal(nullptr);
    platform::appkit::SetModalIdleHook({});
    EXPECT_FALSE(keptOpen) << "the progress dialog waited to show an error";
    EXPECT_FALSE(taskbarError);
    EXPECT_EQ(questions, std::vector<std::string>{
                             "IDS_BATCHDLG_MAKER_NOTES_LEFT_OUT\nIDS_BATCHDLG_NOTICE_PHOTOS\n    a.jpg\n    b.jpg"});
    EXPECT_TRUE(fs::is_regular_file(out / "a.jpg"));
    EXPECT_TRUE(fs::is_regular_file(out / "b.jpg"));
    EXPECT_EQ(shown, (std::vector<std::string>{out.string()}));
}

TEST_F(BatchDialog, APresetAppliesItsSettingsButNotTheDialogState)
{
    CBatchDlg dialog;
    auto preset = std::make_unique<CMVQBatchPreset>();
    preset->SetName("Web");
    preset->params->output.filename = "web_#";
    preset->params->output.folder = "/photos/web";
    preset->params->sort = 3;
    const UniqueID id = preset->id;
    std::unique_ptr<CAdjustmentPreset> owned(preset.release());
    ASSERT_TRUE(dialog.mvqPresets->presets->Insert(owned));
    dialog.params->sort = 1;
    Show<CBatchDlg>(dialog, [&](CBatchDlg& d) {
        ASSERT_EQ(d.presetList.GetCount(), 2);
        EXPECT_FALSE(d.mvqPresets->ApplyPreset(NullUniqueID()));
        EXPECT_EQ(d.params->output.filename, "*");
        UniqueID unknown;
        unknown.FromString("01234567-89AB-CDEF-0123-456789ABCDEF");
        EXPECT_FALSE(d.mvqPresets->ApplyPreset(unknown));
        d.presetList.SetCurSel(1);
        Command(d, CBatchProcessDlg::kPresetList, CBN_SELCHANGE);
        EXPECT_EQ(d.params->output.filename, "web_#");
        EXPECT_EQ(d.params->output.folder, "/photos/web");
        EXPECT_EQ(d.params->sort, 1); // dialog state stays
        EXPECT_EQ(d.presetList.GetCurSel(), 1);
        EXPECT_EQ(d.mvqPresets->applying, 0);
        std::string first;
        d.patternBox.GetLBText(0, first);
        EXPECT_EQ(first, "web_#");
        // A changed setting shows the custom entry; a changed sort does not.
        d.sortList.SetCurSel(2);
        Command(d, CBatchProcessDlg::kSort, CBN_SELCHANGE);
        EXPECT_EQ(d.presetList.GetCurSel(), 1);
        d.overwriteList.SetCurSel(2);
        Command(d, CBatchProcessDlg::kOverwrite, CBN_SELCHANGE);
        EXPECT_EQ(d.presetList.GetCurSel(), 0);
        (void)id;
    });
}

TEST_F(BatchDialog, InputAreaFollowsTheListAndRemembersFolders)
{
    CBatchProcessDlg dialog;
    const fs::path a = Photo("a.png");
    Photo("b.png");
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        d.SetSort(0);
        EXPECT_FALSE(Enabled(d.ascendingButton));
        d.SetSort(1);
        EXPECT_TRUE(Enabled(d.descendingButton));
        EXPECT_FALSE(Enabled(d.removeAllButton));

        platform::appkit::SetFolderDialogAnswerForTesting((dir / "in").string() + "/");
        Command(d, CBatchProcessDlg::kAddFolder, BN_CLICKED);
        EXPECT_EQ(d.params->last_input_folder, (dir / "in").string());
        EXPECT_EQ(d.inputList.GetCount(), 2);
        EXPECT_EQ(d.statusLine.GetWindowText(), "2 photos, 0 selected");
        EXPECT_TRUE(Enabled(d.removeAllButton));
        EXPECT_FALSE(Enabled(d.removeButton));

        d.inputList.SelectAll();
        EXPECT_EQ(d.statusLine.GetWindowText(), "2 photos, 2 selected");
        Command(d, CBatchProcessDlg::kRemove, BN_CLICKED);
        EXPECT_EQ(d.inputList.GetCount(), 0);

        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{a.string()});
        Command(d, CBatchProcessDlg::kAddFiles, BN_CLICKED);
        EXPECT_EQ(d.params->last_input_folder, (dir / "in").string() + "/");
        EXPECT_EQ(d.inputList.GetCount(), 1);
        platform::appkit::ClearDialogAnswersForTesting();
    });
}

// Six files chosen, some of them no photo the program reads: whatever the list leaves out is
// named in one message with its reason, after Add Folder and after Add Files alike.
TEST_F(BatchDialog, FilesTheListLeavesOutAreNamedWithTheirReason)
{
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_BATCHDLG_FILES_NOT_ADDED"] = "chosen %s, added %s, left out %s";
    texts["IDS_BATCHDLG_FILES_NOT_ADDED_MORE"] = "%s more";
    texts["IDS_FILETHUMBLIST_ALREADY_LISTED"] = "listed already";
    texts["IDS_FILETHUMBLIST_EMPTY_FILE"] = "empty";
    texts["IDS_FILETHUMBLIST_KIND_NOT_READ"] = "kind not read";
    texts["IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED"] = "not identified";
    texts["IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE"] = "no such file";
    texts["IDS_MSG_READ_IMAGE_DATA_ERROR"] = "damaged";
    const fs::path in = dir / "mixed";
    fs::create_directories(in);
    testsupport::WritePhoto(in / "good.jpg", Container::Jpeg, 64, 48);
    testsupport::WritePhoto(in / "whole.tif", Container::Tiff, 64, 48);
    std::vector<std::uint8_t> jpeg = testsupport::ReadBytes(in / "good.jpg");
    jpeg.resize(jpeg.size() / 2);
    testsupport::WriteBytes(in / "truncated.jpg", jpeg);
    std::vector<std::uint8_t> tiff = testsupport::ReadBytes(in / "whole.tif");
    tiff.resize(tiff.size() / 2);
    testsupport::WriteBytes(in / "cut.tif", tiff);
    fs::remove(in / "whole.tif");
    std::ofstream(in / "notes.jpg") << "Shopping list: film, batteries.\n";
    std::ofstream(in / "empty.jpg").close();
    ASSERT_TRUE(testsupport::WriteCmykJpeg((in / "cmyk.jpg").string(), 24, 16));

    CBatchProcessDlg dialog;
    std::vector<std::string> messages;
    dialog.ask = [&](const std::string& text, UINT) {
        messages.push_back(text);
        return std::intptr_t(IDOK);
    };
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        platform::appkit::SetFolderDialogAnswerForTesting(in.string());
        Command(d, CBatchProcessDlg::kAddFolder, BN_CLICKED);
        std::vector<std::string> listed;
        for (const auto* item : d.inputList.Items())
            listed.push_back(item->name);
        std::sort(listed.begin(), listed.end());
        // The truncated JPEG still describes itself (its run reports the damage); the TIFF lost
        // its directory with its second half.
        EXPECT_EQ(listed, (std::vector<std::string>{"good.jpg", "truncated.jpg"}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "chosen 6, added 2, left out 4\n"
                               "\ncmyk.jpg: kind not read"
                               "\ncut.tif: damaged"
                               "\nempty.jpg: empty"
                               "\nnotes.jpg: not identified");

        // Some of them again, one of which went meanwhile: every one is named.
        fs::remove(in / "cut.tif");
        std::vector<std::string> chosen;
        for (const char* name : {"good.jpg", "cut.tif", "cmyk.jpg"})
            chosen.push_back((in / name).string());
        platform::appkit::SetFileDialogAnswerForTesting(chosen);
        Command(d, CBatchProcessDlg::kAddFiles, BN_CLICKED);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], "chosen 3, added 0, left out 3\n"
                               "\ngood.jpg: listed already"
                               "\ncut.tif: no such file"
                               "\ncmyk.jpg: kind not read");

        // Every file taken: no message.
        d.inputList.RemoveAll();
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(in / "good.jpg").string()});
        Command(d, CBatchProcessDlg::kAddFiles, BN_CLICKED);
        EXPECT_EQ(d.inputList.GetCount(), 1);
        EXPECT_EQ(messages.size(), 2u);

        // Twelve left out: ten are named, the rest counted.
        const fs::path empties = dir / "empties";
        fs::create_directories(empties);
        for (int i = 10; i < 22; ++i)
            std::ofstream(empties / ("e" + std::to_string(i) + ".jpg")).close();
        platform::appkit::SetFolderDialogAnswerForTesting(empties.string());
        Command(d, CBatchProcessDlg::kAddFolder, BN_CLICKED);
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[2].rfind("chosen 12, added 0, left out 12\n\ne10.jpg: empty\n", 0), 0u) << messages[2];
        EXPECT_EQ(std::count(messages[2].begin(), messages[2].end(), '\n'), 12);
        EXPECT_TRUE(messages[2].ends_with("\ne19.jpg: empty\n2 more")) << messages[2];
        platform::appkit::ClearDialogAnswersForTesting();
    });
    for (const char* key : {"IDS_BATCHDLG_FILES_NOT_ADDED", "IDS_BATCHDLG_FILES_NOT_ADDED_MORE",
                            "IDS_FILETHUMBLIST_ALREADY_LISTED", "IDS_FILETHUMBLIST_EMPTY_FILE",
                            "IDS_FILETHUMBLIST_KIND_NOT_READ", "IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED",
                            "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE", "IDS_MSG_READ_IMAGE_DATA_ERROR"})
        texts.erase(key);
}

TEST_F(BatchDialog, ProcessedMessagesMarkOnlyTheirPhoto)
{
    CBatchProcessDlg dialog;
    const fs::path photo = Photo("a.png");
    Show<CBatchProcessDlg>(dialog, [&](CBatchProcessDlg& d) {
        ASSERT_EQ(d.inputList.AddFiles({photo.string()}), 1);
        for (const std::string& text : {std::string(), std::string("/nowhere/a.png"), photo.string()})
            d.SendMessage(WM_BATCH_ITEM_PROCESSED, 0, reinterpret_cast<LPARAM>(new std::string(text)));
        EXPECT_EQ(d.SendMessage(WM_BATCH_ITEM_PROCESSED, 0, 0), 0);
        EXPECT_EQ(d.inputList.Items()[0]->removeMark, 1);
        std::uint8_t mask = 0;
        d.params->input_file_type = 4;
        d.UpdateInputFilter();
        d.SendMessage(WM_GETDLGCODE, 0, 0);
        d.SendMessage(WM_BATCH_GET_INPUT_FORMATS, 0, reinterpret_cast<LPARAM>(&mask));
        EXPECT_EQ(mask, 0x08);
    });
}

TEST_F(BatchDialog, EffectSectionNeedsAPresetAndAFolder)
{
    CBatchDlg dialog;
    dialog.params->output.folder = (dir / "out").string();
    CMVQBatchPresets adjustments; // none: only "<None>"
    dialog.adjustmentPresets = &adjustments;
    const fs::path photo = Photo("a.png");
    Show<CBatchDlg>(dialog, [&](CBatchDlg& d) {
        ASSERT_EQ(d.inputList.AddFiles({photo.string()}), 1);
        EXPECT_EQ(d.effectList.GetCount(), 1);
        EXPECT_FALSE(d.CanStart()); // no adjustment preset chosen
        EXPECT_TRUE(Shown(d.effectGroup));
        EXPECT_TRUE(d.copyNoFaceCheck.GetCheck() == BST_CHECKED);
        d.noFaceEdit.SetWindowText("");
        EXPECT_TRUE(d.mvqParams->noFaceDir.empty());
        // The section takes the mode group's place: its group box starts where the mode's does.
        RECT effect{}, mode{};
        platform::GetWindowRect(d.effectGroup.m_hWnd, effect);
        platform::GetWindowRect(d.modeGroup.m_hWnd, mode);
        EXPECT_EQ(effect.top, mode.top);
    });
}

TEST_F(BatchDialog, MissingNoFaceFolderIsCreatedWithItsParentsOnYes)
{
    CBatchDlg dialog;
    // A Desktop that was never made: the folder and the two above it are missing.
    const fs::path none = dir / "home" / "Desktop" / "No Face Detected";
    const fs::path photo = Photo("a.png");
    dialog.mvqParams->noFaceDir = none.string();
    std::vector<std::string> questions;
    dialog.ask = [&](const std::string& text, UINT) {
        questions.push_back(text);
        return std::intptr_t(IDYES);
    };
    std::vector<std::string> shown;
    dialog.showFolder = [&](const std::string& folder) { shown.push_back(folder); };
    FinishARunWithoutAFaceIn(dialog, photo);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(fs::exists(none / "a.png"));
    EXPECT_EQ(shown, (std::vector<std::string>{none.string()}));
}

TEST_F(BatchDialog, NoFaceFolderThatCannotBeMadeSaysWhyAndCopiesNothing)
{
    CBatchDlg dialog;
    // A file where a folder above it should be.
    std::ofstream(dir / "Desktop") << "not a folder";
    const fs::path none = dir / "Desktop" / "No Face Detected";
    const fs::path photo = Photo("a.png");
    dialog.mvqParams->noFaceDir = none.string();
    localization::GetDictionary()["IDS_BATCHDLG_CREATE_FOLDER_FAIL_CHOOSE_ANOTHER"] = "failed (%s)";
    std::vector<std::string> questions;
    dialog.ask = [&](const std::string& text, UINT) {
        questions.push_back(text);
        return std::intptr_t(questions.size() == 1 ? IDYES : IDNO);
    };
    bool shown = false;
    dialog.showFolder = [&](const std::string&) { shown = true; };
    FinishARunWithoutAFaceIn(dialog, photo);
    localization::GetDictionary().erase("IDS_BATCHDLG_CREATE_FOLDER_FAIL_CHOOSE_ANOTHER");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], "failed (" + std::make_error_code(std::errc::not_a_directory).message() + ")");
    EXPECT_FALSE(fs::exists(none));
    EXPECT_FALSE(shown);
}

TEST(BatchLayout, EffectSectionRowsAndTheOverwriteQuestionFollowTheDpi)
{
    struct Case {
        unsigned dpi;
    } cases[] = {{96}, {144}};
    for (const Case& c : cases) {
        UI_METRICS* m = GetUIMetrics(c.dpi, c.dpi);
        ASSERT_NE(m, nullptr);
        const int h = m->controlHeight, margin = m->dialogMargin, t = m->textHeight + m->gap;
        CBatchDlg dialog;
        const RECT mode{10, 100, 10 + m->ScaleX(300), 160};
        const auto s = dialog.ComputeSection(mode, *m, 50, 10);
        EXPECT_EQ(s.label.top, 100 + t) << c.dpi;
        EXPECT_EQ(s.presetList.left, s.label.right + m->gap) << c.dpi;
        EXPECT_EQ(s.copyCheck.top, s.label.top + h) << c.dpi;
        EXPECT_EQ(s.browseButton.right - s.browseButton.left, m->wideButtonWidth) << c.dpi; // at least b
        EXPECT_EQ(s.folderEdit.right, s.browseButton.left - m->gap) << c.dpi;
        EXPECT_EQ(s.showCheck.top, s.label.top + 3 * h) << c.dpi;
        EXPECT_EQ(s.group.bottom - s.group.top, t + 4 * h + margin) << c.dpi;
        EXPECT_EQ(s.bottom, s.group.bottom) << c.dpi;
        const SIZE question = CBatchOverwriteOptionDlg::LayoutSize(*m);
        EXPECT_EQ(question.cx, 25 * h + 2 * margin) << c.dpi;
        EXPECT_EQ(question.cy, 4 * margin + m->textHeight + 13 * h) << c.dpi;
    }
}

} // namespace

namespace {

// Runs the format dialog, lets the script act on it, and presses OK; the dialog's record.
BATCH_FILE_FORMAT RunFormat(const BATCH_FILE_FORMAT& start, const std::function<void(CBatchFileFormatDlg&)>& script)
{
    CBatchFileFormatDlg dialog(start, false, nullptr);
    bool done = false;
    platform::appkit::SetModalIdleHook([&](HWND) {
        if (done)
            return;
        done = true;
        script(dialog);
        dialog.OnOK();
    });
    dialog.DoModal();
    platform::appkit::SetModalIdleHook({});
    return dialog.format;
}

class BatchFileFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ImageProcess::ColorProfile::Initialize();
    }
    static bool Enabled(platform::appkit::CWnd& w) { return platform::IsWindowEnabled(w.m_hWnd); }
};

TEST_F(BatchFileFormat, OkRulesPerFileType)
{
    BATCH_FILE_FORMAT jpeg;
    jpeg.file_type = BATCH_FILE_JPEG;
    jpeg.remove_metadata = 2 | 8;
    jpeg.remove_all_metadata = true;
    const BATCH_FILE_FORMAT j = RunFormat(jpeg, [](CBatchFileFormatDlg& d) {
        EXPECT_FALSE(Enabled(d.removeChecks[0]));
        EXPECT_EQ(d.removeChecks[0].GetCheck(), BST_CHECKED);
        d.removeChecks[3].SetCheck(BST_UNCHECKED);
        d.OnRemoveAllClicked();
        EXPECT_TRUE(Enabled(d.removeChecks[0]));
        d.qualityEdit.SetWindowText("0"); // typed 0 moves the slider to 1
        EXPECT_EQ(d.qualitySlider.value, 1);
        d.SendMessage(WM_COMMAND, CBatchFileFormatDlg::kQualityEdit | (static_cast<WPARAM>(EN_KILLFOCUS) << 16), 0);
        EXPECT_EQ(d.qualityEdit.GetWindowText(), "1");
        EXPECT_FALSE(Enabled(d.bitDepthList));
        d.bitDepthList.SetCurSel(1);
    });
    EXPECT_EQ(j.quality, 1);
    EXPECT_EQ(j.remove_metadata, 2 | 8);
    EXPECT_FALSE(j.remove_all_metadata);
    EXPECT_FALSE(j.sixteenBit); // the bit depth is not JPEG's to choose

    BATCH_FILE_FORMAT bmp;
    bmp.file_type = BATCH_FILE_BMP;
    bmp.sixteenBit = true;
    std::string shown;
    const BATCH_FILE_FORMAT b = RunFormat(bmp, [&](CBatchFileFormatDlg& d) {
        EXPECT_FALSE(Enabled(d.colorSpaceList));
        EXPECT_FALSE(Enabled(d.removeChecks[3]));
        d.colorSpaceList.GetLBText(d.colorSpaceList.GetCurSel(), shown);
    });
    EXPECT_FALSE(b.sixteenBit);
    EXPECT_EQ(b.color_space, shown);
    ASSERT_NE(b.profile, nullptr);

    BATCH_FILE_FORMAT png;
    png.file_type = BATCH_FILE_PNG;
    const BATCH_FILE_FORMAT p = RunFormat(png, [](CBatchFileFormatDlg& d) {
        EXPECT_FALSE(Enabled(d.qualitySlider));
        EXPECT_TRUE(Enabled(d.bitDepthList));
        d.bitDepthList.SetCurSel(1);
    });
    EXPECT_TRUE(p.sixteenBit);

    BATCH_FILE_FORMAT tiff;
    tiff.file_type = BATCH_FILE_TIFF;
    tiff.compression = 0;
    const BATCH_FILE_FORMAT t = RunFormat(tiff, [](CBatchFileFormatDlg& d) {
        EXPECT_TRUE(Enabled(d.compressionList));
        EXPECT_FALSE(d.qualitySlider.GetStyle() & WS_VISIBLE);
        d.compressionList.SetCurSel(1);
    });
    EXPECT_EQ(t.compression, 1);
}

} // namespace
