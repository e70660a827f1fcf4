// The document without any window: the application object in a temporary data folder on the
// headless backend, with its work thread, the face library and the image library started,
// opening the test photos, moving through the steps, building faces by hand, applying
// presets, exporting, spilling step images, undo, the preview callbacks and the requests'
// progress.
#include "app/morvane_app.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <deque>
#include <functional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/preset.h"
#include "face/blemish_removal.h"
#include "foundation/dictionary.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/recursive_gaussian.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/resize.h"
#include "imagefile/program_paths.h"
#include "imageview/blemish_tool.h"
#include "imageview/key_point_tool.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/cmyk_files.h"
#include "tests/support/level_strip.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "uiframework/ui_texts.h"

namespace {

namespace fs = std::filesystem;

// The application with the message box answering from a queue (empty: No) and the plug-in
// data calls able to throw.
class DocApp : public CMVMorvaneApp {
public:
    int ShowMessage(const std::string& text, UINT flags) override
    {
        messages.push_back(text);
        messageFlags.push_back(flags);
        if (answers.empty())
            return CVCTRL::kIdNo;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool SavePluginData() override
    {
        ++pluginCalls;
        throw 7;
    }
    bool LoadPluginData() override
    {
        ++pluginCalls;
        throw std::runtime_error("damaged");
    }
    std::vector<std::string> messages;
    std::vector<UINT> messageFlags;
    std::deque<int> answers;
    int pluginCalls = 0;
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool SamePixels(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.bytesPerChannel != b.bytesPerChannel)
        return false;
    const std::size_t row = std::size_t(a.width) * a.channels * a.bytesPerChannel;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetPixelPtr(0, y), b.GetPixelPtr(0, y), row) != 0)
            return false;
    return true;
}

// A 16-bit image whose every sample is a function of its place.
CImageDataInfo Pattern(int width, int height, int seed)
{
    CImageDataInfo image(width, height, 3, 2);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(0, y));
        for (int i = 0; i < width * 3; ++i)
            row[i] = static_cast<std::uint16_t>((i * 131 + y * 977 + seed * 31) & 0xFFFF);
    }
    return image;
}

class Document : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        ImageProcess::ColorProfile::Initialize();
    }
    void SetUp() override
    {
        savedFolder = fs::current_path();
        MORVANE_SKIP_WITHOUT_FIXTURES();
        fs::create_directories(dir / "program");
        fs::copy(platform::ProgramFolder() / "dict", dir / "program" / "dict", fs::copy_options::recursive);
        app = std::make_unique<DocApp>();
        app->SetProgramFolder(dir / "program");
        app->SetupFolders();
        std::string problem;
        ASSERT_TRUE(app->LoadLanguageTexts(problem)) << problem;
        ASSERT_GE(ImageProcess::Initialize(&ipConfigs), 0);
        ImageFile::SetTempFolder(app->m_tempFolder);
        app->SetupColorProfiles();
        ForgetNivraLibraryForTesting();
        LoadNivraLibrary(app->m_faceScale);
        app->CreateTools();
        app->StartWorkThread();
        ASSERT_TRUE(app->GetWorkThread().IsRunning());
    }
    void TearDown() override
    {
        app.reset();
        ForgetNivraLibraryForTesting();
        ImageProcess::Release();
        fs::current_path(savedFolder);
    }
    static fs::path Photo(const char* name) { return fs::absolute(testsupport::PhotoFixture(name)); }
    static std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

    // Opens the astronaut and builds its regions (by going to the make-over and back).
    void OpenAstronaut()
    {
        ASSERT_TRUE(app->OpenImage(Photo("astronaut.png").string(), false));
        ASSERT_EQ(app->m_step, 2);
        ASSERT_EQ(app->m_faces.GetCount(), 1);
    }

    // A preset file with smoothing, lip colour and a slimmer face, loaded into the collection.
    UniqueID LoadPresetFixture()
    {
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mv_morvane_preset>"
            "<id>6a0f3c1e-2b7d-4e55-9c1a-8d2f4b6e7a90</id><version>3</version><category>55</category>"
            "<makeover><skin><smoothing>70</smoothing></skin>"
            "<mouth><lip_saturation>40</lip_saturation><teeth_whiten>60</teeth_whiten></mouth></makeover>"
            "<reshape><face><slim_face>40</slim_face></face></reshape></mv_morvane_preset>";
        std::ofstream(app->m_presetsFolder / "portrait.mvqp", std::ios::binary) << text;
        EXPECT_EQ(app->presets->LoadPresets(app->m_presetsFolder, ".mvqp"), 1);
        return app->presets->begin()->first;
    }

    CVCTRL::SAVE_OPTIONS PngOptions() const
    {
        CVCTRL::SAVE_OPTIONS options;
        options.container = GUID_ContainerFormatPng;
        options.sixteenBit = false;
        options.width = app->GetStepImage(0)->width;
        options.height = app->GetStepImage(0)->height;
        return options;
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    fs::path savedFolder;
    ImageProcess::IPConfigs ipConfigs;
    std::unique_ptr<DocApp> app;
};

TEST_F(Document, TheAstronautOpensInFacePointsAndExportsTheSameBytesInTilesAsInOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    const CImageDataInfo& photo = *app->GetStepImage(0);
    EXPECT_EQ(photo.width, 512);
    EXPECT_EQ(photo.channels, 3);
    EXPECT_EQ(photo.bytesPerChannel, 2);
    EXPECT_EQ(app->m_fileData.texts.tagTexts[256], "512");
    EXPECT_EQ(app->m_fileData.texts.tagTexts[257], "512");
    EXPECT_EQ(app->m_faceData.size(), 1u);
    EXPECT_EQ(app->m_highestStep, 4);
    EXPECT_EQ(app->m_documentName, "astronaut");
    EXPECT_FALSE(app->m_modified);
    // A new face: its initial snapshots, nothing to undo.
    EXPECT_EQ(app->m_faceData[0]->makeoverHistory.GetCount(), 1);
    EXPECT_EQ(app->m_faceData[0]->reshapeHistory.GetCount(), 1);

    // Leaving face points builds the regions; the make-over step shows its copy of the photo.
    EXPECT_EQ(app->GoToStep(3), 3);
    EXPECT_TRUE(app->m_faces.GetAt(0)->partRegions[PART_FACE].IsValid());
    EXPECT_TRUE(static_cast<bool>(app->m_faces.GetAt(0)->thumbnail));
    EXPECT_TRUE(SamePixels(*app->GetStepImage(2), photo));
    EXPECT_FALSE(app->CanUndo());

    const UniqueID id = LoadPresetFixture();
    ASSERT_TRUE(app->ApplyPreset(id));
    EXPECT_EQ(app->m_makeover.values.smoothing, 70);
    EXPECT_EQ(app->m_reshape.values.slim_face, 40);
    EXPECT_TRUE(app->CanUndo());
    EXPECT_TRUE(app->m_modified);

    const CVCTRL::SAVE_OPTIONS options = PngOptions();
    const fs::path tiled = dir / "tiled.png", whole = dir / "whole.png";
    app->GetWorkThread().forcedTileSide = 96;
    // The export's full-resolution scratch is given back when it ends.
    CImageDataInfo scratch(2048, 1024, 3, 2);
    ImageProcess::GiveToKeptImages(scratch);
    ASSERT_TRUE(app->ExportImage(tiled.c_str(), &options));
    EXPECT_EQ(ImageProcess::KeptImagesBytes(), 0u);
    app->GetWorkThread().forcedTileSide = 0;
    app->m_modified = 1;
    ASSERT_TRUE(app->ExportImage(whole.c_str(), &options));
    EXPECT_TRUE(app->m_modified) << "the save commands clear it when the document took the file";
    EXPECT_EQ(app->m_documentName, "whole");
    EXPECT_EQ(app->m_lastSaveFolder, dir.path().string());
    EXPECT_TRUE(app->messages.empty());
    EXPECT_TRUE(ReadBytes(tiled) == ReadBytes(whole));
    // The same bytes as the retouched output converted whole beside it and written from there.
    {
        CImageDataInfo output, converted(512, 512, 3, 1);
        ASSERT_TRUE(app->GetWorkThread().PostProcessOutput(output, &options));
        ASSERT_TRUE(ImageProcess::ColorProfile::ConvertImageBetweenProfiles(
            converted, output, 0, 0, app->m_workingProfile, ImageProcess::ColorProfile::GetStandardProfile(0), nullptr,
            nullptr));
        const fs::path beside = dir / "beside.png";
        ASSERT_EQ(ImageFile::SaveImageFile(converted, app->m_fileData.metadata, options, beside.string(),
                                           app->m_fileData.path),
                  ImageFile::ERR_OK);
        EXPECT_TRUE(ReadBytes(beside) == ReadBytes(whole));
    }

    // Saved as 8-bit sRGB, retouched.
    ImageFile::IMAGE_FILE_DATA saved;
    CImageDataInfo back;
    ASSERT_EQ(ImageFile::LoadPhotoByKind(saved, back, whole.string(), nullptr), ImageFile::ERR_OK);
    EXPECT_EQ(back.bytesPerChannel, 1);
    EXPECT_EQ(back.width, 512);
    EXPECT_TRUE(!saved.profile.IsValid() ||
                saved.profile.IsSame(ImageProcess::ColorProfile::GetStandardProfile(0)));
    ImageFile::IMAGE_FILE_DATA original;
    CImageDataInfo source;
    ASSERT_EQ(ImageFile::LoadPhotoByKind(original, source, Photo("astronaut.png").string(), nullptr),
              ImageFile::ERR_OK);
    EXPECT_FALSE(SamePixels(back, source));
}

