// The open photo's file turned from the photo browser: its unsaved changes are asked about
// before the file turns, the document is read again from the turned file, and a document that
// stays over a changed file is never saved over it.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>

#include "app/app_dialogs.h"
#include "app_run_fixture.h"
#include "foundation/dictionary.h"
#include "imagefile/lossless_transform.h"
#include "imagefile/photo_reader.h"
#include "platform/appkit/file_dialog.h"
#include "uiframework/file_thumb_list.h"
#include "uiframework/image_folder_browser.h"
#include "tests/support/photo_files.h"

namespace {

using namespace apprun;

constexpr int kIdCancel = 2;

// The messages answered from a list (Cancel once it is empty), the overwrite question with Yes.
class TurnApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT) override
    {
        messages.push_back(text);
        if (answers.empty())
            return kIdCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int AskWithCheckBox(const std::string&, UINT, std::int32_t*) override { return overwrite; }
    // The files' bytes once the question before a turn was answered, as the turn finds them.
    bool OnFilesChanging(const std::vector<std::string>& paths) override
    {
        const bool allowed = CMVMorvaneApp::OnFilesChanging(paths);
        bytesBeforeTurn.clear();
        for (const std::string& path : paths)
            bytesBeforeTurn.push_back(testsupport::ReadBytes(path));
        return allowed;
    }
    std::vector<std::string> messages;
    std::deque<int> answers;
    int overwrite = CVCTRL::kIdYes;
    std::vector<std::vector<std::uint8_t>> bytesBeforeTurn;
};

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

// The photo as the program reads it (turned upright), blue first.
CImageDataInfo ReadPhoto(const fs::path& path)
{
    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo image;
    EXPECT_EQ(ImageFile::LoadPhotoByKind(data, image, path.string(), nullptr), ImageFile::ERR_OK);
    return image;
}

// The largest difference of one sample between two images of one layout; 256 for images of
// other sizes.
int MaxDifference(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.bytesPerChannel != 1 ||
        b.bytesPerChannel != 1)
        return 256;
    int most = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* p = a.GetPixelPtr(0, y);
        const std::uint8_t* q = b.GetPixelPtr(0, y);
        for (int i = 0; i < a.width * a.channels; ++i)
            most = std::max(most, std::abs(int(p[i]) - int(q[i])));
    }
    return most;
}

class TurnedPhoto : public AppRun {
protected:
    void SetUp() override
    {
        MORVANE_SKIP_WITHOUT_FIXTURES();
        AppRun::SetUp();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        platform::appkit::ClearDialogAnswersForTesting();
        SetSaveOptionsRunner({});
        AppRun::TearDown();
    }
};

