// The batch worker over a temporary folder with a processor that only counts and converts:
// stopping and retrying, the overwrite rules and their mends, error lines with their paths,
// photos without a face, the three pipelines, the basic edits and the metadata step.
#include "batch/batch_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "imagefile/exiftool_driver.h"
#include "imagefile/photo_reader.h"
#include "imagefile/program_paths.h"
#include "imageprocess/color_convert.h"
#include "platform/imaging/codecs/jpeg_segments.h"
#include "tests/batch/pass_through_processor.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;
using platform::codecs::Container;
using ImageProcess::ColorProfile::Profile;

std::string Stem(const std::string& path)
{
    return fs::path(path).stem().string();
}

// Retouches nothing: converts the photo as a processor must leave it, reports its steps, and
// answers Prepare and ProcessImage as told per photo name.
class FakeProcessor : public PassThroughProcessor {
public:
    bool ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                      const Profile* outputProfile, StepCallback nextStep, TileProgressCallback stepProgress) override
    {
        processed.push_back(Stem(data.path));
        if (failProcess.count(Stem(data.path)) != 0)
            return false;
        for (int i = 0; i < units; ++i)
            ReportStep(nextStep);
        return Convert(image, data, sixteenBit, outputProfile, stepProgress);
    }
    std::int32_t GetProgressUnits(std::int32_t width, std::int32_t height) override
    {
        unitSizes.emplace_back(width, height);
        return units;
    }
    bool IsActive() override { return active; }
    BatchPrepareResult Prepare(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA& data) override
    {
        if (noFace.count(Stem(data.path)) != 0)
            return BatchPrepareResult::NoFace;
        if (unavailable.count(Stem(data.path)) != 0)
            return BatchPrepareResult::Unavailable;
        return BatchPrepareResult::Ready;
    }

    bool active = true;
    int units = 3;
    std::set<std::string> noFace, unavailable, failProcess;
    std::vector<std::string> processed;
    std::vector<std::pair<std::int32_t, std::int32_t>> unitSizes;
};

// Metadata tool limits that a busy machine cannot outrun: time-outs are not under test here.
void PatientExifTool()
{
    ImageFile::ExifTool::Release();
    ImageFile::ExifToolSettings settings;
    settings.silenceLimit = 60000;
    settings.answerWait = 120000;
    settings.readyWait = 60000;
    ImageFile::ExifTool::Configure(settings);
}

class BatchWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImageFile::SetTempFolder(dir / "temp");
        SetBatchCacheFolder(dir / "cache");
        fs::create_directories(in);
        params.output.folder = out.string();
        params.overwrite_option = BATCH_OVERWRITE_RENAME;
        run.params = &params;
        run.progress = &progress;
        run.processor = &processor;
        run.itemProcessed = [this](const std::string& path) { processedCalls.push_back(path); };
    }
    void TearDown() override
    {
        ImageFile::SetTempFolder({});
        SetBatchCacheFolder({});
    }

    // A 16 × 8 PNG photo in the input folder.
    std::string Photo(const std::string& name, std::uint32_t width = 16, std::uint32_t height = 8)
    {
        const fs::path path = in / name;
        testsupport::WritePhoto(path, name.ends_with(".jpg") ? Container::Jpeg : Container::Png, width, height,
                                [](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
                                    bgr[0] = static_cast<std::uint8_t>(x * 15);
                                    bgr[1] = static_cast<std::uint8_t>(y * 30);
                                    bgr[2] = 200;
                                });
        return path.string();
    }

    // The items of a run over the photos, recorded as 16 × 8 taken on 7 May 2024.
    void Prepare(const std::vector<std::string>& paths, std::int32_t width = 16, std::int32_t height = 8)
    {
        std::vector<BATCH_PHOTO> photos;
        for (const std::string& path : paths) {
            BATCH_PHOTO photo;
            photo.path = path;
            photo.year = 2024;
            photo.month = 5;
            photo.day = 7;
            photo.width = width;
            photo.height = height;
            photos.push_back(photo);
        }
        BuildBatchItems(params, photos, run.inputs, run.outputs);
    }

    std::vector<std::string> Errors() const { return progress.Get().errors; }

    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.insert(entry.path().filename().string());
        return {names.begin(), names.end()};
    }

    static CImageDataInfo Load(const fs::path& path, ImageFile::IMAGE_FILE_DATA& data)
    {
        CImageDataInfo image;
        EXPECT_EQ(ImageFile::LoadPhotoByKind(data, image, path.string(), nullptr), ImageFile::ERR_OK) << path;
        return image;
    }

    testsupport::TempDir dir;
    fs::path in = dir / "in";
    fs::path out = dir / "out";
    CBatchParams params;
    CBatchProgressState progress;
    FakeProcessor processor;
    BATCH_RUN run;
    std::vector<std::string> processedCalls;
};

