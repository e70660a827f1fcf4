#include "imagefile/ppm_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;

std::string Write(const testsupport::TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Samples(std::size_t count, char first = 10)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += static_cast<char>(first + i);
    return s;
}

TEST(ReadPPMFile, ReadsRowsAsBlueGreenRed)
{
    testsupport::TempDir dir;
    // Named .jpg: the contents decide.
    std::string path = Write(dir, "photo.jpg", "P6\n# made by a camera\n3 2\n255\n" + Samples(18));
    IMAGE_FILE_DATA record;
    CImageDataInfo image;
    ASSERT_EQ(record.LoadPPM(image, path), ERR_OK);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bytesPerChannel, 1);
    const unsigned char* topLeft = image.GetPixelPtr(0, 0);
    EXPECT_EQ(topLeft[0], 12);
    EXPECT_EQ(topLeft[1], 11);
    EXPECT_EQ(topLeft[2], 10);
    EXPECT_EQ(image.GetPixelPtr(2, 1)[0], 10 + 17);
    EXPECT_EQ(record.containerFormat, GUID_ContainerFormatPpm);
    EXPECT_EQ(record.pixelFormat, GUID_WICPixelFormat24bppBGR);
    EXPECT_EQ(record.path, path);
    EXPECT_EQ(record.width, 3);
    EXPECT_EQ(record.resolution, 96.0);
    EXPECT_NE(record.lastWriteTime, 0u);
    EXPECT_TRUE(record.profile.IsValid());
    EXPECT_TRUE(record.profile.IsSame(ImageProcess::ColorProfile::GetStandardProfile(0)));
}

TEST(ReadPPMFile, SamplesStartingWithAHashAreSamples)
{
    testsupport::TempDir dir;
    std::string path = Write(dir, "a.ppm", "P6\n1 1\n255\n#\n\x01");
    CImageDataInfo image;
    ASSERT_EQ(ReadPPMFile(path, image), ERR_OK);
    EXPECT_EQ(image.GetPixelPtr(0, 0)[2], '#');
    // A comment after the maximum value is still skipped.
    path = Write(dir, "b.ppm", "P6\n1 1\n255\n# note\nabc");
    ASSERT_EQ(ReadPPMFile(path, image), ERR_OK);
    EXPECT_EQ(image.GetPixelPtr(0, 0)[0], 'c');
}

TEST(ReadPPMFile, RefusesWhatItCannotReadWholly)
{
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"sixteen-bit", "P6\n3 2\n65535\n" + Samples(18)},
        {"extra byte", "P6\n3 2\n255\n" + Samples(19)},
        {"short", "P6\n3 2\n255\n" + Samples(17)},
        {"huge claim", "P6\n4000000000 4000000000\n255\n" + Samples(18)},
        {"large claim", "P6\n60000 60000\n255\n" + Samples(18)},
        {"negative", "P6\n-3 -2\n255\n" + Samples(18)},
        {"not a number", "P6\nabc 2\n255\n" + Samples(18)},
        {"tab separated", "P6\n3\t2\n255\n" + Samples(18)},
        {"header only", "P6\n"},
    };
    for (const auto& c : cases) {
        testsupport::DebugCapture capture;
        std::string path = Write(dir, "x.ppm", c.bytes);
        CImageDataInfo image;
        EXPECT_EQ(ReadPPMFile(path, image), ERR_FORMAT_NOT_SUPPORTED) << c.name;
        EXPECT_FALSE(image.IsValid()) << c.name;
        EXPECT_TRUE(capture.contains("[ImageFile::ReadPPMFile]")) << c.name;
    }
}

TEST(IsPPMFile, OnlyBinaryPpm)
{
    testsupport::TempDir dir;
    EXPECT_TRUE(IsPPMFile(Write(dir, "a.ppm", "P6")));
    EXPECT_FALSE(IsPPMFile(Write(dir, "b.ppm", "P3\n1 1\n255\n1 2 3\n")));
    EXPECT_FALSE(IsPPMFile(Write(dir, "c.ppm", "P")));
    EXPECT_FALSE(IsPPMFile((dir / "missing.ppm").string()));

    IMAGE_FILE_DATA record;
    CImageDataInfo image;
    record.path = "stale";
    EXPECT_EQ(record.LoadPPM(image, (dir / "b.ppm").string()), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(record.path, ""); // the record was reset first
    EXPECT_EQ(ReadPPMFile((dir / "missing.ppm").string(), image), ERR_FORMAT_NOT_SUPPORTED);
}

} // namespace
