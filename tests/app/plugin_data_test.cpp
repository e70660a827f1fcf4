// The plug-in data folder: the 605-byte face record read and written at its offsets, a
// damaged record kept to the fields' ranges, and the folder saved and loaded on the astronaut's
// fitted face, with the damaged folders a later run may find.
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/plugin_data.h"
#include "face/face_model.h"
#include "tests/app/astronaut_fixture.h"
#include "tests/face/face_build_order.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::int32_t v;
    std::memcpy(&v, &bytes[offset], 4);
    return v;
}

void SetI32At(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t v)
{
    std::memcpy(&bytes[offset], &v, 4);
}

TEST(FaceRecordFile, FieldsSitAtTheirOffsets)
{
    PLUGIN_FACE_RECORD record;
    record.maskEdited = true;
    record.makeover.redeye_darken = 40;
    record.makeover.whites_r = 7;        // slot 51, the last before the flag
    record.makeover.eye_colorize = true; // slot 52
    record.makeover.eye_color = -12;     // slot 53
    record.makeover.lip_color = 300;     // slot 70
    record.reshape.enlarge = -3;
    record.reshape.slim_jaw = 99;
    record.facePointEditState[0] = 1;
    record.facePointEditState[69] = 1;
    const std::vector<std::uint8_t> bytes = SaveFaceRecord(record);
    ASSERT_EQ(bytes.size(), 605u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(I32At(bytes, 1), 40);
    EXPECT_EQ(I32At(bytes, 1 + 4 * 8), 50) << "fine_details keeps its default";
    EXPECT_EQ(I32At(bytes, 201), 7);
    EXPECT_EQ(bytes[205], 1);
    EXPECT_EQ(bytes[206] | bytes[207] | bytes[208], 0);
    EXPECT_EQ(I32At(bytes, 209), -12);
    EXPECT_EQ(I32At(bytes, 277), 300);
    EXPECT_EQ(I32At(bytes, 281), -3);
    EXPECT_EQ(I32At(bytes, 321), 99);
    EXPECT_EQ(I32At(bytes, 325), 1);
    EXPECT_EQ(I32At(bytes, 601), 1);

    const auto back = LoadFaceRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::memcmp(&back->makeover, &record.makeover, offsetof(MAKEOVER_VALUES, eye_colorize)), 0);
    EXPECT_TRUE(back->makeover.eye_colorize);
    EXPECT_EQ(back->makeover.lip_color, 300);
    EXPECT_EQ(back->reshape.slim_jaw, 99);
    EXPECT_EQ(back->facePointEditState, record.facePointEditState);
    EXPECT_TRUE(back->maskEdited);

    EXPECT_FALSE(LoadFaceRecord(bytes.data(), 604).has_value());
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(LoadFaceRecord(longer.data(), longer.size()).has_value());
}

TEST(FaceRecordFile, ValuesOutsideTheirRangesAreKeptToThem)
{
    struct Case {
        std::size_t offset;
        std::int32_t stored;
        std::int32_t (*read)(const PLUGIN_FACE_RECORD&);
        std::int32_t expected;
    };
    const Case cases[] = {
        {1, 500, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.redeye_darken; }, 100},
        {1, -1, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.redeye_darken; }, 0},
        {1 + 4 * 8, INT32_MIN, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.fine_details; }, -100},
        {277, 1000, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.lip_color; }, 360},
        {277, -5, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.lip_color; }, 0},
        {209, -101, [](const PLUGIN_FACE_RECORD& r) { return r.makeover.eye_color; }, -100},
        {317, INT32_MAX, [](const PLUGIN_FACE_RECORD& r) { return r.reshape.slim_face; }, 100},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = SaveFaceRecord({});
        SetI32At(bytes, c.offset, c.stored);
        const auto record = LoadFaceRecord(bytes.data(), bytes.size());
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(c.read(*record), c.expected) << "offset " << c.offset << " holding " << c.stored;
    }
    std::vector<std::uint8_t> flags = SaveFaceRecord({});
    flags[0] = 7;
    flags[205] = 0xFE;
    const auto record = LoadFaceRecord(flags.data(), flags.size());
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->maskEdited);
    EXPECT_TRUE(record->makeover.eye_colorize);
    EXPECT_EQ(SaveFaceRecord(*record)[0], 1) << "written back as 0 or 1";
    EXPECT_EQ(SaveFaceRecord(*record)[205], 1);
}

// The document side as the application will give it: faces by pointer, records by value.
class TestDocument : public PluginDataDocument {
public:
    explicit TestDocument(const CImageDataInfo& image) : image(image) {}
    std::int32_t FaceCount() const override { return static_cast<std::int32_t>(faces.size()); }
    const CFace& Face(std::int32_t index) const override { return *faces[std::size_t(index)]; }
    PLUGIN_FACE_RECORD Record(std::int32_t index) const override { return records[std::size_t(index)]; }
    void AddFace(std::unique_ptr<CFace> face, const PLUGIN_FACE_RECORD& record) override
    {
        loaded.push_back(std::move(face));
        records.push_back(record);
    }
    const CImageDataInfo& InputImage() const override { return image; }
    bool SaveBlemishState(std::vector<std::uint8_t>& out) const override
    {
        out = blemish;
        return !blemish.empty();
    }
    void LoadBlemishState(const std::uint8_t* bytes, std::size_t length) override { blemish.assign(bytes, bytes + length); }
    void SetProgressPos(std::int32_t position, std::int32_t range) override { progress.emplace_back(position, range); }

    const CImageDataInfo& image;
    std::vector<const CFace*> faces;
    std::vector<PLUGIN_FACE_RECORD> records;
    std::vector<std::unique_ptr<CFace>> loaded;
    std::vector<std::uint8_t> blemish;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
};

