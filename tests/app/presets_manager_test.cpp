// The preset manager over a temporary preset folder, with the answers of its dialogs given in
// advance: new presets, updates, renames, exports, imports, removals and the settings keys.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/preset.h"
#include "app/preset_questions.h"
#include "app/presets_manager.h"
#include "foundation/dictionary.h"
#include "platform/appkit/file_dialog.h"
#include "platform/shell/folders.h"
#include "tests/app/preset_test_helpers.h"
#include "tests/app/test_presets_manager.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using presettest::PresetFile;
using presettest::ReadBytes;
using presettest::TestManager;
using presettest::WriteBytes;

namespace {

std::string IdOfFile(const fs::path& file)
{
    const XmlElementPtr root = LoadXmlRootElement(file);
    const char* text = root && root->FirstChildElement("id") ? root->FirstChildElement("id")->GetText() : nullptr;
    return text ? text : "";
}

std::string IdText(UniqueID id)
{
    return id.ToString();
}

class PresetManager : public testing::Test {
protected:
    void SetUp() override { localization::GetDictionary()["IDS_NEW_PRESET"] = "New Preset"; }
    void TearDown() override { localization::GetDictionary().erase("IDS_NEW_PRESET"); }

    testsupport::TempDir dir;
    TestManager manager{dir.path()};
};

TEST_F(PresetManager, NewPresetProposesTheFirstFreeNameAndSavesIt)
{
    const UniqueID first = manager.Add("New Preset");
    manager.Add("new preset-1");
    manager.names.push_back("New Preset-2");
    manager.groups.push_back(0x11);
    manager.live.smoothing = 60;
    manager.live.temp = 10;

    manager.NewPreset();

    ASSERT_EQ(manager.nameRequests.size(), 1u);
    const PRESET_NAME_REQUEST& request = manager.nameRequests[0];
    EXPECT_EQ(request.text, "New Preset-2");
    EXPECT_FALSE(request.unchangedCancels);
    EXPECT_EQ(request.choices.size(), 2u);
    EXPECT_STREQ(request.titleKey, "IDS_PRESET_NAME_TITLE");
    EXPECT_EQ(request.widthAt96Dpi, 150);
    EXPECT_STREQ(request.refused, "\\/:*?\"<>|");
    EXPECT_EQ(manager.groupModes, std::vector<bool>{false});

    ASSERT_EQ(manager.saved.size(), 1u);
    EXPECT_FALSE(manager.saved[0].overwritten);
    const auto* preset = static_cast<const CPreset*>(manager.FindPreset(manager.saved[0].id));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->path, dir / "New Preset-2.mvqp");
    EXPECT_EQ(preset->makeover.smoothing, 60);
    EXPECT_EQ(preset->makeover.temp, 0);
    EXPECT_TRUE(manager.messages.empty());
    EXPECT_FALSE(manager.saved[0].id == first);
}

TEST_F(PresetManager, NewPresetOverAnExistingNameAsksAndReportsOnlyARealSave)
{
    const UniqueID soft = manager.Add("soft", 10);
    const std::string before = ReadBytes(dir / "soft.mvqp");

    // No: the name dialog again, then Cancel.
    manager.names = {"SOFT", std::nullopt};
    manager.yesNo = {false};
    manager.NewPreset();
    EXPECT_EQ(manager.nameRequests.size(), 2u);
    EXPECT_EQ(manager.nameRequests[1].text, "New Preset");
    ASSERT_EQ(manager.messages.size(), 1u);
    EXPECT_EQ(manager.messages[0].kind, PRESET_MESSAGE_KIND::Question);
    // The question and the offer to overwrite, as the language files (or, without them, the
    // keys) say them.
    const localization::dictionary& texts = localization::GetDictionary();
    EXPECT_EQ(manager.messages[0].text, localization::FormatText(texts.GetText("IDS_MSG_PRESET_EXIST"), {"SOFT"}) +
                                            "\n" + texts.GetText("IDS_MSG_PRESET_OVERWRITE"));

    // Yes, then Cancel in the groups dialog: nothing saved, nothing reported.
    manager.names = {"soft"};
    manager.yesNo = {true};
    manager.groups = {std::nullopt};
    manager.NewPreset();
    EXPECT_TRUE(manager.saved.empty());
    EXPECT_EQ(ReadBytes(dir / "soft.mvqp"), before);

    // Yes, then OK: saved over the preset and reported as overwritten.
    manager.names = {"Soft"};
    manager.yesNo = {true};
    manager.groups = {0x01};
    manager.live.smoothing = 80;
    manager.NewPreset();
    ASSERT_EQ(manager.saved.size(), 1u);
    EXPECT_TRUE(manager.saved[0].id == soft);
    EXPECT_TRUE(manager.saved[0].overwritten);
    EXPECT_EQ(manager.groupModes.back(), true);
    CPreset reread;
    ASSERT_TRUE(reread.LoadFromFile(dir / "soft.mvqp", false));
    EXPECT_EQ(reread.makeover.smoothing, 80);
    EXPECT_EQ(reread.category, 0x01);
    EXPECT_TRUE(reread.id == soft);
}

