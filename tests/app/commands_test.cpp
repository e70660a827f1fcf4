// The command dispatcher and the save, help and batch commands on the least main window,
// headless: the astronaut opened through the commands, the steps, the red-eye tool, undo and
// redo, saving over the file and Save As, a copy that leaves the changes unsaved, File > Close
// with its question, and the edge cases as tables.
#include <tinyxml.h>

#include <cstring>
#include <deque>

#include "app/app_dialogs.h"
#include "app_run_fixture.h"
#include "astronaut_fixture.h"
#include "imageview/blemish_tool.h"
#include "imageview/image_wnd.h"
#include "imageview/pair_brush_tool.h"
#include "uiframework/base_wnd.h"
#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "imagefile/image_file.h"
#include "platform/appkit/file_dialog.h"
#include "platform/shell/launch.h"
#include "tests/support/photo_files.h"

namespace {

using namespace apprun;

// The application with its libraries and the face library, the messages and the overwrite
// question answered from a list.
class DocumentApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT flags) override
    {
        messages.push_back(text);
        messageFlags.push_back(flags);
        if (whileAsking && (flags & 0x0F) == CVCTRL::kMbYesNo)
            whileAsking();
        if (replies.empty())
            return CVCTRL::kIdOk;
        const int reply = replies.front();
        replies.pop_front();
        return reply;
    }
    int AskWithCheckBox(const std::string& text, UINT, std::int32_t* flag) override
    {
        questions.push_back(text);
        const auto [answer, tick] = answers.empty() ? std::pair{CVCTRL::kIdNo, false} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (flag && tick)
            *flag = 1;
        return answer;
    }
    std::vector<std::string> messages, questions;
    std::vector<UINT> messageFlags;
    // The answers of the message boxes, then OK; and of the overwrite question, then No.
    std::deque<int> replies;
    std::deque<std::pair<int, bool>> answers;
    // Run while a Yes/No message box is up: answers the file dialog that comes after it.
    std::function<void()> whileAsking;
};

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

class Commands : public AppRun {
protected:
    void TearDown() override
    {
        platform::appkit::ClearDialogAnswersForTesting();
        platform::SetSpawnHookForTesting({});
        SetBatchRunner({});
        SetSaveOptionsRunner({});
        AppRun::TearDown();
    }
    std::unique_ptr<DocumentApp> StartApp()
    {
        auto app = std::make_unique<DocumentApp>();
        app->SetProgramFolder(programFolder());
        EXPECT_TRUE(app->InitInstance());
        return app;
    }
    // The astronaut as "<name>" in the test's folder, opened.
    fs::path OpenAstronaut(DocumentApp& app, const std::string& name = "astronaut.png")
    {
        const fs::path copy = dir / name;
        fs::copy_file(testsupport::PhotoFixture("astronaut.png"), copy, fs::copy_options::overwrite_existing);
        // The fixtures may be read-only; the copy is the user's own, writable photo.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_TRUE(app.OpenImage(copy.string(), false));
        return copy;
    }
    // A make-over slider moved, as the panels do it: the document is modified.
    static void Retouch(DocumentApp& app)
    {
        ASSERT_EQ(app.GoToStep(3), 3);
        app.m_makeover.values.smoothing = 60;
        app.PushHistory(0);
        ASSERT_EQ(app.m_modified, 1);
    }
    static std::string Caption(DocumentApp& app) { return platform::GetWindowText(app.GetMainHwnd()); }
};

TEST_F(Commands, TheAstronautGoesThroughTheStepsAndIsSavedOverItsFile)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app);
    ASSERT_EQ(app->m_step, 2) << "the face was found and its points are shown";
    ASSERT_EQ(app->m_faces.GetCount(), 1);

    app->OnAppCommand(207);
    EXPECT_EQ(app->m_step, 3);
    EXPECT_TRUE(app->GetStepImage(2)->IsValid());

    // Red eye: a zero amount becomes 100 with one snapshot; a set amount stays.
    const auto history = [&] { return app->GetCurrentFaceData()->makeoverHistory.GetCount(); };
    const auto before = history();
    app->OnAppCommand(212);
    EXPECT_EQ(app->m_makeover.values.redeye_darken, 100);
    EXPECT_EQ(history(), before + 1);
    EXPECT_TRUE(app->IsToggleOn(212));
    app->OnAppCommand(212);
    EXPECT_FALSE(app->IsToggleOn(212));
    app->m_makeover.values.redeye_darken = 40;
    app->OnAppCommand(212);
    EXPECT_EQ(app->m_makeover.values.redeye_darken, 40);
    EXPECT_EQ(history(), before + 1);
    EXPECT_EQ(app->m_modified, 1) << "a tool command marks the document";

    // Undo brings the amount before the snapshot back, redo the snapshot's.
    app->OnAppCommand(200);
    EXPECT_EQ(app->m_makeover.values.redeye_darken, 0);
    app->OnAppCommand(201);
    EXPECT_EQ(app->m_makeover.values.redeye_darken, 100);

    app->OnAppCommand(208);
    EXPECT_EQ(app->m_step, 4);
    EXPECT_FALSE(app->IsToggleOn(212)) << "leaving the step switches the tools off";

    // The first save asks; No keeps the file, Yes with the box ticked writes it. The astronaut's
    // file holds a text chunk, which a PNG is saved without: the question names that loss and
    // has its own "Don't ask me again", which the plain question's, ticked before, does not tick.
    const auto original = fs::file_size(photo);
    const auto written = fs::last_write_time(photo);
    app->m_dontAskOverwrite = 1;
    app->answers = {{CVCTRL::kIdNo, false}};
    app->OnAppCommand(102);
    ASSERT_EQ(app->questions.size(), 1u);
    EXPECT_EQ(app->questions[0], localization::FormatText(Text("IDS_MSG_SAVE_OVER").c_str(),
                                                          {"astronaut.png", Text("IDS_MSG_SAVE_OVER_PNG_METADATA")}));
    EXPECT_EQ(fs::last_write_time(photo), written);
    EXPECT_EQ(app->m_modified, 1);
    app->m_dontAskOverwrite = 0;
    app->answers = {{CVCTRL::kIdYes, true}};
    app->OnAppCommand(102);
    EXPECT_EQ(app->questions.size(), 2u);
    EXPECT_EQ(app->m_modified, 0);
    EXPECT_EQ(app->m_savedOnce, 1);
    EXPECT_EQ(app->m_dontAskPngMetadataLoss, 1);
    EXPECT_EQ(app->m_dontAskOverwrite, 0) << "the plain question's box is its own";
    EXPECT_NE(fs::file_size(photo), original) << "the retouched photo replaced the file";
    EXPECT_TRUE(app->messages.empty());

    app->OnAppCommand(109);
    EXPECT_EQ(app->ExitInstance() & 0xFF, 0) << "a close request ends a run of its own in order";
}