// Open, save once, retouch again, turn the file right, then each answer to the question; and
// a document without changes, which is read again without one.
TEST_F(TurnedPhoto, TheDocumentIsReadAgainFromTheTurnedFileAfterTheOpensQuestion)
{
    const struct {
        const char* name;
        bool retouched; // unsaved changes when the file is turned
        int answer;     // to the unsaved-changes question
        bool reread;    // the document is the turned file afterwards
        bool savedAs;   // the retouch went to a new file
    } cases[] = {
        {"no unsaved changes: read again without a question", false, 0, true, false},
        {"No: the changes are let go and the turned file is read", true, CVCTRL::kIdNo, true, false},
        {"Yes: the changes go to a new file, then the turned file is read", true, CVCTRL::kIdYes, true, true},
        {"Cancel: the document stays and Save goes to a new file", true, kIdCancel, false, true},
    };
    const fs::path astronaut = fs::absolute(testsupport::PhotoFixture("astronaut.png"));
    auto app = std::make_unique<TurnApp>();
    app->SetProgramFolder(programFolder());
    ASSERT_TRUE(app->InitInstance());
    SetSaveOptionsRunner([](HWND, CVCTRL::SAVE_OPTIONS& options, std::string&) {
        options.container = GUID_ContainerFormatPng;
        return kSaveOptionsSave;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path photo = dir / "portrait.png";
        const fs::path elsewhere = dir / "retouched.png";
        fs::remove(elsewhere);
        fs::copy_file(astronaut, photo, fs::copy_options::overwrite_existing);
        fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(app->OpenImage(photo.string(), true));
        ASSERT_EQ(app->m_step, 2);
        app->OnAppCommand(207); // the make-over
        ASSERT_EQ(app->m_step, 3);
        app->m_makeover.values.smoothing = 80;
        app->PushHistory(0);
        app->OnAppCommand(102);
        ASSERT_FALSE(app->m_modified) << "saved once";
        if (c.retouched) {
            app->m_makeover.values.smoothing = 20;
            app->PushHistory(0);
            ASSERT_TRUE(app->m_modified);
        }

        ASSERT_EQ(ImageFile::LosslessTransform(photo.string(), ImageFile::TurnRight, nullptr), ImageFile::ERR_OK);
        const std::vector<std::uint8_t> turned = testsupport::ReadBytes(photo);
        const CImageDataInfo turnedPixels = ReadPhoto(photo);
        app->messages.clear();
        app->answers.clear();
        if (c.answer)
            app->answers = {c.answer, CVCTRL::kIdOk};
        platform::appkit::ClearDialogAnswersForTesting();
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{elsewhere.string()});
        app->OnFilesChanged({(dir / "other.png").string()}, true);
        EXPECT_TRUE(app->messages.empty()) << "another file leaves the document alone";
        app->OnFilesChanged({photo.string()}, true);

        std::vector<std::string> expected(c.retouched ? 1 : 0, Text("IDS_MSG_UNSAVE_WARNING"));
        if (c.answer == CVCTRL::kIdYes)
            expected.insert(expected.end(), Text("IDS_MSG_SAVE_AS_FILE_CHANGED"));
        EXPECT_EQ(app->messages, expected);
        EXPECT_EQ(testsupport::ReadBytes(photo), turned) << "the turned file keeps its bytes";
        if (c.reread) {
            EXPECT_EQ(app->m_fileData.path, photo.string());
            EXPECT_FALSE(app->m_modified);
            EXPECT_TRUE(app->m_step == 1 || app->m_step == 2) << "opened again, in the first steps";
            // Its Save writes the turned photo over the file it was read from: the picture as
            // it was, within the rounding of the colour conversions (an unturned one differs
            // by far more).
            app->messages.clear();
            app->OnAppCommand(102);
            EXPECT_TRUE(app->messages.empty());
            EXPECT_LE(MaxDifference(ReadPhoto(photo), turnedPixels), 2);
        } else {
            EXPECT_TRUE(app->m_modified);
            EXPECT_EQ(app->m_step, 3) << "the document stays as it was";
            EXPECT_FALSE(fs::exists(elsewhere));
            app->messages.clear();
            app->answers = {CVCTRL::kIdOk};
            app->OnAppCommand(102);
            EXPECT_EQ(app->messages, std::vector<std::string>{Text("IDS_MSG_SAVE_AS_FILE_CHANGED")});
            EXPECT_EQ(testsupport::ReadBytes(photo), turned) << "Save went to a new file";
            EXPECT_EQ(app->m_fileData.path, elsewhere.string());
            EXPECT_FALSE(app->m_modified);
            // The new file is the document's: the next Save writes over it, asking nothing.
            app->messages.clear();
            app->OnAppCommand(102);
            EXPECT_TRUE(app->messages.empty());
        }
        EXPECT_EQ(fs::exists(elsewhere), c.savedAs);
        if (c.savedAs) {
            const CImageDataInfo retouched = ReadPhoto(elsewhere);
            EXPECT_EQ(retouched.width, turnedPixels.height) << "the retouch as it was, unturned";
        }
        app->CloseImage();
    }
    app->ExitInstance();
}

// A turn whose work did not settle (the work thread never answered), or one made in the batch
// dialog's list over the document, only keeps Save off the file: nothing is read under them.
TEST_F(TurnedPhoto, ATurnTheDocumentIsNotReadAgainAfterKeepsSaveOffTheFile)
{
    const fs::path astronaut = fs::absolute(testsupport::PhotoFixture("astronaut.png"));
    const fs::path photo = dir / "portrait.png";
    const std::function<void(CMVMorvaneApp&)> turns[] = {
        [&](CMVMorvaneApp& app) { app.OnFilesChanged({photo.string()}, false); },
        [&](CMVMorvaneApp&) {
            CVCTRL::CFileThumbList list;
            ASSERT_EQ(list.AddFiles({photo.string()}), 1);
            list.SelectAll();
            list.RotateSelected(true);
        },
    };
    for (std::size_t road = 0; road < std::size(turns); ++road) {
        SCOPED_TRACE(road);
        auto app = std::make_unique<TurnApp>();
        app->SetProgramFolder(programFolder());
        ASSERT_TRUE(app->InitInstance());
        fs::copy_file(astronaut, photo, fs::copy_options::overwrite_existing);
        fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(app->OpenImage(photo.string(), true));
        turns[road](*app);
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(photo);
        EXPECT_TRUE(app->messages.empty());
        EXPECT_EQ(app->m_step, 2);
        platform::appkit::SetFileDialogAnswerForTesting(std::nullopt); // Save As cancelled
        app->answers = {CVCTRL::kIdOk};
        app->OnAppCommand(102);
        EXPECT_EQ(app->messages, std::vector<std::string>{Text("IDS_MSG_SAVE_AS_FILE_CHANGED")});
        EXPECT_EQ(testsupport::ReadBytes(photo), before);
        app->ExitInstance();
    }
}