TEST_F(PresetManager, NewPresetShowsACreateFailureOnce)
{
    struct {
        const char* what;
        std::optional<int> createResult;
        bool removeFolder;
        std::size_t failures;
    } cases[] = {
        {"the save fails inside AddPreset", std::nullopt, true, 1},
        {"the kind fails without a message", -1, false, 1},
        {"the user cancels", 0, false, 0},
    };
    for (const auto& c : cases) {
        testsupport::TempDir folder;
        TestManager m(c.removeFolder ? folder / "gone" : folder.path());
        m.createResult = c.createResult;
        m.names = {"fresh"};
        m.groups = {0x37};
        m.NewPreset();
        std::size_t failures = 0;
        for (const PRESET_MESSAGE& message : m.messages)
            if (std::string(message.key) == "IDS_MSG_PRESET_CREATE_FAIL") {
                ++failures;
                EXPECT_EQ(message.kind, PRESET_MESSAGE_KIND::Error);
            }
        EXPECT_EQ(failures, c.failures) << c.what;
        EXPECT_EQ(m.messages.size(), c.failures) << c.what;
        EXPECT_TRUE(m.saved.empty()) << c.what;
        EXPECT_TRUE(m.presets->empty()) << c.what;
    }
}

TEST_F(PresetManager, NewPresetWithoutDialogsDoesNothing)
{
    manager.questions = PRESET_QUESTIONS{};
    manager.NewPreset();
    EXPECT_TRUE(manager.presets->empty());
    EXPECT_TRUE(manager.saved.empty());
}

TEST_F(PresetManager, AddPresetRefusesTakenNamesAndIdentifiersWithoutAMessage)
{
    const UniqueID soft = manager.Add("soft");
    std::unique_ptr<CAdjustmentPreset> sameName = std::make_unique<CPreset>();
    sameName->name = "SOFT";
    std::unique_ptr<CAdjustmentPreset> sameId = std::make_unique<CPreset>();
    sameId->name = "other";
    sameId->id = soft;
    std::unique_ptr<CAdjustmentPreset> none;
    EXPECT_FALSE(manager.AddPreset(sameName));
    EXPECT_FALSE(manager.AddPreset(sameId));
    EXPECT_FALSE(manager.AddPreset(none));
    EXPECT_NE(sameName, nullptr);
    EXPECT_TRUE(manager.messages.empty());
    EXPECT_FALSE(fs::exists(dir / "other.mvqp"));
}

TEST_F(PresetManager, UpdatePresetCancelledSavesNothingAndAFailedSaveSaysSo)
{
    const UniqueID soft = manager.Add("soft", 10);
    manager.groups = {std::nullopt};
    EXPECT_TRUE(manager.UpdatePreset(soft));

    manager.groups = {0x01};
    fs::remove_all(dir.path());
    EXPECT_FALSE(manager.UpdatePreset(soft));
    EXPECT_EQ(manager.MessageKeys(), std::vector<std::string>{"IDS_MSG_PRESET_UPDATE_FAIL"});
    EXPECT_EQ(manager.messages[0].kind, PRESET_MESSAGE_KIND::Error);
    fs::create_directory(dir.path());
}