TEST_F(Commands, SaveAsProposesTheNameAndTheDocumentTakesTheNewFileUnlessACopy)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    struct Name {
        const char* path;
        const char* prefix;
        const char* suffix;
        const char* proposed;
    };
    const Name names[] = {
        {"/photos/img.001.jpg", "a", "b", "a-img.001-b"},
        {"/photos/.hidden", "", "", ".hidden"},
        {"/photos/plain", "", "s", "plain-s"},
        {"", "", "", ""},
    };
    for (const Name& n : names)
        EXPECT_EQ(CMVMorvaneApp::ProposeSaveName(n.path, n.prefix, n.suffix), n.proposed) << n.path;

    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app, "portrait.ppm.png");
    ASSERT_GE(app->m_step, 1);
    struct Case {
        const char* name;
        int answer;
        const char* file;
        bool takesFile;
    };
    const Case cases[] = {
        {"as a copy", kSaveOptionsSaveCopy, "copy.tif", false},
        {"save", kSaveOptionsSave, "new.png", true},
    };
    for (const Case& c : cases) {
        const std::string before = app->m_fileData.path;
        SetSaveOptionsRunner([&](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
            options.container = std::string(c.file).ends_with(".tif") ? GUID_ContainerFormatTiff : GUID_ContainerFormatPng;
            options.prefix = "pre";
            return c.answer;
        });
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(dir / c.file).string()});
        app->OnAppCommand(103);
        const auto request = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(request) << c.name;
        EXPECT_NE(request->fileName.find("pre-portrait.ppm"), std::string::npos) << c.name << ": " << request->fileName;
        EXPECT_TRUE(fs::exists(dir / c.file)) << c.name;
        EXPECT_EQ(app->m_fileData.path, c.takesFile ? (dir / c.file).string() : before) << c.name;
        EXPECT_EQ(app->m_saveOptions.prefix, "pre") << c.name;
    }
    EXPECT_TRUE(app->m_fileData.containerFormat == GUID_ContainerFormatPng);
    EXPECT_EQ(app->m_documentName, "new");
    app->ExitInstance();
}

// A copy is no save of the document: the retouch stays unsaved, so closing still asks; a Save
// then clears it.
TEST_F(Commands, ASaveAsCopyKeepsTheChangesUnsavedAndTheCloseRequestAsks)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app, "portrait.png");
    Retouch(*app);
    const std::vector<std::uint8_t> original = testsupport::ReadBytes(photo);
    SetSaveOptionsRunner([](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
        options.container = GUID_ContainerFormatJpeg;
        options.width = options.height = 200;
        return kSaveOptionsSaveCopy;
    });
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(dir / "small.jpg").string()});
    app->OnAppCommand(103);
    ASSERT_TRUE(fs::is_regular_file(dir / "small.jpg"));
    EXPECT_EQ(app->m_modified, 1);
    EXPECT_TRUE(Caption(*app).ends_with(" - portrait.png*")) << Caption(*app);
    EXPECT_EQ(app->m_fileData.path, photo.string());
    EXPECT_EQ(testsupport::ReadBytes(photo), original);

    // The close request asks; Cancel keeps the photo and its changes.
    app->messages.clear();
    app->replies = {CVCTRL::kIdCancel};
    EXPECT_FALSE(app->AskToSaveChanges());
    EXPECT_EQ(app->messages, std::vector<std::string>{Text("IDS_MSG_UNSAVE_WARNING")});
    EXPECT_EQ(app->m_modified, 1);
    EXPECT_EQ(app->m_step, 3);

    // A Save writes the retouch over the photo and clears the flag: nothing left to ask.
    app->answers = {{CVCTRL::kIdYes, false}};
    app->OnAppCommand(102);
    EXPECT_EQ(app->m_modified, 0);
    EXPECT_TRUE(Caption(*app).ends_with(" - portrait.png")) << Caption(*app);
    EXPECT_NE(testsupport::ReadBytes(photo), original);
    app->messages.clear();
    EXPECT_TRUE(app->AskToSaveChanges());
    EXPECT_TRUE(app->messages.empty());
    app->ExitInstance();
}

