// RAW and HEIF photos when the program's LibRaw module and libheif cannot be opened: the reads
// fail as the decoders' own refusals do (4 for RAW, 5 for HEIF) and nothing is left behind. The
// suite runs in a process of its own, so no earlier read opened them.
#include <gtest/gtest.h>

#include "imagefile/heif_file.h"
#include "imagefile/heif_library.h"
#include "imagefile/libraw_module.h"
#include "imagefile/photo_reader.h"
#include "imagefile/raw_decoder.h"
#include "tests/imagefile/dng_fixture.h"
#include "tests/imagefile/heif_fixture.h"
#include "tests/imagefile/photo_test_support.h"

namespace {

using namespace ImageFile;

class RawHeifWithoutLibraries : public phototest::PhotoFolder {
protected:
    static void SetUpTestSuite()
    {
        static const testsupport::TempDir empty; // no module in it
        SetLibRawModuleFolderForTesting(empty.path().c_str());
        SetHeifLibraryForTesting("libmorvane-not-installed.so.1");
    }
};

TEST_F(RawHeifWithoutLibraries, ReadsFailWithTheDecodersOwnCodes)
{
    const std::string dng = Path("photo.dng"), heif = Path("photo.heic");
    ASSERT_TRUE(testsupport::WriteDng(dng, testsupport::DNG_FIXTURE{}));
    ASSERT_TRUE(testsupport::WriteHeif(heif, testsupport::HEIF_FIXTURE{}));
    EXPECT_EQ(LibRawModule(), nullptr);
    EXPECT_FALSE(Heif().complete);
    EXPECT_EQ(Heif().heif_context_alloc, nullptr);

    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    EXPECT_EQ(LoadPhotoByKind(data, image, dng, nullptr), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(LoadRawFile(data, image, dng), ERR_FORMAT_NOT_SUPPORTED);
    RAW_BASE_INFO info;
    EXPECT_FALSE(LibRawBaseInfo(dng, &info));
    std::string preview;
    EXPECT_FALSE(LibRawExtractPreview(preview, dng));
    EXPECT_EQ(LoadPhotoByKind(data, image, heif, nullptr), ERR_READ_IMAGE_DATA);
    const std::int32_t box[2] = {64, 64};
    EXPECT_EQ(LoadHeifPreview(data, image, heif, box), ERR_READ_IMAGE_DATA);
    EXPECT_FALSE(image.IsValid());
    EXPECT_TRUE(TempLeftovers().empty());
}

} // namespace
