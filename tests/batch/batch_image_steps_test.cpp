// The worker's image steps on their own: the save options of one photo, loading, the RAW
// state's substitute for an ordinary photo, and the error texts of file result codes.
#include "batch/batch_worker.h"

#include <gtest/gtest.h>

#include "imageprocess/color_profile.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;
using ImageProcess::ColorProfile::GetStandardProfile;

TEST(BatchImageSteps, SaveOptionsFollowTheOutputFormat)
{
    const auto& srgb = GetStandardProfile(0);
    const auto& adobe = GetStandardProfile(1);
    const ImageProcess::ColorProfile::Profile invalid;
    const struct {
        std::int32_t fileType;
        const ImageProcess::ColorProfile::Profile* chosen;
        GUID container;
        bool sixteen;
        const ImageProcess::ColorProfile::Profile* profile;
    } cases[] = {
        {BATCH_FILE_JPEG, &adobe, GUID_ContainerFormatJpeg, false, &adobe},
        {BATCH_FILE_TIFF, &adobe, GUID_ContainerFormatTiff, true, &adobe},
        {BATCH_FILE_PNG, nullptr, GUID_ContainerFormatPng, true, &srgb},
        {BATCH_FILE_PNG, &invalid, GUID_ContainerFormatPng, true, &srgb},
        {BATCH_FILE_BMP, &adobe, GUID_ContainerFormatBmp, false, &srgb},
        {3, &adobe, GUID_ContainerFormatJpeg, true, &adobe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileType);
        BATCH_FILE_FORMAT format;
        format.file_type = c.fileType;
        format.sixteenBit = true;
        format.quality = 77;
        format.compression = 1;
        format.remove_metadata = 4;
        format.profile = c.chosen;
        SAVE_OPTIONS options;
        options.prefix = "stale";
        MakeBatchSaveOptions(options, format, 300.0, 4);
        EXPECT_TRUE(options.container == c.container);
        EXPECT_EQ(options.sixteenBit, c.sixteen);
        EXPECT_EQ(options.profile, c.profile);
        EXPECT_EQ(options.quality, 77);
        EXPECT_EQ(options.compression, 1);
        EXPECT_EQ(options.removeMetadata, 4);
        EXPECT_EQ(options.resolution, 300.0);
        EXPECT_EQ(options.resolutionUnit, 4);
        EXPECT_TRUE(options.metadataPadding);
        EXPECT_TRUE(options.embedThumbnail);
        EXPECT_EQ(options.prefix, "");
    }
}

TEST(BatchImageSteps, LoadingGivesTheFileOwnPixelsOrAReadError)
{
    CImageDataInfo image;
    ImageFile::IMAGE_FILE_DATA data;
    EXPECT_EQ(LoadBatchImage(testsupport::PhotoFixture("astronaut.png").string(), image, data), "");
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(LoadBatchImage("", image, data), "IDS_MSG_UNKNOWN_ERROR");
    EXPECT_EQ(LoadBatchImage("/nonexistent/a.png", image, data), "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE");
}

// The fake RAW levels come from the data pack the build writes beside the test program.
class BatchRawState : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ImageProcess::Initialize(&configs); }
    static void TearDownTestSuite() { ImageProcess::Release(); }
    static inline ImageProcess::IPConfigs configs;
};

TEST_F(BatchRawState, AnOrdinaryPhotoBecomesALinearRawSubstitute)
{
    CImageDataInfo image;
    ImageFile::IMAGE_FILE_DATA data;
    ImageProcess::RawDevelopState state;
    EXPECT_EQ(LoadBatchRawState(testsupport::PhotoFixture("coffee.png").string(), image, data, state), "");
    EXPECT_EQ(image.width, 600);
    EXPECT_EQ(image.height, 400);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bytesPerChannel, 2);
    EXPECT_NE(LoadBatchRawState(testsupport::PhotoFixture("truncated.jpg").string(), image, data, state), "");
}

TEST(BatchImageSteps, ResultCodesAsTexts)
{
    EXPECT_EQ(GetBatchErrorText(0, true), "");
    EXPECT_EQ(GetBatchErrorText(2, true), "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE");
    EXPECT_EQ(GetBatchErrorText(2, false), "IDS_MSG_FILE_NOT_WRITABLE");
    EXPECT_EQ(GetBatchErrorText(9, false), "IDS_MSG_NOT_ENOUGH_MEMORY");
    EXPECT_EQ(GetBatchErrorText(10, false), "IDS_MSG_DISK_FULL");
    EXPECT_EQ(GetBatchErrorText(11, false), "IDS_BATCHDLG_METADATA_TOO_LARGE_FOR_JPEG");
    EXPECT_EQ(GetBatchErrorText(12, false), "IDS_MSG_FILE_NAME_TOO_LONG");
    EXPECT_EQ(GetBatchErrorText(1, true), "IDS_MSG_UNKNOWN_ERROR");
    EXPECT_EQ(GetBatchErrorText(-1, false), "IDS_MSG_UNKNOWN_ERROR");
}

} // namespace
