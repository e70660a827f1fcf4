// The program's side of a filter run: its command line in the plug-in's form, and the blocks
// it reads (the plug-in's document name, colour profile, layer and transparency, and the
// output block it writes the result into). A block's bytes are the whole shared block as the
// plug-in left it, its size field included; its real size is what the input gives.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/filter_app.h"
#include "app/morvane_app.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imageprocess/color_profile.h"
#include "platform/ipc/host_window.h"
#include "platform/ipc/shared_block.h"

using fuzz::Check;

namespace {

constexpr const char* kToken = "6.0.1";
constexpr std::uint32_t kHostWindow = 0x1a;

bool Prepared()
{
    static const bool prepared = [] {
        if (!fuzz::IsolateApplication())
            return false;
        ImageProcess::ColorProfile::Initialize();
        return platform::RegisterHostWindow(kHostWindow);
    }();
    return prepared;
}

// The host process of the run: this one, so that the blocks are named as the plug-in names
// them.
std::uint32_t HostProcess() { return static_cast<std::uint32_t>(getpid()); }

std::string FilterLine(const char* mode)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s|%s|%08x|%x", mode, kToken, HostProcess(), kHostWindow);
    return line;
}

// The input taken apart: a little-endian uint32 length, then that many bytes (what is left
// when the length reaches past the end), for each part in turn.
class Parts {
public:
    Parts(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::string_view Next()
    {
        if (size_ - at_ < 4) {
            at_ = size_;
            return {};
        }
        const std::uint32_t length = platform::ReadU32LE(data_ + at_);
        at_ += 4;
        const std::size_t taken = std::min<std::size_t>(length, size_ - at_);
        const std::string_view part(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return part;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A shared block of the run holding exactly the part's bytes; none for an empty part.
void MakeBlock(platform::SharedBlock& block, std::string_view kind, std::string_view bytes)
{
    if (bytes.empty() || !block.Create(NS_PSFILTER::ExchangeName(HostProcess(), kind), bytes.size()))
        return;
    std::memcpy(block.data(), bytes.data(), bytes.size());
}

bool SameSize(const CImageDataInfo& image, std::int32_t width, std::int32_t height)
{
    return image.width == width && image.height == height;
}

} // namespace

namespace fuzz {

// The blocks in the order doc, color_profile, img_in, mask_transparency, img_out.
void FilterBlocks(const std::uint8_t* data, std::size_t size)
{
    if (!Prepared())
        return;
    int begun = NS_PSFILTER::kResultOk;
    std::int16_t ended = NS_PSFILTER::kResultOk;
    bool photoTaken = false, channelsKnown = false, maskFits = false;
    {
        // The blocks are gone before a check may stop the process: a name left behind would
        // stay until the machine restarts.
        Parts parts(data, size);
        platform::SharedBlock blocks[5];
        const char* const kinds[] = {"doc", "color_profile", "img_in", "mask_transparency", "img_out"};
        for (std::size_t i = 0; i < std::size(kinds); ++i)
            MakeBlock(blocks[i], kinds[i], parts.Next());

        CMVMorvaneApp app;
        RestoreFuzzerSignals();
        begun = app.Begin(kToken, ScratchFolder() + "/data", FilterLine("pn"));
        if (begun == NS_PSFILTER::kResultOk) {
            const CImageDataInfo& photo = *app.GetStepImage(0);
            photoTaken = photo.IsValid() && photo.channels == 3 && photo.bytesPerChannel == 2 &&
                         SameSize(photo, app.m_hostWidth, app.m_hostHeight);
            channelsKnown = app.m_hostChannels == 1 || app.m_hostChannels == 3;
            maskFits = !app.m_transparencyMask.IsValid() || (app.m_transparencyMask.channels == 1 &&
                                                             SameSize(app.m_transparencyMask, photo.width, photo.height));
            // The program's result: the photo with its first row changed, written into the
            // output block as a confirmed run writes it.
            if (photoTaken) {
                app.m_hostInputCopy = photo;
                app.m_outputImage = photo;
                unsigned char* row = app.m_outputImage.GetPixelPtr(0, 0);
                for (std::int32_t i = 0; i < photo.width * 6; ++i)
                    row[i] = static_cast<unsigned char>(~row[i]);
                ended = app.End(true);
            }
        }
    }
    Check(begun == NS_PSFILTER::kResultOk || begun == NS_PSFILTER::kResultBadInput,
          "a run's blocks are read or refused as bad input");
    if (begun != NS_PSFILTER::kResultOk)
        return;
    Check(photoTaken, "the layer becomes a 16-bit colour photo of the host's size");
    Check(channelsKnown, "the layer has one or three channels");
    Check(maskFits, "a transparency is one channel of the layer's size");
    Check(ended == NS_PSFILTER::kResultOk || ended == NS_PSFILTER::kResultBadOutput,
          "the result is written or the output block refused");
}

// The program's command line as the plug-in starts it, "<mode>|<token>|<host process>|<host
// window>": a line the program takes names a mode, its own token and a host window that
// exists, and reads the same when written again in the plug-in's form; one it refuses sets
// nothing.
void FilterCommandLine(const std::uint8_t* data, std::size_t size)
{
    if (!Prepared())
        return;
    // An argument vector holds no zero byte: the line ends at the first.
    const std::string line(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    NS_PSFILTER::FilterApp exchange;
    const int result = exchange.ParseCommandLine(kToken, line);
    Check(result == NS_PSFILTER::kResultOk || result == NS_PSFILTER::kResultBadCommandLine ||
              result == NS_PSFILTER::kResultWrongVersion,
          "a command line is taken, malformed or of another version");
    if (result != NS_PSFILTER::kResultOk || line.find('|') == std::string::npos) {
        Check(exchange.m_filterMode == NS_PSFILTER::kModeNone && exchange.m_hostProcessId == 0 &&
                  exchange.m_hostWindow == 0 && exchange.m_filterToken.empty(),
              "a line that is no filter run sets nothing");
        return;
    }
    Check(exchange.m_filterMode == NS_PSFILTER::kModeFilter || exchange.m_filterMode == NS_PSFILTER::kModeAbout,
          "a filter line names a mode");
    Check(exchange.m_filterToken == kToken, "a taken line holds the program's own token");
    Check(platform::HostWindowExists(exchange.m_hostWindow), "a taken line names a host window that exists");
    char again[64];
    std::snprintf(again, sizeof again, "%s|%s|%08x|%x", exchange.m_filterMode == NS_PSFILTER::kModeAbout ? "pa" : "pn",
                  kToken, exchange.m_hostProcessId, exchange.m_hostWindow);
    NS_PSFILTER::FilterApp reread;
    Check(reread.ParseCommandLine(kToken, again) == NS_PSFILTER::kResultOk && reread.m_filterMode == exchange.m_filterMode &&
              reread.m_hostProcessId == exchange.m_hostProcessId && reread.m_hostWindow == exchange.m_hostWindow,
          "a taken line reads the same in the plug-in's own form");
}

} // namespace fuzz
