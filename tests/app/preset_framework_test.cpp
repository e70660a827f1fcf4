// The preset base: names, saving into a folder, loading a folder of presets, the collection's
// look-ups and removal, and the in-place identifier rewrite of a copied file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/preset.h"
#include "tests/app/preset_test_helpers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using presettest::PresetFile;
using presettest::ReadBytes;
using presettest::WriteBytes;

namespace {

const char* const SomeId = "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3";
const std::string Version = "<version>3</version>";

std::size_t FilesIn(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(PresetFolder, LoadsOnlyFilesOfItsKindAndTheFirstOfTwoSharingAnIdentifier)
{
    testsupport::TempDir dir;
    struct {
        const char* file;
        std::string content;
    } files[] = {
        {"a first.mvqp", PresetFile(Version)},
        {"b same id.mvqp", PresetFile(Version)}, // the identifier of "a first"
        {"soft.second.mvqp", PresetFile(Version, "11111111-2222-4333-8444-555555555555")},
        {"other root.mvqp", PresetFile(Version, "21111111-2222-4333-8444-555555555555", "mvq_batch_preset")},
        {"no version.mvqp", PresetFile("", "31111111-2222-4333-8444-555555555555")},
        {"zero id.mvqp", PresetFile(Version, "00000000-0000-0000-0000-000000000000")},
        {"braces.mvqp", PresetFile(Version, "{41111111-2222-4333-8444-555555555555}")},
        {"not xml.mvqp", "<mv_morvane_preset><id>"},
        {"other extension.xml", PresetFile(Version, "51111111-2222-4333-8444-555555555555")},
    };
    for (const auto& f : files)
        WriteBytes(dir / f.file, f.content);
    fs::create_directory(dir / "folder.mvqp");

    CPresets presets;
    EXPECT_EQ(presets.LoadPresets(dir.path(), ".mvqp"), 2);
    std::vector<CAdjustmentPreset*> list;
    presets.GetSortedList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "a first");
    EXPECT_EQ(list[0]->path, dir / "a first.mvqp");
    EXPECT_EQ(list[1]->name, "soft.second");

    // Loading again starts from an empty collection; a missing folder gives none.
    EXPECT_EQ(presets.LoadPresets(dir.path(), ".mvqp"), 2);
    EXPECT_EQ(presets.LoadPresets(dir / "missing", ".mvqp"), 0);
    EXPECT_TRUE(presets.empty());
}

TEST(PresetFile, ANameWithoutExtensionIsTheWholeFileName)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "nodot", PresetFile(Version));
    CPreset preset;
    ASSERT_TRUE(preset.LoadFromFile(dir / "nodot", false));
    EXPECT_EQ(preset.name, "nodot");
    EXPECT_STREQ(preset.id.ToString(), SomeId);

    // A fresh identifier does not look at the file's.
    ASSERT_TRUE(preset.LoadFromFile(dir / "nodot", true));
    EXPECT_STRNE(preset.id.ToString(), SomeId);
}

TEST(PresetName, AnEmptyNameBecomesTheIdentifiersText)
{
    CPreset zero;
    zero.id = ZeroUniqueID();
    zero.SetName("");
    EXPECT_FALSE(zero.id == ZeroUniqueID());
    EXPECT_EQ(zero.name, std::string(zero.id.ToString()));

    CPreset named;
    const UniqueID before = named.id;
    named.SetName("");
    EXPECT_TRUE(named.id == before);
    EXPECT_EQ(named.name.size(), 36u);
    named.SetName("Soft skin");
    EXPECT_EQ(named.name, "Soft skin");
}