TEST_F(PresetManager, RenamePresetRenamesTheFileAndRefusesATakenName)
{
    const UniqueID soft = manager.Add("soft");
    manager.Add("hard");

    // The name of another preset: told, asked again; then a change of case only.
    manager.names = {"HARD", "SOFT"};
    EXPECT_EQ(manager.RenamePreset(soft), std::optional<std::string>("SOFT"));
    EXPECT_EQ(manager.MessageKeys(), std::vector<std::string>{"IDS_MSG_PRESET_EXIST"});
    EXPECT_EQ(manager.messages[0].kind, PRESET_MESSAGE_KIND::Information);
    EXPECT_TRUE(manager.nameRequests[0].unchangedCancels);
    EXPECT_TRUE(fs::exists(dir / "SOFT.mvqp"));
    EXPECT_FALSE(fs::exists(dir / "soft.mvqp"));
    EXPECT_EQ(manager.FindPreset(soft)->name, "SOFT");
    EXPECT_EQ(manager.FindPreset(soft)->path, dir / "SOFT.mvqp");
    EXPECT_EQ(IdOfFile(dir / "SOFT.mvqp"), IdText(soft));

    struct {
        const char* what;
        std::optional<std::string> answer;
    } refused[] = {
        {"the unchanged name", std::string("SOFT")},
        {"cancel", std::nullopt},
        {"a name whose file is taken", std::string("stray")},
        {"a name too long for a path", std::string(600, 'x')},
        {"a slash", std::string("a/b")},
    };
    WriteBytes(dir / "stray.mvqp", "not a preset");
    for (const auto& c : refused) {
        manager.names = {c.answer};
        EXPECT_EQ(manager.RenamePreset(soft), std::nullopt) << c.what;
        EXPECT_EQ(manager.FindPreset(soft)->name, "SOFT") << c.what;
        EXPECT_TRUE(fs::exists(dir / "SOFT.mvqp")) << c.what;
    }
    EXPECT_EQ(ReadBytes(dir / "stray.mvqp"), "not a preset");
    EXPECT_EQ(manager.RenamePreset(ZeroUniqueID()), std::nullopt);
}

TEST_F(PresetManager, ExportPresetCopiesTheFileWithANewIdentifier)
{
    const UniqueID soft = manager.Add("soft");
    testsupport::TempDir out;
    manager.paths = {out / "exported.mvqp"};
    EXPECT_TRUE(manager.ExportPreset(soft));

    const std::string original = ReadBytes(dir / "soft.mvqp");
    std::string copy = ReadBytes(out / "exported.mvqp");
    ASSERT_EQ(copy.size(), original.size());
    const std::string copyId = IdOfFile(out / "exported.mvqp");
    EXPECT_NE(copyId, IdText(soft));
    EXPECT_EQ(copyId.size(), 36u);
    copy.replace(copy.find(copyId), 36, IdText(soft));
    EXPECT_EQ(copy, original);
    EXPECT_EQ(manager.lastExportFolder, out.path());
    EXPECT_EQ(manager.MessageKeys(), std::vector<std::string>{"IDS_MSG_EXPORT_PRESET"});
    EXPECT_EQ(manager.fileRequests[0].fileName, "soft");
    EXPECT_EQ(manager.fileRequests[0].filter,
              std::string(localization::GetDictionary().GetText("IDS_PRESET")) + " (*.mvqp)|*.mvqp||");
    EXPECT_STREQ(manager.fileRequests[0].titleKey, "IDS_PRESET_EXPORT_TITLE");

    // The next export starts in that folder; cancelling exports nothing.
    manager.paths = {std::nullopt};
    EXPECT_FALSE(manager.ExportPreset(soft));
    EXPECT_EQ(manager.fileRequests[1].startFolder, out.path());

    // Onto the preset's own file: refused, the file keeps its identifier.
    manager.paths = {dir / "soft.mvqp"};
    EXPECT_FALSE(manager.ExportPreset(soft));
    EXPECT_EQ(ReadBytes(dir / "soft.mvqp"), original);

    // A preset whose file is gone.
    fs::remove(dir / "soft.mvqp");
    manager.paths = {out / "again.mvqp"};
    EXPECT_FALSE(manager.ExportPreset(soft));
    EXPECT_EQ(manager.messages.back().key, std::string("IDS_MSG_PRESET_EXPORT_FAIL"));
    EXPECT_EQ(manager.messages.back().kind, PRESET_MESSAGE_KIND::Error);
    EXPECT_FALSE(fs::exists(out / "again.mvqp"));
}

