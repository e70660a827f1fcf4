#include "imageprocess/library_startup.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "foundation/data_pack.h"
#include "foundation/diagnostics.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_device.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/precalc_data.h"
#include "platform/shell/folders.h"

namespace ImageProcess {

namespace {

const IPConfigs* g_configs = nullptr;
std::unique_ptr<PrecalcData> g_precalcData;

std::system_error NoPack() { return std::system_error(2, std::generic_category()); }

const void* Load(DataPackReader& reader, std::uint32_t id, std::map<std::uint32_t, std::int32_t>& sizes)
{
    std::int32_t size = 0;
    const void* data = reader.GetData(id, size);
    if (data)
        sizes[id] = size;
    return data;
}

// Every table a kernel reads must be there at its exact size: kernels index them without a
// test, so a short table would be read past its end.
void CheckCatalogue(const PrecalcData& data, const std::map<std::uint32_t, std::int32_t>& sizes,
                    const std::filesystem::path& pack)
{
    for (const PRECALC_TABLE_SPEC& spec : kPrecalcTablesRead) {
        const std::string table = pack.filename().string() + ": table " + std::to_string(spec.id);
        const std::uint64_t expected = std::uint64_t{spec.elementSize} * spec.count;
        const auto found = sizes.find(spec.id);
        if (!data.Get(spec.id) || found == sizes.end())
            throw std::runtime_error(table + " is missing");
        if (static_cast<std::uint64_t>(found->second) != expected)
            throw std::runtime_error(table + " has " + std::to_string(found->second) + " bytes, " +
                                     std::to_string(expected) + " expected");
    }
}

std::unique_ptr<PrecalcData> BuildTables(DataPackReader& reader, const std::filesystem::path& pack)
{
    auto data = std::make_unique<PrecalcData>();
    std::map<std::uint32_t, std::int32_t> sizes;
    for (int i = 0; i < kGeneralTableCount; ++i)
        data->general[i] = Load(reader, kGeneralTableFirstId + static_cast<std::uint32_t>(i), sizes);
    for (int k = 0; k < PCD_CURVE_COUNT; ++k) {
        data->curves[k][0] = Load(reader, PcdCurveId8(k), sizes);
        data->curves[k][1] = Load(reader, PcdCurveId16(k), sizes);
    }
    for (int k = 0; k < PCD_CURVE32_COUNT; ++k)
        data->curves32[k] = Load(reader, PcdCurve32Id(k), sizes);
    for (int k = 0; k < PCD_TILE_COUNT; ++k) {
        data->tiles[k][0] = Load(reader, PcdTileId(k, 0), sizes);
        data->tiles[k][1] = Load(reader, PcdTileId(k, 1), sizes);
    }
    CheckCatalogue(*data, sizes, pack);
    return data;
}

} // namespace

const PrecalcData* GetPrecalcData() { return g_precalcData.get(); }

const IPConfigs* GetIPConfigs() { return g_configs; }

HRESULT Initialize(const IPConfigs* configs) { return Initialize(configs, platform::ProgramFolder() / "ip.dat"); }

HRESULT Initialize(const IPConfigs* configs, const std::filesystem::path& pack)
{
    CFunctionTimeCost timing("ImageProcess::Initialize");
    // The old table object points into the cache that is about to be refilled.
    g_precalcData.reset();
    UpdateLabConversion(nullptr);
    g_configs = configs;

    DataPackReader& reader = GetDataPackReader();
    if (!reader.Open(pack) || !reader.IsOpen())
        throw NoPack();
    DataPackReader::Cache& cache = reader.GetCache();
    cache.clear();
    for (const auto& [id, entry] : reader.Index()) {
        if (!reader.ReadEntry(id, cache[id])) {
            cache.clear();
            reader.Close(); // a later start-up reads the pack afresh
            throw NoPack();
        }
    }
    try {
        g_precalcData = BuildTables(reader, pack);
        UpdateLabConversion(g_precalcData.get());
    } catch (const std::exception& error) {
        ReportError("ImageProcess::Initialize", "%s", error.what());
        cache.clear();
        reader.Close();
        throw;
    }

    ColorProfile::Initialize();

    D2D::DeviceInfo probe;
    probe.Clear();
    return D2D::GetDeviceInfo(probe);
}

void Release()
{
    g_precalcData.reset();
    UpdateLabConversion(nullptr);
    DataPackReader& reader = GetDataPackReader();
    reader.Close();
    reader.GetCache().clear();
    {
        life_lock hold(D2D::GetThreadDeviceMapLock());
        D2D::GetThreadDeviceMap().clear();
    }
    g_configs = nullptr;
}

} // namespace ImageProcess