TEST_F(BatchWorker, EditsEveryPhotoAndSetsThoseWithoutAFaceAside)
{
    params.remove_processed = true;
    const std::string a = Photo("a.png");
    const std::string b = Photo("b.png");
    const std::string c = Photo("c.png");
    processor.noFace = {"b"};
    Prepare({a, b, c});
    EXPECT_EQ(RunBatchWorker(run), 0);

    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    for (const auto& item : run.inputs)
        EXPECT_TRUE(item.done);
    EXPECT_EQ(run.noFaceInputs, (std::map<std::string, std::int32_t>{{b, 1}}));
    EXPECT_EQ(run.foldersWritten, (std::map<std::string, std::int32_t>{{out.string(), 2}}));
    EXPECT_EQ(processedCalls, (std::vector<std::string>{a, c})); // written photos only
    EXPECT_EQ(processor.processed, (std::vector<std::string>{"a", "c"}));

    // The last photo filled its steps (load, the processor's three, finish) and no more.
    const auto state = progress.Get();
    EXPECT_EQ(state.task, 3);
    EXPECT_EQ(state.taskCount, 3);
    EXPECT_EQ(state.stepCount, 5);
    EXPECT_EQ(state.step, 5);
    EXPECT_EQ(GetCurrentBatchProgress(), nullptr);

    ImageFile::IMAGE_FILE_DATA data;
    const CImageDataInfo written = Load(out / "a.jpg", data);
    EXPECT_EQ(written.width, 16);
    EXPECT_EQ(written.height, 8);
}