TEST(PresetCollection, FindsNamesWithoutRegardToCaseAndSortsNaturally)
{
    CPresets presets;
    for (const char* name : {"Preset 2", "preset 10", "Preset 9", "soft", "Über"}) {
        std::unique_ptr<CAdjustmentPreset> preset = presets.CreateEmptyPreset();
        preset->name = name;
        ASSERT_TRUE(presets.Insert(preset));
    }
    struct {
        const char* name;
        const char* found;
    } cases[] = {{"SOFT", "soft"}, {"soft", "soft"}, {"über", "Über"}, {"PRESET 10", "preset 10"},
                 {"", nullptr},    {"sof", nullptr}, {"softer", nullptr}};
    for (const auto& c : cases) {
        const UniqueID id = presets.FindByName(c.name);
        if (!c.found) {
            EXPECT_TRUE(id == ZeroUniqueID()) << c.name;
            continue;
        }
        ASSERT_NE(presets.Find(id), nullptr) << c.name;
        EXPECT_EQ(presets.Find(id)->name, c.found);
    }

    std::vector<CAdjustmentPreset*> list;
    presets.GetSortedList(list);
    std::vector<std::string> names;
    for (const CAdjustmentPreset* preset : list)
        names.push_back(preset->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Preset 2", "Preset 9", "preset 10", "soft", "Über"}));
}

TEST(PresetName, NamesCompareWithoutRegardToCaseAndMalformedBytesStandForThemselves)
{
    struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Soft", "sOFT", true},       {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true}, // "Été", "éTÉ"
        {"\xD0\x90", "\xD0\xB0", true}, // Cyrillic A, a
        {"soft", "soft ", false},     {"\xFF", "\xFF", true},   {"\xFF", "\xFE", false},
        {"\xC3", "\xC3\xA9", false}, {"a\xC3", "A\xC3", true}, {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PresetNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(PresetNamesEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(PresetCollection, InsertRefusesTheZeroAndATakenIdentifier)
{
    CPresets presets;
    std::unique_ptr<CAdjustmentPreset> first = presets.CreateEmptyPreset();
    std::unique_ptr<CAdjustmentPreset> twin = presets.CreateEmptyPreset();
    std::unique_ptr<CAdjustmentPreset> zero = presets.CreateEmptyPreset();
    twin->id = first->id;
    zero->id = ZeroUniqueID();
    ASSERT_TRUE(presets.Insert(first));
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(presets.Insert(twin));
    EXPECT_NE(twin, nullptr); // the caller keeps what was refused
    EXPECT_FALSE(presets.Insert(zero));
    EXPECT_EQ(presets.size(), 1u);
}

TEST(PresetCollection, RemoveDeletesTheFileAndToleratesOneAlreadyGone)
{
    testsupport::TempDir dir;
    CPresets presets;
    std::vector<UniqueID> ids;
    for (const char* name : {"kept file", "gone file", "linked"}) {
        std::unique_ptr<CAdjustmentPreset> preset = presets.CreateEmptyPreset();
        preset->SetName(name);
        ASSERT_TRUE(preset->SaveToFolder(dir.path(), ".mvqp"));
        ids.push_back(preset->id);
        ASSERT_TRUE(presets.Insert(preset));
    }
    fs::remove(dir / "gone file.mvqp");
    // A preset file that is a link: the link goes, what it points to stays.
    WriteBytes(dir / "target", "keep me");
    fs::remove(dir / "linked.mvqp");
    fs::create_symlink(dir / "target", dir / "linked.mvqp");

    EXPECT_TRUE(presets.Remove(ids[0]));
    EXPECT_FALSE(fs::exists(dir / "kept file.mvqp"));
    EXPECT_TRUE(presets.Remove(ids[1]));
    EXPECT_TRUE(presets.Remove(ids[2]));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "linked.mvqp")));
    EXPECT_EQ(ReadBytes(dir / "target"), "keep me");
    EXPECT_FALSE(presets.Remove(ids[0]));
    EXPECT_TRUE(presets.empty());
}

TEST(PresetSave, RefusesWhatCannotMakeAPresetFile)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "plain file", "x");
    const std::string longName(600, 'n');
    // Short enough for the path limit, too long for one file name of the file system.
    const std::string tooLongForTheFileSystem(300, 'f');
    struct {
        const char* what;
        fs::path folder;
        std::string extension;
        std::string name;
        bool saves;
    } cases[] = {
        {"a plain name", dir.path(), ".mvqp", "Soft skin", true},
        {"a missing folder", dir / "missing", ".mvqp", "a", false},
        {"a file as folder", dir / "plain file", ".mvqp", "a", false},
        {"no folder", fs::path(), ".mvqp", "a", false},
        {"no extension", dir.path(), "", "a", false},
        {"an extension without dot", dir.path(), "mvqp", "a", false},
        {"a slash in the name", dir.path(), ".mvqp", "sub/a", false},
        {"a path over 511 characters", dir.path(), ".mvqp", longName, false},
        {"a name the file system refuses", dir.path(), ".mvqp", tooLongForTheFileSystem, false},
    };
    for (const auto& c : cases) {
        CPreset preset;
        preset.name = c.name;
        EXPECT_EQ(preset.SaveToFolder(c.folder, c.extension), c.saves) << c.what;
        if (c.saves)
            EXPECT_EQ(preset.path, c.folder / (c.name + c.extension)) << c.what;
        else
            EXPECT_TRUE(preset.path.empty()) << c.what;
    }
    // Nothing but the one good preset and the plain file: no temporary left behind.
    EXPECT_EQ(FilesIn(dir.path()), 2u);

    fs::path composed;
    EXPECT_TRUE(ComposePresetPath(composed, "/p", std::string(505, 'x'), ".mv"));  // 511
    EXPECT_FALSE(ComposePresetPath(composed, "/p", std::string(506, 'x'), ".mv")); // 512
}

