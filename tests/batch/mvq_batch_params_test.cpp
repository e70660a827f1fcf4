// The program's batch settings and batch presets, the adjustment preset's groups taken into
// the processor, and the copy of photos without a face.
#include "batch/mvq_batch_params.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "app/preset.h"
#include "tests/app/preset_test_helpers.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class BatchSettings : public testing::Test {
protected:
    void SetUp() override { CVCTRL::SetBatchFeatures(7); }
    void TearDown() override { CVCTRL::SetBatchFeatures(0); }
    testsupport::TempDir dir;
};

UniqueID Id(const char* text)
{
    UniqueID id;
    EXPECT_TRUE(id.FromString(text));
    return id;
}

TEST_F(BatchSettings, ABatchPresetFileKeepsThePresetAndTheNoFaceSettings)
{
    struct Case {
        const char* preset; // null: no adjustment preset
        bool copy, show;
        const char* folder;
    };
    const Case cases[] = {
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false, false, "/srv/photos/no face"},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", true, false, "/tmp/Ünïcode folder"},
        {nullptr, true, true, ""},
    };
    for (const Case& c : cases) {
        CMVQBatchPreset saved;
        saved.SetName("weddings");
        if (c.preset != nullptr)
            saved.params->preset = Id(c.preset);
        saved.params->copyNoFaceFiles = c.copy;
        saved.params->showNoFaceDir = c.show;
        saved.params->noFaceDir = c.folder;
        saved.params->input_file_type = 3; // dialog state: never in a preset
        const fs::path file = dir / "weddings.mvqbat";
        ASSERT_TRUE(saved.SaveToFile(file));

        const XmlElementPtr root = LoadXmlRootElement(file);
        ASSERT_TRUE(root);
        EXPECT_STREQ(root->Value(), "mvq_batch_preset");
        EXPECT_EQ(root->FirstChildElement("preset") != nullptr, c.preset != nullptr) << c.folder;
        EXPECT_EQ(root->FirstChildElement("input_file_type"), nullptr);
        const std::string outline = presettest::Outline(*root);
        EXPECT_NE(outline.find("copyNoFaceFiles=" + std::string(c.copy ? "1" : "0")), std::string::npos) << outline;

        CMVQBatchPreset loaded;
        loaded.params->noFaceDir = "/kept when the file has none";
        ASSERT_TRUE(loaded.LoadFromFile(file, false));
        EXPECT_TRUE(loaded.id == saved.id);
        EXPECT_TRUE(loaded.params->preset == saved.params->preset) << c.folder;
        EXPECT_EQ(loaded.params->copyNoFaceFiles, c.copy);
        EXPECT_EQ(loaded.params->showNoFaceDir, c.show);
        EXPECT_EQ(loaded.params->noFaceDir, *c.folder ? c.folder : "/kept when the file has none");
        EXPECT_EQ(loaded.params->input_file_type, 0);
    }
}

// Batch presets that were read back as other settings: a folder with two blanks came back with
// one, and an inch resize without its value read as 1024 in and changed at the next save.
TEST_F(BatchSettings, DamagedPresetFilesReadAsTheyAreWrittenAndSurviveASave)
{
    CVCTRL::SetBatchFeatures(0);
    CMVQBatchPreset folder;
    ASSERT_TRUE(folder.LoadFromFile(testsupport::DamagedFixture("batch-preset-double-blank-in-folder.mvqbat"), true));
    EXPECT_EQ(folder.params->output.folder, "/home/u/Exports  2024");
    CMVQBatchPreset inch;
    ASSERT_TRUE(inch.LoadFromFile(testsupport::DamagedFixture("batch-preset-resize-inch-without-value.mvqbat"), true));
    ASSERT_TRUE(inch.params->basic_edit.resizeEnabled);
    EXPECT_EQ(inch.params->basic_edit.resize.unit, CVCTRL::RESIZE_OPTIONS::Inches);
    EXPECT_EQ(inch.params->basic_edit.resize.value1, 999.999);

    for (CMVQBatchPreset* preset : {&folder, &inch}) {
        ASSERT_TRUE(preset->SaveToFile(dir / "first.mvqbat"));
        CMVQBatchPreset again;
        ASSERT_TRUE(again.LoadFromFile(dir / "first.mvqbat", false));
        EXPECT_EQ(again.params->output.folder, preset->params->output.folder);
        EXPECT_EQ(again.params->basic_edit.resize.value1, preset->params->basic_edit.resize.value1);
        ASSERT_TRUE(again.SaveToFile(dir / "second.mvqbat"));
        EXPECT_EQ(ReadText(dir / "second.mvqbat"), ReadText(dir / "first.mvqbat"));
    }
}