TEST_F(BatchWorker, AStopEndsTheRunBetweenPhotosAndARetryDoesOnlyWhatIsLeft)
{
    params.remove_processed = true;
    run.itemProcessed = [this](const std::string&) { progress.RequestStop(); };
    Prepare({Photo("a.png"), Photo("b.png"), Photo("c.png")});
    RunBatchWorker(run);
    EXPECT_EQ(processor.processed, std::vector<std::string>{"a"});
    EXPECT_TRUE(run.inputs[0].done);
    EXPECT_FALSE(run.inputs[1].done);
    EXPECT_FALSE(run.inputs[2].done);

    run.itemProcessed = nullptr;
    progress.ResetForPass();
    RunBatchWorker(run);
    EXPECT_EQ(processor.processed, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(BatchWorker, FailedPhotosAreListedWithTheirPathAndRetriedAlone)
{
    const std::string a = Photo("a.png");
    const std::string b = Photo("b.png");
    const fs::path cut = in / "cut.jpg";
    fs::copy_file(testsupport::PhotoFixture("truncated.jpg"), cut);
    processor.failProcess = {"b"};
    processor.unavailable = {"a"};
    Prepare({a, b, cut.string()});
    RunBatchWorker(run);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], BatchPhotoErrorLine(a, "face detection unavailable", a));
    EXPECT_EQ(errors[0], "a.png: face detection unavailable \u2014 " + a);
    EXPECT_EQ(errors[1], BatchPhotoErrorLine(b, "IDS_BATCHDLG_FAILED_PROCESS_IMAGE", b));
    EXPECT_TRUE(errors[2].starts_with("cut.jpg: IDS_MSG_") && errors[2].ends_with(BatchErrorLine("", cut.string())))
        << errors[2];
    EXPECT_TRUE(run.noFaceInputs.empty());
    EXPECT_FALSE(fs::exists(out / "a.jpg"));
    EXPECT_FALSE(fs::exists(out / "b.jpg"));

    processor.failProcess.clear();
    processor.unavailable.clear();
    processor.processed.clear();
    progress.ResetForPass();
    RunBatchWorker(run);
    EXPECT_EQ(processor.processed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Errors().size(), 1u); // the cut photo again
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(BatchWorker, ExistingTargetsAreRenamedAroundSkippedOrReplaced)
{
    fs::create_directories(out);
    std::ofstream(out / "a.jpg") << "old a";
    std::ofstream(out / "a(1).jpg") << "old a1";
    const std::string a = Photo("a.png");

    params.overwrite_option = BATCH_OVERWRITE_RENAME;
    Prepare({a});
    RunBatchWorker(run);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a(1).jpg", "a(2).jpg", "a.jpg"}));
    EXPECT_EQ(testsupport::ReadBytes(out / "a.jpg").size(), 5u);

    params.overwrite_option = BATCH_OVERWRITE_SKIP;
    run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
    processor.processed.clear();
    Prepare({a});
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(run.inputs[0].done);
    EXPECT_TRUE(run.foldersWritten.empty());
    EXPECT_TRUE(processor.processed.empty());
    EXPECT_EQ(Names(out).size(), 3u);

    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
    Prepare({a});
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_GT(testsupport::ReadBytes(out / "a.jpg").size(), 100u);
    EXPECT_EQ(Names(out).size(), 3u);
}

TEST_F(BatchWorker, OutputsOfOneRunNeverReplaceEachOther)
{
    fs::create_directories(in / "x");
    fs::create_directories(in / "y");
    // Replace and skip apply to a file that was there before; the run's own outputs get "(n)".
    for (const std::int32_t option : {BATCH_OVERWRITE_REPLACE, BATCH_OVERWRITE_SKIP, BATCH_OVERWRITE_ASK}) {
        SCOPED_TRACE(option);
        fs::remove_all(out);
        fs::create_directories(out);
        if (option != BATCH_OVERWRITE_SKIP)
            std::ofstream(out / "same.jpg") << "old";
        params.overwrite_option = option;
        params.output.filename = "same";
        run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
        progress.ResetForPass();
        Prepare({Photo("x/p.png"), Photo("y/p.png"), Photo("q.png")});
        RunBatchWorker(run);
        EXPECT_TRUE(Errors().empty());
        EXPECT_TRUE(fs::exists(out / "same(1).jpg"));
        EXPECT_TRUE(fs::exists(out / "same(2).jpg"));
        // Asked (and not answered) means rename: the old file stays and the third is "(3)".
        const bool renamed = option == BATCH_OVERWRITE_ASK;
        EXPECT_EQ(fs::exists(out / "same(3).jpg"), renamed);
        EXPECT_EQ(testsupport::ReadBytes(out / "same.jpg").size() == 3u, renamed);
    }
}

// Every photo refused so counts in the progress as one of the run's, as a written one does.
TEST_F(BatchWorker, ATargetThatIsAnInputOfTheRunIsAnError)
{
    params.output.to_source_folder = true;
    params.output.format.file_type = BATCH_FILE_PNG;
    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    const std::string a = Photo("a.png");
    const std::string b = Photo("b.png");
    const std::string c = Photo("c.png");
    const auto before = testsupport::ReadBytes(a);
    Prepare({a, b, c});
    RunBatchWorker(run);
    const char* refusal = "The output would replace a photo of this batch";
    EXPECT_EQ(Errors(), (std::vector<std::string>{BatchPhotoErrorLine(a, refusal, a), BatchPhotoErrorLine(b, refusal, b),
                                                  BatchPhotoErrorLine(c, refusal, c)}));
    EXPECT_EQ(testsupport::ReadBytes(a), before);
    EXPECT_FALSE(run.inputs[0].done);
    EXPECT_EQ(progress.Get().taskCount, 3);
    EXPECT_EQ(progress.Get().task, 3);

    params.overwrite_option = BATCH_OVERWRITE_RENAME;
    run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
    progress.ResetForPass();
    Prepare({a});
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Names(in), (std::vector<std::string>{"a(1).png", "a.png", "b.png", "c.png"}));
}

TEST_F(BatchWorker, SaveAndFolderErrorsNameTheOutputSide)
{
    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    fs::create_directories(out / "a.jpg"); // a folder where the photo should go
    std::ofstream(dir / "blocked") << "a file, not a folder";
    const std::string a = Photo("a.png");
    const std::string b = Photo("b.png");
    Prepare({a, b});
    run.outputs[1].folder = (dir / "blocked" / "sub").string();
    RunBatchWorker(run);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("a.png: IDS_MSG_") &&
                errors[0].ends_with(BatchErrorLine("", (out / "a.jpg").string())))
        << errors[0];
    EXPECT_EQ(errors[1], BatchPhotoErrorLine(b, "Failed to create output directory", (dir / "blocked" / "sub").string()));
    EXPECT_TRUE(fs::is_directory(out / "a.jpg"));
}