// File > Close asks what opening another photo asks, with the same outcomes.
TEST_F(Commands, FileCloseAsksAboutUnsavedChangesAndKeepsThePhotoUnlessLetGo)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    enum class Save { none, written, declined, fails };
    struct Case {
        const char* what;
        bool retouched;
        int answer;
        Save save;
        bool closes;
    };
    const Case cases[] = {
        {"no changes: closed, nothing asked", false, CVCTRL::kIdCancel, Save::none, true},
        {"Cancel keeps everything", true, CVCTRL::kIdCancel, Save::none, false},
        {"No closes without saving", true, CVCTRL::kIdNo, Save::none, true},
        {"Yes saves, then closes", true, CVCTRL::kIdYes, Save::written, true},
        {"Yes, and the save is declined: nothing closes", true, CVCTRL::kIdYes, Save::declined, false},
        {"Yes, and the save fails: nothing closes", true, CVCTRL::kIdYes, Save::fails, false},
    };
    auto app = StartApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path photo = OpenAstronaut(*app, "portrait.png");
        ASSERT_GE(app->m_step, 1);
        if (c.retouched)
            Retouch(*app);
        const std::vector<std::uint8_t> original = testsupport::ReadBytes(photo);
        // The overwrite question of the first Save: Yes writes, No declines.
        app->answers = {{c.save == Save::declined ? CVCTRL::kIdNo : CVCTRL::kIdYes, false}};
        if (c.save == Save::fails) {
            // The photo's name now names a folder: nothing can be written there.
            fs::remove(photo);
            fs::create_directory(photo);
        }
        app->messages.clear();
        app->replies = {c.answer};

        app->OnAppCommand(104);
        const std::vector<std::string> unsaved{Text("IDS_MSG_UNSAVE_WARNING")};
        if (!c.retouched)
            EXPECT_TRUE(app->messages.empty());
        else if (c.save == Save::fails)
            EXPECT_EQ(app->messages.size(), 2u) << "the question, then the save's error";
        else
            EXPECT_EQ(app->messages, unsaved);
        if (!app->messages.empty()) {
            EXPECT_EQ(app->messages[0], unsaved[0]);
        }
        EXPECT_EQ(app->m_step == 0, c.closes);
        EXPECT_EQ(app->m_modified, c.retouched && !c.closes ? 1 : 0);
        if (c.save == Save::fails) {
            EXPECT_TRUE(fs::is_directory(photo));
            fs::remove(photo);
        } else if (c.save == Save::written) {
            EXPECT_NE(testsupport::ReadBytes(photo), original) << "the retouch was written";
        } else {
            EXPECT_EQ(testsupport::ReadBytes(photo), original);
        }
        // What was kept open is let go for the next case.
        app->replies = {CVCTRL::kIdNo};
        app->OnAppCommand(104);
        ASSERT_EQ(app->m_step, 0);
    }
    app->ExitInstance();
}

