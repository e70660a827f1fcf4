// The ".mvqp" file: what is written and in which order, how values read back (clamped, with
// legacy keys and defaults), and that every block a user can make survives a save and a load.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "app/preset.h"
#include "tests/app/preset_test_helpers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using presettest::OutlineOfFile;
using presettest::PresetFile;
using presettest::ReadBytes;
using presettest::WriteBytes;

namespace {

// The first field in which two pairs of blocks differ; empty when they are equal.
std::string Difference(const MAKEOVER_VALUES& a, const RESHAPE_VALUES& ar, const MAKEOVER_VALUES& b,
                       const RESHAPE_VALUES& br)
{
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field ? a.*f.field != b.*f.field : a.eye_colorize != b.eye_colorize)
            return std::string("makeover ") + f.element + "/" + f.key;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        if (ar.*f.field != br.*f.field)
            return std::string("reshape ") + f.element + "/" + f.key;
    return {};
}

bool SameBlocks(const CPreset& a, const CPreset& b, std::string& difference)
{
    difference = Difference(a.makeover, a.reshape, b.makeover, b.reshape);
    return difference.empty();
}

// Saves the preset and loads the file into `loaded`.
void SaveAndLoad(CPreset& preset, const fs::path& folder, CPreset& loaded)
{
    EXPECT_TRUE(preset.SaveToFolder(folder, ".mvqp"));
    EXPECT_TRUE(loaded.LoadFromFile(preset.path, false));
    EXPECT_TRUE(loaded.id == preset.id);
}