TEST_F(BatchWorker, AReadOnlyTargetIsNotUnlocked)
{
    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    fs::create_directories(out);
    std::ofstream(out / "a.jpg") << "keep";
    fs::permissions(out / "a.jpg", fs::perms::owner_read);
    const std::string a = Photo("a.png");
    Prepare({a});
    RunBatchWorker(run);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{BatchPhotoErrorLine(a, "IDS_MSG_FILE_NOT_WRITABLE", (out / "a.jpg").string())});
    EXPECT_EQ(testsupport::ReadBytes(out / "a.jpg").size(), 4u);
}

TEST_F(BatchWorker, AnUnusableNameIsAnErrorOfThatPhoto)
{
    const std::string hidden = Photo(".png");
    Prepare({hidden});
    RunBatchWorker(run);
    EXPECT_EQ(Errors(), std::vector<std::string>{BatchPhotoErrorLine(hidden, "Invalid output file name", hidden)});
}

TEST_F(BatchWorker, WithoutAnActiveProcessorPhotosAreOnlyConverted)
{
    processor.active = false;
    params.output.format.file_type = BATCH_FILE_BMP;
    params.output.format.sixteenBit = true;
    params.output.format.profile = &ImageProcess::ColorProfile::GetStandardProfile(1);
    const std::string coffee = (in / "coffee.png").string();
    fs::copy_file(testsupport::PhotoFixture("coffee.png"), coffee);
    Prepare({coffee}, 600, 400);
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(processor.processed.empty());
    EXPECT_TRUE(run.noFaceInputs.empty());
    ImageFile::IMAGE_FILE_DATA data;
    const CImageDataInfo bmp = Load(out / "coffee.bmp", data);
    EXPECT_EQ(bmp.width, 600);
    EXPECT_EQ(bmp.bytesPerChannel, 1); // BMP is always 8-bit sRGB
    EXPECT_STREQ(data.profile.GetDescription(), "sRGB IEC61966-2.1");

    params.output.format.file_type = BATCH_FILE_PNG;
    run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
    Prepare({coffee}, 600, 400);
    RunBatchWorker(run);
    ImageFile::IMAGE_FILE_DATA pngData;
    const CImageDataInfo png = Load(out / "coffee.png", pngData);
    EXPECT_EQ(png.bytesPerChannel, 2);
    EXPECT_STREQ(pngData.profile.GetDescription(), "Adobe RGB (1998)");
}

TEST_F(BatchWorker, ALoadedSizeThatDiffersFromTheRecordedOneFails)
{
    const std::string a = Photo("a.png");
    Prepare({a}, 17, 8);
    RunBatchWorker(run);
    EXPECT_EQ(Errors(), std::vector<std::string>{BatchPhotoErrorLine(a, "IDS_MSG_UNKNOWN_ERROR", a)});
}

TEST_F(BatchWorker, RotateFlipAndResizeWhenSwitchedOn)
{
    params.basic_edit.rotateFlip = true;
    params.basic_edit.rotate = 2;
    params.basic_edit.flip = 1;
    params.basic_edit.resizeEnabled = true;
    params.basic_edit.resize.mode = RESIZE_OPTIONS::LongEdge;
    params.basic_edit.resize.unit = RESIZE_OPTIONS::Pixels;
    params.basic_edit.resize.value1 = 8;
    params.output.format.file_type = BATCH_FILE_PNG;
    Prepare({Photo("a.png")});
    RunBatchWorker(run);
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    // The processor was told the turned size; the result is turned and then made smaller.
    EXPECT_EQ(processor.unitSizes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{8, 16}}));
    EXPECT_EQ(progress.Get().stepCount, 2 + 1 + 1 + 3 + 1);
    ImageFile::IMAGE_FILE_DATA data;
    const CImageDataInfo image = Load(out / "a.png", data);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 8);
}

TEST_F(BatchWorker, ConvertModeReencodesEachPhoto)
{
    params.mode = BATCH_MODE_CONVERT;
    params.output.format.file_type = BATCH_FILE_TIFF;
    params.output.format.sixteenBit = true;
    Prepare({Photo("a.png")});
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(processor.processed.empty());
    ImageFile::IMAGE_FILE_DATA data;
    const CImageDataInfo image = Load(out / "a.tif", data);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.bytesPerChannel, 2);
}