TEST_F(Document, APhotoWithoutFacesEndsInKeyPointsAndSixKeyPointsAddAFace)
{
    ASSERT_TRUE(app->OpenImage(Photo("coffee.png").string(), false));
    EXPECT_EQ(app->m_step, 1);
    EXPECT_EQ(app->m_faces.GetCount(), 0);
    EXPECT_EQ(app->m_highestStep, 1);

    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    ASSERT_EQ(app->m_detections.size(), 1u);
    EXPECT_EQ(app->PreviousStep(0), 1);
    const auto& points = app->m_detections[0].points;
    ASSERT_EQ(points.size(), std::size_t(DETECTOR_POINT_COUNT));
    std::vector<POINT> keys;
    for (int index : {DETECTOR_LEFT_EYE, DETECTOR_RIGHT_EYE, DETECTOR_NOSE, DETECTOR_MOUTH, DETECTOR_MOUTH + 1,
                      DETECTOR_CHIN})
        keys.push_back(POINT{points[std::size_t(index)].x, points[std::size_t(index)].y});
    app->m_keyPointTool->SetMaxKeyPoints(6);
    app->m_keyPointTool->SetKeyPoints(keys);
    app->messages.clear();
    app->answers = {CVCTRL::kIdNo};
    EXPECT_EQ(app->NextStep(0), 2);
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->messages[0], Text("IDS_MSG_IS_MOUTH_OPEN"));
    ASSERT_EQ(app->m_faces.GetCount(), 2);
    EXPECT_EQ(app->m_faceData.size(), 2u);
    EXPECT_EQ(app->m_faces.current, 1);
    EXPECT_EQ(app->m_faces.GetAt(1)->mouthOpen, 0);
    EXPECT_TRUE(app->m_modified);

    // Deleting the last face selects the one before; deleting the only face goes to key points.
    app->DeleteCurrentFace();
    EXPECT_EQ(app->m_faces.GetCount(), 1);
    EXPECT_EQ(app->m_faces.current, 0);
    EXPECT_EQ(app->m_faceData.size(), 1u);
    app->DeleteCurrentFace();
    EXPECT_EQ(app->m_faces.GetCount(), 0);
    EXPECT_EQ(app->m_step, 1);
    EXPECT_EQ(app->m_highestStep, 1);
}

