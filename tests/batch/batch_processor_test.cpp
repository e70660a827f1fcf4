// The batch processor with the real face library on the fixture photos: what Prepare finds,
// the steps promised and reported, tiles that give the bytes of one tile, the output profile,
// and the values that make it active.
#include "batch/batch_processor.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "batch/batch_items.h"
#include "batch/batch_progress.h"
#include "batch/batch_worker.h"
#include "face/face_detection.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imageprocess/color_profile.h"
#include "tests/app/astronaut_fixture.h"
#include "tests/support/level_strip.h"
#include "tests/support/test_support.h"

namespace {

using CVCTRL::BatchPrepareResult;
using ImageProcess::ColorProfile::GetStandardProfile;

int steps = 0;
void CountStep()
{
    ++steps;
}

class BatchProcessor : public healtest::WithImageLibrary {
protected:
    static void SetUpTestSuite()
    {
        WithImageLibrary::SetUpTestSuite();
        ForgetNivraLibraryForTesting();
        LoadNivraLibrary(Scale());
    }
    static void TearDownTestSuite()
    {
        ForgetNivraLibraryForTesting();
        WithImageLibrary::TearDownTestSuite();
    }
    static FACE_DETECT_SCALE& Scale()
    {
        static FACE_DETECT_SCALE scale;
        return scale;
    }

    static void Load(const char* name, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data)
    {
        LoadFile(testsupport::PhotoFixture(name).string(), image, data);
    }
    static void LoadFile(const std::string& path, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data)
    {
        ASSERT_EQ(ImageFile::LoadPhotoByKind(data, image, path, nullptr), ImageFile::ERR_OK) << path;
    }

    // A processor that smooths the skin and slims the face.
    static void Retouching(CMVQBatchProcessor& processor)
    {
        processor.makeover.smoothing = 60;
        processor.makeover.eye_sharpen = 30;
        processor.reshape.slim_face = 50;
    }

    // The astronaut retouched at 16 bits with tiles of the given side (0: one tile).
    static CImageDataInfo Retouched(std::int32_t tileSide, std::int32_t& tileCount)
    {
        CMVQBatchProcessor processor(&Scale());
        Retouching(processor);
        processor.tileSide = tileSide;
        CImageDataInfo image;
        ImageFile::IMAGE_FILE_DATA data;
        Load("astronaut.png", image, data);
        EXPECT_EQ(processor.Prepare(image, data), BatchPrepareResult::Ready);
        tileCount = processor.TileCount();
        EXPECT_TRUE(processor.ProcessImage(image, data, true, nullptr, nullptr, nullptr));
        return image;
    }
};

TEST_F(BatchProcessor, TheAstronautHasOneFaceAndIsPromisedItsStepsForOneTile)
{
    CMVQBatchProcessor processor(&Scale());
    Retouching(processor);
    CImageDataInfo image;
    ImageFile::IMAGE_FILE_DATA data;
    ASSERT_NO_FATAL_FAILURE(Load("astronaut.png", image, data));
    ASSERT_EQ(processor.Prepare(image, data), BatchPrepareResult::Ready);
    EXPECT_EQ(processor.Detections().size(), 1u);
    EXPECT_EQ(processor.TileCount(), 1);
    const std::int32_t promised = processor.GetProgressUnits(image.width, image.height);
    EXPECT_EQ(promised, 25);

    steps = 0;
    ASSERT_TRUE(processor.ProcessImage(image, data, false, nullptr, CountStep, nullptr));
    // Every stage reported, and never more than promised.
    EXPECT_GE(steps, 20);
    EXPECT_LE(steps, promised);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 512);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bytesPerChannel, 1);

    // The retouch changed the face, not just the depth.
    CImageDataInfo original;
    ImageFile::IMAGE_FILE_DATA originalData;
    Load("astronaut.png", original, originalData);
    EXPECT_GT(apptest::Differences(image, original).size(), 1000u);
}