// A 4:4:4 JPEG with a comment, edited or converted to JPEG: each result keeps the sampling
// and the comment, as the desktop save does.
TEST_F(BatchWorker, JpegResultsKeepTheSourcesSamplingAndComment)
{
    const std::vector<std::uint8_t> comment = {'F', 'i', 'e', 'l', 'd', ' ', '7', 0, 0xFF};
    for (const BatchMode mode : {BATCH_MODE_EDIT, BATCH_MODE_CONVERT}) {
        SCOPED_TRACE(mode);
        fs::remove_all(out);
        params.mode = mode;
        params.output.format.file_type = BATCH_FILE_JPEG;
        const fs::path source = in / "full.jpg";
        testsupport::WritePhoto(source, Container::Jpeg, 16, 8, {}, [&](platform::codecs::FrameEncoder& frame) {
            platform::codecs::JpegExtras extras;
            extras.comments = {comment};
            extras.sampling = {0x11, 0x11, 0x11};
            ASSERT_TRUE(Succeeded(frame.SetJpegExtras(extras)));
        });
        Prepare({source.string()});
        RunBatchWorker(run);
        EXPECT_TRUE(Errors().empty());
        const std::vector<std::uint8_t> result = testsupport::ReadBytes(out / "full.jpg");
        std::vector<platform::codecs::JpegSegment> segments;
        ASSERT_TRUE(platform::codecs::ReadJpegHeaderSegments(result.data(), result.size(), segments));
        EXPECT_EQ(platform::codecs::JpegSamplingFactors(result.data(), segments),
                  (std::vector<std::uint8_t>{0x11, 0x11, 0x11}));
        EXPECT_EQ(platform::codecs::JpegComments(result.data(), segments), std::vector<std::vector<std::uint8_t>>{comment});
    }
}

// Camera JPEGs whose maker notes would split the saved EXIF: each is saved without them, and
// the run says so once it has ended, over all its passes, as one notice that names the photos:
// the photos are done and the error list stays empty.
TEST_F(BatchWorker, MakerNotesLeftOutOfJpegsAreOneNoticeNamingThePhotos)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    params.mode = BATCH_MODE_CONVERT;
    params.output.format.file_type = BATCH_FILE_JPEG;
    std::vector<std::string> photos;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        fs::copy_file(testsupport::PhotoFixture("exif-maker-notes-near-segment-size.jpg"), in / name);
        photos.push_back((in / name).string());
    }
    Prepare(photos, 48, 32);
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    EXPECT_TRUE(progress.Get().notices.empty()) << "told only once the run has ended";
    for (const auto& item : run.inputs)
        EXPECT_TRUE(item.done);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        ImageFile::IMAGE_FILE_DATA data;
        Load(out / name, data);
        ASSERT_TRUE(data.metadata.gps) << name;
    }

    run.inputs[1].done = false;
    progress.ResetForPass();
    RunBatchWorker(run);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.jpg", "b(1).jpg", "b.jpg", "c.jpg"}));
    TellBatchNotices(run);
    const std::vector<std::string> told = {
        "IDS_BATCHDLG_MAKER_NOTES_LEFT_OUT\nIDS_BATCHDLG_NOTICE_PHOTOS\n    a.jpg\n    b.jpg\n    c.jpg\n    b(1).jpg"};
    EXPECT_EQ(progress.Get().notices, told);
}

