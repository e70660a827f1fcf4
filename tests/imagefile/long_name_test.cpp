// Saving under long names: every name the folder's file system takes saves, in any script,
// with nothing left beside it or in the program's temp folder; a longer one writes nothing,
// and its failure is told as a name too long.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/write_failure.h"
#include "tests/imagefile/photo_test_support.h"

namespace {

using namespace ImageFile;
using phototest::PatternImage;
namespace fs = std::filesystem;

class LongName : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        fs::create_directory(out);
        options.embedThumbnail = false;
    }
    std::vector<std::string> Saved() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        return names;
    }
    const fs::path out = dir / "out";
    CVCTRL::SAVE_OPTIONS options;
};

// A name of exactly `bytes` bytes in the character given, ending ".jpg".
std::string NameOf(std::size_t bytes, const std::string& character)
{
    const std::size_t room = bytes - 4;
    std::string name(room % character.size(), 'p');
    for (std::size_t i = 0; i < room / character.size(); ++i)
        name += character;
    return name + ".jpg";
}

TEST_F(LongName, EveryNameTheFolderTakesSaves)
{
    const CImageDataInfo image = PatternImage(40, 30, 1);
    const struct {
        std::size_t bytes;
        const char* character;
    } cases[] = {{250, "p"}, {254, "p"}, {255, "p"}, {255, "\u00e9"}, {254, "\u6f22"}};
    for (const auto& c : cases) {
        const std::string name = NameOf(c.bytes, c.character);
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes of " + c.character);
        ASSERT_EQ(SaveImageFile(image, METADATA{}, options, (out / name).string(), {}), ERR_OK);
        EXPECT_EQ(Saved(), std::vector<std::string>{name});
        EXPECT_TRUE(TempLeftovers().empty());
        IMAGE_FILE_DATA data;
        CImageDataInfo back;
        EXPECT_EQ(LoadImageFile(data, back, (out / name).string(), 1, nullptr), ERR_OK);
        EXPECT_EQ(back.width, 40);
        fs::remove(out / name);
    }
}

TEST_F(LongName, ALongerNameWritesNothing)
{
    for (const std::string& name : {NameOf(256, "p"), NameOf(258, "\u6f22")}) {
        EXPECT_EQ(SaveImageFile(PatternImage(40, 30, 1), METADATA{}, options, (out / name).string(), {}), ERR_NAME_TOO_LONG);
        EXPECT_TRUE(Saved().empty());
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

TEST(WriteFailureCode, NamesTheCause)
{
    const struct {
        int error;
        ERR_CODE code;
    } cases[] = {
        {ENOSPC, ERR_DISK_FULL},           {EDQUOT, ERR_DISK_FULL},           {ENAMETOOLONG, ERR_NAME_TOO_LONG},
        {EACCES, ERR_FILE_NOT_ACCESSIBLE}, {ENOENT, ERR_FILE_NOT_ACCESSIBLE}, {0, ERR_FILE_NOT_ACCESSIBLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailureCode(c.error), c.code) << "errno " << c.error;
}

} // namespace
