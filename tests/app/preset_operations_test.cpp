// What the application adds to the preset manager, started headless with a least main window
// that records its preset strips' apply buttons: a preset made from the live records with the
// groups the user ticks, a preset's groups changed, presets removed and imported.
#include <gtest/gtest.h>

#include <optional>

#include "app/preset.h"
#include "app_run_fixture.h"

namespace {

using namespace apprun;

class PresetStripWindow : public RecordingMainWindow {
public:
    void EnablePresetApply(bool enable) override { applyButtons.push_back(enable); }
    inline static std::vector<bool> applyButtons;
};

class PresetOperations : public AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<PresetStripWindow>(); });
        PresetStripWindow::applyButtons.clear();
        app = MakeApp();
        ASSERT_TRUE(app->InitInstance());
        // The group dialog answers from `groups` (none: Cancel) and records what it was shown.
        app->questions.chooseGroups = [this](std::int32_t& mask, bool update) {
            shown.emplace_back(mask, update);
            if (!groups)
                return false;
            mask = *groups;
            return true;
        };
        app->m_step = 3;
        app->m_makeover.values.smoothing = 33;
        app->m_makeover.values.redeye_darken = 44;
        app->m_reshape.values.slim_face = 25;
    }
    void TearDown() override
    {
        app->ExitInstance();
        app.reset();
        AppRun::TearDown();
    }
    CPreset* Find(const UniqueID& id) { return dynamic_cast<CPreset*>(app->FindPreset(id)); }
    // The preset as its file reads back.
    std::unique_ptr<CPreset> Reload(const CPreset& preset)
    {
        auto read = std::make_unique<CPreset>();
        EXPECT_TRUE(read->LoadFromFile(preset.path, false)) << preset.path;
        return read;
    }

    std::unique_ptr<TestApp> app;
    std::optional<std::int32_t> groups;
    std::vector<std::pair<std::int32_t, bool>> shown;
};

TEST_F(PresetOperations, APresetIsMadeFromTheLiveRecordsWithTheTickedGroupsAndChangedLater)
{
    UniqueID id = ZeroUniqueID();
    EXPECT_EQ(app->CreatePreset("slim", &id), 0) << "Cancel";
    EXPECT_TRUE(app->presets->empty());
    EXPECT_TRUE(PresetStripWindow::applyButtons.empty());

    // Only the reshape ticked: the live reshape values, the make-over at its defaults but for
    // the red-eye darkening, which is always taken.
    groups = ADJUST_GROUP_RESHAPE;
    ASSERT_EQ(app->CreatePreset("slim", &id), 1);
    EXPECT_EQ(shown.back(), (std::pair<std::int32_t, bool>{0x37, false})) << "every group ticked at first";
    CPreset* preset = Find(id);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->name, "slim");
    const auto file = Reload(*preset);
    EXPECT_TRUE(file->id == id);
    EXPECT_EQ(file->category, ADJUST_GROUP_RESHAPE);
    EXPECT_EQ(file->reshape.slim_face, 25);
    EXPECT_EQ(file->makeover.smoothing, 0);
    EXPECT_EQ(file->makeover.redeye_darken, 44);
    EXPECT_EQ(PresetStripWindow::applyButtons, std::vector<bool>{true});

    // A name that is taken: nothing saved, the presets as they were.
    EXPECT_EQ(app->CreatePreset("SLIM", nullptr), -1);
    EXPECT_EQ(app->presets->size(), 1u);

    // Its groups changed to the skin details: the dialog shows the preset's own groups; the
    // preset takes the live values of the new groups and the defaults of the others, and is
    // saved under its name. Cancel changes nothing.
    groups.reset();
    EXPECT_TRUE(app->UpdatePreset(id)) << "a cancelled change is no failure";
    EXPECT_EQ(shown.back(), (std::pair<std::int32_t, bool>{ADJUST_GROUP_RESHAPE, true}));
    EXPECT_EQ(Reload(*preset)->reshape.slim_face, 25);
    groups = ADJUST_GROUP_SKIN_DETAILS;
    app->m_makeover.values.smoothing = 70;
    ASSERT_TRUE(app->UpdatePreset(id));
    const auto changed = Reload(*preset);
    EXPECT_EQ(changed->name, "slim");
    EXPECT_EQ(changed->category, ADJUST_GROUP_SKIN_DETAILS);
    EXPECT_EQ(changed->makeover.smoothing, 70);
    EXPECT_EQ(changed->reshape.slim_face, 0);
    EXPECT_EQ(app->m_reshape.values.slim_face, 25) << "the live records are left alone";
    EXPECT_EQ(app->m_makeover.values.smoothing, 70);
}

TEST_F(PresetOperations, RemovingAndImportingKeepTheApplyButtonsToWhetherPresetsExist)
{
    groups = ADJUST_GROUPS_SELECTABLE;
    UniqueID a, b;
    ASSERT_EQ(app->CreatePreset("a", &a), 1);
    ASSERT_EQ(app->CreatePreset("b", &b), 1);
    const fs::path fileA = Find(a)->path;
    // Outside the program, a preset file to import.
    const fs::path exported = dir / "exported.mvqp";
    fs::copy_file(fileA, exported);
    PresetStripWindow::applyButtons.clear();

    UniqueID unknown;
    ASSERT_TRUE(unknown.FromString("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(app->RemovePresets({a, unknown}), 1);
    EXPECT_FALSE(fs::exists(fileA));
    EXPECT_EQ(app->RemovePresets({b}), 1);
    EXPECT_TRUE(app->presets->empty());
    EXPECT_EQ(PresetStripWindow::applyButtons, (std::vector<bool>{true, false}));

    // A file that is not a preset imports nothing and says nothing (as the manager's import
    // does); the good one comes in under its file's name with an identifier of its own.
    WriteText(dir / "broken.mvqp", "<mv_morvane_preset><id>zero</id></mv_morvane");
    app->questions.askOpenFiles = [&](const PRESET_FILE_REQUEST&, std::vector<fs::path>& chosen) {
        chosen = {dir / "broken.mvqp", exported};
        return true;
    };
    EXPECT_EQ(app->ImportPresets(), 1);
    ASSERT_EQ(app->presets->size(), 1u);
    EXPECT_EQ(app->presets->begin()->second->name, "exported");
    EXPECT_FALSE(app->presets->begin()->first == a);
    EXPECT_EQ(PresetStripWindow::applyButtons.back(), true);

    // Below the make-over the strips are not there to refresh.
    app->m_step = 2;
    const std::size_t calls = PresetStripWindow::applyButtons.size();
    EXPECT_EQ(app->RemovePresets({app->presets->begin()->first}), 1);
    EXPECT_EQ(PresetStripWindow::applyButtons.size(), calls);
}

} // namespace