// Every photo the metadata tool could not copy the maker notes of is counted in one notice of
// its own, the first few named; a name the tool would read as a pattern ("20%off.jpg") is no
// reason for a loss: its maker notes come across, and the private name it was copied from goes.
TEST_F(BatchWorker, MakerNotesNotCopiedAreToldAndAPatternNameKeepsThem)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    PatientExifTool();
    params.mode = BATCH_MODE_CONVERT;
    params.output.format.file_type = BATCH_FILE_TIFF;
    const fs::path camera = testsupport::PhotoFixture("exif-maker-notes-with-room.jpg");
    const auto makerNoteTags = [](const fs::path& path) {
        const std::string said = testsupport::RunExifTool({"-a", "-s", "-MakerNotes:all", path.string()});
        return std::count(said.begin(), said.end(), '\n');
    };
    ASSERT_GT(makerNoteTags(camera), 10);

    fs::copy_file(camera, in / "20%off.jpg");
    fs::copy_file(camera, in / "%d.jpg");
    Prepare({(in / "20%off.jpg").string(), (in / "%d.jpg").string()}, 48, 32);
    RunBatchWorker(run);
    TellBatchNotices(run);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    EXPECT_TRUE(progress.Get().notices.empty()) << testing::PrintToString(progress.Get().notices);
    EXPECT_EQ(makerNoteTags(out / "20%off.tif"), makerNoteTags(camera));
    EXPECT_EQ(makerNoteTags(out / "%d.tif"), makerNoteTags(camera));
    EXPECT_TRUE(Names(dir / "temp").empty()) << testing::PrintToString(Names(dir / "temp"));

    // A tool that cannot run copies nothing: seven photos, five named and two counted, a long
    // name by its start and end.
    struct ToolBack {
        ~ToolBack() { PatientExifTool(); }
    } back;
    ImageFile::ExifTool::Release();
    ImageFile::ExifToolSettings missing;
    missing.toolPath = dir / "no-such-tool";
    ImageFile::ExifTool::Configure(missing);
    std::vector<std::string> photos;
    for (int i = 1; i <= 7; ++i) {
        const fs::path photo = in / ("p" + std::to_string(i) + (i == 1 ? std::string(200, 'x') : "") + ".jpg");
        fs::copy_file(camera, photo);
        photos.push_back(photo.string());
    }
    run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
    Prepare(photos, 48, 32);
    RunBatchWorker(run);
    TellBatchNotices(run);
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
    const std::vector<std::string> told = {
        "IDS_BATCHDLG_MAKER_NOTES_NOT_COPIED\nIDS_BATCHDLG_NOTICE_PHOTOS\n    p1" + std::string(46, 'x') + "\u2026" +
        std::string(20, 'x') + ".tif\n    p2.tif\n    p3.tif\n"
        "    p4.tif\n    p5.tif\n    IDS_BATCHDLG_NOTICE_MORE_PHOTOS"};
    EXPECT_EQ(progress.Get().notices, told);
}

// An output name as long as the folder takes that exists already: the renamed-around names
// shorten the name part, between characters, so that "(n)" fits, and every photo is written.
TEST_F(BatchWorker, ARenamedAroundNameIsShortenedToFitTheFolder)
{
    const std::string euro = "\xE2\x82\xAC", eAcute = "\xC3\xA9";
    std::string accented = "a", euros;
    for (int i = 0; i < 125; ++i)
        accented += eAcute;
    for (int i = 0; i < 83; ++i)
        euros += euro;
    euros += "aa";
    const struct {
        const char* what;
        std::string name; // 251 bytes: 255 with ".jpg"
        std::size_t kept; // bytes of the name before "(1)"
    } cases[] = {
        {"ASCII", std::string(251, 'a'), 248},
        {"two-byte characters", accented, 247},
        {"three-byte characters", euros, 246},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.name.size(), 251u);
        fs::remove_all(in);
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(out / (c.name + ".jpg")) << "old";
        std::vector<std::string> photos;
        for (const char* folder : {"x", "y", "z"}) {
            fs::create_directories(in / folder);
            photos.push_back(Photo(std::string(folder) + "/" + c.name + ".png"));
        }
        run = BATCH_RUN{&params, {}, {}, {}, {}, &processor, &progress, nullptr, {}};
        progress.ResetForPass();
        Prepare(photos);
        RunBatchWorker(run);
        EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
        for (const auto& item : run.inputs)
            EXPECT_TRUE(item.done);
        const std::string kept = c.name.substr(0, c.kept);
        EXPECT_EQ(Names(out), (std::vector<std::string>{kept + "(1).jpg", kept + "(2).jpg", kept + "(3).jpg",
                                                        c.name + ".jpg"}));
        EXPECT_EQ(testsupport::ReadBytes(out / (c.name + ".jpg")).size(), 3u) << "the old file stays";
    }
}

