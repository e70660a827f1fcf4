#include "uiframework/file_types.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog.h"
#include "platform/shell/folders.h"
#include "tests/support/test_support.h"
#include "uiframework/ui_texts.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<std::string> Relative(const std::vector<std::string>& paths, const fs::path& base)
{
    std::vector<std::string> out;
    for (const std::string& path : paths)
        out.push_back(fs::path(path).lexically_relative(base).string());
    return out;
}

TEST(PhotoFileKinds, FiltersNameEachKindWithItsPatterns)
{
    LoadStringDictionaries(platform::ProgramFolder() / "dict");
    std::string filter = "stale";
    GetFileFilter(filter, 0);
    EXPECT_EQ(filter, "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|");
    GetFileFilter(filter, 4);
    EXPECT_EQ(filter, "BMP (*.bmp)|*.bmp|");
    GetFileFilter(filter, 6);
    EXPECT_EQ(filter, "");
    GetFileFilter(filter, -1);
    EXPECT_EQ(filter, "");
}

TEST(PhotoFileKinds, PatternsAndExtensionsFollowTheMaskInKindOrder)
{
    std::string patterns = "stale";
    GetFileFormatExtensions(patterns, 0x09);
    EXPECT_EQ(patterns, "*.jpg;*.jpeg;*.png;");
    GetFileFormatExtensions(patterns, 0);
    EXPECT_EQ(patterns, "");
    GetFileFormatExtensions(patterns, 0x10);
    EXPECT_EQ(patterns, "*.bmp;");

    std::vector<std::string> extensions = {"stale"};
    GetFileExtensionList(extensions, kAllFileKinds);
    ASSERT_EQ(extensions.size(), 32u);
    EXPECT_EQ(extensions[0], ".jpg");
    EXPECT_EQ(extensions[1], ".jpeg");
    EXPECT_EQ(extensions[4], ".heic");
    EXPECT_EQ(extensions[9], ".png");
    EXPECT_EQ(extensions[11], ".3fr");
    EXPECT_EQ(extensions.back(), ".srw");
    GetFileExtensionList(extensions, 0x06);
    EXPECT_EQ(extensions, (std::vector<std::string>{".tif", ".tiff", ".heic", ".heics", ".heif", ".heifs", ".hif"}));
    GetFileExtensionList(extensions, 0);
    EXPECT_TRUE(extensions.empty());
}