class PluginDataOnThePhoto : public apptest::OnTheAstronaut<PluginDataOnThePhoto> {
protected:
    static void SetUpTestSuite()
    {
        OnTheAstronaut::SetUpTestSuite();
        if (!FixturesFound())
            return;
        CImageDataInfo& wide = Wide();
        ASSERT_TRUE(wide.New(Photo().width, Photo().height, 3, 2));
        ASSERT_TRUE(wide.ConvertColors(Photo(), 0, 0, nullptr, nullptr));
        facetest::BuildFaceRegions(Face(), wide);
    }
    static CImageDataInfo& Wide()
    {
        static CImageDataInfo wide;
        return wide;
    }
    static PLUGIN_FACE_RECORD RecordWith(std::int32_t smoothing)
    {
        PLUGIN_FACE_RECORD record;
        record.makeover.smoothing = smoothing;
        return record;
    }
    // Three faces saved (the photo's face three times, told apart by their records).
    void SaveThree()
    {
        TestDocument saving(Wide());
        for (int i = 0; i < 3; ++i) {
            saving.faces.push_back(&Face());
            saving.records.push_back(RecordWith(10 * (i + 1)));
        }
        saving.blemish = {1, 2, 3};
        ASSERT_EQ(SavePluginData(dir.path(), saving), 3);
    }
    fs::path Data() const { return dir / "plugin-data"; }

    testsupport::TempDir dir;
};

TEST_F(PluginDataOnThePhoto, AFaceThatCannotBeSavedLeavesNoGapAndTheRestLoadBack)
{
    const CFace unfitted;
    TestDocument saving(Wide());
    saving.faces = {&Face(), &unfitted, &Face()};
    saving.records = {RecordWith(11), RecordWith(22), RecordWith(33)};
    saving.blemish = {9, 8, 7, 6};
    fs::create_directories(Data() / "f7");
    std::ofstream(Data() / "stale.txt") << "from an earlier run";
    ASSERT_EQ(SavePluginData(dir.path(), saving), 2);
    EXPECT_TRUE(fs::exists(Data() / "f0" / "face.dat"));
    EXPECT_TRUE(fs::exists(Data() / "f1" / "data.dat"));
    EXPECT_FALSE(fs::exists(Data() / "f2"));
    EXPECT_FALSE(fs::exists(Data() / "f7")) << "every save empties the folder first";
    EXPECT_FALSE(fs::exists(Data() / "stale.txt"));
    EXPECT_EQ(fs::file_size(Data() / "f1" / "data.dat"), 605u);
    ASSERT_FALSE(saving.progress.empty());
    EXPECT_EQ(saving.progress.back(), std::make_pair(10, 10));

    TestDocument loading(Wide());
    ASSERT_EQ(LoadPluginData(dir.path(), loading), 2);
    ASSERT_EQ(loading.records.size(), 2u);
    EXPECT_EQ(loading.records[0].makeover.smoothing, 11);
    EXPECT_EQ(loading.records[1].makeover.smoothing, 33);
    EXPECT_TRUE(loading.loaded[1]->fitted);
    EXPECT_EQ(loading.blemish, (std::vector<std::uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(loading.progress.back(), std::make_pair(7, 7));
}

TEST_F(PluginDataOnThePhoto, DamagedFoldersDropOnlyTheirFace)
{
    struct Case {
        const char* what;
        void (*damage)(const fs::path& data);
        std::vector<std::int32_t> smoothing; // of the faces loaded, in order
    };
    const Case cases[] = {
        {"nothing damaged", [](const fs::path&) {}, {10, 20, 30}},
        {"a 604-byte data.dat", [](const fs::path& d) { fs::resize_file(d / "f0" / "data.dat", 604); }, {20, 30}},
        {"a 606-byte data.dat", [](const fs::path& d) { fs::resize_file(d / "f1" / "data.dat", 606); }, {10, 30}},
        {"an empty face.dat", [](const fs::path& d) { fs::resize_file(d / "f2" / "face.dat", 0); }, {10, 20}},
        {"a missing data.dat", [](const fs::path& d) { fs::remove(d / "f0" / "data.dat"); }, {20, 30}},
        {"a damaged face blob", [](const fs::path& d) { std::ofstream(d / "f1" / "face.dat") << "face"; }, {10, 30}},
        {"a gap after folder 0", [](const fs::path& d) { fs::remove_all(d / "f1"); }, {10}},
        {"no fingerprint", [](const fs::path& d) { fs::remove(d / "input.fingerprint"); }, {}},
    };
    for (const auto& c : cases) {
        SaveThree();
        c.damage(Data());
        TestDocument loading(Wide());
        LoadPluginData(dir.path(), loading);
        std::vector<std::int32_t> smoothing;
        for (const auto& record : loading.records)
            smoothing.push_back(record.makeover.smoothing);
        EXPECT_EQ(smoothing, c.smoothing) << c.what;
        EXPECT_EQ(loading.loaded.size(), loading.records.size()) << "a record comes only with its face";
    }
}

TEST_F(PluginDataOnThePhoto, DataCountsOnlyForTheSameInputPixels)
{
    SaveThree();
    CImageDataInfo other(Wide().width, Wide().height, 3, 2);
    ASSERT_TRUE(other.ConvertColors(Wide(), 0, 0, nullptr, nullptr));
    other.GetPixelPtr(Wide().width - 1, Wide().height - 1)[0] ^= 1; // one sample of one pixel
    TestDocument loading(other);
    EXPECT_EQ(LoadPluginData(dir.path(), loading), 0);
    EXPECT_TRUE(loading.blemish.empty());
    EXPECT_NE(PixelFingerprint(other), PixelFingerprint(Wide()));
}

} // namespace
