// LibRaw (through the program's module) and libheif come into the process with the first RAW or
// HEIF file it reads, not with its start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "imagefile/heif_file.h"
#include "imagefile/raw_decoder.h"
#include "tests/support/test_support.h"

namespace {

// Whether a library whose file name starts so is mapped into this process.
bool Mapped(const std::string& fileStart)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + fileStart) != std::string::npos)
            return true;
    return false;
}

TEST(RawHeifLibraries, OpenWithTheFirstFileOfTheirKind)
{
    testsupport::TempDir dir;
    const auto raw = dir / "damaged.dng";
    const auto heif = dir / "damaged.heic";
    std::ofstream(raw, std::ios::binary) << "not a camera file";
    std::ofstream(heif, std::ios::binary) << std::string("\0\0\0\x18" "ftypheic", 12) << "not a picture";
    for (const char* library : {"libmorvane_libraw.so", "libraw_r.so", "libheif.so"})
        EXPECT_FALSE(Mapped(library)) << library;

    ImageFile::RAW_BASE_INFO info;
    EXPECT_FALSE(ImageFile::LibRawBaseInfo(raw.string(), &info));
    EXPECT_TRUE(Mapped("libmorvane_libraw.so"));
    EXPECT_TRUE(Mapped("libraw_r.so"));
    EXPECT_FALSE(Mapped("libheif.so"));

    ImageFile::IMAGE_FILE_DATA data;
    CImageDataInfo image;
    EXPECT_EQ(ImageFile::OpenHeifFile(data, image, heif.string(), nullptr), ImageFile::ERR_READ_IMAGE_DATA);
    EXPECT_TRUE(Mapped("libheif.so"));
}

} // namespace
