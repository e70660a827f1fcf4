// A filter run from the program's side, with this test as the host: the plug-in's command
// line, the input blocks read at start (layer, document name, transparency), the start lock,
// a confirmed run writing only the changed pixels back, a cancel from the host (and one from
// a stranger, ignored), and the blocks and lines that are refused.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "app_run_fixture.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"
#include "platform/ipc/host_window.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/named_mutex.h"
#include "platform/system/code_pages.h"

namespace {

using namespace apprun;
using NS_PSFILTER::ExchangeImage;
using NS_PSFILTER::ExchangeMask;
using NS_PSFILTER::ExchangeObject;

constexpr std::uint32_t kHostWindow = 0x1a;

std::string HostPid() { char text[16]; std::snprintf(text, sizeof text, "%08x", unsigned(getpid())); return text; }
std::string BlockName(const std::string& kind) { return NS_PSFILTER::ExchangeName(std::uint32_t(getpid()), kind); }

int Sample(const std::uint8_t* p, int bytes) { return bytes == 2 ? p[0] | p[1] << 8 : p[0]; }
void PutSample(std::uint8_t* p, int bytes, int value)
{
    p[0] = std::uint8_t(value);
    if (bytes == 2)
        p[1] = std::uint8_t(value >> 8);
}

class FilterExchange : public AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        ImageProcess::ColorProfile::Initialize();
        ASSERT_TRUE(platform::RegisterHostWindow(kHostWindow));
    }
    void TearDown() override
    {
        platform::UnregisterHostWindow(kHostWindow);
        AppRun::TearDown();
    }
    std::string CommandLine(const char* mode = "pn") const { return std::string(mode) + "|6.0.1|" + HostPid() + "|1a"; }

    // The host's layer: a grey ramp in every channel, the last pixel white (8 bits: 255, 16
    // bits: the host's 32768); rows padded by 3 bytes.
    std::vector<std::uint8_t> Layer(int width, int height, int channels, int bytes, int& stride) const
    {
        stride = width * channels * bytes + 3;
        std::vector<std::uint8_t> rows(std::size_t(stride) * height, 0xEE);
        const int white = bytes == 2 ? 32768 : 255;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const bool last = x == width - 1 && y == height - 1;
                    const int value = last ? white : (x * 40 + y * 10 + c * 5) * (bytes == 2 ? 64 : 1) / 2;
                    PutSample(&rows[std::size_t(y) * stride + std::size_t((x * channels + c) * bytes)], bytes, value);
                }
        return rows;
    }
};

TEST_F(FilterExchange, ThePlugInsCommandLineIsReadStrictly)
{
    struct Case {
        std::string line;
        int result;
        int mode;
    };
    const std::string pid = HostPid();
    const Case cases[] = {
        {"", 0, 0},
        {"/photos/a.jpg", 0, 0},
        {"pn|6.0.1|" + pid + "|1a", 0, 2},
        {"ps|6.0.1|" + pid + "|1A", 0, 2},
        {"pa|6.0.1|" + pid + "|1a", 0, 1},
        {"px|6.0.1|" + pid + "|1a", 104, 0},
        {"p|6.0.1|" + pid + "|1a", 104, 0},
        {"pn|6.0.10|" + pid + "|1a", 109, 0},
        {"pn|6.0.1", 104, 0},
        {"pn|6.0.1|1a2b3c4dx|1a", 104, 0},
        {"pn|6.0.1| 1a2b3c4|1a", 104, 0},
        {"pn|6.0.1||1a", 104, 0},
        {"pn|6.0.1|" + pid, 104, 0},
        {"pn|6.0.1|" + pid + "|0", 104, 0},
        {"pn|6.0.1|" + pid + "|2b", 104, 0},
        {"pn|6.0.1|" + pid + "|1a|", 104, 0},
    };
    for (const Case& c : cases) {
        NS_PSFILTER::FilterApp exchange;
        EXPECT_EQ(exchange.ParseCommandLine("6.0.1", c.line), c.result) << c.line;
        EXPECT_EQ(exchange.m_filterMode, c.mode) << c.line;
        if (c.result == 0 && c.mode != 0) {
            EXPECT_EQ(exchange.m_hostProcessId, std::uint32_t(getpid())) << c.line;
            EXPECT_EQ(exchange.m_hostWindow, kHostWindow) << c.line;
        }
    }
}

