#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "foundation/data_pack.h"
#include "imageprocess/d2d_device.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/precalc_data.h"
#include "platform/thread/thread_id.h"
#include "tests/support/test_support.h"
#include "tools/datapack/datapack_writer.h"
#include "tools/ipdat/ipdat_tables.h"

namespace {

using namespace ImageProcess;

static_assert(PcdCurveId8(26) == 252 && PcdCurveId16(26) == 253);
static_assert(PcdCurve32Id(2) == 302);
static_assert(PcdTileId(1, 0) == 402 && PcdTileId(1, 1) == 403);

class LibraryStartup : public testing::Test {
protected:
    void TearDown() override { Release(); }

    // A pack of the generated tables, changed by `edit` first.
    template <typename Edit>
    std::filesystem::path WritePack(Edit edit)
    {
        ipdat::Tables tables = ipdat::BuildTables();
        edit(tables);
        DataPackWriter writer;
        for (const auto& [id, bytes] : tables)
            writer.Add(id, bytes.data(), bytes.size());
        const std::filesystem::path path = folder / "ip.dat";
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    bool ThreadHasDevices()
    {
        life_lock hold(D2D::GetThreadDeviceMapLock());
        return D2D::GetThreadDeviceMap().count(platform::CurrentThreadId()) != 0;
    }

    testsupport::TempDir folder;
    IPConfigs configs;
};

TEST_F(LibraryStartup, TheBuiltPackStartsTheLibrary)
{
    testsupport::DebugCapture log;
    ASSERT_EQ(Initialize(&configs), S_OK); // the pack beside the program
    const PrecalcData* data = GetPrecalcData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetIPConfigs(), &configs);
    EXPECT_EQ(data->Curve16(PCD_CURVE_LINEARIZE)[65535], 65535);
    EXPECT_EQ(data->Get(PcdCurveId16(PCD_CURVE_LINEARIZE)), data->Curve16(PCD_CURVE_LINEARIZE));
    EXPECT_EQ(data->Curve8(PCD_CURVE_ENCODE)[255], 255);
    EXPECT_FLOAT_EQ(data->LabFunction()[65535], 1.0f);
    EXPECT_NE(data->SkinNoiseTile(), nullptr);
    EXPECT_EQ(data->Get(PcdCurveId8(PCD_CURVE_5)), nullptr); // tables nobody reads are not shipped
    EXPECT_EQ(data->Get(999), nullptr);
    // The probe made this thread's device set; without a graphics card it is the software one.
    EXPECT_TRUE(ThreadHasDevices());
    EXPECT_TRUE(log.contains("Hardware acceleration not possible! Use WARP device instead."));
    EXPECT_TRUE(log.contains("Use WARP device, FL=0xB100"));

    Release();
    EXPECT_EQ(GetPrecalcData(), nullptr);
    EXPECT_FALSE(ThreadHasDevices());
    EXPECT_FALSE(GetDataPackReader().IsOpen());
}

TEST_F(LibraryStartup, MissingOrUnreadablePackThrowsBeforeAnyDevice)
{
    try {
        Initialize(&configs, folder / "ip.dat");
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(2, std::generic_category()));
    }
    EXPECT_EQ(GetPrecalcData(), nullptr);
    EXPECT_FALSE(ThreadHasDevices());

    // An entry that cannot be read whole (here: an empty one) fails the same way.
    const auto pack = WritePack([](ipdat::Tables& t) { t[105] = {}; });
    EXPECT_THROW(Initialize(&configs, pack), std::system_error);
    EXPECT_TRUE(GetDataPackReader().GetCache().empty());
}

TEST_F(LibraryStartup, DamagedPackPassesTheReadersError)
{
    std::FILE* file = std::fopen((folder / "ip.dat").c_str(), "wb");
    std::fputs("kptdXXXXXXXXYYYY", file);
    std::fclose(file);
    try {
        Initialize(&configs, folder / "ip.dat");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid header");
    }
    EXPECT_EQ(GetPrecalcData(), nullptr);
}

TEST_F(LibraryStartup, MissingOrShortTablesStopStartUpByName)
{
    struct Case {
        const char* name;
        void (*edit)(ipdat::Tables&);
        const char* message;
    };
    const Case cases[] = {
        {"empty pack", [](ipdat::Tables& t) { t.clear(); }, "ip.dat: table 100 is missing"},
        {"no linearising curve", [](ipdat::Tables& t) { t.erase(203); }, "ip.dat: table 203 is missing"},
        {"short white balance", [](ipdat::Tables& t) { t[101].resize(4096); },
         "ip.dat: table 101 has 4096 bytes, 1048576 expected"},
        {"long noise tile", [](ipdat::Tables& t) { t[403].resize(1024 * 1024); },
         "ip.dat: table 403 has 1048576 bytes, 524288 expected"},
    };
    for (const Case& c : cases) {
        testsupport::DebugCapture log;
        const auto pack = WritePack(c.edit);
        try {
            Initialize(&configs, pack);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
        EXPECT_EQ(GetPrecalcData(), nullptr) << c.name;
        EXPECT_FALSE(ThreadHasDevices()) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
    }
    // Tables nobody reads may come and go.
    const auto pack = WritePack([](ipdat::Tables& t) { t[102] = {1, 2, 3}; });
    EXPECT_EQ(Initialize(&configs, pack), S_OK);
    EXPECT_NE(GetPrecalcData()->Get(102), nullptr);
}

TEST_F(LibraryStartup, NoGraphicsDeviceIsReportedAfterTheTablesAreBuilt)
{
    platform::gfx::FailDeviceCreationsForTesting(4); // hardware and software, both levels
    const HRESULT hr = Initialize(&configs);
    EXPECT_EQ(hr, DXGI_ERROR_UNSUPPORTED);
    EXPECT_NE(GetPrecalcData(), nullptr);
    EXPECT_FALSE(ThreadHasDevices());
}

} // namespace