TEST(PresetContent, TheWorkedExampleIsWrittenInItsOrderAndReadsBack)
{
    testsupport::TempDir dir;
    MAKEOVER_VALUES live;
    live.smoothing = 60;
    live.fine_details = 20;
    live.temp = 10;
    live.iris = 5;
    live.redeye_darken = 0;
    RESHAPE_VALUES liveReshape;
    liveReshape.slim_face = -15;

    CPreset preset;
    preset.FillFromValues("Example", 0x11, live, liveReshape);
    EXPECT_EQ(preset.makeover.temp, 0);
    EXPECT_EQ(preset.makeover.iris, 0);
    ASSERT_TRUE(preset.SaveToFolder(dir.path(), ".mvqp"));

    EXPECT_EQ(OutlineOfFile(preset.path), "mv_morvane_preset(id,version=3,category=17,"
                                          "makeover(skin(smoothing=60,fine_details=20)),"
                                          "reshape(face(slim_face=-15),eye,nose,mouth))");
    const std::string bytes = ReadBytes(preset.path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << "declaration first, no mark";
    UniqueID id = preset.id;
    EXPECT_NE(bytes.find(std::string("<id>") + id.ToString() + "</id>"), std::string::npos);

    CPreset loaded;
    ASSERT_TRUE(loaded.LoadFromFile(preset.path, false));
    EXPECT_EQ(loaded.category, 0x11);
    EXPECT_EQ(loaded.name, "Example");
    std::string difference;
    EXPECT_TRUE(SameBlocks(loaded, preset, difference)) << difference;
}

struct WriteCase {
    const char* name;
    void (*change)(CPreset&);
    const char* outline;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class PresetWriting : public testing::TestWithParam<WriteCase> {};

TEST_P(PresetWriting, WritesOnlyWhatDiffersFromTheDefaults)
{
    testsupport::TempDir dir;
    CPreset preset;
    preset.SetName("p");
    GetParam().change(preset);
    ASSERT_TRUE(preset.SaveToFolder(dir.path(), ".mvqp"));
    EXPECT_EQ(OutlineOfFile(preset.path), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetWriting,
    testing::Values(
        WriteCase{"Defaults", [](CPreset&) {}, "mv_morvane_preset(id,version=3,category=63)"},
        WriteCase{"RedEyeOnly", [](CPreset& p) { p.makeover.redeye_darken = 40; },
                  "mv_morvane_preset(id,version=3,category=63,makeover(eye(redeye_darken=40,eye_colorize=0)))"},
        WriteCase{"OneEyeSaturation", [](CPreset& p) { p.makeover.eye_color_sat_r = 0; },
                  "mv_morvane_preset(id,version=3,category=63,makeover(eye(eye_colorize=0,eye_color_sat_r=0)))"},
        WriteCase{"ColorizeWithDetailLevels",
                  [](CPreset& p) {
                      p.makeover.eye_colorize = true;
                      p.makeover.medium_details = -20;
                      p.makeover.lip_highlight = 5;
                      p.makeover.nose_shadow = -5;
                      p.makeover.pores = 3;
                  },
                  "mv_morvane_preset(id,version=3,category=63,makeover(skin(pores=3,medium_details=-20,"
                  "nose_shadow=-5,lip_highlight=5),eye(eye_colorize=1)))"},
        WriteCase{"EyebrowAndMouth",
                  [](CPreset& p) {
                      p.makeover.lip_color = 360;
                      p.makeover.eyebrow_darken_r = 7;
                      p.category = 0;
                  },
                  "mv_morvane_preset(id,version=3,category=0,makeover(eyebrow(darken_r=7),mouth(lip_color=360)))"},
        WriteCase{"ReshapeEyeOnly", [](CPreset& p) { p.reshape.corner_lift_l = 9; },
                  "mv_morvane_preset(id,version=3,category=63,reshape(face,eye(corner_lift_l=9),nose,mouth))"}),
    [](const auto& info) { return info.param.name; });

struct ReadCase {
    const char* name;
    std::string children;
    bool (*holds)(const CPreset&);
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PresetReading : public testing::TestWithParam<ReadCase> {};

TEST_P(PresetReading, ReadsClampedValuesLegacyKeysAndDefaults)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "p.mvqp", PresetFile("<version>3</version>" + GetParam().children));
    CPreset preset;
    preset.makeover.smoothing = 99; // whatever a preset held before is replaced
    preset.reshape.smile = 99;
    ASSERT_TRUE(preset.LoadFromFile(dir / "p.mvqp", false));
    EXPECT_TRUE(GetParam().holds(preset));
    EXPECT_EQ(preset.makeover.smoothing, 0);
    EXPECT_EQ(preset.reshape.smile == 0, std::string(GetParam().name) != "SmileBelowRange");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetReading,
    testing::Values(
        ReadCase{"FineDetailsAboveRange", "<makeover><skin><fine_details>250</fine_details></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.fine_details == 100; }},
        ReadCase{"LipColorAboveRange", "<makeover><mouth><lip_color>400</lip_color></mouth></makeover>",
                 [](const CPreset& p) { return p.makeover.lip_color == 360; }},
        ReadCase{"PoresBelowRange", "<makeover><skin><pores>-5</pores></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.pores == 0; }},
        ReadCase{"SmileBelowRange", "<reshape><mouth><smile>-300</smile></mouth></reshape>",
                 [](const CPreset& p) { return p.reshape.smile == -100; }},
        ReadCase{"LegacyDetails", "<makeover><skin><details>30</details></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.fine_details == 30; }},
        ReadCase{"FineDetailsWinOverLegacy",
                 "<makeover><skin><details>30</details><fine_details>-7</fine_details></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.fine_details == -7; }},
        ReadCase{"EmptyFineDetailsKeepTheDefault",
                 "<makeover><skin><fine_details/><details>30</details></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.fine_details == 50; }},
        ReadCase{"LegacyEyeBagLighting", "<makeover><skin><eye_bag_lighting>-40</eye_bag_lighting></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.dark_circles == -40; }},
        ReadCase{"CategoryMissing", "", [](const CPreset& p) { return p.category == 0x37; }},
        ReadCase{"CategoryEmpty", "<category/>", [](const CPreset& p) { return p.category == 0x37; }},
        ReadCase{"CategoryZeroStaysZero", "<category>0</category>", [](const CPreset& p) { return p.category == 0; }},
        ReadCase{"CategoryNegative", "<category>-4</category>", [](const CPreset& p) { return p.category == 0; }},
        ReadCase{"Category64", "<category>64</category>", [](const CPreset& p) { return p.category == 63; }},
        ReadCase{"CategoryUnusedBit", "<category>8</category>", [](const CPreset& p) { return p.category == 8; }},
        ReadCase{"CategoryWithBlanksAndTail", "<category>  17abc</category>",
                 [](const CPreset& p) { return p.category == 17; }},
        ReadCase{"CategoryNotANumber", "<category>all</category>", [](const CPreset& p) { return p.category == 0; }},
        ReadCase{"ReshapeFaceOnly", "<reshape><face><slim_jaw>12</slim_jaw></face></reshape>",
                 [](const CPreset& p) { return p.reshape.slim_jaw == 12 && p.reshape.enlarge == 0; }},
        ReadCase{"OtherOrderAndOtherElements",
                 "<reshape><nose><slim_tip>4</slim_tip></nose><x>1</x></reshape><note>hi</note>"
                 "<makeover><mouth><lip_color>20</lip_color></mouth><eye><eye_colorize>2</eye_colorize>"
                 "<sharpen>3</sharpen></eye></makeover><category>5</category>",
                 [](const CPreset& p) {
                     return p.category == 5 && p.reshape.slim_tip == 4 && p.makeover.lip_color == 20 &&
                            p.makeover.eye_colorize && p.makeover.eye_sharpen == 3;
                 }},
        ReadCase{"FirstOfTwoElementsCounts",
                 "<category>3</category><category>9</category><makeover><eye><iris>-2</iris><iris>8</iris></eye>"
                 "</makeover><makeover><eye><iris>50</iris></eye></makeover>",
                 [](const CPreset& p) { return p.category == 3 && p.makeover.iris == -2; }},
        ReadCase{"KeysOutsideTheirElementAreIgnored",
                 "<makeover><eye><pores>40</pores></eye><skin><lip_color>9</lip_color></skin></makeover>",
                 [](const CPreset& p) { return p.makeover.pores == 0 && p.makeover.lip_color == 0; }},
        ReadCase{"ColorizeZero", "<makeover><eye><eye_colorize>0</eye_colorize></eye></makeover>",
                 [](const CPreset& p) { return !p.makeover.eye_colorize && p.makeover.eye_color_sat == 25; }}),
    [](const auto& info) { return info.param.name; });

TEST(PresetContent, AFileWithoutVersionIsRejected)
{
    testsupport::TempDir dir;
    WriteBytes(dir / "p.mvqp", PresetFile("<category>3</category>"));
    CPreset preset;
    EXPECT_FALSE(preset.LoadFromFile(dir / "p.mvqp", false));
    EXPECT_TRUE(preset.path.empty());
}

TEST(PresetContent, APresetWithNoGroupReadsBackWithNone)
{
    testsupport::TempDir dir;
    MAKEOVER_VALUES live;
    live.redeye_darken = 30;
    live.smoothing = 70;
    CPreset preset;
    preset.FillFromValues("none", 0, live, RESHAPE_VALUES{});
    CPreset loaded;
    SaveAndLoad(preset, dir.path(), loaded);
    EXPECT_EQ(loaded.category, 0);
    EXPECT_EQ(loaded.makeover.redeye_darken, 30);
    EXPECT_EQ(loaded.makeover.smoothing, 0);
}

// Every field at both ends of its range reads back as written; one beyond reads back clamped.
TEST(PresetContent, EveryFieldRoundTripsAtTheEndsOfItsRangeAndClampedBeyond)
{
    testsupport::TempDir dir;
    struct {
        int offset; // beyond the end by this much
    } steps[] = {{0}, {1}, {1000}};
    for (const auto& step : steps) {
        for (const bool upper : {false, true}) {
            CPreset preset;
            CPreset expected;
            for (const MAKEOVER_FIELD& f : MakeoverFields()) {
                if (!f.field)
                    continue;
                const std::int32_t end = upper ? f.maximum : f.minimum;
                preset.makeover.*f.field = upper ? end + step.offset : end - step.offset;
                expected.makeover.*f.field = end;
            }
            for (const RESHAPE_FIELD& f : ReshapeFields()) {
                const std::int32_t end = upper ? f.maximum : f.minimum;
                preset.reshape.*f.field = upper ? end + step.offset : end - step.offset;
                expected.reshape.*f.field = end;
            }
            preset.makeover.eye_colorize = expected.makeover.eye_colorize = upper;
            preset.SetName(upper ? "upper" : "lower");
            CPreset loaded;
    SaveAndLoad(preset, dir.path(), loaded);
            std::string difference;
            EXPECT_TRUE(SameBlocks(loaded, expected, difference))
                << difference << (upper ? " above by " : " below by ") << step.offset;
        }
    }
}

TEST(PresetContent, TheRangesAreTheFieldsOwn)
{
    struct {
        const char* key;
        std::int32_t minimum, maximum, defaultValue;
    } cases[] = {{"pores", 0, 100, 0},           {"fine_details", -100, 100, 50}, {"medium_details", -100, 100, -50},
                 {"dark_circles", -100, 100, 0}, {"eye_color_sat_l", -100, 100, 25}, {"lip_color", 0, 360, 0},
                 {"redeye_darken", 0, 100, 0},   {"whites_r", 0, 100, 0},           {"lip_contrast", -100, 100, 0}};
    for (const auto& c : cases) {
        bool found = false;
        for (const MAKEOVER_FIELD& f : MakeoverFields())
            if (std::strcmp(f.key, c.key) == 0 && f.field) {
                found = true;
                EXPECT_EQ(f.minimum, c.minimum) << c.key;
                EXPECT_EQ(f.maximum, c.maximum) << c.key;
                EXPECT_EQ(f.defaultValue, c.defaultValue) << c.key;
            }
        EXPECT_TRUE(found) << c.key;
    }
    // Every field of both blocks appears once.
    EXPECT_EQ(MakeoverFields().size(), 70u);
    EXPECT_EQ(ReshapeFields().size(), 11u);
}

TEST(PresetContent, FillFromValuesPutsTheGroupsOutsideTheMaskToTheirDefaults)
{
    MAKEOVER_VALUES live;
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field)
            live.*f.field = f.defaultValue == 7 ? 8 : 7;
    live.eye_colorize = true;
    RESHAPE_VALUES liveReshape;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        liveReshape.*f.field = 7;

    CPreset none;
    none.FillFromValues("none", 0, live, liveReshape);
    MAKEOVER_VALUES defaults;
    defaults.redeye_darken = 7; // belongs to no group, always taken
    EXPECT_EQ(Difference(none.makeover, none.reshape, defaults, RESHAPE_VALUES{}), "");

    CPreset all;
    all.FillFromValues("all", 0x3F, live, liveReshape);
    EXPECT_EQ(Difference(all.makeover, all.reshape, live, liveReshape), "");

    struct {
        std::int32_t mask;
        bool skinDetails, skinColor, contour, features, reshape;
    } cases[] = {{0x01, true, false, false, false, false}, {0x02, false, true, false, false, false},
                 {0x04, false, false, false, true, false}, {0x08, false, false, false, false, false},
                 {0x10, false, false, false, false, true}, {0x20, false, false, true, false, false}};
    for (const auto& c : cases) {
        CPreset preset;
        preset.FillFromValues("", c.mask, live, liveReshape);
        EXPECT_EQ(preset.category, c.mask);
        EXPECT_EQ(preset.name.size(), 36u);
        EXPECT_EQ(preset.makeover.redness == 7 && preset.makeover.texture_size == 7 &&
                      preset.makeover.fine_details == 7,
                  c.skinDetails)
            << c.mask;
        EXPECT_EQ(preset.makeover.fine_details, c.skinDetails ? 7 : 50) << c.mask;
        EXPECT_EQ(preset.makeover.temp == 7 && preset.makeover.cheek_color == 7, c.skinColor) << c.mask;
        EXPECT_EQ(preset.makeover.nose_shadow == 7 && preset.makeover.lip_highlight == 7, c.contour) << c.mask;
        EXPECT_EQ(preset.makeover.eye_sharpen == 7 && preset.makeover.eye_colorize && preset.makeover.lip_color == 7,
                  c.features)
            << c.mask;
        EXPECT_EQ(preset.makeover.eye_color_sat_r, c.features ? 7 : 25) << c.mask;
        EXPECT_EQ(preset.reshape.enlarge == 7 && preset.reshape.slim_jaw == 7, c.reshape) << c.mask;
        EXPECT_EQ(preset.makeover.redeye_darken, 7) << c.mask;
    }
}

// 200 random pairs of blocks with random masks survive FillFromValues, a save and a load.
TEST(PresetContent, RandomBlocksSurviveFillingSavingAndLoading)
{
    testsupport::TempDir dir;
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        MAKEOVER_VALUES live;
        RESHAPE_VALUES liveReshape;
        for (const MAKEOVER_FIELD& f : MakeoverFields())
            if (f.field)
                live.*f.field = std::uniform_int_distribution<std::int32_t>(f.minimum, f.maximum)(random);
        live.eye_colorize = random() % 2 == 1;
        for (const RESHAPE_FIELD& f : ReshapeFields())
            liveReshape.*f.field = std::uniform_int_distribution<std::int32_t>(f.minimum, f.maximum)(random);
        const auto mask = static_cast<std::int32_t>(random() % 64);

        CPreset preset;
        preset.FillFromValues("random " + std::to_string(round), mask, live, liveReshape);
        CPreset loaded;
    SaveAndLoad(preset, dir.path(), loaded);
        std::string difference;
        EXPECT_TRUE(SameBlocks(loaded, preset, difference)) << "round " << round << ": " << difference;
        EXPECT_EQ(loaded.category, mask) << "round " << round;
    }
}

TEST(PresetContent, CopyFromTakesTheContentButNotTheKind)
{
    CPreset source;
    source.SetName("source");
    source.category = 5;
    source.makeover.lip_color = 33;
    source.reshape.slim_nose = -3;
    source.path = "/somewhere/source.mvqp";
    CPreset copy;
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.id == source.id);
    EXPECT_EQ(copy.name, "source");
    EXPECT_EQ(copy.path, source.path);
    EXPECT_EQ(copy.category, 5);
    EXPECT_EQ(copy.makeover.lip_color, 33);
    EXPECT_EQ(copy.reshape.slim_nose, -3);
    EXPECT_EQ(copy.typeName, AdjustmentPresetTypeName);
}

} // namespace