TEST_F(Commands, SaveNeverWritesOverAFileThatHoldsMoreThanThePicture)
{
    using platform::codecs::Container;
    const auto halfClear = [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x < 32 ? 0 : 255); };
    const auto opaque = [](std::uint32_t, std::uint32_t) { return std::uint8_t{255}; };
    struct Case {
        const char* file;
        std::function<void(const fs::path&)> write;
        std::string why; // the notice; empty: the file may be written over
    };
    auto app = StartApp(); // with the program's texts
    // More than one thing held: the notice names each, as the question of writing over does.
    const std::string pagesAndTransparency = localization::FormatText(
        Text("IDS_MSG_SAVE_AS_LOSSES").c_str(),
        {localization::FormatText(Text("IDS_MSG_SAVE_OVER_OTHER_PAGES").c_str(), {"3"}) + "\n" +
         Text("IDS_MSG_SAVE_OVER_TRANSPARENCY")});
    const Case cases[] = {
        {"scan.tif", [](const fs::path& p) { testsupport::WriteTiffPages(p, 2, 64, 48); }, Text("IDS_MSG_SAVE_AS_OTHER_PAGES")},
        {"cutout.tif", [&](const fs::path& p) { testsupport::WriteAlphaPhoto(p, Container::Tiff, 64, 48, halfClear); },
         Text("IDS_MSG_SAVE_AS_TRANSPARENCY")},
        {"cutout.png", [&](const fs::path& p) { testsupport::WriteAlphaPhoto(p, Container::Png, 64, 48, halfClear); },
         Text("IDS_MSG_SAVE_AS_TRANSPARENCY")},
        {"layers.tif", [&](const fs::path& p) { testsupport::WriteTiffPages(p, 3, 64, 48, halfClear); },
         pagesAndTransparency},
        {"opaque.png", [&](const fs::path& p) { testsupport::WriteAlphaPhoto(p, Container::Png, 64, 48, opaque); }, ""},
        {"page.tif", [](const fs::path& p) { testsupport::WriteTiffPages(p, 1, 64, 48); }, ""},
    };
    SetSaveOptionsRunner([](HWND, CVCTRL::SAVE_OPTIONS&, std::string&) { return kSaveOptionsSave; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path photo = dir / c.file;
        c.write(photo);
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(photo);
        ASSERT_TRUE(app->OpenImage(photo.string(), false));
        app->messages.clear();
        app->questions.clear();
        app->answers = {{CVCTRL::kIdYes, false}};
        platform::appkit::ClearDialogAnswersForTesting();
        const fs::path copy = dir / (photo.stem().string() + "-retouched");
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{copy.string()});

        app->OnAppCommand(102);
        if (c.why.empty()) {
            EXPECT_EQ(app->questions.size(), 1u) << "the usual question";
            EXPECT_NE(testsupport::ReadBytes(photo), before);
            EXPECT_FALSE(platform::appkit::LastFileDialogRequestForTesting());
            continue;
        }
        EXPECT_EQ(testsupport::ReadBytes(photo), before) << "the file keeps its bytes";
        EXPECT_TRUE(app->questions.empty()) << "no question about replacing it";
        EXPECT_EQ(app->messages, std::vector<std::string>{c.why});
        ASSERT_TRUE(platform::appkit::LastFileDialogRequestForTesting()) << "Save As was asked instead";
        const fs::path written = copy.string() + ".jpg"; // the default kind, JPEG
        EXPECT_TRUE(fs::is_regular_file(written));
        EXPECT_EQ(app->m_fileData.path, written.string());

        // The new file holds what was written, so the next Save writes over it.
        const auto saved = fs::last_write_time(written);
        app->messages.clear();
        app->OnAppCommand(102);
        EXPECT_TRUE(app->messages.empty());
        EXPECT_EQ(testsupport::ReadBytes(photo), before);
        EXPECT_GE(fs::last_write_time(written), saved);
    }
    app->ExitInstance();
}