TEST_F(PresetManager, ExportThroughTheFileDialogStartsAtHomeAndWritesTheExtension)
{
    // The program runs in a folder of its own; the user's home is elsewhere. The home is the
    // one the process has (its environment is the program threads' too, so it stays as it is);
    // the dialog's answers name files in a folder of the test's, so nothing is written there.
    testsupport::TempDir running, chosen;
    const fs::path home = platform::GetUserFolder(platform::UserFolder::Home);
    ASSERT_FALSE(home.empty());
    ASSERT_NE(home, running.path());
    const fs::path cwdBefore = fs::current_path();
    fs::current_path(running.path());
    manager.questions.askSaveFile = PresetDialogQuestions().askSaveFile;
    const UniqueID glow = manager.Add("Soft Glow");

    struct Case {
        const char* what;
        fs::path lastExport;
        fs::path start;
        std::string typed; // in the folder the user went to
        std::string written;
    };
    testsupport::TempDir earlier;
    const Case cases[] = {
        {"no export yet: the home, the proposal and a bare name get the extension", {}, home, "Soft Glow",
         "Soft Glow.mvqp"},
        {"the last export folder; a name with the extension stays", earlier.path(), earlier.path(), "glow.mvqp",
         "glow.mvqp"},
        {"a last folder that is gone", chosen.path() / "gone", home, "glow.MVQP", "glow.MVQP"},
    };
    for (const Case& c : cases) {
        manager.lastExportFolder = c.lastExport;
        platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{(chosen.path() / c.typed).string()});
        EXPECT_TRUE(manager.ExportPreset(glow)) << c.what;
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(asked) << c.what;
        EXPECT_EQ(asked->initialFolder, c.start) << c.what;
        EXPECT_EQ(asked->fileName, "Soft Glow.mvqp") << c.what;
        EXPECT_TRUE(fs::is_regular_file(chosen.path() / c.written)) << c.what;
        EXPECT_TRUE(fs::is_empty(running.path())) << c.what << ": nothing is written where the program runs";
    }
    EXPECT_FALSE(fs::exists(chosen.path() / "Soft Glow")) << "no file without the extension";

    // Exporting several: the folder chooser starts at home too without an export folder.
    manager.lastExportFolder.clear();
    manager.questions.askFolder = [&](const PRESET_FILE_REQUEST& request, fs::path&) {
        EXPECT_EQ(request.startFolder, home);
        return false;
    };
    EXPECT_EQ(manager.ExportPresets({glow}), 0);

    platform::appkit::ClearDialogAnswersForTesting();
    fs::current_path(cwdBefore);
}

TEST_F(PresetManager, ExportPresetsNumbersTakenNamesAndCountsTheCopies)
{
    const std::vector<UniqueID> ids{manager.Add("one"), manager.Add("two"), manager.Add("three")};
    testsupport::TempDir out;
    WriteBytes(out / "one.mvqp", "an older copy");
    manager.paths = {out.path()};
    EXPECT_EQ(manager.ExportPresets(ids), 3);
    EXPECT_EQ(ReadBytes(out / "one.mvqp"), "an older copy");
    for (const char* name : {"one-1.mvqp", "two.mvqp", "three.mvqp"}) {
        const std::string id = IdOfFile(out / name);
        EXPECT_EQ(id.size(), 36u) << name;
        for (const UniqueID& original : ids)
            EXPECT_NE(id, IdText(original)) << name;
    }
    ASSERT_EQ(manager.messages.size(), 1u);
    EXPECT_EQ(manager.messages[0].key, std::string("IDS_MSG_EXPORT_PRESETS"));
    EXPECT_EQ(manager.lastExportFolder, out.path());

    // Nothing to export, a cancelled folder browser, a folder that does not exist.
    EXPECT_EQ(manager.ExportPresets({}), 0);
    manager.paths = {std::nullopt};
    EXPECT_EQ(manager.ExportPresets(ids), 0);
    manager.paths = {out / "missing"};
    EXPECT_EQ(manager.ExportPresets(ids), 0);
    EXPECT_EQ(manager.lastExportFolder, out / "missing");
    EXPECT_EQ(manager.messages.back().key, std::string("IDS_MSG_PRESET_EXPORT_FAIL"));
    EXPECT_EQ(manager.messages.size(), 2u);
}