TEST_F(BatchProcessor, PhotosWithoutAFaceAndPhotosNoOneCanLookAt)
{
    CMVQBatchProcessor processor(&Scale());
    Retouching(processor);
    CImageDataInfo image;
    ImageFile::IMAGE_FILE_DATA data;
    ASSERT_NO_FATAL_FAILURE(Load("coffee.png", image, data));
    EXPECT_EQ(processor.Prepare(image, data), BatchPrepareResult::NoFace);
    EXPECT_EQ(processor.GetProgressUnits(image.width, image.height), 0);

    // An invalid photo is not a photo without a face.
    CImageDataInfo empty;
    EXPECT_EQ(processor.Prepare(empty, data), BatchPrepareResult::Unavailable);
    EXPECT_EQ(processor.GetProgressUnits(0, 0), 0);

    // Nor is a photo looked at without the face library.
    ForgetNivraLibraryForTesting();
    CImageDataInfo astronaut;
    ImageFile::IMAGE_FILE_DATA astronautData;
    Load("astronaut.png", astronaut, astronautData);
    EXPECT_EQ(processor.Prepare(astronaut, astronautData), BatchPrepareResult::Unavailable);
    LoadNivraLibrary(Scale());
    EXPECT_EQ(processor.Prepare(astronaut, astronautData), BatchPrepareResult::Ready);
}

TEST_F(BatchProcessor, SmallTilesGiveTheBytesOfOneTile)
{
    std::int32_t oneTile = 0;
    std::int32_t manyTiles = 0;
    const CImageDataInfo whole = Retouched(0, oneTile);
    const CImageDataInfo tiled = Retouched(96, manyTiles);
    ASSERT_EQ(oneTile, 1);
    ASSERT_GT(manyTiles, 9);
    ASSERT_EQ(tiled.bytesPerChannel, 2);
    EXPECT_TRUE(apptest::Differences(whole, tiled).empty());
}

TEST_F(BatchProcessor, WithoutAnOutputProfileThePhotoKeepsItsOwn)
{
    // The astronaut as if its file carried a wide-gamut profile.
    const auto& own = GetStandardProfile(1);
    ASSERT_TRUE(own.IsValid());
    CImageDataInfo results[3];
    const ImageProcess::ColorProfile::Profile* outputs[3] = {nullptr, &own, &GetStandardProfile(0)};
    for (int i = 0; i < 3; ++i) {
        CMVQBatchProcessor processor(&Scale());
        Retouching(processor);
        ImageFile::IMAGE_FILE_DATA data;
        Load("astronaut.png", results[i], data);
        data.profile.Assign(own);
        ASSERT_EQ(processor.Prepare(results[i], data), BatchPrepareResult::Ready);
        ASSERT_TRUE(processor.ProcessImage(results[i], data, false, outputs[i], nullptr, nullptr));
    }
    EXPECT_TRUE(apptest::Differences(results[0], results[1]).empty());
    EXPECT_FALSE(apptest::Differences(results[0], results[2]).empty());
}