TEST(FindImageFiles, FindsByExtensionWithoutCaseAndSkipsHiddenAndDotlessNames)
{
    testsupport::TempDir dir;
    for (const char* name : {"b.jpg", "A.JPG", "c.Jpeg", "d.png", "noextension", "jpg", ".hidden.jpg", "e.jpg.txt",
                             "sub/f.jpg", "sub/g.tif", ".secret/h.jpg", "sub/deeper/i.JPEG", "sub/.j.jpg"})
        Touch(dir / name);
    fs::create_directories(dir / "folder.jpg"); // a folder is never a file

    std::vector<std::string> found = {"stale"};
    std::vector<std::string> jpeg;
    GetFileExtensionList(jpeg, 0x01);
    EXPECT_EQ(FindImageFiles(dir.path().c_str(), jpeg, found, false), 3);
    EXPECT_EQ(Relative(found, dir.path()), (std::vector<std::string>{"A.JPG", "b.jpg", "c.Jpeg"}));
    EXPECT_EQ(found[0], (dir / "A.JPG").string()) << "full paths";

    EXPECT_EQ(FindImageFiles((dir.path().string() + "/").c_str(), jpeg, found, true), 5);
    EXPECT_EQ(Relative(found, dir.path()),
              (std::vector<std::string>{"A.JPG", "b.jpg", "c.Jpeg", "sub/f.jpg", "sub/deeper/i.JPEG"}))
        << "each folder's files before its subfolders'";

    EXPECT_EQ(FindImageFiles(dir.path().c_str(), {}, found, false), 7) << "every visible file without extensions";
    EXPECT_EQ(FindImageFiles((dir / "missing").c_str(), jpeg, found, true), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(FindImageFiles(nullptr, jpeg, found, true), 0);
    EXPECT_EQ(FindImageFiles((dir / "b.jpg").c_str(), jpeg, found, true), 0) << "a file is not a folder";
}

TEST(FindImageFiles, NeverFollowsALinkToAFolderSoALoopEnds)
{
    testsupport::TempDir dir;
    Touch(dir / "a/one.jpg");
    Touch(dir / "elsewhere/two.jpg");
    fs::create_directory_symlink(dir.path(), dir / "a/loop");          // back up the tree
    fs::create_directory_symlink(dir / "elsewhere", dir / "a/outside"); // out of it
    fs::create_symlink(dir / "elsewhere/two.jpg", dir / "a/linked.jpg");
    fs::create_symlink(dir / "gone.jpg", dir / "a/dangling.jpg");
    std::vector<std::string> found, jpeg = {".jpg"};
    EXPECT_EQ(FindImageFiles((dir / "a").c_str(), jpeg, found, true), 2);
    EXPECT_EQ(Relative(found, dir / "a"), (std::vector<std::string>{"linked.jpg", "one.jpg"}))
        << "a link to a file counts, a dangling one does not";
}

TEST(CreateFolder, MakesEveryMissingLevelTopDown)
{
    testsupport::TempDir dir;
    EXPECT_TRUE(CreateFolder((dir.path().string() + "/first/second//").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "first/second"));
    EXPECT_TRUE(CreateFolder((dir / "first").c_str())) << "an existing folder is fine";
    EXPECT_TRUE(CreateFolder((dir.path().string() + "/x/y/z").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));

    Touch(dir / "file");
    EXPECT_FALSE(CreateFolder((dir / "file").c_str()));
    EXPECT_FALSE(CreateFolder((dir / "file/below").c_str()));
    EXPECT_FALSE(CreateFolder(nullptr));
    EXPECT_FALSE(CreateFolder("/"));
    EXPECT_FALSE(CreateFolder("///"));
    EXPECT_FALSE(CreateFolder("a"));
}

TEST(CreateParentFolder, MakesTheFolderThatHoldsTheFile)
{
    testsupport::TempDir dir;
    const std::string file = (dir / "out/2026/portrait.jpg").string();
    EXPECT_TRUE(CreateParentFolder(file.c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "out/2026"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(CreateParentFolder("/portrait.jpg")) << "the root holds it already and is never made";
    EXPECT_FALSE(CreateParentFolder("portrait.jpg")) << "no folder named";
    EXPECT_FALSE(CreateParentFolder("/ab"));
    EXPECT_FALSE(CreateParentFolder(nullptr));
}

class PhotoDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadStringDictionaries(platform::ProgramFolder() / "dict");
        platform::appkit::ClearDialogAnswersForTesting();
    }
    void TearDown() override { platform::appkit::ClearDialogAnswersForTesting(); }
    static platform::appkit::FileDialogRequest Asked()
    {
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        EXPECT_TRUE(asked.has_value());
        return asked.value_or(platform::appkit::FileDialogRequest{});
    }
    testsupport::TempDir dir;
};

TEST_F(PhotoDialogs, OpeningOnePhotoOffersEveryKindAndReturnsTheChoice)
{
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/photos/a b|c.jpg"});
    std::string path = "stale";
    ASSERT_TRUE(ShowOpenImageDialog(path, nullptr, dir.path().c_str()));
    EXPECT_EQ(path, "/photos/a b|c.jpg");
    const auto asked = Asked();
    EXPECT_EQ(asked.kind, platform::appkit::FileDialogKind::Open);
    EXPECT_EQ(asked.initialFolder, dir.path());
    EXPECT_EQ(asked.flags & (OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT), OFN_FILEMUSTEXIST);
    ASSERT_EQ(asked.filters.size(), 7u);
    EXPECT_EQ(asked.filters[0].name.rfind("All supported photos (*.jpg;*.jpeg;*.tif;", 0), 0u);
    EXPECT_EQ(asked.filters[0].patterns.size(), 32u);
    EXPECT_EQ(asked.filters[6].name.rfind("Camera RAW (", 0), 0u);

    platform::appkit::SetFileDialogAnswerForTesting(std::nullopt);
    EXPECT_FALSE(ShowOpenImageDialog(path, nullptr, (dir / "missing").c_str()));
    EXPECT_EQ(path, "");
    EXPECT_TRUE(Asked().initialFolder.empty()) << "a missing folder is not handed on";
}

TEST_F(PhotoDialogs, OpeningManyPhotosReturnsEveryChoiceInOrder)
{
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back("/photos/shoot/IMG_" + std::to_string(10000 + i) + ".JPG");
    platform::appkit::SetFileDialogAnswerForTesting(many);
    std::vector<std::string> paths = {"stale"};
    EXPECT_EQ(ShowOpenImagesDialog(paths, 0x09, nullptr), 5000);
    EXPECT_EQ(paths, many);
    const auto asked = Asked();
    EXPECT_EQ(asked.kind, platform::appkit::FileDialogKind::OpenMultiple);
    ASSERT_EQ(asked.filters.size(), 3u);
    EXPECT_EQ(asked.filters[0].patterns, (std::vector<std::string>{"*.jpg", "*.jpeg", "*.png"}));
    EXPECT_EQ(asked.filters[2].name, "PNG (*.png)");

    platform::appkit::SetFileDialogAnswerForTesting(std::nullopt);
    EXPECT_EQ(ShowOpenImagesDialog(paths, 0x3F, nullptr), 0);
    EXPECT_TRUE(paths.empty());
}

TEST_F(PhotoDialogs, SavingProposesTheNameAndAsksBeforeReplacing)
{
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/photos/out.tif"});
    std::string path;
    ASSERT_TRUE(ShowSaveImageDialog(path, 1, "portrait.tif", dir.path().c_str()));
    EXPECT_EQ(path, "/photos/out.tif");
    const auto asked = Asked();
    EXPECT_EQ(asked.kind, platform::appkit::FileDialogKind::Save);
    EXPECT_EQ(asked.fileName, "portrait.tif");
    EXPECT_EQ(asked.initialFolder, dir.path());
    EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked.filters, (std::vector<platform::appkit::FileFilter>{{"TIFF (*.tif;*.tiff)", {"*.tif", "*.tiff"}}}));

    platform::appkit::SetFileDialogAnswerForTesting(std::nullopt);
    path = "stale";
    EXPECT_FALSE(ShowSaveImageDialog(path, 0, "x.jpg", nullptr));
    EXPECT_EQ(path, "");
}

} // namespace