TEST_F(PresetManager, ImportPresetsAddsCopiesUnderFreeNamesWithNewIdentifiers)
{
    const UniqueID soft = manager.Add("soft");
    testsupport::TempDir in;
    const std::string softFile = ReadBytes(dir / "soft.mvqp");
    WriteBytes(in / "soft.mvqp", softFile); // the same identifier as the loaded preset
    WriteBytes(in / "other kind.mvqp", PresetFile("<version>3</version>", "11111111-2222-4333-8444-555555555555",
                                                  "mvq_batch_preset"));
    WriteBytes(in / "plain.xml", PresetFile("<version>3</version><category>2</category>"));
    manager.fileLists = {std::vector<fs::path>{in / "soft.mvqp", in / "other kind.mvqp", in / "soft.mvqp",
                                               in / "plain.xml", in / "missing.mvqp"}};

    EXPECT_EQ(manager.ImportPresets(), 3);
    EXPECT_TRUE(manager.messages.empty());
    EXPECT_EQ(manager.lastImportFolder, in.path());
    EXPECT_STREQ(manager.fileRequests[0].titleKey, "IDS_PRESET_IMPORT_TITLE");
    EXPECT_EQ(ReadBytes(dir / "soft.mvqp"), softFile);

    std::vector<CAdjustmentPreset*> list;
    manager.presets->GetSortedList(list);
    std::vector<std::string> names;
    for (const CAdjustmentPreset* preset : list) {
        names.push_back(preset->name);
        EXPECT_EQ(IdOfFile(preset->path), IdText(preset->id)) << preset->name;
        EXPECT_TRUE(preset->name == "soft" || !(preset->id == soft)) << preset->name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "soft", "soft-1", "soft-2"}));
    EXPECT_EQ(static_cast<CPreset*>(list[0])->category, 2);
    EXPECT_TRUE(fs::exists(dir / "plain.mvqp")); // with the kind's extension, so it loads again

    // What the folder holds loads as the same presets at the next start.
    CPresets again;
    EXPECT_EQ(again.LoadPresets(dir.path(), ".mvqp"), 4);

    manager.fileLists = {std::nullopt};
    EXPECT_EQ(manager.ImportPresets(), 0);
    EXPECT_EQ(manager.fileRequests[1].startFolder, in.path());
}

TEST_F(PresetManager, RemovePresetsCountsWhatWasRemoved)
{
    const UniqueID a = manager.Add("a");
    const UniqueID b = manager.Add("b");
    UniqueID unknown;
    ASSERT_TRUE(unknown.FromString("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(manager.RemovePresets({a, unknown, b, a}), 2);
    EXPECT_TRUE(manager.presets->empty());
    EXPECT_FALSE(fs::exists(dir / "a.mvqp"));
}

TEST_F(PresetManager, SettingsKeepTheDefaultPresetAndTheLastFolders)
{
    const UniqueID soft = manager.Add("soft");
    manager.defaultPresetId = soft;
    manager.lastImportFolder = "/photos/in ü";
    manager.lastExportFolder = "/photos/out";
    TiXmlElement settings("app");
    manager.WriteSettings(settings);
    EXPECT_EQ(presettest::Outline(settings), "app(default_preset=" + IdText(soft) +
                                                 ",last_import_preset_folder=/photos/in ü,"
                                                 "last_export_preset_folder=/photos/out)");

    TestManager reader(dir.path());
    reader.presets->LoadPresets(dir.path(), ".mvqp");
    reader.ReadSettings(settings);
    EXPECT_TRUE(reader.defaultPresetId == soft);
    EXPECT_EQ(reader.lastImportFolder, "/photos/in ü");
    EXPECT_EQ(reader.lastExportFolder, "/photos/out");

    struct {
        const char* what;
        std::string xml;
        bool keepsDefault;
        const char* importFolder;
    } cases[] = {
        {"no keys", "<app/>", true, "/photos/in ü"},
        {"an unreadable default", "<app><default_preset>{x}</default_preset></app>", true, "/photos/in ü"},
        {"a default that names no preset",
         "<app><default_preset>11111111-2222-4333-8444-555555555555</default_preset></app>", false, "/photos/in ü"},
        {"the zero default", "<app><default_preset>00000000-0000-0000-0000-000000000000</default_preset></app>", false,
         "/photos/in ü"},
        {"an empty folder", "<app><last_import_preset_folder/></app>", true, ""},
    };
    for (const auto& c : cases) {
        reader.defaultPresetId = soft;
        reader.lastImportFolder = "/photos/in ü";
        TiXmlDocument document;
        document.Parse(c.xml.c_str());
        ASSERT_NE(document.RootElement(), nullptr) << c.what;
        reader.ReadSettings(*document.RootElement());
        EXPECT_EQ(reader.defaultPresetId == soft, c.keepsDefault) << c.what;
        EXPECT_EQ(reader.lastImportFolder, c.importFolder) << c.what;
    }

    // A default whose preset went is forgotten when written; a kind without default presets
    // writes no key for it.
    manager.RemovePresets({soft});
    TiXmlElement after("app");
    manager.WriteSettings(after);
    EXPECT_EQ(presettest::Outline(after).rfind("app(default_preset=00000000-0000-0000-0000-000000000000,", 0), 0u);
    TestManager batch(dir.path(), false);
    TiXmlElement noDefault("app");
    batch.WriteSettings(noDefault);
    EXPECT_EQ(noDefault.FirstChildElement("default_preset"), nullptr);
}

} // namespace
