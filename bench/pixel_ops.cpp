// One-entry pixel chains over the 6000 × 4000 16-bit test picture, each held against a plain
// copy of the picture in row bands on as many threads as the chain uses (the memory-speed
// anchor, measured in the same run). Prints every chain's median time as a ratio to the copy.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/selected_region.h"
#include "foundation/strip_threads.h"
#include "foundation/tile_runner.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/library_startup.h"
#include "imageprocess/pixel_ops.h"
#include "imageprocess/resize.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"
#include "yardstick.h"

namespace {

using namespace ImageProcess;

std::int32_t ChainThreads() { return std::min(GetProcessorCount(), 16); }

// Copies `from` into `to` in full-width bands, one thread per band, as the chain splits.
bool CopyInBands(const CImageDataInfo& from, CImageDataInfo& to, std::int32_t n)
{
    std::vector<std::unique_ptr<platform::Event>> done;
    const std::size_t row = static_cast<std::size_t>(from.width) * from.channels * from.bytesPerChannel;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t top = from.height * k / n, bottom = from.height * (k + 1) / n;
        done.push_back(std::make_unique<platform::Event>(true, false));
        platform::Event* event = done.back().get();
        const bool started = strip_threads::Start(
            platform::CurrentThreadPriority(),
            [&, top, bottom] {
                for (std::int32_t y = top; y < bottom; ++y)
                    std::memcpy(to.GetData() + static_cast<std::ptrdiff_t>(y) * to.stride,
                                from.GetData() + static_cast<std::ptrdiff_t>(y) * from.stride, row);
            },
            [event] { event->Set(); });
        if (!started)
            return false;
    }
    std::vector<platform::Event*> events;
    for (auto& e : done)
        events.push_back(e.get());
    platform::WaitForAll(events, -1);
    return true;
}

void Copy(benchmark::State& state)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    CImageDataInfo target(picture.width, picture.height, picture);
    CopyInBands(picture, target, ChainThreads()); // the pages exist before the timing
    for (auto _ : state)
        if (!CopyInBands(picture, target, ChainThreads()))
            state.SkipWithError("copy failed");
}

// Runs the one-entry chain on a fresh copy of the picture in every iteration (the copy is not
// timed). `make` fills a fresh record each time, since preparation changes it.
template <typename Param, typename Make>
void Chain(benchmark::State& state, std::int32_t type, Make make, CSelectedRegion* region = nullptr)
{
    const CImageDataInfo& picture = yardstick::OurPicture();
    CImageDataInfo work(picture.width, picture.height, picture);
    for (auto _ : state) {
        state.PauseTiming();
        CopyInBands(picture, work, ChainThreads());
        Param param = make();
        const PIXEL_OP op{type, &param, region};
        state.ResumeTiming();
        if (!work.ApplyPixelOps(&op, 1, nullptr))
            state.SkipWithError("chain failed");
    }
}

void Brightness(benchmark::State& s) { Chain<PIXEL_OP_AMOUNT_PARAM>(s, PIXEL_OP_BRIGHTNESS, [] { return PIXEL_OP_AMOUNT_PARAM{false, 400, 0}; }); }
void Contrast(benchmark::State& s) { Chain<PIXEL_OP_AMOUNT_PARAM>(s, PIXEL_OP_CONTRAST, [] { return PIXEL_OP_AMOUNT_PARAM{false, -300, 0}; }); }
void Fill(benchmark::State& s) { Chain<PIXEL_OP_FILL_PARAM>(s, PIXEL_OP_FILL, [] { return PIXEL_OP_FILL_PARAM{0.8, 0.3, 0.2, 0.4}; }); }
void ColorBalance(benchmark::State& s) { Chain<PIXEL_OP_BALANCE_PARAM>(s, PIXEL_OP_COLOR_BALANCE, [] { return PIXEL_OP_BALANCE_PARAM{30, 0.3, 0.7}; }); }
void Saturation(benchmark::State& s) { Chain<PIXEL_OP_AMOUNT_PARAM>(s, PIXEL_OP_SATURATION, [] { return PIXEL_OP_AMOUNT_PARAM{false, 500, 0}; }); }
void Cheek(benchmark::State& s) { Chain<PIXEL_OP_CHEEK_PARAM>(s, PIXEL_OP_CHEEK, [] { return PIXEL_OP_CHEEK_PARAM{300, 200, 0}; }); }
void Adjust(benchmark::State& s) { Chain<PIXEL_OP_ADJUST_PARAM>(s, PIXEL_OP_ADJUST, [] { return PIXEL_OP_ADJUST_PARAM{20, -10, 30, 25, 40, 35}; }); }