// A save that runs out of room part-way (a file-size limit in a child process) reports
// failure and leaves the old preset file as it was, byte for byte.
TEST(PresetSave, AFailedSaveLeavesTheOldFileByteForByte)
{
    testsupport::TempDir dir;
    CPreset old;
    old.SetName("mine");
    old.makeover.smoothing = 40;
    ASSERT_TRUE(old.SaveToFolder(dir.path(), ".mvqp"));
    const std::string before = ReadBytes(old.path);
    ASSERT_LT(before.size(), 512u);

    CPreset bigger;
    bigger.CopyFrom(old);
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field)
            bigger.makeover.*f.field = f.maximum == f.defaultValue ? f.minimum : f.maximum;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        bigger.reshape.*f.field = -77;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(bigger.SaveToFolder(dir.path(), ".mvqp") ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the save reported success";
    EXPECT_EQ(ReadBytes(old.path), before);
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    // Without the limit the same save replaces the file.
    ASSERT_TRUE(bigger.SaveToFolder(dir.path(), ".mvqp"));
    EXPECT_GT(ReadBytes(old.path).size(), 512u);
}

struct RewriteCase {
    const char* what;
    std::string content;
    bool rewritten;
};

TEST(PresetIdRewrite, ReplacesOnlyAnIdentifierOfTheRightLengthWithinTheFirst1024Bytes)
{
    testsupport::TempDir dir;
    UniqueID fresh;
    ASSERT_TRUE(fresh.FromString("99999999-8888-4777-8666-555555555555"));
    const std::string id = "<id>0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3</id>";
    const RewriteCase cases[] = {
        {"a preset file", PresetFile(Version), true},
        {"braces", PresetFile(Version, "{0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3}"), false},
        {"beyond 1024 bytes", "<r>" + std::string(1100, ' ') + id + "</r>", false},
        {"ending at byte 1024", std::string(1024 - id.size(), ' ') + id + "  ", true},
        {"after a zero byte", std::string("<r>\0", 4) + id, false},
        {"closing before opening", "</id><id>0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3", false},
        {"no closing", "<id>0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3", false},
        {"empty", "", false},
    };
    for (const RewriteCase& c : cases) {
        const fs::path file = dir / "copy.mvqp";
        WriteBytes(file, c.content);
        EXPECT_TRUE(RewritePresetFileId(file, fresh));
        std::string expected = c.content;
        if (c.rewritten)
            expected.replace(expected.find("<id>") + 4, 36, "99999999-8888-4777-8666-555555555555");
        EXPECT_EQ(ReadBytes(file), expected) << c.what;
    }
}

TEST(PresetIdRewrite, NeverFollowsALink)
{
    testsupport::TempDir dir;
    const std::string content = PresetFile(Version);
    WriteBytes(dir / "real.mvqp", content);
    fs::create_symlink(dir / "real.mvqp", dir / "link.mvqp");
    UniqueID fresh;
    ASSERT_TRUE(fresh.FromString("99999999-8888-4777-8666-555555555555"));
    EXPECT_TRUE(RewritePresetFileId(dir / "link.mvqp", fresh));
    EXPECT_TRUE(RewritePresetFileId(dir / "missing.mvqp", fresh));
    EXPECT_EQ(ReadBytes(dir / "real.mvqp"), content);
}

} // namespace