TEST_F(FilterExchange, AConfirmedRunWritesOnlyTheChangedPixelsBack)
{
    struct Case {
        int channels, bytes;
    };
    for (const Case c : {Case{3, 2}, Case{3, 1}, Case{1, 2}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bytes) + " bytes");
        const int width = 5, height = 3;
        int stride = 0;
        const std::vector<std::uint8_t> layer = Layer(width, height, c.channels, c.bytes, stride);
        ExchangeImage input, output;
        ASSERT_TRUE(input.Create(BlockName("img_in"), width, height, c.channels, c.bytes * 8, stride, layer.data()));
        const std::vector<std::uint8_t> untouched(layer.size(), 0x5A);
        ASSERT_TRUE(output.Create(BlockName("img_out"), width, height, c.channels, c.bytes * 8, stride, untouched.data()));
        ExchangeObject document;
        ASSERT_TRUE(document.CreateText(BlockName("doc"), platform::Utf8ToUtf16("Porträt 1.psd")));
        // A 16-bit transparency of the whole layer: opaque, half and clear.
        std::vector<std::uint8_t> alpha(std::size_t(width) * 2 * height, 0);
        PutSample(&alpha[0], 2, 32768);
        PutSample(&alpha[2], 2, 16384);
        ExchangeMask mask;
        ASSERT_TRUE(mask.Create(BlockName("mask_transparency"), 0, 0, width, height, width * 2, alpha.data()));

        WriteText(dataFolder() / "filter_param.xml", "old");
        auto app = MakeApp();
        app->m_lpCmdLine = CommandLine();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_FALSE(fs::exists(dataFolder() / "filter_param.xml"));
        EXPECT_EQ(app->m_documentName, "Porträt 1.psd");
        EXPECT_TRUE(platform::NamedMutex::Exists(BlockName("mtx_app_started"))) << "the plug-in sees the program ready";
        ASSERT_TRUE((*app->GetStepImage(0)).IsValid());
        EXPECT_EQ((*app->GetStepImage(0)).width, width);
        EXPECT_EQ((*app->GetStepImage(0)).channels, 3);
        EXPECT_EQ(app->m_hostWidth, width);
        EXPECT_EQ(app->m_hostChannels, c.channels);
        ASSERT_TRUE(app->m_transparencyMask.IsValid());
        EXPECT_EQ(app->m_transparencyMask.GetPixelPtr(0, 0)[0], 255);
        EXPECT_EQ(app->m_transparencyMask.GetPixelPtr(1, 0)[0], 128);
        EXPECT_EQ(app->m_transparencyMask.GetPixelPtr(2, 0)[0], 0);

        // The export of the run: the retouch made the first pixel white, like the last.
        app->m_hostInputCopy = (*app->GetStepImage(0));
        app->m_outputImage = (*app->GetStepImage(0));
        std::memcpy(app->m_outputImage.GetPixelPtr(0, 0), app->m_outputImage.GetPixelPtr(width - 1, height - 1), 6);
        app->m_exitCode = 0; // the user confirmed
        EXPECT_EQ(app->ExitInstance(), 0);
        EXPECT_FALSE(platform::NamedMutex::Exists(BlockName("mtx_app_started")));

        const std::uint8_t* rows = output.Rows();
        const int white = c.bytes == 2 ? 32768 : 255;
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(Sample(rows + ch * c.bytes, c.bytes), white, 1) << "the changed pixel, channel " << ch;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * c.channels * c.bytes; ++x)
                if (y != 0 || x >= c.channels * c.bytes) {
                    ASSERT_EQ(rows[std::size_t(y) * stride + x], 0x5A) << "pixel byte " << x << "," << y << " unchanged";
                }
    }
}

