#include "uiframework/ui_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "foundation/dictionary.h"
#include "imagefile/image_file.h"
#include "imagefile/program_paths.h"
#include "platform/shell/folders.h"
#include "platform/system/unfinished_write.h"
#include "platform/window/key_names.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;

const char* Text(const char* key) { return localization::GetDictionary().GetText(key); }

void WriteLanguageFile(const fs::path& path, const std::u16string& lines)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : lines) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// The English files the build installs beside the program.
class InstalledTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
};

TEST(LoadStringDictionaries, FilesLoadInOrderAndMissingOnesFallBackToEnglish)
{
    testsupport::TempDir dir;
    // com.lc is missing: en_com.lc stands in. wm.lc and en_wm.lc are both missing: accepted.
    WriteLanguageFile(dir / "en_com.lc", u"\"IDS_T47_COM\" = \"english com\"\n\"IDS_T47_ORDER\" = \"com\"\n");
    WriteLanguageFile(dir / "cvctrl.lc", u"\"IDS_T47_ORDER\" = \"cvctrl\"\n\"IDS_T47_FORMAT\" = \"traduit %s\"\n"
                                         u"\"IDS_T47_BAD\" = \"%d perdu\"\n");
    WriteLanguageFile(dir / "en_cvctrl.lc", u"\"IDS_T47_FORMAT\" = \"english %s\"\n\"IDS_T47_BAD\" = \"lost %s\"\n"
                                            u"\"IDS_T47_ONLY_EN\" = \"english only\"\n");
    WriteLanguageFile(dir / "app.lc", u"\"IDS_T47_ORDER\" = \"app\"\n");
    WriteLanguageFile(dir / "en.lc", u"\"IDS_T47_ORDER\" = \"en\"\n");
    ASSERT_NO_THROW(LoadStringDictionaries(dir.path()));

    EXPECT_STREQ(Text("IDS_T47_COM"), "english com");
    EXPECT_STREQ(Text("IDS_T47_ORDER"), "app") << "a later file's text wins";
    EXPECT_STREQ(Text("IDS_T47_FORMAT"), "traduit %s");
    EXPECT_STREQ(Text("IDS_T47_BAD"), "lost %s") << "a translation whose placeholders differ is not used";
    EXPECT_STREQ(Text("IDS_T47_ONLY_EN"), "english only");
}

TEST(LoadStringDictionaries, AMissingRequiredEnglishFileStopsWithItsName)
{
    for (const char* missing : {"en_com.lc", "en_cvctrl.lc", "en.lc"}) {
        testsupport::TempDir dir;
        for (const char* name : {"en_com.lc", "en_cvctrl.lc", "en_wm.lc", "en.lc"})
            if (std::string(name) != missing)
                WriteLanguageFile(dir / name, u"\"IDS_T47_X\" = \"x\"\n");
        // What the step after the failing one would load.
        std::string next = "IDS_T47_AFTER_";
        next += missing;
        std::u16string line = u"\"";
        line.append(next.begin(), next.end());
        line += u"\" = \"loaded\"\n";
        WriteLanguageFile(dir / (std::string(missing) == "en_com.lc" ? "cvctrl.lc" : "wm.lc"), line);
        try {
            LoadStringDictionaries(dir.path());
            ADD_FAILURE() << "without " << missing << " loading should stop";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find((dir / missing).string()), std::string::npos) << error.what();
        }
        if (std::string(missing) != "en.lc") {
            EXPECT_STREQ(Text(next.c_str()), next.c_str()) << "the steps after " << missing << " do not run";
        }
    }
}