// The turn from the photo browser itself, on the program's work thread: the question comes
// while the file is as it was. Cancel (also a Yes whose save did not happen) turns nothing and
// keeps the retouch; No turns the file and reads it; Yes saves the retouch over the file first,
// then turns it and reads it, asking nothing more; without changes nothing is asked.
TEST_F(TurnedPhoto, TheBrowsersTurnAsksBeforeTheFileChanges)
{
    const struct {
        const char* name;
        bool retouched;    // unsaved changes when the turn is chosen
        int answer;        // to the unsaved-changes question
        int overwrite;     // to the question before Save first writes over the photo
        bool turned;       // the file turned, and the document read from it
        bool savedFirst;   // the retouch was in the file when it turned
    } cases[] = {
        {"no unsaved changes: turned and read again, nothing asked", false, 0, CVCTRL::kIdYes, true, false},
        {"Cancel: nothing turns, the retouch stays", true, kIdCancel, CVCTRL::kIdYes, false, false},
        {"No: the retouch goes, the turned file is read", true, CVCTRL::kIdNo, CVCTRL::kIdYes, true, false},
        {"Yes: the retouch saved over the file, then turned and read", true, CVCTRL::kIdYes, CVCTRL::kIdYes, true,
         true},
        {"Yes, the overwrite declined: as Cancel", true, CVCTRL::kIdYes, CVCTRL::kIdNo, false, false},
    };
    const fs::path astronaut = fs::absolute(testsupport::PhotoFixture("astronaut.png"));
    fs::create_directories(dir / "photos");
    const fs::path photo = dir / "photos" / "portrait.png";
    auto app = std::make_unique<TurnApp>();
    app->SetProgramFolder(programFolder());
    ASSERT_TRUE(app->InitInstance());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(astronaut, photo, fs::copy_options::overwrite_existing);
        fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(app->OpenImage(photo.string(), true));
        app->OnAppCommand(207); // the make-over
        ASSERT_EQ(app->m_step, 3);
        if (c.retouched) {
            app->m_makeover.values.smoothing = 80;
            app->PushHistory(0);
            ASSERT_TRUE(app->m_modified);
        }
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(photo);
        app->messages.clear();
        app->answers.clear();
        if (c.answer)
            app->answers = {c.answer};
        app->overwrite = c.overwrite;
        app->bytesBeforeTurn.clear();

        CVCTRL::CImageFolderBrowser browser([](const std::string&, CWICBitmap&) { return false; });
        ASSERT_TRUE(browser.list.BrowseTo((dir / "photos").string()));
        browser.workThread = &app->GetWorkThread();
        CVCTRL::CFolderPhotoList::COMMAND_NOTIFY turn;
        turn.command = CVCTRL::kBrowserRotateRight;
        turn.names = {"portrait.png"};
        browser.OnItemCommand(&turn);

        EXPECT_EQ(app->messages, c.retouched ? std::vector<std::string>{Text("IDS_MSG_UNSAVE_WARNING")}
                                             : std::vector<std::string>{})
            << "one question at most";
        if (!c.turned) {
            EXPECT_EQ(testsupport::ReadBytes(photo), before) << "the file keeps its bytes";
            EXPECT_TRUE(app->m_modified);
            EXPECT_EQ(app->m_step, 3) << "the document stays as it was";
            EXPECT_FALSE(app->m_fileData.holdsMore & ImageFile::FILE_CHANGED_SINCE_READ) << "still its file's";
            app->CloseImage();
            continue;
        }
        // The turn found the file as the answer left it: the retouch in it after Yes, as it was
        // otherwise; and the file is that, turned.
        ASSERT_EQ(app->bytesBeforeTurn.size(), 1u);
        EXPECT_EQ(app->bytesBeforeTurn[0] != before, c.savedFirst);
        const fs::path expected = dir / "expected.png";
        {
            std::ofstream out(expected, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(app->bytesBeforeTurn[0].data()),
                      std::streamsize(app->bytesBeforeTurn[0].size()));
        }
        ASSERT_EQ(ImageFile::LosslessTransform(expected.string(), ImageFile::TurnRight, nullptr), ImageFile::ERR_OK);
        const CImageDataInfo turnedPixels = ReadPhoto(photo);
        EXPECT_EQ(MaxDifference(turnedPixels, ReadPhoto(expected)), 0);
        EXPECT_GT(MaxDifference(turnedPixels, ReadPhoto(astronaut)), 2) << "the file turned";
        // Read again from the turned file.
        EXPECT_EQ(app->m_fileData.path, photo.string());
        EXPECT_FALSE(app->m_modified);
        EXPECT_TRUE(app->m_step == 1 || app->m_step == 2) << "opened again, in the first steps";
        EXPECT_FALSE(app->m_fileData.holdsMore & ImageFile::FILE_CHANGED_SINCE_READ);
        // Its Save writes the turned picture back, asking nothing.
        app->messages.clear();
        app->OnAppCommand(102);
        EXPECT_TRUE(app->messages.empty());
        EXPECT_LE(MaxDifference(ReadPhoto(photo), turnedPixels), 2);
        app->CloseImage();
    }
    app->ExitInstance();
}

} // namespace