// The photo's own file picked as the new file anyway: the question says what the file would
// lose, with No as the default. No writes nothing and goes back to the file dialog (cancelled
// here, then the options dialog), the changes stay unsaved; Yes writes over the file as asked.
// Save sent there proposes a name not taken beside the photo, wherever the last save went.
TEST_F(Commands, ThePhotosOwnFileAsTheNewFileIsWrittenOnlyAfterTheQuestionOfWhatItLoses)
{
    using platform::codecs::Container;
    const auto pages = [](int count) {
        return [count](const fs::path& p) { testsupport::WriteTiffPages(p, count, 64, 48); };
    };
    const auto withAlpha = [](bool clear) {
        return [clear](const fs::path& p) {
            testsupport::WriteAlphaPhoto(p, Container::Png, 64, 48, [clear](std::uint32_t x, std::uint32_t) {
                return static_cast<std::uint8_t>(clear && x < 32 ? 0 : 255);
            });
        };
    };
    // A text chunk put in before the file's end (IEND).
    const auto withText = [](std::function<void(const fs::path&)> write) {
        return [write](const fs::path& p) {
            write(p);
            std::vector<std::uint8_t> png = testsupport::ReadBytes(p);
            const std::string body = std::string("tEXtComment") + '\0' + "scanned";
            std::uint32_t crc = 0xFFFFFFFFu;
            for (const char c : body) {
                crc ^= static_cast<std::uint8_t>(c);
                for (int k = 0; k < 8; ++k)
                    crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
            }
            crc = ~crc;
            const auto big = [](std::uint32_t n) {
                return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                                   static_cast<char>(n)};
            };
            const std::string chunk = big(static_cast<std::uint32_t>(body.size() - 4)) + body + big(crc);
            png.insert(png.end() - 12, chunk.begin(), chunk.end());
            testsupport::WriteBytes(p, png);
        };
    };
    const auto layers = [](const fs::path& p) {
        testsupport::WriteTiffPages(p, 3, 64, 48,
                                    [](std::uint32_t x, std::uint32_t) { return std::uint8_t(x < 32 ? 0 : 255); });
    };
    struct Case {
        const char* file;
        std::function<void(const fs::path&)> write;
        bool turnedInBrowser;
        GUID container;
        UINT command;                  // 102 Save, 103 Save As
        const char* taken;             // already beside the photo, or null
        const char* proposed;          // the file dialog's proposal
        std::vector<std::string> says; // in the question
    };
    const Case cases[] = {
        {"scan.tif", pages(3), false, GUID_ContainerFormatTiff, 102, nullptr, "scan-1.tif",
         {"\"scan.tif\"", "its pages 2 to 3 would be lost"}},
        {"pair.tif", pages(2), false, GUID_ContainerFormatTiff, 102, "pair-1.tif", "pair-2.tif",
         {"\"pair.tif\"", "its second page would be lost"}},
        {"cutout.png", withAlpha(true), false, GUID_ContainerFormatPng, 102, "cutout-1.png", "cutout-2.png",
         {"\"cutout.png\"", "the file's transparent areas opaque"}},
        {"turned.png", withAlpha(false), true, GUID_ContainerFormatPng, 102, nullptr, "turned-1.png",
         {"\"turned.png\"", "made to the file in the photo browser"}},
        {"clear.png", withAlpha(true), false, GUID_ContainerFormatPng, 103, nullptr, "clear.png",
         {"\"clear.png\"", "the file's transparent areas opaque"}},
        // More than one loss: each is named.
        {"layers.tif", layers, false, GUID_ContainerFormatTiff, 102, nullptr, "layers-1.tif",
         {"\"layers.tif\"", "its pages 2 to 3 would be lost", "the file's transparent areas opaque"}},
        {"cut-turned.png", withAlpha(true), true, GUID_ContainerFormatPng, 102, nullptr, "cut-turned-1.png",
         {"the file's transparent areas opaque", "made to the file in the photo browser"}},
        {"all.tif", layers, true, GUID_ContainerFormatTiff, 103, nullptr, "all.tif",
         {"its pages 2 to 3 would be lost", "the file's transparent areas opaque",
          "made to the file in the photo browser"}},
        // A PNG's metadata chunks, which the save does not write.
        {"noted.png", withText(withAlpha(false)), false, GUID_ContainerFormatPng, 103, nullptr, "noted.png",
         {"\"noted.png\"", "(its XMP, EXIF or text chunks)"}},
        {"cut-noted.png", withText(withAlpha(true)), false, GUID_ContainerFormatPng, 102, nullptr, "cut-noted-1.png",
         {"the file's transparent areas opaque", "(its XMP, EXIF or text chunks)"}},
    };
    auto app = StartApp();
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path photo = dir / c.file;
        c.write(photo);
        if (c.taken)
            WriteText(dir / c.taken, "taken");
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(photo);
        ASSERT_TRUE(app->OpenImage(photo.string(), false));
        if (c.turnedInBrowser)
            app->OnFilesChanged({photo.string()}, false);
        app->SetModified();
        app->m_lastSaveFolder = elsewhere.string();
        int optionsShown = 0;
        SetSaveOptionsRunner([&](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
            options.container = c.container;
            return ++optionsShown == 1 ? kSaveOptionsSave : CVCTRL::kIdCancel;
        });

        // No: back to the file dialog, which is cancelled this time.
        app->messages.clear();
        app->messageFlags.clear();
        app->replies = {CVCTRL::kIdOk, CVCTRL::kIdNo};
        if (c.command == 103)
            app->replies.pop_front(); // Save As itself shows no notice
        app->whileAsking = [] { platform::appkit::SetFileDialogAnswerForTesting(std::nullopt); };
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{photo.string()});
        app->OnAppCommand(c.command);
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->fileName, c.proposed);
        EXPECT_EQ(asked->initialFolder, c.command == 102 ? dir.path() : elsewhere);
        ASSERT_EQ(app->messages.size(), c.command == 102 ? 2u : 1u);
        const std::string& question = app->messages.back();
        for (const std::string& part : c.says)
            EXPECT_NE(question.find(part), std::string::npos) << question;
        EXPECT_EQ(app->messageFlags.back() & 0x0F, CVCTRL::kMbYesNo);
        EXPECT_EQ(app->messageFlags.back() & 0xF00, CVCTRL::kMbDefButton2) << "No is the default";
        EXPECT_EQ(optionsShown, 2) << "the file dialog came back, and its Cancel brought the options";
        EXPECT_EQ(testsupport::ReadBytes(photo), before) << "No wrote nothing";
        EXPECT_EQ(app->m_modified, 1);
        EXPECT_TRUE(Caption(*app).ends_with(std::string(" - ") + c.file + "*")) << Caption(*app);
        if (c.taken) {
            const std::string kept = "taken";
            EXPECT_EQ(testsupport::ReadBytes(dir / c.taken), std::vector<std::uint8_t>(kept.begin(), kept.end()));
        }

        // Yes: written over, as asked; read again, the file holds the one opaque picture.
        optionsShown = 0;
        app->replies = {CVCTRL::kIdOk, CVCTRL::kIdYes};
        if (c.command == 103)
            app->replies.pop_front();
        app->whileAsking = {};
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{photo.string()});
        app->OnAppCommand(c.command);
        EXPECT_NE(testsupport::ReadBytes(photo), before);
        EXPECT_EQ(app->m_modified, 0);
        EXPECT_TRUE(Caption(*app).ends_with(std::string(" - ") + c.file)) << Caption(*app);
        EXPECT_EQ(app->m_fileData.path, photo.string());
        ASSERT_TRUE(app->OpenImage(photo.string(), false));
        EXPECT_EQ(app->m_fileData.holdsMore, 0u);
        EXPECT_FALSE(app->m_fileData.metadata.pngMetadataChunks);
    }
    app->ExitInstance();
}