TEST_F(InstalledTexts, EveryKeyTheFrameworkUsesHasAnEnglishText)
{
    for (const char* key :
         {"IDS_OK", "IDS_CANCEL", "IDS_ABORT", "IDS_RETRY", "IDS_IGNORE", "IDS_YES", "IDS_NO", "IDS_CLOSE", "IDS_HELP",
          "IDS_TRYAGAIN", "IDS_CONTINUE", "IDS_MSG_DONT_ASK_AGAIN", "IDS_KEYNAME_BACKSPACE", "IDS_KEYNAME_TAB",
          "IDS_KEYNAME_ENTER", "IDS_KEYNAME_SHIFT", "IDS_KEYNAME_CTRL", "IDS_KEYNAME_ALT", "IDS_KEYNAME_ESCAPE",
          "IDS_KEYNAME_SPACE", "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE", "IDS_MSG_FILE_NOT_WRITABLE",
          "IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED", "IDS_MSG_FILE_FORMAT_NOT_SUPPORT", "IDS_MSG_READ_IMAGE_DATA_ERROR",
          "IDS_MSG_WRITE_IMAGE_DATA_ERROR", "IDS_MSG_READ_IMAGE_METADATA_ERROR", "IDS_MSG_WRITE_IMAGE_METADATA_ERROR",
          "IDS_MSG_NOT_ENOUGH_MEMORY", "IDS_MSG_UNKNOWN_ERROR", "IDS_FILE_FORMAT_NAME_ALL_SUPPORT",
          "IDS_FILE_FORMAT_NAME_JPEG", "IDS_FILE_FORMAT_NAME_TIFF", "IDS_FILE_FORMAT_NAME_HEIF",
          "IDS_FILE_FORMAT_NAME_PNG", "IDS_FILE_FORMAT_NAME_BMP", "IDS_FILE_FORMAT_NAME_CAMERARAW"}) {
        const std::string text = Text(key);
        EXPECT_NE(text, key);
        EXPECT_FALSE(text.empty()) << key;
    }
    EXPECT_STREQ(Text("IDS_MSG_DONT_ASK_AGAIN"), "Don't ask me again");
}

