// Saving onto a disk with no room left: the message names the free space (or the temp folder,
// where it is that which is full), the photo already there stays as it was and nothing is left
// behind; a folder that is missing or not a folder
// keeps the message about the folder.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"
#include "tests/support/small_file_system.h"

namespace {

using namespace ImageFile;
using phototest::PatternImage;
namespace fs = std::filesystem;

class FullDisk : public phototest::PhotoFolder {};

// What the child process found, as bits of its result.
constexpr int kCodeBits = 15;     // the save's result code (15: any other)
constexpr int kOldChanged = 16;   // the photo at the target is not what it was
constexpr int kFilesLeft = 32;    // a file beside the target or in the program's temp folder
constexpr int kNotFilled = 64;    // the disk could not be filled
constexpr int kRetryFailed = 128; // with room again, the same save failed

TEST_F(FullDisk, ASaveThatFindsNoRoomSaysSoAndKeepsThePhoto)
{
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    const std::vector<std::uint8_t> old(3000, 0x5A);
    // The full disk holds the photo being replaced, the program's temp folder where the photo
    // is encoded first, or both. A temp folder full while the photo's disk has room is named.
    const struct {
        const char* what;
        bool photoOnDisk;
        bool tempOnDisk;
        ERR_CODE code;
    } cases[] = {
        {"photo on the full disk", true, false, ERR_DISK_FULL},
        {"temp folder on the full disk", false, true, ERR_TEMP_FOLDER_FULL},
        {"both on the full disk", true, true, ERR_DISK_FULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = c.photoOnDisk ? disk / "old.jpg" : dir / "old.jpg";
        const fs::path temp = c.tempOnDisk ? disk / "temp" : dir / "temp";
        fs::remove(dir / "old.jpg");
        const int found = testsupport::RunOnSmallFileSystem(disk, 256 * 1024, [&] {
            int findings = 0;
            fs::create_directories(temp);
            SetTempFolder(temp);
            testsupport::WriteBytes(target, old);
            if (!testsupport::FillFileSystem(disk / "filler"))
                findings |= kNotFilled;
            CVCTRL::SAVE_OPTIONS options;
            options.embedThumbnail = false;
            const CImageDataInfo image = PatternImage(300, 200, 1);
            const ERR_CODE result = SaveImageFile(image, METADATA{}, options, target.string(), {});
            findings |= result >= 0 && result < kCodeBits ? static_cast<int>(result) : kCodeBits;
            if (testsupport::ReadBytes(target) != old)
                findings |= kOldChanged;
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(target.parent_path()))
                if (entry.is_regular_file())
                    names.insert(entry.path().filename().string());
            std::set<std::string> expected = {"old.jpg"};
            if (c.photoOnDisk)
                expected.insert("filler");
            if (names != expected || !fs::is_empty(temp))
                findings |= kFilesLeft;
            fs::remove(disk / "filler");
            if (SaveImageFile(image, METADATA{}, options, target.string(), {}) != ERR_OK)
                findings |= kRetryFailed;
            return findings;
        });
        if (found == -1)
            GTEST_SKIP() << "no private file system can be made here";
        ASSERT_GE(found, 0) << "the child process did not end normally";
        EXPECT_EQ(found & kCodeBits, c.code);
        EXPECT_EQ(found & ~kCodeBits, 0) << "findings " << found;
    }
}

// A camera JPEG whose name the metadata tool would read as a pattern, on a full disk with the
// program's temp folder: the save makes the tool's private second name for it, is refused, and
// drops the name again, which moves the file's change time. The record then knows the file again
// by its bytes, so that the next save does not take the program's own refusal for another
// program's change; a file whose bytes another program changed is not known again.
TEST_F(FullDisk, AfterARefusedSaveIntoThePhotoItsRecordKnowsTheFileAgain)
{
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    constexpr int kSaved = 1, kBytesChanged = 2, kNotKnownAgain = 4, kKnownAgainChanged = 8, kNotFilled = 16;
    for (const bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "its bytes changed by another program" : "left as it was");
        const int found = testsupport::RunOnSmallFileSystem(disk, 512 * 1024, [&] {
            int findings = 0;
            fs::create_directories(disk / "temp");
            SetTempFolder(disk / "temp");
            const fs::path photo = disk / "20%off.jpg";
            const std::vector<std::uint8_t> old(40000, 0x5A);
            testsupport::WriteBytes(photo, old);
            IMAGE_FILE_DATA record;
            record.path = photo.string();
            platform::FileContent asRead;
            if (!record.TakeFileStamp(record.path) || !platform::GetFileContent(photo, asRead))
                return 100;
            if (!testsupport::FillFileSystem(disk / "filler"))
                findings |= kNotFilled;
            // The change time moves by the clock's coarse tick: wait for the next one, so that the
            // refusal's traces show in it.
            const fs::path tick = dir / "tick";
            platform::FileStamp now;
            do
                testsupport::WriteBytes(tick, {1});
            while (platform::GetFileStamp(tick, now) && now.changeTime <= record.changeTime);
            METADATA camera;
            camera.exif = std::make_unique<TagItems>();
            (*camera.exif)[37500] = platform::PropVariant::Bytes(platform::VT_BLOB, {1, 2, 3});
            CVCTRL::SAVE_OPTIONS options;
            options.embedThumbnail = false;
            SaveNotes notes;
            if (SaveImageFile(PatternImage(300, 200, 1), camera, options, photo.string(), photo.string(), &notes,
                              FindTarget(photo.string())) == ERR_OK)
                findings |= kSaved;
            if (testsupport::ReadBytes(photo) != old)
                findings |= kBytesChanged;
            if (otherProgram) {
                std::fstream file(photo, std::ios::in | std::ios::out | std::ios::binary);
                file.put('\x5b');
            }
            const bool knownAgain = record.TakeFileStampIfContentIs(asRead);
            if (!otherProgram && (!knownAgain || CompareWithFileAsRead(record) != FileSinceRead::Unchanged))
                findings |= kNotKnownAgain;
            if (otherProgram && (knownAgain || CompareWithFileAsRead(record) != FileSinceRead::Changed))
                findings |= kKnownAgainChanged;
            return findings;
        });
        if (found == -1)
            GTEST_SKIP() << "no private file system can be made here";
        ASSERT_GE(found, 0) << "the child process did not end normally";
        EXPECT_EQ(found, 0) << "findings " << found;
    }
}

TEST_F(FullDisk, AMissingOrUnusableFolderKeepsTheFolderMessage)
{
    fs::create_directory(Path("folder.jpg"));
    CVCTRL::SAVE_OPTIONS options;
    for (const fs::path& target : {dir / "missing" / "out.jpg", dir / "folder.jpg" / "", dir / "folder.jpg"}) {
        EXPECT_EQ(SaveImageFile(PatternImage(20, 10, 1), METADATA{}, options, target.string(), {}),
                  ERR_FILE_NOT_ACCESSIBLE)
            << target;
        EXPECT_TRUE(TempLeftovers().empty()) << target;
    }
}

} // namespace