// The skin operation with lighting and two areas: references and required regions are there
// but unread; the two area masks cover the whole picture.
void Skin(benchmark::State& s)
{
    static CImageDataInfo reference(16, 16, 3, 2);
    static CImageDataInfo pores(16, 16, 1, 2);
    static CSelectedRegion small[3];
    static CSelectedRegion areas[2];
    static const bool made = [] {
        for (CSelectedRegion& r : small)
            r.Create(0, 0, 16, 16, 0);
        for (int i = 0; i < 2; ++i) {
            areas[i].Create(0, 0, yardstick::kWidth, yardstick::kHeight, 0);
            for (int y = 0; y < yardstick::kHeight; ++y) {
                auto* row = reinterpret_cast<std::uint16_t*>(areas[i].mask.GetData() +
                                                             static_cast<std::ptrdiff_t>(y) * areas[i].mask.stride);
                for (int x = 0; x < yardstick::kWidth; ++x)
                    row[x] = static_cast<std::uint16_t>((x * 11 + y * 7 + i * 20000) % 65536);
            }
        }
        return true;
    }();
    (void)made;
    Chain<PIXEL_OP_SKIN_PARAM>(s, PIXEL_OP_SKIN, [] {
        PIXEL_OP_SKIN_PARAM p;
        p.lighting = 300;
        p.areaShadow[1] = -400;
        p.areaHighlight[3] = 500;
        p.areaRegions[1][0] = &areas[0];
        p.areaRegions[3][1] = &areas[1];
        p.poreImage = &pores;
        p.colourImage = &reference;
        p.shadowRegion = &small[0];
        p.wrinkleRegion = &small[1];
        p.spareRegion = &small[2];
        return p;
    });
}

// The skin operation's local steps (pores, wrinkles, shadow, shine) over the whole picture,
// reading references that cover it: enlarged images of the picture's size, or the reduced
// images they were enlarged from (a twelfth of the size, as a face's averages are kept), whose
// rows the operation enlarges as it reads them.
struct SkinReferences {
    CImageDataInfo reducedColours, reducedPores, colours, pores;
    CSelectedRegion masks[3];

    SkinReferences()
    {
        const std::int32_t w = yardstick::kWidth / 12, h = yardstick::kHeight / 12;
        reducedColours.New(w, h, 3, 2);
        reducedPores.New(w, h, 1, 2);
        for (int y = 0; y < h; ++y) {
            auto* c = reinterpret_cast<std::uint16_t*>(reducedColours.GetData() +
                                                       static_cast<std::ptrdiff_t>(y) * reducedColours.stride);
            auto* l = reinterpret_cast<std::uint16_t*>(reducedPores.GetData() +
                                                       static_cast<std::ptrdiff_t>(y) * reducedPores.stride);
            for (int x = 0; x < w; ++x) {
                const int base = 36000 + (x * 37 + y * 53) % 12000;
                c[3 * x] = static_cast<std::uint16_t>(base * 7 / 10);
                c[3 * x + 1] = static_cast<std::uint16_t>(base * 8 / 10);
                c[3 * x + 2] = static_cast<std::uint16_t>(base);
                l[x] = static_cast<std::uint16_t>(base * 8 / 10);
            }
        }
        ResizeImage(reducedColours, colours, yardstick::kWidth, yardstick::kHeight, RESAMPLE_AUTO_LANCZOS, nullptr);
        ResizeImage(reducedPores, pores, yardstick::kWidth, yardstick::kHeight, RESAMPLE_AUTO_LANCZOS, nullptr);
        for (int i = 0; i < 3; ++i) {
            masks[i].Create(0, 0, yardstick::kWidth, yardstick::kHeight, 0);
            for (int y = 0; y < yardstick::kHeight; ++y) {
                auto* row = reinterpret_cast<std::uint16_t*>(masks[i].mask.GetData() +
                                                             static_cast<std::ptrdiff_t>(y) * masks[i].mask.stride);
                for (int x = 0; x < yardstick::kWidth; ++x)
                    row[x] = static_cast<std::uint16_t>((x * 13 + y * 5 + i * 9000) % 65536);
            }
        }
    }