TEST_F(Commands, SaveAsStartsInTheSaveFolderOrThePhotosAndWritesTheKindsExtension)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    // The program runs in a folder of its own, which no dialog may start in.
    fs::create_directories(dir / "running");
    fs::current_path(dir / "running");
    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app, "portrait_hat.png");
    fs::create_directories(dir / "saved");
    struct Case {
        const char* what;
        std::string lastSaveFolder;
        GUID container;
        std::string typed;
        fs::path start;
        std::string written;
    };
    const Case cases[] = {
        {"first Save As: the photo's folder, and a bare name gets the kind's extension", "",
         GUID_ContainerFormatJpeg, "portrait_hat", dir.path(), "portrait_hat.jpg"},
        {"a last save folder", (dir / "saved").string(), GUID_ContainerFormatTiff, "hat", dir / "saved", "hat.tif"},
        {"a last save folder that is gone", (dir / "gone").string(), GUID_ContainerFormatPng, "hat.PNG", dir.path(), "hat.PNG"},
        {"another kind's extension is kept and the kind's added", "", GUID_ContainerFormatJpeg, "hat.png",
         dir.path(), "hat.png.jpg"},
    };
    for (const Case& c : cases) {
        app->m_lastSaveFolder = c.lastSaveFolder;
        SetSaveOptionsRunner([&](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
            options.container = c.container;
            return kSaveOptionsSaveCopy;
        });
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(c.start / c.typed).string()});
        app->OnAppCommand(103);
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(asked) << c.what;
        EXPECT_EQ(asked->initialFolder, c.start) << c.what;
        EXPECT_EQ(asked->fileName.rfind("portrait_hat.", 0), 0u) << c.what << ": " << asked->fileName;
        EXPECT_TRUE(fs::is_regular_file(c.start / c.written)) << c.what;
    }
    EXPECT_TRUE(fs::is_empty(dir / "running")) << "nothing was written where the program runs";
    EXPECT_FALSE(fs::exists(dir / "portrait_hat")) << "no file without an extension";
    EXPECT_TRUE(fs::exists(photo));
    app->ExitInstance();
}

// Ctrl+S after the photo's whole folder was moved away: the question says the folder is gone,
// not the file alone, and offers Save As (Yes, the default), which starts in the nearest
// folder that still exists; No writes nothing anywhere, and the folder is never made again.
TEST_F(Commands, SaveAfterThePhotosFolderIsGoneOffersSaveAs)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    fs::create_directories(dir / "shoot");
    fs::create_directories(dir / "elsewhere");
    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app, "shoot/portrait.png");
    app->SetModified();
    fs::rename(dir / "shoot", dir / "moved");
    SetSaveOptionsRunner([](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
        options.container = GUID_ContainerFormatPng;
        return kSaveOptionsSave;
    });
    const std::string question =
        localization::FormatText(Text("IDS_MSG_SAVE_FOLDER_GONE").c_str(), {(dir / "shoot").string()});
    const fs::path saved = dir / "elsewhere" / "portrait.png";
    for (const int reply : {CVCTRL::kIdNo, CVCTRL::kIdYes}) {
        SCOPED_TRACE(reply);
        platform::appkit::ClearDialogAnswersForTesting();
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{saved.string()});
        app->messages.clear();
        app->messageFlags.clear();
        app->replies = {reply};
        app->OnAppCommand(102);
        ASSERT_EQ(app->messages, std::vector<std::string>{question});
        EXPECT_EQ(app->messageFlags[0] & 0x0F, CVCTRL::kMbYesNo);
        EXPECT_EQ(app->messageFlags[0] & 0xF00, 0u) << "Yes, Save As, is the default";
        EXPECT_FALSE(fs::exists(dir / "shoot")) << "the folder is not made again";
        EXPECT_EQ(fs::exists(saved), reply == CVCTRL::kIdYes);
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        EXPECT_EQ(asked.has_value(), reply == CVCTRL::kIdYes);
        if (asked) {
            EXPECT_EQ(asked->initialFolder, dir.path()) << "the folder the photo's folder was in";
        }
        EXPECT_EQ(app->m_modified, reply == CVCTRL::kIdYes ? 0 : 1);
    }
    EXPECT_EQ(app->m_fileData.path, saved.string()) << "the photo is the file Save As wrote";
    EXPECT_TRUE(fs::exists(dir / "moved" / "portrait.png"));
    app->ExitInstance();
}

// A folder named in bytes that are not UTF-8 (Latin-1, say) is where Save As starts for a photo
// opened from it, its bytes kept: first as the photo's folder, then as the last save folder.
TEST_F(Commands, SaveAsStartsInThePhotosFolderWhoseNameIsNotUtf8)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const fs::path latin1 = dir / "\xe9t\xe9";
    fs::create_directories(latin1);
    auto app = StartApp();
    const fs::path photo = OpenAstronaut(*app, "\xe9t\xe9/portrait.png");
    SetSaveOptionsRunner([](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
        options.container = GUID_ContainerFormatJpeg;
        return kSaveOptionsSaveCopy;
    });
    for (const char* typed : {"first", "second"}) {
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(latin1 / typed).string()});
        app->OnAppCommand(103);
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(asked) << typed;
        EXPECT_EQ(asked->initialFolder.string(), latin1.string()) << typed;
        EXPECT_EQ(asked->fileName, "portrait.jpg") << typed;
        EXPECT_TRUE(fs::is_regular_file(latin1 / (std::string(typed) + ".jpg"))) << typed;
        EXPECT_EQ(app->m_lastSaveFolder, latin1.string()) << typed;
    }
    EXPECT_TRUE(fs::exists(photo));
    app->ExitInstance();
}