TEST_F(FilterExchange, ACancelFromTheHostWinsEvenAfterOkAndAStrangersDoesNot)
{
    int stride = 0;
    const std::vector<std::uint8_t> layer = Layer(4, 2, 3, 1, stride);
    ExchangeImage input, output;
    ASSERT_TRUE(input.Create(BlockName("img_in"), 4, 2, 3, 8, stride, layer.data()));
    ASSERT_TRUE(output.Create(BlockName("img_out"), 4, 2, 3, 8, stride, layer.data()));
    struct Case {
        const char* name;
        bool hostCancels, strangerCancels, confirmed;
        int exitCode;
    };
    const Case cases[] = {
        {"host cancels after OK", true, false, true, -128},
        {"a stranger's cancel", false, true, true, 0},
        {"closed without OK", false, false, false, -128},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        app->m_lpCmdLine = CommandLine("ps");
        ASSERT_TRUE(app->InitInstance()) << c.name;
        const std::string window = BlockName("msgwnd_app");
        if (c.hostCancels) {
            EXPECT_TRUE(platform::PostEndpointMessage(window, {NS_PSFILTER::WM_PLUGIN_CANCEL, 0, 0})) << c.name;
        }
        if (c.strangerCancels) {
            EXPECT_EQ(RunInOtherProcess("post-cancel", {window}), "posted") << c.name;
        }
        app->m_hostInputCopy = (*app->GetStepImage(0));
        app->m_outputImage = (*app->GetStepImage(0));
        if (c.confirmed)
            app->m_exitCode = 0;
        EXPECT_EQ(app->ExitInstance(), c.exitCode) << c.name;
    }
}

TEST_F(FilterExchange, ARunOfItsOwnEndsWithZeroAndAFilterRunWithTheExchangesCode)
{
    int stride = 0;
    const std::vector<std::uint8_t> layer = Layer(4, 2, 3, 1, stride);
    ExchangeImage input, output;
    ASSERT_TRUE(input.Create(BlockName("img_in"), 4, 2, 3, 8, stride, layer.data()));
    ASSERT_TRUE(output.Create(BlockName("img_out"), 4, 2, 3, 8, stride, layer.data()));
    struct Case {
        const char* name;
        bool filterRun, confirmed;
        int status; // the process's exit status: the exit code's low eight bits
    };
    const Case cases[] = {
        {"a run of its own, closed", false, false, 0},
        {"a filter run closed without OK", true, false, 128},
        {"a filter run confirmed", true, true, 0},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        app->m_lpCmdLine = c.filterRun ? CommandLine("ps") : "";
        ASSERT_TRUE(app->InitInstance()) << c.name;
        platform::SendMessage(app->GetMainHwnd(), WM_CLOSE, 0, 0);
        if (c.filterRun) {
            app->m_hostInputCopy = (*app->GetStepImage(0));
            app->m_outputImage = (*app->GetStepImage(0));
        }
        if (c.confirmed)
            app->m_exitCode = 0;
        EXPECT_EQ(app->ExitInstance() & 0xFF, c.status) << c.name;
    }
}

TEST_F(FilterExchange, MalformedOrMissingBlocksEndTheRunWithTheirCode)
{
    int stride = 0;
    const std::vector<std::uint8_t> layer = Layer(4, 2, 3, 1, stride);
    struct Case {
        const char* name;
        std::function<bool(std::vector<std::unique_ptr<ExchangeObject>>&)> make;
        bool starts;
        int exitCode;
    };
    const auto image = [&](const char* kind, int channels, int width) {
        return [=, &layer](std::vector<std::unique_ptr<ExchangeObject>>& blocks) {
            auto block = std::make_unique<ExchangeImage>();
            const bool made = block->Create(BlockName(kind), width, 2, channels, 8, stride, layer.data());
            blocks.push_back(std::move(block));
            return made;
        };
    };
    const auto both = [](auto first, auto second) {
        return [=](std::vector<std::unique_ptr<ExchangeObject>>& blocks) { return first(blocks) && second(blocks); };
    };
    const auto shortBlock = [](std::vector<std::unique_ptr<ExchangeObject>>& blocks) {
        // A header claiming more rows than the block holds.
        auto block = std::make_unique<ExchangeObject>();
        const bool made = block->Create(BlockName("img_in"), 20 + 8);
        for (int i = 0; made && i < 5; ++i)
            platform::WriteI32LE(block->Payload() + 4 * i, std::array<int, 5>{4, 200, 3, 1, 12}[std::size_t(i)]);
        blocks.push_back(std::move(block));
        return made;
    };
    const Case cases[] = {
        {"no input", [](auto&) { return true; }, false, 106},
        {"two channels", image("img_in", 2, 4), false, 106},
        {"rows beyond the block", shortBlock, false, 106},
        {"no output", image("img_in", 3, 4), true, 107},
        {"output of another size", both(image("img_in", 3, 4), image("img_out", 3, 3)), true, 107},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ExchangeObject>> blocks;
        ASSERT_TRUE(c.make(blocks)) << c.name;
        auto app = MakeApp();
        app->m_lpCmdLine = CommandLine();
        EXPECT_EQ(app->InitInstance(), c.starts) << c.name;
        EXPECT_EQ(app->GetMainHwnd() != 0, c.starts) << c.name;
        if (c.starts) {
            app->m_hostInputCopy = (*app->GetStepImage(0));
            app->m_outputImage = (*app->GetStepImage(0));
            app->m_exitCode = 0;
        }
        EXPECT_EQ(app->ExitInstance(), c.exitCode) << c.name;
    }
}

} // namespace