TEST_F(BatchWorker, RenameModeCopiesTheFileUnchanged)
{
    params.mode = BATCH_MODE_RENAME;
    params.output.filename = "R_#";
    params.overwrite_option = BATCH_OVERWRITE_REPLACE;
    const std::string a = Photo("a.png");
    fs::create_directories(out);
    std::ofstream(out / "R_1.png") << "old";
    Prepare({a, (in / "missing.png").string()});
    RunBatchWorker(run);
    EXPECT_EQ(testsupport::ReadBytes(out / "R_1.png"), testsupport::ReadBytes(a));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with(BatchErrorLine("", (in / "missing.png").string()))) << errors[0];
    EXPECT_FALSE(fs::exists(out / "R_2.png"));
    EXPECT_TRUE(Names(dir / "cache").empty()); // the private copies are gone
    EXPECT_EQ(progress.Get().taskCount, 1);    // the whole run is one task
    EXPECT_EQ(fs::status(dir / "cache").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(BatchWorker, MetadataEditsAreWrittenIntoTheResults)
{
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "no metadata tool";
    PatientExifTool();
    params.metadataEnabled = true;
    auto& title = static_cast<ImageFile::MetadataModifyString&>(*params.metadataItems[ImageFile::ModifyTitle]);
    title.enabled = true;
    title.value->SetText("Batch portrait");
    Prepare({Photo("a.png")});
    RunBatchWorker(run);
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_EQ(progress.Get().stepCount, 2 + 3 + 1);
    const std::string tags =
        testsupport::RunExifTool({"-s3", "-XMP-dc:Title", (out / "a.jpg").string()});
    EXPECT_NE(tags.find("Batch portrait"), std::string::npos) << tags;
}

} // namespace

namespace {

// A metadata edit that would split a JPEG's EXIF over two segments is refused as that photo's
// error with the too-big text, after a save (whose output stays as saved) and after a rename
// (which writes no output).
TEST_F(BatchWorker, AMetadataEditThatWouldSplitTheExifIsThatPhotosError)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "no metadata tool";
    PatientExifTool();
    params.metadataEnabled = true;
    auto& creators = static_cast<ImageFile::MetadataModifyString&>(*params.metadataItems[ImageFile::ModifyCreators]);
    creators.enabled = true;
    creators.value->SetText(std::string(9000, 'a'));
    const fs::path photo = in / "p.jpg";
    fs::copy_file(testsupport::PhotoFixture("exif-block-near-segment-size.jpg"), photo);
    for (const BatchMode mode : {BATCH_MODE_CONVERT, BATCH_MODE_RENAME}) {
        const fs::path folder = out / std::to_string(mode);
        params.mode = mode;
        params.output.folder = folder.string();
        Prepare({photo.string()}, 40, 40);
        progress.ResetForPass();
        RunBatchWorker(run);
        EXPECT_EQ(Errors(), std::vector<std::string>{BatchPhotoErrorLine(photo.string(),
                                                                         "IDS_BATCHDLG_METADATA_EDIT_TOO_LARGE_FOR_JPEG",
                                                                         (folder / "p.jpg").string())})
            << mode;
        if (mode == BATCH_MODE_RENAME) {
            EXPECT_FALSE(fs::exists(folder / "p.jpg"));
        } else {
            const std::string artist = testsupport::RunExifTool({"-s3", "-IFD0:Artist", (folder / "p.jpg").string()});
            EXPECT_LT(artist.size(), 9000u);
        }
    }
    EXPECT_TRUE(Names(dir / "cache").empty());
    EXPECT_TRUE(Names(dir / "temp").empty());
}

TEST_F(BatchWorker, ACaptureTimeShiftStartsFromThePhotosOwnTime)
{
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "no metadata tool";
    PatientExifTool();
    const std::string photo = Photo("s.jpg");
    testsupport::RunExifTool({"-overwrite_original", "-DateTimeOriginal=2020:01:02 03:04:05", photo});
    params.metadataEnabled = true;
    auto& time = static_cast<ImageFile::MetadataModifyCapTime&>(*params.metadataItems[ImageFile::ModifyCapTime]);
    time.enabled = true;
    time.modify.flags = ImageFile::CapTimeModify::SetTime;
    time.modify.absoluteTime = false;
    time.modify.shiftMinutes = 60;
    Prepare({photo});
    RunBatchWorker(run);
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
    const std::string tags = testsupport::RunExifTool({"-s3", "-DateTimeOriginal", (out / "s.jpg").string()});
    EXPECT_NE(tags.find("2020:01:02 04:04:05"), std::string::npos) << tags;
}

} // namespace
