#include "imagefile/image_file.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "imagefile/program_paths.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;

ino_t InodeOf(const std::filesystem::path& file)
{
    struct stat info {};
    stat(file.c_str(), &info);
    return info.st_ino;
}

TEST(IMAGE_FILE_DATA, ResetEmptiesAllButThePreview)
{
    IMAGE_FILE_DATA record;
    EXPECT_EQ(record.resolution, 96.0);
    EXPECT_EQ(record.resolutionUnit, 8u);
    EXPECT_EQ(record.containerFormat, GUID_NULL);

    record.containerFormat = GUID_ContainerFormatPng;
    record.pixelFormat = GUID_WICPixelFormat24bppBGR;
    record.tiffCompression = 2;
    record.resolution = 300;
    record.resolutionUnit = 4;
    record.width = record.height = 10;
    record.path = "/a.png";
    record.lastWriteTime = 5;
    record.fileSize = 7;
    record.isRaw = 1;
    record.rawNumbers[15] = 1.5;
    record.metadata.interopIndex = "R98";
    record.texts.tagTexts[282] = "300";
    record.profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(0));
    record.previewProfile.Assign(ImageProcess::ColorProfile::GetStandardProfile(1));
    ASSERT_TRUE(record.preview.New(8, 8, 3, 1));
    ASSERT_TRUE(record.profile.IsValid());

    record.Reset();
    EXPECT_EQ(record.containerFormat, GUID_NULL);
    EXPECT_EQ(record.pixelFormat, GUID_WICPixelFormatNull);
    EXPECT_EQ(record.tiffCompression, 0u);
    EXPECT_EQ(record.resolution, 96.0);
    EXPECT_EQ(record.resolutionUnit, 8u);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.path, "");
    EXPECT_EQ(record.lastWriteTime, 0u);
    EXPECT_EQ(record.fileSize, 0u);
    EXPECT_EQ(record.isRaw, 0);
    EXPECT_EQ(record.rawNumbers[15], 0.0);
    EXPECT_EQ(record.metadata.interopIndex, "");
    EXPECT_TRUE(record.texts.tagTexts.empty());
    EXPECT_FALSE(record.profile.IsValid());
    EXPECT_TRUE(record.preview.IsValid());
    EXPECT_TRUE(record.previewProfile.IsValid());
}

TEST(PixelFormats, BitsAndChannelOrderFollowTheAcceptedList)
{
    using F = platform::PixelFormat;
    EXPECT_EQ(GetPixelFormatBits(F::Format16bppBGR565), 0u);
    EXPECT_EQ(GetPixelFormatBits(F::Format32bppCMYK), 0u);
    EXPECT_EQ(GetPixelFormatBits(F::Null), 0u);
    EXPECT_EQ(GetPixelFormatBits(F::Format32bppGrayFloat), 32u);
    EXPECT_EQ(GetPixelFormatBits(F::Format48bppBGR), 48u);
    EXPECT_EQ(GetPixelFormatBits(F::Format128bppPRGBAFloat), 128u);
    for (WICPixelFormatGUID format : SupportedPixelFormats) {
        std::uint32_t bits = 0, channels = 0;
        ASSERT_EQ(platform::GetPixelFormatInfo(format, bits, channels), S_OK);
        EXPECT_EQ(GetPixelFormatBits(format), bits) << platform::PixelFormatName(format);
    }
    for (F grey : {F::Format8bppGray, F::Format16bppGray, F::Format32bppGrayFloat, F::Format1bppIndexed,
                   F::Format8bppIndexed, F::FormatBlackWhite})
        EXPECT_EQ(GetPixelFormatChannelOrder(grey), -1) << platform::PixelFormatName(grey);
    EXPECT_EQ(GetPixelFormatChannelOrder(F::Format48bppRGB), 0);
    EXPECT_EQ(GetPixelFormatChannelOrder(F::Format128bppRGBAFloat), 0);
    EXPECT_EQ(GetPixelFormatChannelOrder(F::Format32bppBGR), 1);
    EXPECT_EQ(GetPixelFormatChannelOrder(F::Format64bppPBGRA), 1);

    EXPECT_EQ(SupportedContainerFormats.front(), GUID_ContainerFormatBmp);
    EXPECT_EQ(SupportedContainerFormats.back(), GUID_ContainerFormatHeif);
    EXPECT_FALSE(IsSupportedContainerFormat(GUID_ContainerFormatPpm));
    EXPECT_FALSE(IsSupportedPixelFormat(F::Format32bppCMYK));
    EXPECT_TRUE(IsSupportedPixelFormat(F::Format2bppGray));
}