TEST_F(BatchSettings, AMalformedPresetTextIsNoPresetAndAssignTakesTheFourSettings)
{
    TiXmlElement node("batch_settings");
    CMVQBatchParams written;
    written.preset = Id("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    written.ToXml(&node, false);
    node.FirstChildElement("preset")->FirstChild()->SetValue("not an identifier");
    CMVQBatchParams read;
    read.preset = Id("11111111-2222-3333-4444-555555555555");
    read.FromXml(&node, false);
    EXPECT_TRUE(read.preset == ZeroUniqueID());

    CMVQBatchParams source;
    source.preset = written.preset;
    source.copyNoFaceFiles = false;
    source.showNoFaceDir = false;
    source.noFaceDir = "/elsewhere";
    CMVQBatchParams target;
    target.Assign(source);
    EXPECT_TRUE(target.preset == source.preset);
    EXPECT_FALSE(target.copyNoFaceFiles);
    EXPECT_FALSE(target.showNoFaceDir);
    EXPECT_EQ(target.noFaceDir, "/elsewhere");
    CMVQBatchParams copy;
    source.CopyTo(copy);
    EXPECT_EQ(copy.noFaceDir, "/elsewhere");
    EXPECT_TRUE(CMVQBatchParams().noFaceDir.ends_with("/No Face Detected"));
}

TEST(BatchPresetChoice, OnlyTheGroupsOfThePresetsMaskAreTaken)
{
    CPresets presets;
    auto owned = std::make_unique<CPreset>();
    CPreset& preset = *owned;
    preset.makeover.redeye_darken = 40;
    preset.makeover.smoothing = 70;    // skin details
    preset.makeover.temp = 15;         // skin colour
    preset.makeover.jaw_shadow = 25;   // face contour
    preset.makeover.iris_l = 35;       // facial features
    preset.makeover.eye_colorize = true;
    preset.reshape.slim_face = 45;
    const UniqueID id = preset.id;
    std::unique_ptr<CAdjustmentPreset> base = std::move(owned);
    ASSERT_TRUE(presets.Insert(base));

    struct Case {
        std::int32_t mask;
        int smoothing, temp, jaw_shadow, iris_l, slim_face;
        bool colorize;
    };
    const Case cases[] = {
        {0x3F, 70, 15, 25, 35, 45, true},
        {0x10, 0, 0, 0, 0, 45, false},  // reshape only: the make-over stays at its defaults
        {0x20, 0, 0, 25, 0, 0, false},  // face contour only
        {0x05, 70, 0, 0, 35, 0, true},  // skin details and facial features
        {0x00, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        preset.category = c.mask;
        CMVQBatchProcessor processor;
        processor.makeover.lip_color = 90; // whatever was loaded before goes
        processor.reshape.smile = 10;
        CMVQBatchParams params;
        EXPECT_TRUE(OnPresetSelected(processor, params, presets, id));
        EXPECT_TRUE(params.preset == id);
        const MAKEOVER_VALUES& m = processor.makeover;
        EXPECT_EQ(m.redeye_darken, 0) << c.mask;
        EXPECT_EQ(m.smoothing, c.smoothing) << c.mask;
        EXPECT_EQ(m.temp, c.temp) << c.mask;
        EXPECT_EQ(m.jaw_shadow, c.jaw_shadow) << c.mask;
        EXPECT_EQ(m.iris_l, c.iris_l) << c.mask;
        EXPECT_EQ(m.eye_colorize, c.colorize) << c.mask;
        EXPECT_EQ(m.fine_details, 50) << c.mask;
        EXPECT_EQ(m.lip_color, 0) << c.mask;
        EXPECT_EQ(processor.reshape.slim_face, c.slim_face) << c.mask;
        EXPECT_EQ(processor.reshape.smile, 0) << c.mask;
    }

    // No preset, or one that is gone: the defaults.
    for (const UniqueID& other : {ZeroUniqueID(), Id("11111111-2222-3333-4444-555555555555")}) {
        CMVQBatchProcessor processor;
        processor.makeover.smoothing = 5;
        CMVQBatchParams params;
        EXPECT_FALSE(OnPresetSelected(processor, params, presets, other));
        EXPECT_FALSE(processor.IsActive());
    }
}

class NoFaceCopy : public testing::Test {
protected:
    // A photo file of the run; its output name is given.
    void Add(const std::string& file, const std::string& outputName)
    {
        const fs::path path = dir / "in" / file;
        fs::create_directories(path.parent_path());
        presettest::WriteBytes(path, "bytes of " + file);
        CVCTRL::BATCH_INPUT_ITEM input;
        input.folder = path.parent_path().string();
        input.name = path.stem().string();
        input.extension = path.extension().string();
        CVCTRL::BATCH_OUTPUT_ITEM output;
        output.name = outputName;
        output.extension = ".jpg";
        run.noFaceInputs[path.string()] = static_cast<std::int32_t>(run.inputs.size());
        run.inputs.push_back(input);
        run.outputs.push_back(output);
    }

    testsupport::TempDir dir;
    CVCTRL::BATCH_RUN run;
    CVCTRL::CBatchProgressState progress;
};

TEST_F(NoFaceCopy, ATakenNameGetsANumberAndNothingIsOverwritten)
{
    const fs::path folder = dir / "no face";
    fs::create_directories(folder);
    presettest::WriteBytes(folder / "party.png", "the user's own file");
    Add("a/cat.png", "party");
    Add("b/cat.png", "party");
    Add("dog.png", "dog");
    // A taken name as long as the folder takes: the number fits in place of its end.
    const std::string longest(251, 'n');
    presettest::WriteBytes(folder / (longest + ".png"), "the user's long one");
    Add("long.png", longest);
    EXPECT_EQ(CopyNoFaceFilesWorker(run, folder.string(), progress), 4);
    EXPECT_TRUE(progress.Get().errors.empty()) << testing::PrintToString(progress.Get().errors);
    EXPECT_EQ(presettest::ReadBytes(folder / (longest.substr(0, 248) + "(1).png")), "bytes of long.png");
    EXPECT_EQ(presettest::ReadBytes(folder / "party.png"), "the user's own file");
    EXPECT_EQ(presettest::ReadBytes(folder / "party(1).png"), "bytes of a/cat.png");
    EXPECT_EQ(presettest::ReadBytes(folder / "party(2).png"), "bytes of b/cat.png");
    EXPECT_EQ(presettest::ReadBytes(folder / "dog.png"), "bytes of dog.png");
}

TEST_F(NoFaceCopy, AFailedCopyIsAnErrorLineOfTheTargetAndTheRestGoOn)
{
    Add("gone.png", "gone");
    Add("kept.png", "kept");
    fs::remove(dir / "in" / "gone.png");
    const fs::path folder = dir / "out";
    fs::create_directories(folder);
    EXPECT_EQ(CopyNoFaceFilesWorker(run, folder.string(), progress), 1);
    const auto errors = progress.Get().errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with(CVCTRL::BatchErrorLine("", (folder / "gone.png").string()))) << errors[0];
    EXPECT_FALSE(fs::exists(folder / "gone.png"));
    EXPECT_TRUE(fs::exists(folder / "kept.png"));

    // A stop before the first file copies nothing.
    fs::remove(folder / "kept.png");
    progress.RequestStop();
    EXPECT_EQ(CopyNoFaceFilesWorker(run, folder.string(), progress), 0);
    EXPECT_FALSE(fs::exists(folder / "kept.png"));
}

} // namespace