TEST_F(Commands, DispatcherEdgeCases)
{
    auto app = StartApp();
    std::vector<std::vector<std::string>> started;
    platform::SetSpawnHookForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    for (int i = 0; i < 7; ++i)
        app->AddToRecentFileList("/gone/photo" + std::to_string(i) + ".jpg");

    struct Case {
        const char* name;
        std::function<void()> setUp;
        UINT command;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a recent entry opens that entry", [] {}, 1105,
         [&] {
             ASSERT_EQ(app->messages.size(), 1u);
             EXPECT_EQ(app->GetRecentFiles()[5], "/gone/photo1.jpg");
         }},
        {"a recent entry beyond the list", [] {}, 1119, [&] { EXPECT_TRUE(app->messages.empty()); }},
        {"OK of a filter run sets the exit code first", [] {}, 108, [&] { EXPECT_EQ(app->m_exitCode, 0); }},
        {"previous step in step 1 of a filter run", [&] { app->m_step = 1; app->m_filterMode = 2; }, 209,
         [&] { EXPECT_EQ(app->m_step, 1); }},
        {"next step from a key in step 1", [&] { app->m_step = 1; app->m_translatingAccelerator = 1; }, 210,
         [&] { EXPECT_EQ(app->m_step, 1); }},
        {"help without a local page", [] {}, 400,
         [&] {
             ASSERT_EQ(started.size(), 1u);
             EXPECT_EQ(started[0][0], "xdg-open");
             EXPECT_NE(started[0][1].find("?page=help"), std::string::npos) << started[0][1];
         }},
    };
    for (const Case& c : cases) {
        app->messages.clear();
        started.clear();
        c.setUp();
        app->OnAppCommand(c.command);
        SCOPED_TRACE(c.name);
        c.check();
        app->m_step = 0;
        app->m_filterMode = 0;
        app->m_translatingAccelerator = 0;
    }

    // Help: the local pages by topic, the online help with the topic passed on.
    fs::create_directories(programFolder() / "help");
    WriteText(programFolder() / "help" / "index.html", "x");
    WriteText(programFolder() / "help" / "adjust-skin-mask.html", "x");
    started.clear();
    app->ShowHelp("skin_mask");
    app->ShowHelp("skin_maskx");
    fs::remove_all(programFolder() / "help");
    app->ShowHelp("skin mask&x");
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0][1], (programFolder() / "help" / "adjust-skin-mask.html").string());
    EXPECT_EQ(started[1][1], (programFolder() / "help" / "index.html").string());
    EXPECT_NE(started[2][1].find("&help_content=skin%20mask%26x"), std::string::npos) << started[2][1];
    app->ExitInstance();
}

TEST_F(Commands, TheBatchCommandWritesTheSettingsWhateverTheDialogAnswers)
{
    WriteText(dataFolder() / "batch.xml", "<batch_settings mode=\"2\"><output>here</output></batch_settings>");
    auto app = StartApp();
    app->OnAppCommand(105);
    auto written = LoadXmlRootElement(dataFolder() / "batch.xml");
    ASSERT_TRUE(written);
    EXPECT_STREQ(written->Value(), "batch_settings");
    EXPECT_STREQ(written->Attribute("mode"), "2") << "the least dialog keeps what it was given";
    std::string text;
    EXPECT_TRUE(GetXmlElementText(text, written->FirstChildElement("output")));
    EXPECT_EQ(text, "here");

    std::vector<std::string> given;
    SetBatchRunner([&](HWND, const std::vector<std::string>& files, const TiXmlElement* loaded, TiXmlElement& out) {
        given = files;
        EXPECT_TRUE(loaded && loaded->FirstChildElement("output"));
        out.SetAttribute("mode", "3");
        return 2;
    });
    const std::vector<std::string> files{"/a b.jpg"};
    app->RunBatch(&files);
    EXPECT_EQ(given, files);
    written = LoadXmlRootElement(dataFolder() / "batch.xml");
    ASSERT_TRUE(written);
    EXPECT_STREQ(written->Attribute("mode"), "3");
    app->ExitInstance();
}

} // namespace

namespace {

// The least main window with an image view: it hands the view the document's images, answers
// the view's preview requests with the application's preview, and hands its menu commands on.
class ViewMainWindow : public CVCTRL::CBaseWnd, public IMainWindow {
public:
    platform::appkit::CWnd* GetWnd() override { return this; }
    bool CreateMainWnd(const RECT&, const std::string& title, HWND owner) override
    {
        return CreateWnd(WS_VISIBLE, {0, 0, 840, 640}, title, owner, 0) &&
               view.Create({10, 10, 810, 610}, m_hWnd, 7);
    }
    void SetEmpty(bool) override {}
    void UpdateButtons() override {}
    void FitThumbsToFaceCount() override {}
    int GetDisplayLayout() override { return 0; }
    void SetDisplayLayout(int) override {}
    bool HasZoomableView() override { return true; }
    void SetViewZoom(int) override {}
    void ZoomViewStep(bool) override {}
    CVCTRL::CImageWnd* GetAfterView() override { return &view; }
    CVCTRL::CImageWnd* GetBeforeView() override { return nullptr; }
    bool SetImages(CImageDataInfo* display, const CImageDataInfo* previewSource, const CImageDataInfo* before,
                   const CImageDataInfo* mask) override
    {
        return view.SetImage(display, previewSource, before, mask);
    }
    void ClearImages() override { view.ClearImage(false); }
    void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc function) override { view.m_previewCallback = function; }
    ~ViewMainWindow() override
    {
        view.DestroyWindow();
        DestroyWindow();
    }