TEST(GetFileLastWriteTime, CountsHundredNanosecondsSince1601)
{
    testsupport::TempDir dir;
    std::string path = (dir / "a.bin").string();
    std::ofstream(path) << "x";
    timespec times[2] = {{1700000000, 500}, {1700000000, 1234567}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    FILETIME time = 0;
    ASSERT_TRUE(GetFileLastWriteTime(time, path));
    EXPECT_EQ(time, (1700000000ull + 11644473600ull) * 10000000ull + 12345ull);
    EXPECT_FALSE(GetFileLastWriteTime(time, (dir / "missing").string()));
    EXPECT_FALSE(GetFileLastWriteTime(time, dir.path().string()));
    EXPECT_FALSE(GetFileLastWriteTime(time, ""));
}

// A photo read, and what happened to its file afterwards: the record's stamp tells a file that
// is not the one read, even one rewritten with its size and time put back; a save of the
// program's own, after which the record takes the stamp again, leaves it the file read.
TEST(CompareWithFileAsRead, TellsTheFileReadFromOneChangedOrGone)
{
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    ImageFile::SetTempFolder(dir / "temp");
    const fs::path photo = dir / "photo.png";
    const auto keepTime = [&photo](const std::function<void()>& change) {
        const fs::file_time_type written = fs::last_write_time(photo);
        change();
        fs::last_write_time(photo, written);
    };
    const auto ownSave = [&photo](bool twoNames) {
        if (twoNames)
            fs::create_hard_link(photo, photo.string() + ".also");
        CVCTRL::SAVE_OPTIONS options;
        options.container = GUID_ContainerFormatPng;
        options.embedThumbnail = false;
        ASSERT_EQ(SaveImageFile(phototest::PatternImage(16, 8, 1), METADATA{}, options, photo.string(), {}), ERR_OK);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        FileSinceRead expected;
        // The program wrote the file and took its stamp again: into the file itself (it has two
        // names), or by renaming a new file onto its name.
        bool stampedAgain = false;
        bool inPlace = false;
    } cases[] = {
        {"left as it was", [] {}, FileSinceRead::Unchanged},
        {"written again later", [&] { fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(2)); },
         FileSinceRead::Changed},
        {"grown, its time put back", [&] { keepTime([&] { std::ofstream(photo, std::ios::app) << "more"; }); },
         FileSinceRead::Changed},
        {"same size, time put back",
         [&] {
             keepTime([&] {
                 std::fstream file(photo, std::ios::in | std::ios::out | std::ios::binary);
                 file.seekp(-1, std::ios::end);
                 file.put('\x5a');
             });
         },
         FileSinceRead::Changed},
        {"replaced by a copy of itself, time put back",
         [&] {
             keepTime([&] {
                 fs::copy_file(photo, photo.string() + ".copy");
                 fs::rename(photo.string() + ".copy", photo);
             });
         },
         FileSinceRead::Changed},
        {"saved over by the program", [&] { ownSave(false); }, FileSinceRead::Unchanged, true, false},
        {"saved into by the program (a file with two names)", [&] { ownSave(true); }, FileSinceRead::Unchanged, true,
         true},
        {"deleted", [&] { fs::remove(photo); }, FileSinceRead::Gone},
        {"a folder in its place", [&] { fs::remove(photo); fs::create_directory(photo); }, FileSinceRead::Changed},
        // Taken without waiting for a writer.
        {"a FIFO in its place", [&] { fs::remove(photo); ::mkfifo(photo.c_str(), 0600); }, FileSinceRead::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(photo);
        fs::remove(photo.string() + ".also");
        testsupport::WritePhoto(photo, platform::codecs::Container::Png);
        IMAGE_FILE_DATA record;
        CImageDataInfo image;
        ASSERT_EQ(LoadPhotoByKind(record, image, photo.string(), nullptr), ERR_OK);
        EXPECT_EQ(record.fileSize, fs::file_size(photo));
        const ino_t inode = fs::status(photo).type() == fs::file_type::regular ? InodeOf(photo) : 0;
        c.change();
        if (c.stampedAgain) {
            ASSERT_TRUE(record.TakeFileStamp(photo.string()));
            EXPECT_EQ(InodeOf(photo) == inode, c.inPlace) << "how the save wrote the file";
        }
        EXPECT_EQ(CompareWithFileAsRead(record), c.expected);
    }
    EXPECT_EQ(CompareWithFileAsRead(IMAGE_FILE_DATA{}), FileSinceRead::Gone) << "a record of no file";
    ImageFile::SetTempFolder({});
}

// A photo opened through a symbolic link: the link's file gone is told apart from the link gone.
TEST(CompareWithFileAsRead, ALinkWhoseFileIsGoneIsToldAsSuch)
{
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const fs::path photo = dir / "photo.png", link = dir / "link.png";
    testsupport::WritePhoto(photo, platform::codecs::Container::Png);
    fs::create_symlink(photo.filename(), link);
    IMAGE_FILE_DATA record;
    CImageDataInfo image;
    ASSERT_EQ(LoadPhotoByKind(record, image, link.string(), nullptr), ERR_OK);
    EXPECT_EQ(CompareWithFileAsRead(record), FileSinceRead::Unchanged);
    fs::remove(photo);
    EXPECT_EQ(CompareWithFileAsRead(record), FileSinceRead::LinkTargetGone);
    fs::remove(link);
    EXPECT_EQ(CompareWithFileAsRead(record), FileSinceRead::Gone);
}

// After a save into the photo's file that failed, the record takes the stamp again only where
// the file is the one read and holds the same bytes: the program's own traces (its private name
// made and dropped, the same bytes written back at another time) are no change; any other is.
TEST(CompareWithFileAsRead, AFileThatKeptItsBytesIsTheFileReadAgain)
{
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const fs::path photo = dir / "photo.png";
    const auto rewrite = [&photo](const std::vector<std::uint8_t>& bytes) {
        std::fstream file(photo, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const struct {
        const char* what;
        std::function<void(const std::vector<std::uint8_t>&)> change;
        bool same;
    } cases[] = {
        {"a second name made and dropped",
         [&](const std::vector<std::uint8_t>&) {
             fs::create_hard_link(photo, dir / "private");
             fs::remove(dir / "private");
         },
         true},
        {"the same bytes written back later",
         [&](const std::vector<std::uint8_t>& bytes) {
             rewrite(bytes);
             fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(3));
         },
         true},
        {"one byte changed, the time put back",
         [&](std::vector<std::uint8_t> bytes) {
             const fs::file_time_type written = fs::last_write_time(photo);
             bytes[bytes.size() / 2] ^= 1;
             rewrite(bytes);
             fs::last_write_time(photo, written);
         },
         false},
        {"replaced by a copy of itself",
         [&](const std::vector<std::uint8_t>&) {
             fs::copy_file(photo, dir / "copy");
             fs::rename(dir / "copy", photo);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(photo);
        testsupport::WritePhoto(photo, platform::codecs::Container::Png);
        IMAGE_FILE_DATA record;
        CImageDataInfo image;
        ASSERT_EQ(LoadPhotoByKind(record, image, photo.string(), nullptr), ERR_OK);
        platform::FileContent asRead;
        ASSERT_TRUE(platform::GetFileContent(photo, asRead));
        c.change(testsupport::ReadBytes(photo));
        // The change time moves by the clock's coarse tick, which a quick change may not reach.
        record.changeTime -= 1;
        ASSERT_EQ(CompareWithFileAsRead(record), FileSinceRead::Changed);
        EXPECT_EQ(record.TakeFileStampIfContentIs(asRead), c.same);
        EXPECT_EQ(CompareWithFileAsRead(record), c.same ? FileSinceRead::Unchanged : FileSinceRead::Changed);
    }
}

} // namespace