// The photo named at start is read ahead while the window is built: its open takes that read
// when it opens the same file unchanged, and reads afresh a file that changed since or another
// file; either way the document is what an open without the read ahead gives.
TEST_F(Document, APhotoReadAheadStandsForItsOpenOnlyWhileTheFileIsUnchanged)
{
    const fs::path photo = dir / "named.png";
    fs::copy_file(Photo("astronaut.png"), photo);
    ASSERT_TRUE(app->OpenImage(photo.string(), false));
    CImageDataInfo expected;
    expected = *app->GetStepImage(0);
    const std::vector<FACE_DETECT_RESULT> expectedFaces = app->m_detections;
    ASSERT_EQ(expectedFaces.size(), 1u);
    ASSERT_EQ(app->m_faces.GetCount(), 1);
    std::vector<LandmarkPoint> expectedFit(std::begin(app->m_faces.GetAt(0)->frontalPoints),
                                           std::end(app->m_faces.GetAt(0)->frontalPoints));

    const struct {
        const char* name;
        const char* readAhead; // "" for the photo itself
        bool replaced;         // the file replaced by another photo after the read ahead
        int taken;
    } cases[] = {{"unchanged", "", false, 1}, {"replaced since", "", true, 0}, {"another file", "coffee.png", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(Photo("astronaut.png"), photo, fs::copy_options::overwrite_existing);
        CWorkThread& thread = app->GetWorkThread();
        const int readBefore = thread.photosReadAhead.load(), takenBefore = thread.photosTaken.load();
        thread.PostPreparePhoto(*c.readAhead ? Photo(c.readAhead).string() : photo.string());
        for (int wait = 0; wait < 6000 && thread.photosReadAhead.load() == readBefore; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(thread.photosReadAhead.load(), readBefore + 1);
        if (c.replaced)
            fs::copy_file(Photo("coffee.png"), photo, fs::copy_options::overwrite_existing);
        app->OpenImage(photo.string(), false);
        EXPECT_EQ(thread.photosTaken.load() - takenBefore, c.taken);
        if (c.replaced) {
            EXPECT_TRUE(app->m_detections.empty());
            EXPECT_EQ(app->m_faces.GetCount(), 0);
            continue;
        }
        EXPECT_TRUE(SamePixels(*app->GetStepImage(0), expected));
        ASSERT_EQ(app->m_detections.size(), 1u);
        EXPECT_EQ(app->m_detections[0].points, expectedFaces[0].points);
        EXPECT_EQ(app->m_step, 2);
        ASSERT_EQ(app->m_faces.GetCount(), 1);
        EXPECT_EQ(std::vector<LandmarkPoint>(std::begin(app->m_faces.GetAt(0)->frontalPoints),
                                             std::end(app->m_faces.GetAt(0)->frontalPoints)),
                  expectedFit);
    }
}

TEST_F(Document, FailedOpensLeaveTheDocumentEmptyAndARefusedNameLeavesItOpen)
{
    std::ofstream(dir / "photo.jp") << "x";
    ASSERT_TRUE(testsupport::WriteCmykJpeg((dir / "agency.jpg").string(), 24, 16));
    struct Case {
        fs::path path;
        int code;            // what the load failed with
        const char* refusal; // the message of a name refused before loading (the document stays)
    };
    const Case cases[] = {
        {dir / "missing.png", 0, "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE"},
        {Photo("truncated.jpg"), ImageFile::ERR_READ_IMAGE_DATA, nullptr},
        {dir / "agency.jpg", ImageFile::ERR_FORMAT_NOT_SUPPORTED, nullptr}, // CMYK: readable, but not a format we take
        {dir / "photo.jp", 0, "IDS_MSG_FILE_FORMAT_NOT_SUPPORT"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
        app->messages.clear();
        EXPECT_FALSE(app->OpenImage(c.path.string(), false)) << c.path;
        ASSERT_EQ(app->messages.size(), 1u) << c.path;
        // The message names the file: several may have been handed over at once.
        const auto named = [&](const std::string& reason) {
            return localization::FormatText(Text("IDS_MSG_OPEN_FAILED").c_str(), {c.path.string(), reason});
        };
        if (c.refusal) {
            EXPECT_EQ(app->messages[0], named(Text(c.refusal))) << c.path;
            EXPECT_EQ(app->m_step, 2) << c.path;
            EXPECT_EQ(app->m_faces.GetCount(), 1) << c.path;
            continue;
        }
        EXPECT_EQ(app->messages[0], named(CVCTRL::GetErrorText(c.code, true))) << c.path;
        EXPECT_EQ(app->m_step, 0) << c.path;
        EXPECT_EQ(app->m_faces.GetCount(), 0) << c.path;
        EXPECT_TRUE(app->m_faceData.empty()) << c.path;
        EXPECT_TRUE(app->m_detections.empty()) << c.path;
        EXPECT_FALSE(app->GetStepImage(0)->IsValid()) << c.path;
        EXPECT_TRUE(app->m_fileData.path.empty()) << c.path;
    }

    // The empty path as a request of its own: code 1, nothing loaded.
    CVCTRL::BeginProgress(3);
    LOAD_IMAGE_REQUEST request;
    request.path = "";
    request.fileData = &app->m_fileData;
    ASSERT_TRUE(app->GetWorkThread().PostAndWait(WM_WORK_LOAD_IMAGE, 0, &request, 1000));
    EXPECT_EQ(request.result, ImageFile::ERR_BAD_ARGUMENT);
    EXPECT_EQ(app->GetStepImage(0)->width, 512);
}

TEST_F(Document, StepsMoveRunTheMakeoverOnceAndGoBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    app->m_makeover.values.smoothing = 80;
    // Straight to reshape: the make-over runs into step image 2, step image 3 is its copy; a
    // jump answers the step before it.
    EXPECT_EQ(app->GoToStep(4), 2);
    EXPECT_EQ(app->m_step, 4);
    EXPECT_EQ(app->m_previousStep, 2);
    ASSERT_TRUE(app->GetStepImage(2)->IsValid());
    EXPECT_FALSE(SamePixels(*app->GetStepImage(2), *app->GetStepImage(0)));
    EXPECT_TRUE(SamePixels(*app->GetStepImage(3), *app->GetStepImage(2)));
    EXPECT_EQ(app->NextStep(0), 4);

    // One step back and forth: make-over, then reshape without a second make-over run.
    EXPECT_EQ(app->GoToStep(3), 3);
    EXPECT_TRUE(SamePixels(*app->GetStepImage(2), *app->GetStepImage(0)));
    EXPECT_EQ(app->GoToStep(4), 4);
    EXPECT_FALSE(SamePixels(*app->GetStepImage(2), *app->GetStepImage(0)));

    // Back with skip from face points goes to step 0; forward with skip to face points again,
    // which builds no new face.
    EXPECT_EQ(app->GoToStep(2), 4);
    EXPECT_EQ(app->PreviousStep(1), 0);
    EXPECT_EQ(app->PreviousStep(0), 0);
    EXPECT_EQ(app->NextStep(1), 2);
    EXPECT_EQ(app->m_faces.GetCount(), 1);
    EXPECT_EQ(app->GoToStep(0), 2);

    // Closing leaves nothing open, no spill file, no scratch image of the photo's sizes kept
    // and no run buffer of its blurs on the tile runner's threads.
    ASSERT_TRUE(app->SpillStepImage(0));
    EXPECT_TRUE(fs::exists(app->SpillFilePath(0)));
    CImageDataInfo scratch(2048, 1024, 3, 2);
    ImageProcess::GiveToKeptImages(scratch);
    EXPECT_GT(ImageProcess::KeptImagesBytes(), 0u);
    const std::size_t runBuffers = ImageProcess::KeptRunBufferBytes();
    {
        CImageDataInfo photo(1024, 1024, 3, 2), blurred(1024, 1024, 3, 2);
        ASSERT_TRUE(ImageProcess::OFGBImage(blurred, photo, 0, 0, 12.0f, nullptr));
    }
    ASSERT_GT(ImageProcess::KeptRunBufferBytes(), runBuffers);
    app->CloseImage();
    EXPECT_EQ(ImageProcess::KeptImagesBytes(), 0u);
    // What stays is the calling threads' own, from blurs too small to share out.
    EXPECT_LE(ImageProcess::KeptRunBufferBytes(), runBuffers);
    EXPECT_EQ(app->m_step, 0);
    EXPECT_EQ(app->m_highestStep, 0);
    EXPECT_EQ(app->m_previousStep, -1);
    EXPECT_FALSE(fs::exists(app->SpillFilePath(0)));
    EXPECT_EQ(app->GoToStep(3), 0);
}

// Entering the make-over holds no second copy of the photo: its image shares the base's pixels
// until the make-over is run into it, and the base never sees that write.
TEST_F(Document, TheMakeoverStepSharesItsBaseUntilItIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    app->m_makeover.values.smoothing = 80;
    CImageDataInfo photo;
    photo = *app->GetStepImage(0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(app->GoToStep(3), 3);
        const CImageDataInfo& made = *app->GetStepImage(2);
        EXPECT_TRUE(made.SharesStorage()) << round;
        EXPECT_TRUE(app->GetStepImage(0)->SharesStorage()) << round;
        EXPECT_TRUE(SamePixels(made, photo)) << round;

        ASSERT_EQ(app->GoToStep(4), 4);
        EXPECT_FALSE(app->GetStepImage(0)->SharesStorage()) << round;
        EXPECT_FALSE(SamePixels(made, photo)) << round;
        EXPECT_TRUE(SamePixels(*app->GetStepImage(0), photo)) << round;
    }
}

// So too the reshaping step's image with the make-over's result, however the step is come to,
// and the blemish tool's image with the photo: each holds no copy of its own until it is
// written (as the view's preview writes it, owning its pixels first), and its base never sees
// that write.
TEST_F(Document, StepEntriesShareTheirBaseUntilTheirImageIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    // A second face, that deleting one leaves the step where it is.
    LandmarkPoint keys[6];
    const auto& points = app->m_detections.at(0).points;
    ASSERT_EQ(points.size(), std::size_t(DETECTOR_POINT_COUNT));
    int k = 0;
    for (int index : {DETECTOR_LEFT_EYE, DETECTOR_RIGHT_EYE, DETECTOR_NOSE, DETECTOR_MOUTH, DETECTOR_MOUTH + 1,
                      DETECTOR_CHIN})
        keys[k++] = LandmarkPoint{points[std::size_t(index)].x, points[std::size_t(index)].y};
    ASSERT_TRUE(app->AddFaceFromKeyPoints(0, 0, keys));
    app->m_makeover.values.smoothing = 80;
    const UniqueID preset = LoadPresetFixture();
    ASSERT_EQ(app->GoToStep(3), 3);

    CImageDataInfo& photo = *app->GetStepImage(0);
    CImageDataInfo& made = *app->GetStepImage(2);
    CImageDataInfo& reshaped = *app->GetStepImage(3);
    struct Case {
        const char* what;
        std::function<void()> enter;
        CImageDataInfo& image;
        CImageDataInfo& base;
        int faces; // after the entry
    };
    const Case cases[] = {
        {"the blemish tool turned on", [&] { app->ToggleBlemishTool(); }, app->m_blemishImage, photo, 2},
        {"entering the reshaping step", [&] { ASSERT_EQ(app->GoToStep(4), 4); }, reshaped, made, 2},
        {"a preset applied in it", [&] { ASSERT_TRUE(app->ApplyPreset(preset)); }, reshaped, made, 2},
        {"a face deleted in it", [&] { app->DeleteCurrentFace(); }, reshaped, made, 1},
    };
    for (const Case& c : cases) {
        // (The reshaping step's image was written in the case before: it shows the base again.)
        c.enter();
        ASSERT_EQ(app->m_faces.GetCount(), c.faces) << c.what;
        EXPECT_TRUE(c.image.SharesStorage()) << c.what;
        EXPECT_TRUE(SamePixels(c.image, c.base)) << c.what;

        CImageDataInfo base;
        base = c.base;
        ASSERT_TRUE(c.image.OwnStorage()) << c.what;
        c.image.GetPixelPtr(250, 250)[0] ^= 0xFF;
        EXPECT_FALSE(c.image.SharesStorage()) << c.what;
        EXPECT_TRUE(SamePixels(c.base, base)) << c.what;
        EXPECT_FALSE(SamePixels(c.image, base)) << c.what;
        if (&c.image == &app->m_blemishImage)
            app->ToggleBlemishTool();
    }
    EXPECT_FALSE(app->m_blemishImage.IsValid());
    EXPECT_FALSE(photo.SharesStorage());
}

// What an open freed on its way (the faces' fitting, the step's first copies) goes back to the
// system when it ends, rather than stay at the heap's free top for the photo's whole stay.
// Under the address sanitizer its own allocator serves every block, so there is nothing to see.
TEST_F(Document, AnOpenLeavesNoFreeTopInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#else
    OpenAstronaut();
    EXPECT_LT(mallinfo2().keepcost, std::size_t{24} << 10); // a few pages the trim keeps
#endif
}

TEST_F(Document, StepImagesSpillInTheStepsOrderAndReadBackByteForByte)
{
    struct Case {
        int step;
        std::vector<int> spilled; // in call order, until a call spills nothing
    };
    const Case cases[] = {
        {0, {}},
        {1, {1, 2, 3}},
        {2, {1, 2, 3}},
        {3, {3}},
        {4, {0, 1}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            app->m_stepImages[i] = Pattern(40 + i, 30, i);
        app->m_step = c.step;
        std::vector<int> spilled;
        while (app->SpillStepImages(0)) {
            for (int i = 0; i < 4; ++i)
                if (app->m_spilled[i] && std::find(spilled.begin(), spilled.end(), i) == spilled.end())
                    spilled.push_back(i);
            ASSERT_LE(spilled.size(), 4u);
        }
        EXPECT_EQ(spilled, c.spilled) << "step " << c.step;
        for (int i : spilled) {
            EXPECT_FALSE(app->m_stepImages[i].IsValid());
            EXPECT_TRUE(fs::exists(app->SpillFilePath(i)));
            EXPECT_TRUE(SamePixels(*app->GetStepImage(i), Pattern(40 + i, 30, i))) << i;
            EXPECT_FALSE(app->m_spilled[i]);
            EXPECT_FALSE(fs::exists(app->SpillFilePath(i)));
        }
    }

    // A spill file one byte short: the image stays without pixels and the file stays.
    app->m_step = 4;
    app->m_stepImages[0] = Pattern(40, 30, 0);
    ASSERT_TRUE(app->SpillStepImage(0));
    const fs::path file = app->SpillFilePath(0);
    fs::resize_file(file, fs::file_size(file) - 1);
    EXPECT_FALSE(app->GetStepImage(0)->IsValid());
    EXPECT_TRUE(app->m_spilled[0]);
    EXPECT_TRUE(fs::exists(file));
    // An empty image is never spilled.
    app->m_stepImages[1].Empty();
    EXPECT_FALSE(app->SpillStepImage(1));
}

// Faces without a photo: enough for the histories and the presets, which only touch records.
class DocumentRecords : public Document {
protected:
    void AddFaces(int count)
    {
        for (int i = 0; i < count; ++i) {
            app->m_faces.faces.push_back(new CFace);
            app->m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
            app->m_faces.current = static_cast<std::int32_t>(app->m_faces.faces.size()) - 1;
            app->PushHistory(3);
            app->PushHistory(4);
        }
    }
};

TEST_F(DocumentRecords, UndoCountsAndTheControlCodeComeBackWithTheSnapshot)
{
    app->m_step = 3;
    AddFaces(1);
    CMVMorvaneApp::FACEDATA& data = *app->m_faceData[0];
    EXPECT_FALSE(app->CanUndo());
    EXPECT_FALSE(app->CanRedo());
    for (int value : {10, 20, 30}) {
        app->m_makeover.values.smoothing = value;
        app->m_makeoverControl = value + 1;
        app->PushHistory(0);
    }
    EXPECT_TRUE(app->m_modified);
    app->Undo();
    app->Undo();
    EXPECT_EQ(app->m_makeover.values.smoothing, 10);
    EXPECT_EQ(app->m_makeoverControl, 11);
    EXPECT_TRUE(app->CanRedo());
    app->m_makeover.values.smoothing = 50;
    app->PushHistory(0);
    EXPECT_EQ(data.makeoverHistory.GetCount(), 3);
    EXPECT_EQ(data.makeoverHistory.current, 2);
    EXPECT_FALSE(app->CanRedo());
    app->Redo();
    EXPECT_EQ(app->m_makeover.values.smoothing, 50);
    app->Undo();
    app->Undo();
    app->Undo();
    EXPECT_EQ(data.makeoverHistory.current, 0);
    EXPECT_EQ(app->m_makeover.values.smoothing, 0);

    // The blemish tool on: neither; steps 1 and 2 push nothing.
    app->m_toggleCommands[CMVMorvaneApp::kBlemishToggle] = 1;
    EXPECT_FALSE(app->CanUndo());
    EXPECT_FALSE(app->CanRedo());
    app->m_toggleCommands[CMVMorvaneApp::kBlemishToggle] = 0;
    for (int step : {1, 2}) {
        app->m_step = step;
        app->PushHistory(0);
        EXPECT_EQ(data.makeoverHistory.GetCount(), 3);
        EXPECT_EQ(data.reshapeHistory.GetCount(), 1);
        EXPECT_FALSE(app->CanUndo());
    }

    // Reshape history in step 4.
    app->m_step = 4;
    EXPECT_FALSE(app->CanUndo());
    app->m_reshape.values.smile = 30;
    app->m_reshapeControl = 9;
    app->PushHistory(0);
    app->m_reshape.values.smile = 60;
    app->m_reshapeControl = 12;
    app->Undo();
    EXPECT_EQ(app->m_reshape.values.smile, 0);
    EXPECT_EQ(app->m_reshapeControl, 0);
    app->Redo();
    EXPECT_EQ(app->m_reshape.values.smile, 30);
    EXPECT_EQ(app->m_reshapeControl, 9);
}

TEST_F(DocumentRecords, ApplyingPresetsChangesTheLiveRecordsWithOneSnapshotPerChange)
{
    app->m_step = 1;
    AddFaces(1);
    CMVMorvaneApp::FACEDATA& data = *app->m_faceData[0];
    EXPECT_FALSE(app->ApplyPreset(ZeroUniqueID()));

    app->m_step = 3;
    auto unused = std::make_unique<CPreset>();
    unused->FillFromValues("unused", ADJUST_GROUP_UNUSED, MAKEOVER_VALUES{}, RESHAPE_VALUES{});
    unused->makeover.smoothing = 90;
    const UniqueID unusedId = unused->id;
    auto skin = std::make_unique<CPreset>();
    MAKEOVER_VALUES values;
    values.Reset();
    values.smoothing = 40;
    values.redeye_darken = 70;
    skin->FillFromValues("skin", ADJUST_GROUP_SKIN_DETAILS, values, RESHAPE_VALUES{});
    const UniqueID skinId = skin->id;
    std::unique_ptr<CAdjustmentPreset> a = std::move(unused), b = std::move(skin);
    ASSERT_TRUE(app->presets->Insert(a));
    ASSERT_TRUE(app->presets->Insert(b));

    struct Case {
        const char* what;
        UniqueID id;
        bool applied;
        std::int64_t makeoverCount;
        std::int64_t reshapeCount;
        std::int32_t smoothing;
    };
    app->m_makeover.values.redeye_darken = 33;
    const Case cases[] = {
        {"mask 0x08", unusedId, true, 1, 1, 0},
        {"skin", skinId, true, 2, 1, 40},
        {"skin again", skinId, true, 2, 1, 40},
        {"no such preset", NullUniqueID(), false, 2, 1, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app->ApplyPreset(c.id), c.applied) << c.what;
        EXPECT_EQ(data.makeoverHistory.GetCount(), c.makeoverCount) << c.what;
        EXPECT_EQ(data.reshapeHistory.GetCount(), c.reshapeCount) << c.what;
        EXPECT_EQ(app->m_makeover.values.smoothing, c.smoothing) << c.what;
        EXPECT_EQ(app->m_makeover.values.redeye_darken, 33) << c.what;
    }

    // The zero id: every group back to its defaults, red-eye darkening kept; one snapshot of
    // each kind that changed.
    app->m_makeover.values.fine_details = 10;
    app->m_makeover.values.eye_color_sat_l = 90;
    app->m_reshape.values.slim_jaw = 20;
    ASSERT_TRUE(app->ApplyPreset(ZeroUniqueID()));
    EXPECT_EQ(app->m_makeover.values.fine_details, 50);
    EXPECT_EQ(app->m_makeover.values.medium_details, -50);
    EXPECT_EQ(app->m_makeover.values.eye_color_sat_l, 25);
    EXPECT_EQ(app->m_makeover.values.smoothing, 0);
    EXPECT_EQ(app->m_makeover.values.redeye_darken, 33);
    EXPECT_EQ(app->m_reshape.values.slim_jaw, 0);
    EXPECT_EQ(data.makeoverHistory.GetCount(), 3);
    EXPECT_EQ(data.reshapeHistory.GetCount(), 2);
    EXPECT_EQ(app->m_makeoverControl, 0);
}

TEST_F(Document, PreviewsFollowTheToolTogglesAndSpotsScaleToTheView)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    ASSERT_EQ(app->GoToStep(3), 3);
    app->m_makeover.values.smoothing = 90;
    app->m_makeover.values.lip_saturation = 60;
    ImageProcess::BLEMISH spot;
    spot.x = 101;
    spot.y = 50;
    spot.sourceX = 141;
    spot.sourceY = 50;
    spot.radius = 10;
    spot.opacity = 1.0;
    app->m_blemishTool->m_blemishes = {spot};

    const CImageDataInfo& source = *app->GetStepImage(2);
    const auto render = [&](UINT toggle, double scale, const CImageDataInfo& from) {
        for (UINT command : CMVMorvaneApp::kToggleCommands)
            app->m_toggleCommands[std::uint16_t(command)] = command == toggle ? 1 : 0;
        CImageDataInfo out = Pattern(from.width, from.height, 5);
        CMVMorvaneApp::RenderViewRegion(nullptr, &out, &from, scale, 0, 0, nullptr);
        return out;
    };

    // The skin-mask brush on: nothing drawn.
    EXPECT_TRUE(SamePixels(render(CMVMorvaneApp::kSkinBrushToggle, 1.0, source), Pattern(512, 512, 5)));
    // Neither tool: the make-over.
    const CImageDataInfo retouched = render(0, 1.0, source);
    EXPECT_FALSE(SamePixels(retouched, source));
    // The blemish tool on: the healed spot and no make-over.
    CImageDataInfo healed;
    healed = source;
    ASSERT_TRUE(ImageProcess::RemoveBlemishes(healed, source, 0, 0, &spot, 1));
    EXPECT_FALSE(SamePixels(healed, source));
    EXPECT_TRUE(SamePixels(render(CMVMorvaneApp::kBlemishToggle, 1.0, source), healed));

    // At view scale 0.5 the spot of radius 10 at (101, 50) heals at (50, 25) with radius 5.
    CImageDataInfo half;
    ASSERT_TRUE(ImageProcess::ResizeImage(source, half, 256, 256, 6, nullptr));
    ImageProcess::BLEMISH scaled = spot;
    scaled.x = 50;
    scaled.y = 25;
    scaled.sourceX = 70;
    scaled.sourceY = 25;
    scaled.radius = 5;
    CImageDataInfo expected;
    expected = half;
    ASSERT_TRUE(ImageProcess::RemoveBlemishes(expected, half, 0, 0, &scaled, 1));
    EXPECT_TRUE(SamePixels(render(CMVMorvaneApp::kBlemishToggle, 0.5, half), expected));

    // The make-over at view scale runs on the faces' view copies made at that scale.
    const CImageDataInfo small = render(0, 0.5, half);
    EXPECT_FALSE(SamePixels(small, half));
    EXPECT_DOUBLE_EQ(app->m_faceData[0]->viewFace.scale, 0.5);

    // Steps 0 to 2 leave the destination as the copy of the source.
    for (int step : {0, 1, 2}) {
        CImageDataInfo out;
        out = source;
        EXPECT_TRUE(app->ProcessImage(out, source, step, 1.0, 0, 0, false));
        EXPECT_TRUE(SamePixels(out, source)) << step;
    }
}

TEST_F(Document, RequestsResetTheirStageCountsAndAThrowingHandlerStillFinishes)
{
    const auto stageCount = [] {
        life_lock hold(CVCTRL::GetProgressLock());
        return CVCTRL::GetProgressRecord().stageCount;
    };
    const auto done = [] { return CVCTRL::IsProgressDone(); };

    ASSERT_TRUE(app->OpenImage(Photo("astronaut.png").string(), false));
    // Opening and then building the face: the load's three stages.
    ASSERT_EQ(app->m_faces.GetCount(), 1);

    // Regions of one unbuilt face: 8 stages; built, none.
    EXPECT_EQ(app->GetWorkThread().FaceRegionStages(0), 8);
    app->GetWorkThread().PostBuildFaceRegions();
    EXPECT_EQ(stageCount(), 8);
    EXPECT_TRUE(done());
    EXPECT_EQ(app->GetWorkThread().FaceRegionStages(0), 0);
    app->m_faceData[0]->maskEdited = 1;
    app->m_faceData[0]->facePointTool.m_editState.pointsEdited = 1;
    EXPECT_EQ(app->GetWorkThread().FaceRegionStages(0), 4);
    app->m_faceData[0]->facePointTool.m_editState.pointsEdited = 0;

    // A step over several tiles with one face: tiles x (7 + 3).
    app->GetWorkThread().forcedTileSide = 256;
    fast_array<IntRect, 1> tiles;
    const int count = SplitImageIntoTiles(tiles, 256, 512, 512);
    ASSERT_GT(count, 1);
    CImageDataInfo made;
    ASSERT_TRUE(app->GetWorkThread().PostProcessStep(made, *app->GetStepImage(0)));
    EXPECT_EQ(stageCount(), count * 10);
    EXPECT_TRUE(done());
    ASSERT_TRUE(made.IsValid());

    // The output in step 2 (highest step 4): tiles x ((7 + 3) + 3 + 4); a new size adds one.
    CVCTRL::SAVE_OPTIONS options = PngOptions();
    CImageDataInfo output;
    ASSERT_TRUE(app->GetWorkThread().PostProcessOutput(output, &options));
    EXPECT_EQ(stageCount(), count * 17);
    options.width = 300;
    options.height = 200;
    ASSERT_TRUE(app->GetWorkThread().PostProcessOutput(output, &options));
    EXPECT_EQ(stageCount(), count * 17 + 1);
    EXPECT_EQ(output.width, 300);
    EXPECT_EQ(output.height, 200);

    // Before any step was opened past key points, the output is the photo itself.
    app->m_highestStep = 2;
    options = PngOptions();
    ASSERT_TRUE(app->GetWorkThread().PostProcessOutput(output, &options));
    EXPECT_TRUE(SamePixels(output, *app->GetStepImage(0)));

    // Plug-in data handlers that throw an int or an exception still set done.
    for (int save : {1, 0}) {
        app->GetWorkThread().PostPluginData(save);
        EXPECT_TRUE(done()) << save;
        EXPECT_EQ(stageCount(), 1);
    }
    EXPECT_EQ(app->pluginCalls, 2);
}

// Two masks hold the same values at the same place.
bool SameRegion(const CSelectedRegion& a, const CSelectedRegion& b)
{
    return a.IsValid() && b.IsValid() && a.x == b.x && a.y == b.y && SamePixels(a.mask, b.mask);
}

TEST_F(Document, FaceRegionAndHandEditedMaskRequestsRunOnTheWorkThread)
{
    ASSERT_NO_FATAL_FAILURE(OpenAstronaut());
    app->GetWorkThread().PostBuildFaceRegions();
    CFace& face = *app->m_faces.GetAt(0);
    ASSERT_TRUE(face.partRegions[PART_FACE].IsValid());
    const auto progress = [] {
        life_lock hold(CVCTRL::GetProgressLock());
        return CVCTRL::GetProgressRecord();
    };

    // The face mask made again, into the request's region: the face's own mask, left alone.
    CSelectedRegion generated;
    FACE_REGION_REQUEST regionRequest{&face, &generated};
    CVCTRL::BeginProgress(4);
    ASSERT_TRUE(app->GetWorkThread().PostAndWait(WM_WORK_FACE_REGION, 0, &regionRequest, 500));
    EXPECT_TRUE(CVCTRL::IsProgressDone());
    EXPECT_TRUE(SameRegion(generated, face.partRegions[PART_FACE]));

    // A hand-edited mask: a block inside a zero border becomes the face's mask, trimmed to
    // the block, and the skin tones are measured on it.
    CSelectedRegion edited;
    ASSERT_TRUE(edited.Create(150, 60, 200, 200, 0));
    for (int y = 40; y < 80; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(edited.mask.GetPixelPtr(0, y));
        std::fill(row + 40, row + 90, std::uint16_t{65535});
    }
    double stats[12];
    static_assert(sizeof stats == sizeof face.skinToneStats);
    std::copy(std::begin(face.skinToneStats), std::end(face.skinToneStats), stats);
    UPDATE_FACE_REQUEST update{&face, &edited};
    CVCTRL::BeginProgress(1);
    ASSERT_TRUE(app->GetWorkThread().PostAndWait(WM_WORK_UPDATE_FACE, 0, &update, 500));
    const CVCTRL::PROGRESS_RECORD after = progress();
    EXPECT_EQ(after.done, 1);
    EXPECT_EQ(after.position, 4);
    EXPECT_EQ(after.range, 4);
    const CSelectedRegion& mask = face.partRegions[PART_FACE];
    EXPECT_EQ(mask.GetRect(), (IntRect{190, 100, 240, 140}));
    EXPECT_EQ(face.faceRegionRect.x, 190);
    EXPECT_EQ(face.faceRegionRect.y, 100);
    EXPECT_EQ(face.faceRegionRect.width, 50);
    EXPECT_EQ(face.faceRegionRect.height, 40);
    EXPECT_EQ(edited.GetRect(), (IntRect{150, 60, 350, 260})) << "the request's region is the brush's";
    EXPECT_FALSE(std::equal(std::begin(face.skinToneStats), std::end(face.skinToneStats), std::begin(stats)))
        << "the skin tones are measured on the new mask";

    // Requests the work thread refuses still end: a face not in the list, no mask, an empty
    // mask; the face keeps the mask it has.
    CFace stranger;
    CSelectedRegion empty;
    const struct {
        const char* what;
        UPDATE_FACE_REQUEST request;
    } refused[] = {
        {"another face", {&stranger, &edited}},
        {"no mask", {&face, nullptr}},
        {"an empty mask", {&face, &empty}},
        {"no face", {nullptr, &edited}},
    };
    for (const auto& c : refused) {
        CSelectedRegion kept;
        kept.CopyFrom(mask);
        UPDATE_FACE_REQUEST request = c.request;
        CVCTRL::BeginProgress(1);
        EXPECT_TRUE(app->GetWorkThread().PostAndWait(WM_WORK_UPDATE_FACE, 0, &request, 500)) << c.what;
        EXPECT_TRUE(CVCTRL::IsProgressDone()) << c.what;
        EXPECT_TRUE(SameRegion(mask, kept)) << c.what;
    }
    FACE_REGION_REQUEST noRegion{&face, nullptr};
    CVCTRL::BeginProgress(4);
    EXPECT_TRUE(app->GetWorkThread().PostAndWait(WM_WORK_FACE_REGION, 0, &noRegion, 500));
    EXPECT_TRUE(CVCTRL::IsProgressDone());
}

TEST_F(Document, AFailedSaveOverTheOpenedFileKeepsThePhoto)
{
    const fs::path copy = dir / "portrait.png";
    fs::copy_file(Photo("astronaut.png"), copy);
    const std::string before = ReadBytes(copy);
    ASSERT_TRUE(app->OpenImage(copy.string(), false));
    ASSERT_EQ(app->GoToStep(3), 3);
    app->m_makeover.values.smoothing = 60;
    app->PushHistory(0);
    ASSERT_TRUE(app->m_modified);

    // A container the writer does not know fails before the file is touched.
    CVCTRL::SAVE_OPTIONS options = PngOptions();
    options.container = GUID{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    app->messages.clear();
    EXPECT_FALSE(app->ExportImage(copy.c_str(), &options));
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(ReadBytes(copy), before);
    EXPECT_TRUE(app->m_modified);
    EXPECT_EQ(app->m_documentName, "portrait");

    // The same save as PNG replaces it with the retouched photo, read back whole.
    options = PngOptions();
    ASSERT_TRUE(app->ExportImage(copy.c_str(), &options));
    EXPECT_NE(ReadBytes(copy), before);
    ImageFile::IMAGE_FILE_DATA saved;
    CImageDataInfo back;
    EXPECT_EQ(ImageFile::LoadPhotoByKind(saved, back, copy.string(), nullptr), ImageFile::ERR_OK);
    EXPECT_EQ(back.width, 512);
}

// The saves of a retouched portrait with every 8-bit level in a strip below it: the lossless
// formats give the strip back sample for sample, a JPEG the strip an encode of the photo's own
// pixels gives.
TEST_F(Document, ASaveAfterARetouchGivesBackEveryLevelItWasNotAskedToChange)
{
    const fs::path photo = dir / "levels.png";
    const std::uint32_t stripTop = testsupport::WriteAstronautWithLevelStrip(photo);
    ASSERT_TRUE(app->OpenImage(photo.string(), false));
    ASSERT_EQ(app->m_faces.GetCount(), 1);
    ASSERT_EQ(app->GoToStep(3), 3);
    // The lips, the teeth and the face's outline: the skin smoothing would reach skin-coloured
    // parts of the whole picture, the suit and the strip's first rows among them.
    app->m_makeover.values.lip_saturation = 40;
    app->m_makeover.values.teeth_whiten = 60;
    app->PushHistory(3);
    app->m_reshape.values.slim_face = 40;
    app->PushHistory(4);

    ImageFile::IMAGE_FILE_DATA sourceData;
    CImageDataInfo source;
    ASSERT_EQ(ImageFile::LoadPhotoByKind(sourceData, source, photo.string(), nullptr), ImageFile::ERR_OK);
    const struct {
        const char* name;
        GUID container;
    } formats[] = {{"png", GUID_ContainerFormatPng},
                   {"tif", GUID_ContainerFormatTiff},
                   {"bmp", GUID_ContainerFormatBmp},
                   {"jpg", GUID_ContainerFormatJpeg}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        CVCTRL::SAVE_OPTIONS options = PngOptions();
        options.container = format.container;
        const fs::path saved = dir / (std::string("saved.") + format.name);
        ASSERT_TRUE(app->ExportImage(saved.c_str(), &options));
        ImageFile::IMAGE_FILE_DATA data;
        CImageDataInfo back;
        ASSERT_EQ(ImageFile::LoadPhotoByKind(data, back, saved.string(), nullptr), ImageFile::ERR_OK);
        ASSERT_EQ(back.bytesPerChannel, 1);
        ASSERT_EQ(back.height, source.height);

        CImageDataInfo expected;
        if (format.container == GUID_ContainerFormatJpeg) {
            const fs::path direct = dir / "direct.jpg";
            ASSERT_EQ(ImageFile::SaveImageFile(source, sourceData.metadata, options, direct.string(), photo.string()),
                      ImageFile::ERR_OK);
            ImageFile::IMAGE_FILE_DATA directData;
            ASSERT_EQ(ImageFile::LoadPhotoByKind(directData, expected, direct.string(), nullptr), ImageFile::ERR_OK);
        } else {
            expected = source;
        }
        int differing = 0;
        for (std::uint32_t y = stripTop; y < stripTop + testsupport::kLevelStripRows; ++y)
            for (int x = 0; x < back.width; ++x) {
                std::uint8_t level[3];
                testsupport::LevelStripColour(static_cast<std::uint32_t>(x), y - stripTop, level);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(source.GetPixelPtr(x, static_cast<int>(y))[c], level[c]) << "the photo as written";
                    differing += back.GetPixelPtr(x, static_cast<int>(y))[c] !=
                                 expected.GetPixelPtr(x, static_cast<int>(y))[c];
                }
            }
        EXPECT_EQ(differing, 0) << "samples of the strip changed by the save";
        EXPECT_FALSE(SamePixels(back, expected)) << "the face retouched";
    }
}

// A save into another profile rounds each sample to its nearest 8-bit level: the 8-bit file
// holds the levels nearest to the samples of the 16-bit file, none lower on average.
TEST_F(Document, ASaveIntoAnotherProfileRoundsToTheNearestLevelWithoutBias)
{
    const fs::path photo = dir / "levels.png";
    const std::uint32_t stripTop = testsupport::WriteAstronautWithLevelStrip(photo);
    ASSERT_TRUE(app->OpenImage(photo.string(), false));
    const ImageProcess::ColorProfile::Profile& adobe = ImageProcess::ColorProfile::GetStandardProfile(1);
    CImageDataInfo saved[2];
    for (int wide = 0; wide < 2; ++wide) {
        CVCTRL::SAVE_OPTIONS options = PngOptions();
        options.profile = &adobe;
        options.sixteenBit = wide == 1;
        const fs::path path = dir / (wide ? "adobe16.png" : "adobe8.png");
        ASSERT_TRUE(app->ExportImage(path.c_str(), &options));
        ImageFile::IMAGE_FILE_DATA data;
        ASSERT_EQ(ImageFile::LoadPhotoByKind(data, saved[wide], path.string(), nullptr), ImageFile::ERR_OK);
        ASSERT_TRUE(data.profile.IsSame(adobe));
        ASSERT_EQ(saved[wide].bytesPerChannel, 1 + wide);
    }
    double sum = 0;
    int count = 0, far = 0;
    for (int y = 0; y < saved[0].height; ++y)
        for (int x = 0; x < saved[0].width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int wide = reinterpret_cast<const std::uint16_t*>(saved[1].GetPixelPtr(x, y))[c];
                const int error = saved[0].GetPixelPtr(x, y)[c] * 257 - wide;
                far += std::abs(error) > 128;
                if (y >= static_cast<int>(stripTop)) {
                    sum += error / 257.0;
                    ++count;
                }
            }
    EXPECT_EQ(far, 0) << "samples not at the nearest level";
    EXPECT_LT(std::fabs(sum / count), 0.05) << "mean error of a level in the strip";
}

// A camera JPEG whose maker notes would split the saved file's EXIF: the saves keep the rest and
// say so every time, to whichever file: each of them is without the maker notes.
TEST_F(Document, MakerNotesLeftOutOfAJpegAreToldAtEverySave)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    const fs::path camera = dir / "camera.jpg";
    fs::copy_file(Photo("exif-maker-notes-near-segment-size.jpg"), camera);
    ASSERT_TRUE(app->OpenImage(camera.string(), false));
    CVCTRL::SAVE_OPTIONS options;
    options.width = app->GetStepImage(0)->width;
    options.height = app->GetStepImage(0)->height;
    app->messages.clear();
    for (const char* name : {"one.jpg", "two.jpg", "one.jpg"})
        ASSERT_TRUE(app->ExportImage((dir / name).c_str(), &options)) << name;
    EXPECT_EQ(app->messages, std::vector<std::string>(3, Text("IDS_MSG_MAKER_NOTES_LEFT_OUT")));
    ImageFile::IMAGE_FILE_DATA saved;
    CImageDataInfo back;
    ASSERT_EQ(ImageFile::LoadPhotoByKind(saved, back, (dir / "two.jpg").string(), nullptr), ImageFile::ERR_OK);
    ASSERT_TRUE(saved.metadata.gps && saved.metadata.exif);
    EXPECT_EQ(saved.metadata.exif->count(37510), 1u) << "UserComment";
}

// A JPEG with a second whole EXIF block, saved with a removal box ticked, is saved without that
// block, which cannot be filtered: the save says so. Saved without removing anything, it keeps
// the block and says nothing.
TEST_F(Document, ASaveThatLeavesTheSecondExifBlockOutSaysSo)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const fs::path photo = dir / "two.jpg";
    fs::copy_file(Photo("exif-two-whole-blocks.jpg"), photo);
    ASSERT_TRUE(app->OpenImage(photo.string(), false));
    ASSERT_EQ(app->m_fileData.metadata.jpegFurtherExif.size(), 1u);
    const struct {
        std::int32_t removeFlags;
        std::vector<std::string> told;
    } cases[] = {
        {ImageFile::RemoveLocation, {Text("IDS_MSG_SECOND_EXIF_LEFT_OUT")}},
        {ImageFile::RemoveCameraAndDate | ImageFile::RemoveAuthorAndCopyright, {Text("IDS_MSG_SECOND_EXIF_LEFT_OUT")}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeFlags);
        CVCTRL::SAVE_OPTIONS options;
        options.width = app->GetStepImage(0)->width;
        options.height = app->GetStepImage(0)->height;
        options.removeMetadata = c.removeFlags;
        app->messages.clear();
        ASSERT_TRUE(app->ExportImage((dir / "saved.jpg").c_str(), &options));
        EXPECT_EQ(app->messages, c.told);
    }
}

// A photo opened through a symbolic link whose file then goes: Ctrl+S says that the file the link
// leads to no longer exists (not that it changed), Yes its default as for any file gone, and
// Yes saves the photo there again.
TEST_F(Document, SavingThroughALinkWhoseFileIsGoneSaysSo)
{
    const fs::path photo = dir / "shots" / "portrait.png", link = dir / "portrait-link.png";
    fs::create_directories(photo.parent_path());
    fs::copy_file(Photo("astronaut.png"), photo);
    fs::create_symlink(fs::path("shots") / "portrait.png", link);
    ASSERT_TRUE(app->OpenImage(link.string(), false));
    ASSERT_EQ(app->GoToStep(3), 3);
    app->m_makeover.values.smoothing = 60;
    app->PushHistory(0);
    fs::remove(photo);
    const std::string question =
        localization::FormatText(Text("IDS_MSG_SAVE_LINK_TARGET_GONE").c_str(), {link.string(), photo.string()});

    app->messages.clear();
    app->messageFlags.clear();
    app->SaveImage(); // answered No
    ASSERT_EQ(app->messages, std::vector<std::string>{question});
    EXPECT_EQ(app->messageFlags[0] & 0xF00, 0u) << "Yes is the default";
    EXPECT_FALSE(fs::exists(photo));

    app->messages.clear();
    app->answers = {CVCTRL::kIdYes};
    app->SaveImage();
    EXPECT_EQ(app->messages, std::vector<std::string>{question});
    EXPECT_TRUE(fs::is_regular_file(photo)) << "saved where the link leads";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(app->IsModified());
}

// A camera JPEG with EXIF, IPTC, XMP and maker notes, opened; then another program rewrites
// its file with other metadata, or the file is deleted. Ctrl+S (and Save As onto the file) asks
// first, saying what became of the file, and No writes nothing. Yes writes the photo with the
// metadata it was opened with, all of it but the maker notes, which the notice names, never the
// other program's; the next Ctrl+S asks nothing more and keeps the same tags.
TEST_F(Document, SavingOverAFileChangedOrGoneSinceItWasOpenedAsksAndKeepsTheMetadataItWasOpenedWith)
{
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    fs::path photo; // a file of its own for each case
    // The tags read back, one line each, "-" for a missing one.
    const auto tags = [&photo] {
        return testsupport::RunExifTool({"-s3", "-f", "-IFD0:Artist", "-IFD0:Model", "-IPTC:By-line",
                                         "-XMP-dc:Creator", "-XMP-dc:Subject", "-XMP-photoshop:City",
                                         "-Canon:CanonModelID", photo.string()});
    };
    const std::string opened = "Ann\nEOS\nAnn\nAnn\ncat\nParis\n";
    const struct {
        const char* what;
        const char* question;
        std::function<void()> change;
    } cases[] = {
        {"rewritten by another program", "IDS_MSG_OVERWRITE_CHANGED_FILE",
         [&] {
             testsupport::RunExifTool({"-overwrite_original", "-EXIF:Artist=Bob", "-EXIF:Model=Other", "-IPTC:By-line=Bob",
                                       "-XMP-dc:Creator=Bob", "-XMP-dc:Subject=dog", photo.string()});
         }},
        {"deleted", "IDS_MSG_SAVE_FILE_GONE", [&] { fs::remove(photo); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        photo = dir / (std::string(c.question) + ".jpg");
        testsupport::WritePhoto(photo, platform::codecs::Container::Jpeg, 64, 48, {},
                                testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
                                    w.SetMetadataByName("/app1/ifd/{ushort=271}",
                                                        platform::PropVariant::Text(platform::VT_LPSTR, "Canon"));
                                    // One entry, CanonModelID (0x10) as a LONG, little-endian.
                                    w.SetMetadataByName("/app1/ifd/exif/{ushort=37500}",
                                                        platform::PropVariant::Bytes(
                                                            platform::VT_BLOB, {1, 0, 0x10, 0, 4, 0, 1, 0, 0, 0, 0x81,
                                                                                0x02, 0x00, 0x80, 0, 0, 0, 0}));
                                }));
        testsupport::RunExifTool({"-overwrite_original", "-EXIF:Artist=Ann", "-EXIF:Model=EOS", "-IPTC:By-line=Ann",
                                  "-XMP-dc:Creator=Ann", "-XMP-dc:Subject=cat", "-XMP-photoshop:City=Paris",
                                  photo.string()});
        ASSERT_EQ(tags(), opened + "EOS-1D Mark IV\n") << "the maker notes are there";
        ASSERT_TRUE(app->OpenImage(photo.string(), false));
        app->m_dontAskOverwrite = 1; // not even the plain question of replacing the file
        c.change();
        const std::string changed = fs::exists(photo) ? ReadBytes(photo) : std::string();
        const std::string question = localization::FormatText(Text(c.question).c_str(), {photo.string()});

        app->messages.clear();
        app->SaveImage(); // answered No
        ASSERT_EQ(app->messages, std::vector<std::string>{question});
        EXPECT_EQ(fs::exists(photo) ? ReadBytes(photo) : std::string(), changed) << "No writes nothing";
        if (fs::exists(photo)) {
            app->messages.clear();
            EXPECT_FALSE(app->MayWriteOverOpenedFile(photo.string())) << "Save As onto the file asks the same";
            EXPECT_EQ(app->messages, std::vector<std::string>{question});
        }

        app->messages.clear();
        app->answers = {CVCTRL::kIdYes};
        app->SaveImage();
        EXPECT_EQ(app->messages, (std::vector<std::string>{question, Text("IDS_MSG_MAKER_NOTES_NOT_COPIED")}));
        EXPECT_EQ(tags(), opened + "-\n") << "the metadata the photo was opened with, but its maker notes";

        app->messages.clear();
        app->SaveImage();
        EXPECT_TRUE(app->messages.empty()) << "the file is the one the last save wrote";
        EXPECT_EQ(tags(), opened + "-\n");
        app->CloseImage();
    }
}

// The photo browser renames the open photo, or the folder it lies in: the document follows,
// so that Ctrl+S writes the renamed file and brings back no file of the old name. A rename of
// another file leaves the document where it was.
TEST_F(Document, TheDocumentFollowsARenameOfItsOwnFile)
{
    const struct {
        const char* name;
        const char* from; // renamed, under the test folder
        const char* to;
        const char* document; // where the document is afterwards
        const char* stem;
    } cases[] = {
        {"the photo itself", "shots/portrait.png", "shots/renamed.png", "shots/renamed.png", "renamed"},
        {"its folder", "shots", "album", "album/portrait.png", "portrait"},
        {"another photo beside it", "shots/other.png", "shots/third.png", "shots/portrait.png", "portrait"},
        {"a folder whose name it starts with", "shots/portrait", "shots/elsewhere", "shots/portrait.png", "portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "shots");
        fs::remove_all(dir / "album");
        fs::create_directories(dir / "shots" / "portrait");
        fs::copy_file(Photo("astronaut.png"), dir / "shots" / "portrait.png");
        fs::copy_file(Photo("coffee.png"), dir / "shots" / "other.png");
        const std::string before = ReadBytes(dir / "shots" / "portrait.png");
        ASSERT_TRUE(app->OpenImage((dir / "shots" / "portrait.png").string(), false));
        ASSERT_EQ(app->GoToStep(3), 3);
        app->m_makeover.values.smoothing = 60;
        app->PushHistory(0);

        fs::rename(dir / c.from, dir / c.to);
        app->OnFileRenamed((dir / c.from).string(), (dir / c.to).string());
        EXPECT_EQ(app->m_fileData.path, (dir / c.document).string());
        EXPECT_EQ(app->m_documentName, c.stem);
        app->m_dontAskOverwrite = 1;
        app->m_dontAskPngMetadataLoss = 1;
        app->SaveImage();
        EXPECT_NE(ReadBytes(dir / c.document), before) << "the retouched photo is saved under its name";
        if (std::string(c.document) != "shots/portrait.png") {
            EXPECT_FALSE(fs::exists(dir / "shots" / "portrait.png")) << "no file of the old name";
        }
        app->CloseImage();
    }
}

} // namespace