TEST_F(BatchProcessor, AFailedConversionIntoTheOutputProfileFailsThePhoto)
{
    // A grey output profile: no transform leads from the working space's colours into it.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Grey 2.2");
    cmsWriteTag(grey, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    ImageProcess::ColorProfile::Profile output;
    ASSERT_TRUE(output.Attach(grey));

    CMVQBatchProcessor processor(&Scale());
    Retouching(processor);
    CImageDataInfo image;
    ImageFile::IMAGE_FILE_DATA data;
    Load("astronaut.png", image, data);
    ASSERT_EQ(processor.Prepare(image, data), BatchPrepareResult::Ready);
    EXPECT_FALSE(processor.ProcessImage(image, data, false, &output, nullptr, nullptr));
}

// The batch's output of a retouched portrait with every 8-bit level in a strip below it: the
// lossless formats give the strip back sample for sample, a JPEG the strip an encode of the
// photo's own pixels gives.
TEST_F(BatchProcessor, ItsOutputsGiveBackEveryLevelTheRetouchDidNotChange)
{
    testsupport::TempDir dir;
    ImageFile::SetTempFolder(dir / "temp");
    CVCTRL::SetBatchCacheFolder(dir / "cache");
    const std::string photo = (dir / "levels.png").string();
    const std::uint32_t stripTop = testsupport::WriteAstronautWithLevelStrip(photo);
    CImageDataInfo source;
    ImageFile::IMAGE_FILE_DATA sourceData;
    ASSERT_NO_FATAL_FAILURE(LoadFile(photo, source, sourceData));

    const struct {
        std::int32_t type;
        const char* extension;
    } formats[] = {{CVCTRL::BATCH_FILE_PNG, ".png"},
                   {CVCTRL::BATCH_FILE_TIFF, ".tif"},
                   {CVCTRL::BATCH_FILE_BMP, ".bmp"},
                   {CVCTRL::BATCH_FILE_JPEG, ".jpg"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        CVCTRL::CBatchParams params;
        const std::filesystem::path folder = dir / (format.extension + 1);
        params.output.folder = folder.string();
        params.output.format.file_type = format.type;
        params.overwrite_option = CVCTRL::BATCH_OVERWRITE_REPLACE;
        CMVQBatchProcessor processor(&Scale());
        // The lips, the teeth and the face's outline: the skin smoothing would reach
        // skin-coloured parts of the whole picture, the strip's first rows among them.
        processor.makeover.lip_saturation = 40;
        processor.makeover.teeth_whiten = 60;
        processor.reshape.slim_face = 40;
        CVCTRL::CBatchProgressState progress;
        CVCTRL::BATCH_RUN run;
        run.params = &params;
        run.progress = &progress;
        run.processor = &processor;
        CVCTRL::BATCH_PHOTO item;
        item.path = photo;
        item.width = source.width;
        item.height = source.height;
        CVCTRL::BuildBatchItems(params, {item}, run.inputs, run.outputs);
        CVCTRL::RunBatchWorker(run);
        ASSERT_TRUE(progress.Get().errors.empty()) << progress.Get().errors.front();
        const std::string written = (folder / (std::string("levels") + format.extension)).string();
        CImageDataInfo output;
        ImageFile::IMAGE_FILE_DATA outputData;
        ASSERT_NO_FATAL_FAILURE(LoadFile(written, output, outputData));
        ASSERT_EQ(output.height, source.height);
        CImageDataInfo expected;
        if (format.type == CVCTRL::BATCH_FILE_JPEG) {
            CVCTRL::SAVE_OPTIONS options;
            CVCTRL::MakeBatchSaveOptions(options, params.output.format, sourceData.resolution,
                                         static_cast<std::int32_t>(sourceData.resolutionUnit));
            const std::string direct = (dir / "direct.jpg").string();
            ASSERT_EQ(ImageFile::SaveImageFile(source, sourceData.metadata, options, direct, photo), ImageFile::ERR_OK);
            ImageFile::IMAGE_FILE_DATA directData;
            ASSERT_NO_FATAL_FAILURE(LoadFile(direct, expected, directData));
        } else {
            expected = source;
        }
        int differing = 0;
        for (int y = static_cast<int>(stripTop); y < output.height; ++y)
            for (int x = 0; x < output.width; ++x)
                for (int c = 0; c < 3; ++c)
                    differing += output.GetPixelPtr(x, y)[c] != expected.GetPixelPtr(x, y)[c];
        EXPECT_EQ(differing, 0) << "samples of the strip changed by the batch";
        EXPECT_FALSE(apptest::Differences(output, expected).empty()) << "the face retouched";
    }
    CVCTRL::SetBatchCacheFolder({});
    ImageFile::SetTempFolder({});
}

TEST(BatchProcessorValues, ActiveWhenAnyValueWouldChangeAPhoto)
{
    struct Case {
        const char* what;
        void (*set)(CMVQBatchProcessor&);
        bool active;
    };
    const Case cases[] = {
        {"the defaults", [](CMVQBatchProcessor&) {}, false},
        {"smoothing", [](CMVQBatchProcessor& p) { p.makeover.smoothing = 1; }, true},
        {"a slimmer face", [](CMVQBatchProcessor& p) { p.reshape.slim_face = -5; }, true},
        {"eye colour saturation", [](CMVQBatchProcessor& p) { p.makeover.eye_color_sat_l = 30; }, true},
        {"contour shading alone", [](CMVQBatchProcessor& p) { p.makeover.jaw_shadow = 20; }, true},
        {"a highlight alone", [](CMVQBatchProcessor& p) { p.makeover.lip_highlight = -10; }, true},
        {"fine details", [](CMVQBatchProcessor& p) { p.makeover.fine_details = 40; }, true},
        {"medium details", [](CMVQBatchProcessor& p) { p.makeover.medium_details = 0; }, true},
        {"coarse details", [](CMVQBatchProcessor& p) { p.makeover.coarse_details = 10; }, true},
        {"texture size alone", [](CMVQBatchProcessor& p) { p.makeover.texture_size = 50; }, false},
        {"texture size with an amount",
         [](CMVQBatchProcessor& p) {
             p.makeover.texture_size = 50;
             p.makeover.texture_amount = 20;
         },
         true},
    };
    for (const Case& c : cases) {
        CMVQBatchProcessor processor;
        c.set(processor);
        EXPECT_EQ(processor.IsActive(), c.active) << c.what;
    }
}

} // namespace