    CVCTRL::CImageWnd view;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header->code == CVCTRL::kNotifyImgWndPreview) {
                const auto* r = reinterpret_cast<const CVCTRL::NMIMGWND_PREVIEW*>(lParam);
                CMVMorvaneApp::RenderViewRegion(r->view, r->destination, r->source, r->scale, r->x, r->y,
                                                r->fullSource);
                return 0;
            }
        }
        if (message == WM_COMMAND && LOWORD(wParam) >= 100 && lParam == 0)
            if (CMVMorvaneApp* app = GetMorvaneApp())
                app->OnAppCommand(LOWORD(wParam));
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }
};

std::int64_t MaskDifference(const CSelectedRegion& a, const CSelectedRegion& b)
{
    if (!a.IsValid() || !b.IsValid() || a.mask.width != b.mask.width || a.mask.height != b.mask.height)
        return -1;
    std::int64_t count = 0;
    for (int y = 0; y < a.mask.height; ++y)
        count += std::memcmp(a.mask.GetPixelPtr(0, y), b.mask.GetPixelPtr(0, y), std::size_t(a.mask.width) * 2) != 0;
    return count;
}

TEST_F(Commands, BlemishAndSkinMaskToolsOnTheViewHealAndUndoTheirMasks)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<ViewMainWindow>(); });
    auto app = StartApp();
    OpenAstronaut(*app);
    ASSERT_EQ(app->m_step, 2);
    app->OnAppCommand(207);
    ASSERT_EQ(app->m_step, 3);
    CVCTRL::CImageWnd* view = app->GetMainWindow()->GetAfterView();
    ASSERT_TRUE(view && view->HasImage());

    // Blemish: on shows the working copy, a click adds a spot, off heals step image 1.
    app->OnAppCommand(211);
    ASSERT_TRUE(app->IsToggleOn(211));
    EXPECT_TRUE(app->m_blemishImage.IsValid());
    EXPECT_EQ(view->m_image, &app->m_blemishImage);
    const POINT centre{view->m_originX + view->m_visibleWidth / 2, view->m_originY + view->m_visibleHeight / 3};
    app->m_blemishTool->OnLClick(0, centre);
    ASSERT_EQ(app->m_blemishTool->m_blemishes.size(), 1u);
    app->OnAppCommand(211);
    EXPECT_FALSE(app->IsToggleOn(211));
    EXPECT_FALSE(app->m_blemishImage.IsValid());
    ASSERT_TRUE(app->GetStepImage(1)->IsValid()) << "the spot was healed";
    EXPECT_FALSE(apptest::Differences(*app->GetStepImage(1), *app->GetStepImage(0)).empty());

    // Skin-mask brush: soften, then undo twice: the unsoftened mask, then the softened again.
    app->OnAppCommand(213);
    ASSERT_TRUE(app->IsToggleOn(213));
    auto& canvas = app->m_pairBrush->m_currentCanvas->canvas;
    CSelectedRegion original;
    original.CopyFrom(canvas);
    app->OnAppCommand(1120);
    CSelectedRegion softened;
    softened.CopyFrom(canvas);
    EXPECT_GT(MaskDifference(softened, original), 0) << "softening changed the mask";
    app->OnAppCommand(200);
    EXPECT_EQ(MaskDifference(canvas, original), 0);
    app->OnAppCommand(200);
    EXPECT_EQ(MaskDifference(canvas, softened), 0);
    EXPECT_EQ(app->m_skinMaskRegion.IsValid(), true) << "the brush still edits the face's copy";
    app->OnAppCommand(211);
    EXPECT_FALSE(app->IsToggleOn(213)) << "the blemish key switches the brush off first";
    EXPECT_TRUE(app->IsToggleOn(211));
    EXPECT_EQ(app->GetCurrentFaceData()->maskEdited, 1);
    EXPECT_FALSE(app->m_skinMaskUndo.IsValid());
    app->OnAppCommand(211);

    app->answers = {{CVCTRL::kIdYes, false}};
    app->OnAppCommand(102);
    EXPECT_EQ(app->m_modified, 0);
    EXPECT_TRUE(app->messages.empty());
    app->ExitInstance();
}

} // namespace

TEST_F(Commands, AboutShowsTheAboutBoxTheProgramSet)
{
    auto app = StartApp();
    app->OnAppCommand(403); // without a dialog nothing is shown
    std::vector<HWND> parents;
    CVCTRL::SetAboutDialogRunner([&](HWND parent) { parents.push_back(parent); });
    app->OnAppCommand(403);
    CVCTRL::SetAboutDialogRunner({});
    EXPECT_EQ(parents, std::vector<HWND>{0}) << "the box belongs to the main window";
}