    PIXEL_OP_SKIN_PARAM Param(bool reduced) const
    {
        PIXEL_OP_SKIN_PARAM p;
        p.pores = 300;
        p.wrinkles = 300;
        p.shadow = 200;
        p.shine = 200;
        p.labContext = &GetLabConversion();
        const double labs[3][3] = {{55, 14, 16}, {65, 12, 15}, {72, 10, 13}};
        std::memcpy(p.skinLab, labs, sizeof labs);
        p.poreImage = reduced ? &reducedPores : &pores;
        p.colourImage = reduced ? &reducedColours : &colours;
        if (reduced) {
            p.referenceWidth = yardstick::kWidth;
            p.referenceHeight = yardstick::kHeight;
        }
        p.shadowRegion = &masks[0];
        p.wrinkleRegion = &masks[1];
        p.spareRegion = &masks[2];
        return p;
    }
};

const SkinReferences& TheSkinReferences()
{
    static const SkinReferences references;
    return references;
}

void SkinWholeReferences(benchmark::State& s)
{
    Chain<PIXEL_OP_SKIN_PARAM>(s, PIXEL_OP_SKIN, [] { return TheSkinReferences().Param(false); });
}
void SkinReducedReferences(benchmark::State& s)
{
    Chain<PIXEL_OP_SKIN_PARAM>(s, PIXEL_OP_SKIN, [] { return TheSkinReferences().Param(true); });
}

BENCHMARK(Copy)->Apply(yardstick::Configure);
BENCHMARK(Brightness)->Apply(yardstick::Configure);
BENCHMARK(Contrast)->Apply(yardstick::Configure);
BENCHMARK(Fill)->Apply(yardstick::Configure);
BENCHMARK(ColorBalance)->Apply(yardstick::Configure);
BENCHMARK(Saturation)->Apply(yardstick::Configure);
BENCHMARK(Cheek)->Apply(yardstick::Configure);
BENCHMARK(Adjust)->Apply(yardstick::Configure);
BENCHMARK(Skin)->Apply(yardstick::Configure);
BENCHMARK(SkinWholeReferences)->Apply(yardstick::Configure);
BENCHMARK(SkinReducedReferences)->Apply(yardstick::Configure);

// Prints each benchmark's median as a multiple of the copy's.
class CopyRatioReporter : public yardstick::RatioReporter {
public:
    void PrintCopyRatios() const
    {
        // Names carry the run's settings after the first '/'.
        const auto base = [](const std::string& name) { return name.substr(0, name.find('/')); };
        const auto copy = std::find_if(times.begin(), times.end(), [&](const auto& t) { return base(t.first) == "Copy"; });
        if (copy == times.end())
            return;
        std::printf("\nratio to the banded copy (median wall time, %d threads)\n", ChainThreads());
        for (const auto& [name, time] : times)
            if (base(name) != "Copy")
                std::printf("  %-16s %6.2f   (%.2f ms vs %.2f ms)\n", base(name).c_str(), time / copy->second, time,
                            copy->second);
    }
};

} // namespace

int main(int argc, char** argv)
{
    static IPConfigs configs;
    ImageProcess::Initialize(&configs);
    benchmark::Initialize(&argc, argv);
    CopyRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintCopyRatios();
    benchmark::Shutdown();
    ImageProcess::Release();
    return 0;
}