TEST_F(InstalledTexts, KeyNamesComeFromTheDictionaryOrTheKeyboard)
{
    const struct {
        UINT key;
        const char* name;
    } cases[] = {
        {VK_BACK, "Backspace"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
        {VK_SHIFT, "Shift"}, {platform::VK_LSHIFT, "Shift"}, {platform::VK_RSHIFT, "Shift"},
        {VK_CONTROL, "Ctrl"}, {platform::VK_LCONTROL, "Ctrl"}, {platform::VK_RCONTROL, "Ctrl"},
        {VK_MENU, "Alt"}, {platform::VK_LMENU, "Alt"}, {platform::VK_RMENU, "Alt"},
        {'S', "S"}, {VK_F1, "F1"}, {VK_DELETE, "Delete"}, {0x100 | 'S', "S"}, {0xE7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyName(c.key), c.name) << "virtual key " << c.key;
}

TEST_F(InstalledTexts, ShortcutTextsNameTheModifiersThenTheKeyInCapitals)
{
    const struct {
        UINT key, first, second;
        const char* text;
    } cases[] = {
        {'S', VK_CONTROL, 0, "Ctrl+S"},
        {'S', VK_CONTROL, VK_SHIFT, "Ctrl+Shift+S"},
        {'S', 0, 0, "S"},
        {'S', 0, VK_MENU, "Alt+S"},
        {'S', 0x100, 0, "S"},
        {VK_RETURN, platform::VK_RCONTROL, 0, "Ctrl+ENTER"},
        {VK_F1, VK_SHIFT, 0, "Shift+F1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetShortcutText(c.key, c.first, c.second), c.text);
}

TEST(MenuTexts, DialogsGetAnEllipsisAndShortcutsATab)
{
    EXPECT_EQ(GetMenuItemText("Save As", true), "Save As\u2026");
    EXPECT_EQ(GetMenuItemText("Save", false), "Save");
    EXPECT_EQ(GetMenuItemTextWithShortcut("Save As", "Ctrl+Shift+S", true), "Save As\u2026\tCtrl+Shift+S");
    EXPECT_EQ(GetMenuItemTextWithShortcut("Save", "Ctrl+S", false), "Save\tCtrl+S");
    for (bool dialog : {false, true}) {
        EXPECT_EQ(GetMenuItemTextWithShortcut("Open", "", dialog), GetMenuItemText("Open", dialog));
        EXPECT_EQ(GetMenuItemTextWithShortcut("Open", nullptr, dialog), GetMenuItemText("Open", dialog));
    }
}

TEST_F(InstalledTexts, EachResultCodeHasItsMessage)
{
    const struct {
        int code;
        bool reading;
        const char* key; // null: no message
    } cases[] = {
        {ImageFile::ERR_OK, true, nullptr},
        {ImageFile::ERR_BAD_ARGUMENT, true, "IDS_MSG_UNKNOWN_ERROR"},
        {ImageFile::ERR_FILE_NOT_ACCESSIBLE, true, "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE"},
        {ImageFile::ERR_FILE_NOT_ACCESSIBLE, false, "IDS_MSG_FILE_NOT_WRITABLE"},
        {ImageFile::ERR_FORMAT_NOT_IDENTIFIED, true, "IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED"},
        {ImageFile::ERR_FORMAT_NOT_SUPPORTED, false, "IDS_MSG_FILE_FORMAT_NOT_SUPPORT"},
        {ImageFile::ERR_READ_IMAGE_DATA, true, "IDS_MSG_READ_IMAGE_DATA_ERROR"},
        {ImageFile::ERR_WRITE_IMAGE_DATA, false, "IDS_MSG_WRITE_IMAGE_DATA_ERROR"},
        {ImageFile::ERR_READ_METADATA, true, "IDS_MSG_READ_IMAGE_METADATA_ERROR"},
        {ImageFile::ERR_WRITE_METADATA, false, "IDS_MSG_WRITE_IMAGE_METADATA_ERROR"},
        {ImageFile::ERR_OUT_OF_MEMORY, true, "IDS_MSG_NOT_ENOUGH_MEMORY"},
        {ImageFile::ERR_UNEXPECTED, true, "IDS_MSG_UNKNOWN_ERROR"},
        {ImageFile::ERR_DISK_FULL, false, "IDS_MSG_DISK_FULL"},
        {ImageFile::ERR_METADATA_TOO_LARGE, false, "IDS_MSG_METADATA_TOO_LARGE_FOR_JPEG"},
        {ImageFile::ERR_NAME_TOO_LONG, false, "IDS_MSG_FILE_NAME_TOO_LONG"},
        {ImageFile::ERR_FILE_READ_ONLY, false, "IDS_MSG_FILE_READ_ONLY"},
        {ImageFile::ERR_PATH_TOO_LONG, false, "IDS_MSG_PATH_TOO_LONG"},
        {ImageFile::ERR_TARGET_CHANGED, false, "IDS_MSG_TARGET_CHANGED"},
        {99, false, "IDS_MSG_UNKNOWN_ERROR"},
        {-12345, true, "IDS_MSG_UNKNOWN_ERROR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorText(c.code, c.reading), c.key ? Text(c.key) : "") << "code " << c.code;
    EXPECT_EQ(GetErrorText(ImageFile::ERR_OUT_OF_MEMORY, true).rfind("There is not enough memory", 0), 0u);
    EXPECT_NE(GetErrorText(ImageFile::ERR_DISK_FULL, false).find("not enough free space"), std::string::npos);
    EXPECT_NE(GetErrorText(ImageFile::ERR_NAME_TOO_LONG, false).find("name is too long"), std::string::npos);
    // Each refusal names its own cause, not another's.
    const struct {
        ImageFile::ERR_CODE code;
        const char* names;
    } causes[] = {
        {ImageFile::ERR_FILE_READ_ONLY, "may not be changed"},
        {ImageFile::ERR_PATH_TOO_LONG, "path is too long"},
        {ImageFile::ERR_TEMP_FOLDER_FULL, "temporary folder is full"},
        {ImageFile::ERR_OLD_CONTENT_NOT_KEPT, "must first be kept in"},
        {ImageFile::ERR_FILE_NOT_PUT_BACK, "could not be put back"},
    };
    for (const auto& c : causes) {
        const std::string text = GetErrorText(c.code, false);
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
        for (const char* other : {"free space on its disk", "Check that its folder exists", "its name is too long"})
            EXPECT_EQ(text.find(other), std::string::npos) << text;
    }
    // The full temp folder is named where it is.
    testsupport::TempDir temp;
    ImageFile::SetTempFolder(temp / "program-temp");
    EXPECT_NE(GetErrorText(ImageFile::ERR_TEMP_FOLDER_FULL, false).find("\"" + (temp / "program-temp").string() + "\""),
              std::string::npos);
    ImageFile::SetTempFolder({});
    // So is the folder of the old contents kept aside, and a kept copy by its own name.
    platform::SetUnfinishedWriteFolder(temp / "unfinished");
    for (const ImageFile::ERR_CODE code : {ImageFile::ERR_OLD_CONTENT_NOT_KEPT, ImageFile::ERR_FILE_NOT_PUT_BACK})
        EXPECT_NE(GetErrorText(code, false).find("\"" + (temp / "unfinished").string() + "\""), std::string::npos);
    platform::SetUnfinishedWriteFolder({});
    EXPECT_NE(GetNotPutBackText("/data/unfinished/0123-photo.jpg").find("\"/data/unfinished/0123-photo.jpg\""),
              std::string::npos);
    // A block too big for a JPEG says why and what works instead.
    const std::string tooLarge = GetErrorText(ImageFile::ERR_METADATA_TOO_LARGE, false);
    for (const char* part : {"too big for a JPEG", "save options"})
        EXPECT_NE(tooLarge.find(part), std::string::npos) << part;
}

// One line for each save an ended run cut off, naming the file and, where the old content still
// waits, where it is; nothing at all after a run that ended in order.
TEST_F(InstalledTexts, TheStartTellsWhatBecameOfEachCutOffSave)
{
    using platform::UnfinishedWriteEnd;
    EXPECT_EQ(GetUnfinishedWritesText({}), "");
    const struct {
        UnfinishedWriteEnd end;
        const char* keptOld;
        const char* says;
    } cases[] = {
        {UnfinishedWriteEnd::PutBack, "", "holds again what it held before"},
        {UnfinishedWriteEnd::KeptNew, "", "keeps the new content"},
        {UnfinishedWriteEnd::NotPutBack, "/data/unfinished/0123-a.jpg", "could not be put back"},
        {UnfinishedWriteEnd::FileChanged, "/data/unfinished/kept-0123-a.jpg", "is gone or was replaced"},
    };
    std::vector<platform::UnfinishedWriteReport> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        all.push_back({"/photos/a.jpg", c.end, c.keptOld});
        const std::string text = GetUnfinishedWritesText({all.back()});
        EXPECT_EQ(text.rfind("When the program last ended, a save", 0), 0u) << text;
        EXPECT_NE(text.find("\"/photos/a.jpg\" " + std::string(c.says)), std::string::npos) << text;
        if (*c.keptOld) {
            EXPECT_NE(text.find(std::string("\"") + c.keptOld + "\""), std::string::npos) << text;
        }
    }
    const std::string text = GetUnfinishedWritesText(all);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

// What a metadata block too big for a JPEG leaves the user: TIFF, which keeps all of it, or the
// metadata left out by the box the text names as it reads. PNG is not offered, as it keeps none.
TEST_F(InstalledTexts, TooBigForAJpegOffersOnlyWhatKeepsTheMetadataOrLeavesItOutKnowingly)
{
    const std::string removeAll = std::string("\"") + Text("IDS_SAVEOPTIONSDLG_REMOVE_ALL") + "\"";
    for (const char* key : {"IDS_MSG_METADATA_TOO_LARGE_FOR_JPEG", "IDS_BATCHDLG_METADATA_TOO_LARGE_FOR_JPEG"}) {
        const std::string text = Text(key);
        for (const char* part : {"TIFF", "which keeps all of it"})
            EXPECT_NE(text.find(part), std::string::npos) << key << ": " << text;
        EXPECT_NE(text.find(removeAll), std::string::npos) << key << ": " << text;
        EXPECT_EQ(text.find("PNG"), std::string::npos) << key << ": " << text;
    }
    // The batch's names where its own output is chosen.
    EXPECT_NE(std::string(Text("IDS_BATCHDLG_METADATA_TOO_LARGE_FOR_JPEG")).find("output format"), std::string::npos);
}

} // namespace