namespace {

// The whole run from the host's side with the program's document: the astronaut's layer in,
// its face found, smoothed, confirmed; only pixels of the face come back. A second run on the
// same host document starts with the saved face instead of a new detection.
class FilterRunOnThePhoto : public FilterExchange {
protected:
    // The application with its libraries (the face library included).
    class PhotoApp : public CMVMorvaneApp {
    public:
        int ShowMessage(const std::string& text, UINT) override
        {
            messages.push_back(text);
            return CVCTRL::kIdOk;
        }
        std::vector<std::string> messages;
    };
};

TEST_F(FilterRunOnThePhoto, OnlyTheRetouchedPixelsGoBackAndTheNextRunKeepsTheFace)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::unique_ptr<CImageDataInfo> photo;
    {
        auto probe = std::make_unique<PhotoApp>();
        probe->SetProgramFolder(programFolder());
        ASSERT_TRUE(probe->InitInstance());
        ASSERT_TRUE(probe->OpenImage(testsupport::PhotoFixture("astronaut.png").string(), false));
        ASSERT_EQ(probe->m_step, 2);
        // The layer as the host keeps it: 8-bit, blue first, from the working image.
        const CImageDataInfo& working = *probe->GetStepImage(0);
        photo = std::make_unique<CImageDataInfo>();
        ASSERT_TRUE(photo->New(working.width, working.height, 3, 1));
        ASSERT_TRUE(photo->ConvertColors(working, 0, 0,
                                         ImageProcess::ColorProfile::Transforms::Get(
                                             ImageProcess::ColorProfile::CameraRGBProfile,
                                             ImageProcess::ColorProfile::GetStandardProfile(0), nullptr),
                                         nullptr));
        probe->ExitInstance();
    }
    const int width = photo->width, height = photo->height, stride = photo->stride;
    ExchangeImage input, output;
    ASSERT_TRUE(input.Create(BlockName("img_in"), width, height, 3, 8, stride, photo->GetData()));
    const std::vector<std::uint8_t> fill(std::size_t(stride) * height, 0x5A);
    ASSERT_TRUE(output.Create(BlockName("img_out"), width, height, 3, 8, stride, fill.data()));
    ExchangeObject document;
    ASSERT_TRUE(document.CreateText(BlockName("doc"), u"astronaut.psd"));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::memcpy(output.Rows(), fill.data(), fill.size());
        auto app = std::make_unique<PhotoApp>();
        app->SetProgramFolder(programFolder());
        app->m_lpCmdLine = CommandLine();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_EQ(app->m_step, 2);
        ASSERT_EQ(app->m_faces.GetCount(), 1);
        EXPECT_EQ(app->m_detections.empty(), run == 2) << "the second run takes the saved face";
        app->OnAppCommand(207);
        ASSERT_EQ(app->m_step, 3);
        MAKEOVER_VALUES values = app->m_makeover.values;
        values.smoothing = 100;
        app->SetMakeoverValues(values, 0);
        app->PushHistory(3);
        app->OnAppCommand(108);
        EXPECT_EQ(app->ExitInstance(), 0);
        EXPECT_TRUE(app->messages.empty());

        const FACE_RECT box = app->m_faces.GetAt(0)->faceRegionRect;
        long written = 0, outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = output.Rows() + std::size_t(y) * stride + std::size_t(x) * 3;
                if (p[0] == 0x5A && p[1] == 0x5A && p[2] == 0x5A)
                    continue;
                ++written;
                if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height)
                    ++outside;
            }
        EXPECT_GT(written, 1000) << "the smoothed skin came back";
        EXPECT_EQ(outside, 0) << "nothing outside the face was written";
    }
    EXPECT_TRUE(fs::exists(dataFolder() / "plugin-data" / "f0" / "data.dat"));
}

} // namespace
