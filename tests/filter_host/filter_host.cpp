// A small image editor for the filter plug-in: it loads the plug-in library by path, reads its
// property list, and drives its entry through the steps of one filter run as an editor does,
// with host buffers made from a picture, a window of its own, handle, property and descriptor
// procedures, progress and abort.
//
//   filter_host [options] PLUGIN IN.png OUT.png
//     --mode rgb8|rgb16|gray8|gray16   the layer's kind (default rgb8; 16-bit samples 0..32768)
//     --transparency                   the layer has a transparency plane
//     --selection L,T,R,B              the filter runs in that selection (filter case 2)
//     --no-mask-data                   the host delivers no selection mask (haveMask false)
//     --case N                         another filter case
//     --dialog                         the user asked for the dialog (parameters step first)
//     --abort-at N                     the abort procedure answers true from its N-th call
//     --host-name NAME                 runs under that process name
//     --host-version V                 the host's version property (default 0xd0000)
//     --no-window                      the host offers no main window
//     --no-property-procs              the host offers no property procedures
//     --icc N                          the document has an N-byte colour profile
//     --big                            the host fills the 32-bit rectangles too
//     --about                          the about step instead of a run
//     --repeat / --replay              a second run with the saved parameters handle / the
//                                      saved scripting values
//     --raw PREFIX                     writes the layer before and after (PREFIX.before, .after)
//     --show-errors                    leaves the error box to the plug-in (the desktop's box)
//     --signature CODE                 the host's signature (default 8BIM)
//     --image-mode N                   another image mode number
//     --hold KIND                      holds the run's block of that kind ("img_out", ...)
//                                      before the plug-in runs, as another maker would
// Prints "layer W H PLANES DEPTH", "progress DONE TOTAL" per report, "error TEXT" per error box,
// "parameters SIZE", "descriptor KEY LENGTH" after finish and "result CODE" per run; exits 0
// when the last result is 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filterplugin/host_api.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/ipc/host_window.h"
#include "platform/ipc/shared_block.h"
#include "platform/process/current_process.h"
#include "platform/system/shared_library.h"
#include "tests/support/photo_files.h"

using namespace filterhost;
namespace fs = std::filesystem;

// The host's own handles and descriptors.
struct filterhost::HostHandleRecord {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

struct filterhost::DescriptorRecord {
    std::map<FourCC, std::vector<std::uint8_t>> values;
};

namespace {

struct Options {
    std::string mode = "rgb8";
    bool transparency = false;
    bool selection = false;
    std::int32_t selLeft = 0, selTop = 0, selRight = 0, selBottom = 0;
    bool maskData = true;
    int filterCase = 0;
    bool dialog = false;
    int abortAt = 0;
    std::string hostName;
    std::intptr_t hostVersion = 0xd0000;
    bool window = true;
    bool propertyProcs = true;
    int icc = 0;
    bool big = false;
    bool about = false;
    bool repeat = false;
    bool replay = false;
    std::string raw;
    bool showErrors = false;
    std::string signature = "8BIM";
    int imageMode = -1;
    std::string hold;
    fs::path plugin, in, out;
};

Options options;
int liveHandles = 0;

// ---- The layer: planes interleaved, the host's depth, little-endian 16-bit samples ----

struct Layer {
    std::int32_t width = 0, height = 0, planes = 0, bytes = 1;
    std::vector<std::uint8_t> data;
    std::size_t RowBytes() const { return std::size_t(width) * std::size_t(planes) * std::size_t(bytes); }
    std::uint8_t* At(std::int32_t x, std::int32_t y, std::int32_t plane)
    {
        return data.data() + std::size_t(y) * RowBytes() + (std::size_t(x) * std::size_t(planes) + std::size_t(plane)) * std::size_t(bytes);
    }
};

Layer layer;   // the document
Layer working; // the layer the running filter writes, taken over when the run succeeds

// The buffers of the current request.
std::vector<std::uint8_t> inBuffer, outBuffer, maskBuffer;
Rect32 outGiven;
std::int32_t outFirst = 0, outLast = -1;
std::vector<std::uint8_t> selectionMask; // whole image, 0 or 255

FilterRecord record;
PlatformData platformData;
HandleProcs handleProcs;
PropertyProcs propertyProcs;
BasicSuite basicSuite;
DescriptorSuite descriptorSuite;
DescriptorParameters descriptorParameters;
BigDocumentData bigData;
int abortCalls = 0;

// ---- Procedures of the host ----

HostHandle NewHandle(std::int32_t size)
{
    if (size < 0)
        return nullptr;
    ++liveHandles;
    auto* handle = new HostHandleRecord;
    handle->bytes.assign(std::size_t(size), 0);
    return handle;
}
void DisposeHandle(HostHandle handle)
{
    if (handle != nullptr)
        --liveHandles;
    delete handle;
}
std::int32_t GetHandleSize(HostHandle handle)
{
    return handle != nullptr ? std::int32_t(handle->bytes.size()) : 0;
}
void* LockHandle(HostHandle handle, bool)
{
    if (handle == nullptr)
        return nullptr;
    ++handle->locks;
    return handle->bytes.data();
}
void UnlockHandle(HostHandle handle)
{
    if (handle != nullptr)
        --handle->locks;
}

HostHandle TextHandle(const std::string& text)
{
    HostHandle handle = NewHandle(std::int32_t(2 * (text.size() + 1)));
    for (std::size_t i = 0; i < text.size(); ++i)
        handle->bytes[2 * i] = std::uint8_t(text[i]);
    return handle;
}

std::int16_t GetProperty(FourCC signature, FourCC key, std::int32_t index, std::intptr_t* simple, HostHandle* complex)
{
    if (signature != MakeFourCC("8BIM"))
        return -1;
    if (key == MakeFourCC("vers")) {
        *simple = options.hostVersion;
        return 0;
    }
    if (key == MakeFourCC("unnm") && complex != nullptr) {
        *complex = TextHandle(options.in.filename().string());
        return 0;
    }
    if (key == MakeFourCC("tgly")) {
        *simple = 0;
        return 0;
    }
    if (key == MakeFourCC("lynu") && index == 0 && complex != nullptr) {
        *complex = TextHandle("Layer 1");
        return 0;
    }
    return -1;
}
std::int16_t SetProperty(FourCC, FourCC, std::int32_t, std::intptr_t, HostHandle)
{
    return -1;
}

// Descriptors travel as handles of "key, length, bytes" records.
std::int32_t MakeDescriptor(Descriptor* descriptor)
{
    *descriptor = new DescriptorRecord;
    return 0;
}
std::int32_t FreeDescriptor(Descriptor descriptor)
{
    delete descriptor;
    return 0;
}
std::int32_t HandleToDescriptor(HostHandle handle, Descriptor* descriptor)
{
    auto made = std::make_unique<DescriptorRecord>();
    const auto& bytes = handle->bytes;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        FourCC key;
        std::uint32_t length;
        std::memcpy(&key, &bytes[at], 4);
        std::memcpy(&length, &bytes[at + 4], 4);
        at += 8;
        if (length > bytes.size() - at)
            return -1;
        made->values[key].assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    *descriptor = made.release();
    return 0;
}
std::int32_t AsHandle(Descriptor descriptor, HostHandle* handle)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& [key, value] : descriptor->values) {
        const std::uint32_t length = std::uint32_t(value.size());
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&key), reinterpret_cast<const std::uint8_t*>(&key) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&length), reinterpret_cast<const std::uint8_t*>(&length) + 4);
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    *handle = NewHandle(std::int32_t(bytes.size()));
    (*handle)->bytes = bytes;
    return 0;
}
std::int32_t HasKey(Descriptor descriptor, FourCC key, bool* has)
{
    *has = descriptor->values.count(key) != 0;
    return 0;
}
std::int32_t GetDataLength(Descriptor descriptor, FourCC key, std::int32_t* length)
{
    const auto found = descriptor->values.find(key);
    if (found == descriptor->values.end())
        return -1;
    *length = std::int32_t(found->second.size());
    return 0;
}
std::int32_t GetData(Descriptor descriptor, FourCC key, void* data)
{
    const auto found = descriptor->values.find(key);
    if (found == descriptor->values.end())
        return -1;
    std::memcpy(data, found->second.data(), found->second.size());
    return 0;
}
std::int32_t PutData(Descriptor descriptor, FourCC key, std::int32_t length, const void* data)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    descriptor->values[key].assign(bytes, bytes + length);
    return 0;
}
std::int32_t AcquireSuite(const char* name, std::int32_t version, const void** suite)
{
    if (std::strcmp(name, kDescriptorSuiteName) != 0 || version != kDescriptorSuiteVersion)
        return -1;
    *suite = &descriptorSuite;
    return 0;
}
std::int32_t ReleaseSuite(const char*, std::int32_t)
{
    return 0;
}

bool AbortProc()
{
    ++abortCalls;
    return options.abortAt > 0 && abortCalls >= options.abortAt;
}

void ProgressProc(std::int32_t done, std::int32_t total)
{
    std::printf("progress %d %d\n", done, total);
}

Rect32 Current(const Rect16& small, const Rect32& big)
{
    if (bigData.using32BitCoordinates != 0 && record.bigDocumentData != nullptr)
        return big;
    return {small.top, small.left, small.bottom, small.right};
}

bool Empty(const Rect32& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Copies the given rectangle and planes of a layer into a buffer; its row bytes.
std::int32_t Fill(Layer& from, const Rect32& r, std::int32_t first, std::int32_t last, std::vector<std::uint8_t>& buffer)
{
    const std::int32_t planes = last - first + 1;
    const std::int32_t rowBytes = (r.right - r.left) * planes * from.bytes;
    buffer.assign(std::size_t(rowBytes) * std::size_t(r.bottom - r.top), 0);
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        for (std::int32_t x = r.left; x < r.right; ++x)
            for (std::int32_t p = 0; p < planes; ++p)
                std::memcpy(&buffer[std::size_t(y - r.top) * std::size_t(rowBytes) +
                                    (std::size_t(x - r.left) * std::size_t(planes) + std::size_t(p)) * std::size_t(from.bytes)],
                            from.At(x, y, first + p), std::size_t(from.bytes));
    return rowBytes;
}

// The plug-in's output so far goes into the working layer.
void TakeOutput()
{
    if (Empty(outGiven) || outBuffer.empty())
        return;
    const std::int32_t planes = outLast - outFirst + 1;
    const std::int32_t rowBytes = record.outRowBytes;
    for (std::int32_t y = outGiven.top; y < outGiven.bottom; ++y)
        for (std::int32_t x = outGiven.left; x < outGiven.right; ++x)
            for (std::int32_t p = 0; p < planes; ++p)
                std::memcpy(working.At(x, y, outFirst + p),
                            &outBuffer[std::size_t(y - outGiven.top) * std::size_t(rowBytes) +
                                       (std::size_t(x - outGiven.left) * std::size_t(planes) + std::size_t(p)) * std::size_t(working.bytes)],
                            std::size_t(working.bytes));
}

std::int16_t AdvanceState()
{
    TakeOutput();
    const Rect32 in = Current(record.inRect, bigData.inRect32);
    const Rect32 out = Current(record.outRect, bigData.outRect32);
    const Rect32 mask = Current(record.maskRect, bigData.maskRect32);
    auto outside = [](const Rect32& r) { return r.left < 0 || r.top < 0 || r.right > layer.width || r.bottom > layer.height; };
    if ((!Empty(in) && outside(in)) || (!Empty(out) && outside(out)) || (!Empty(mask) && outside(mask)))
        return -1;
    record.inData = nullptr;
    record.inRowBytes = 0;
    if (!Empty(in) && record.inLoPlane >= 0 && record.inHiPlane < layer.planes && record.inLoPlane <= record.inHiPlane) {
        record.inRowBytes = Fill(working, in, record.inLoPlane, record.inHiPlane, inBuffer);
        record.inData = inBuffer.data();
    }
    record.outData = nullptr;
    record.outRowBytes = 0;
    outGiven = {};
    outBuffer.clear();
    if (!Empty(out) && record.outLoPlane >= 0 && record.outHiPlane < layer.planes && record.outLoPlane <= record.outHiPlane) {
        outFirst = record.outLoPlane;
        outLast = record.outHiPlane;
        record.outRowBytes = Fill(working, out, outFirst, outLast, outBuffer);
        record.outData = outBuffer.data();
        outGiven = out;
    }
    record.maskData = nullptr;
    record.maskRowBytes = 0;
    if (!Empty(mask) && record.haveMask) {
        const std::int32_t rowBytes = mask.right - mask.left;
        maskBuffer.assign(std::size_t(rowBytes) * std::size_t(mask.bottom - mask.top), 0);
        for (std::int32_t y = mask.top; y < mask.bottom; ++y)
            std::memcpy(&maskBuffer[std::size_t(y - mask.top) * std::size_t(rowBytes)],
                        &selectionMask[std::size_t(y) * std::size_t(layer.width) + std::size_t(mask.left)], std::size_t(rowBytes));
        record.maskData = maskBuffer.data();
        record.maskRowBytes = rowBytes;
    }
    return 0;
}

void ErrorBoxOfHost(const char* title, const char* text, std::uintptr_t)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = '|';
    std::printf("error %s: %s\n", title, line.c_str());
}

// ---- The document ----

bool LoadLayer()
{
    auto frame = testsupport::DecodePhoto(options.in, platform::codecs::Container::Png);
    if (!frame)
        return false;
    const std::int32_t width = std::int32_t(frame->Width()), height = std::int32_t(frame->Height());
    platform::PixelFormat format = frame->Format();
    std::uint32_t bpp = platform::codecs::BitsPerPixel(format) / 8;
    if (format != platform::PixelFormat::Format24bppBGR && format != platform::PixelFormat::Format32bppBGRA)
        return false;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * bpp);
    if (frame->CopyPixels(nullptr, std::uint32_t(width) * bpp, std::uint32_t(pixels.size()), pixels.data()) < 0)
        return false;
    const bool gray = options.mode.rfind("gray", 0) == 0;
    const bool deep = options.mode.find("16") != std::string::npos;
    layer.width = width;
    layer.height = height;
    layer.planes = (gray ? 1 : 3) + (options.transparency ? 1 : 0);
    layer.bytes = deep ? 2 : 1;
    layer.data.assign(layer.RowBytes() * std::size_t(height), 0);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * bpp];
            const int rgb[3] = {p[2], p[1], p[0]};
            std::vector<int> samples;
            if (gray)
                samples.push_back((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
            else
                samples.assign(rgb, rgb + 3);
            if (options.transparency)
                samples.push_back(std::int32_t(255 * x / std::max(1, width - 1)));
            for (std::size_t plane = 0; plane < samples.size(); ++plane) {
                std::uint8_t* at = layer.At(x, y, std::int32_t(plane));
                if (deep) {
                    const int v = (samples[plane] * 32768 + 127) / 255;
                    at[0] = std::uint8_t(v);
                    at[1] = std::uint8_t(v >> 8);
                } else {
                    at[0] = std::uint8_t(samples[plane]);
                }
            }
        }
    return true;
}

void WriteRaw(const std::string& path, const Layer& from)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(from.data.data()), std::streamsize(from.data.size()));
}

void WriteOutput()
{
    const bool gray = options.mode.rfind("gray", 0) == 0;
    testsupport::WritePhoto(options.out, platform::codecs::Container::Png, std::uint32_t(layer.width), std::uint32_t(layer.height),
                            [&](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
                                for (int c = 0; c < 3; ++c) {
                                    const std::uint8_t* at = layer.At(std::int32_t(x), std::int32_t(y), gray ? 0 : c);
                                    const int v = layer.bytes == 2 ? ((at[0] | at[1] << 8) * 255 + 16384) / 32768 : at[0];
                                    bgr[2 - c] = std::uint8_t(std::min(v, 255));
                                }
                            });
}

void SetUpRecord()
{
    const bool gray = options.mode.rfind("gray", 0) == 0;
    const bool deep = options.mode.find("16") != std::string::npos;
    record = FilterRecord{};
    const char code[5] = {options.signature[0], options.signature[1], options.signature[2], options.signature[3], 0};
    record.hostSignature = MakeFourCC(code);
    record.platformData = &platformData;
    record.basicSuite = &basicSuite;
    record.handleProcs = &handleProcs;
    record.propertyProcs = options.propertyProcs ? &propertyProcs : nullptr;
    record.descriptorParameters = &descriptorParameters;
    record.bigDocumentData = options.big ? &bigData : nullptr;
    record.abortProc = AbortProc;
    record.progressProc = ProgressProc;
    record.advanceState = AdvanceState;
    record.imageMode = gray ? (deep ? kModeGray16 : kModeGrayScale) : (deep ? kModeRGB48 : kModeRGB);
    if (options.imageMode >= 0)
        record.imageMode = std::int16_t(options.imageMode);
    record.depth = std::int16_t(deep ? 16 : 8);
    record.planes = std::int16_t(layer.planes);
    record.inTransparencyMask = options.transparency;
    record.haveMask = options.selection && options.maskData;
    record.filterCase = std::int16_t(options.filterCase != 0 ? options.filterCase
                                                              : options.selection ? kCaseFlatImageWithSelection
                                                              : options.transparency ? kCaseEditableTransparencyNoSelection
                                                                                     : kCaseFlatImageNoSelection);
    if (options.filterCase != 0 && !options.selection)
        record.haveMask = true;
    record.imageSize = {std::int16_t(layer.height), std::int16_t(layer.width)};
    Rect32 filter{0, 0, layer.height, layer.width};
    if (options.selection)
        filter = {options.selTop, options.selLeft, options.selBottom, options.selRight};
    record.filterRect = {std::int16_t(filter.top), std::int16_t(filter.left), std::int16_t(filter.bottom), std::int16_t(filter.right)};
    bigData = BigDocumentData{};
    bigData.imageSize32 = {layer.height, layer.width};
    bigData.filterRect32 = filter;
    if (options.big) // the 16-bit forms are left wrong on purpose: only the 32-bit ones count
        record.filterRect = {};
    selectionMask.assign(std::size_t(layer.width) * std::size_t(layer.height), 0);
    for (std::int32_t y = filter.top; y < filter.bottom; ++y)
        for (std::int32_t x = filter.left; x < filter.right; ++x)
            selectionMask[std::size_t(y) * std::size_t(layer.width) + std::size_t(x)] = 255;
    if (options.icc > 0) {
        record.canUseICCProfiles = true;
        record.iccProfileData = NewHandle(options.icc);
        record.iccProfileSize = options.icc;
    }
}

std::int16_t Call(PluginEntry entry, std::int16_t selector, void* target, std::intptr_t& data)
{
    std::int16_t result = 0;
    entry(selector, target, &data, &result);
    return result;
}

std::int16_t RunFilter(PluginEntry entry, bool withDialog, HostHandle& parameters, std::intptr_t& data)
{
    SetUpRecord();
    record.parameters = parameters;
    working = layer;
    std::int16_t result = 0;
    if (withDialog)
        result = Call(entry, kSelectorParameters, &record, data);
    if (result == 0)
        result = Call(entry, kSelectorPrepare, &record, data);
    if (result == 0)
        result = Call(entry, kSelectorStart, &record, data);
    if (result == 0)
        result = Call(entry, kSelectorContinue, &record, data);
    TakeOutput();
    if (result == 0) {
        layer = working; // the editor keeps the filtered layer only when the run succeeded
        result = Call(entry, kSelectorFinish, &record, data);
        std::printf("parameters %d\n", record.parameters != nullptr ? GetHandleSize(record.parameters) : -1);
        if (descriptorParameters.descriptor != nullptr) {
            Descriptor descriptor = nullptr;
            HandleToDescriptor(descriptorParameters.descriptor, &descriptor);
            for (const auto& [key, value] : descriptor->values)
                std::printf("descriptor %c%c%c%c %zu %d\n", char(key >> 24), char(key >> 16), char(key >> 8), char(key),
                            value.size(), descriptorParameters.recordInfo);
            FreeDescriptor(descriptor);
        }
    }
    outBuffer.clear();
    outGiven = {};
    if (record.iccProfileData != nullptr)
        DisposeHandle(record.iccProfileData);
    parameters = record.parameters;
    std::printf("result %d\n", result);
    std::fflush(stdout);
    return result;
}

bool ParseArguments(int argc, char** argv)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--mode") options.mode = next();
        else if (a == "--transparency") options.transparency = true;
        else if (a == "--selection") {
            options.selection = std::sscanf(next().c_str(), "%d,%d,%d,%d", &options.selLeft, &options.selTop,
                                            &options.selRight, &options.selBottom) == 4;
            if (!options.selection)
                return false;
        } else if (a == "--no-mask-data") options.maskData = false;
        else if (a == "--case") options.filterCase = std::atoi(next().c_str());
        else if (a == "--dialog") options.dialog = true;
        else if (a == "--abort-at") options.abortAt = std::atoi(next().c_str());
        else if (a == "--host-name") options.hostName = next();
        else if (a == "--host-version") options.hostVersion = std::intptr_t(std::strtol(next().c_str(), nullptr, 0));
        else if (a == "--no-window") options.window = false;
        else if (a == "--no-property-procs") options.propertyProcs = false;
        else if (a == "--icc") options.icc = std::atoi(next().c_str());
        else if (a == "--big") options.big = true;
        else if (a == "--about") options.about = true;
        else if (a == "--repeat") options.repeat = true;
        else if (a == "--replay") options.replay = true;
        else if (a == "--raw") options.raw = next();
        else if (a == "--show-errors") options.showErrors = true;
        else if (a == "--signature") options.signature = next();
        else if (a == "--image-mode") options.imageMode = std::atoi(next().c_str());
        else if (a == "--hold") options.hold = next();
        else if (a.rfind("--", 0) == 0) return false;
        else positional.push_back(a);
    }
    if (positional.size() != 3)
        return false;
    options.plugin = positional[0];
    options.in = positional[1];
    options.out = positional[2];
    if (options.signature.size() != 4)
        return false;
    return options.mode == "rgb8" || options.mode == "rgb16" || options.mode == "gray8" || options.mode == "gray16";
}

} // namespace

int main(int argc, char** argv)
{
    if (!ParseArguments(argc, argv)) {
        std::fprintf(stderr, "usage: filter_host [options] PLUGIN IN.png OUT.png\n");
        return 2;
    }
    // An editor is known by its process name: start again under the name asked for.
    if (!options.hostName.empty() && platform::CurrentProcessFileName() != options.hostName) {
        std::vector<char*> again(argv, argv + argc);
        again[0] = options.hostName.data();
        again.push_back(nullptr);
        execv("/proc/self/exe", again.data());
        std::perror("execv");
        return 2;
    }

    platform::SharedLibrary library;
    if (!library.Load(fs::absolute(options.plugin))) {
        std::fprintf(stderr, "the plug-in does not load\n");
        return 2;
    }
    // The entry's name comes from the property list ('8664').
    auto resource = reinterpret_cast<PluginResourceFunction>(library.Export("MorvanePluginResource"));
    std::size_t size = 0;
    const auto* list = resource != nullptr ? static_cast<const std::uint8_t*>(resource(kResourcePropertyList, 16000, &size)) : nullptr;
    std::string entryName;
    for (std::size_t at = 10; list != nullptr && at + 16 <= size;) {
        FourCC key;
        std::uint32_t length;
        std::memcpy(&key, list + at + 4, 4);
        std::memcpy(&length, list + at + 12, 4);
        at += 16;
        if (length > size - at)
            break;
        if (key == MakeFourCC("8664"))
            entryName.assign(reinterpret_cast<const char*>(list + at), strnlen(reinterpret_cast<const char*>(list + at), length));
        at += (length + 3) / 4 * 4;
    }
    auto entry = reinterpret_cast<PluginEntry>(entryName.empty() ? nullptr : library.Export(entryName.c_str()));
    if (entry == nullptr) {
        std::fprintf(stderr, "the plug-in has no entry\n");
        return 2;
    }
    if (!options.showErrors)
        if (auto setBox = reinterpret_cast<void (*)(void (*)(const char*, const char*, std::uintptr_t))>(
                library.Export("MorvanePluginSetErrorBox")))
            setBox(ErrorBoxOfHost);

    handleProcs = {NewHandle, DisposeHandle, GetHandleSize, LockHandle, UnlockHandle};
    propertyProcs = {GetProperty, SetProperty};
    basicSuite = {AcquireSuite, ReleaseSuite};
    descriptorSuite = {MakeDescriptor, FreeDescriptor, HandleToDescriptor, AsHandle, HasKey, GetDataLength, GetData, PutData};

    // The editor's main window: an id of our own, known to the program's window check.
    const std::uint32_t window = 0x4d000000u | (platform::CurrentProcessId() & 0xFFFFFu);
    if (options.window) {
        platform::RegisterHostWindow(window);
        platformData.hostWindow = window;
    }

    std::intptr_t data = 0;
    std::int16_t result = 0;
    if (options.about) {
        AboutRecord about{&platformData, &basicSuite};
        result = Call(entry, kSelectorAbout, &about, data);
        std::printf("result %d\n", result);
        return result == 0 ? 0 : 1;
    }
    if (!LoadLayer()) {
        std::fprintf(stderr, "cannot read %s\n", options.in.c_str());
        return 2;
    }
    std::printf("layer %d %d %d %d\n", layer.width, layer.height, layer.planes, layer.bytes * 8);
    if (!options.raw.empty())
        WriteRaw(options.raw + ".before", layer);
    platform::SharedBlock held;
    if (!options.hold.empty()) {
        char name[64];
        std::snprintf(name, sizeof(name), "MV Morvane_%.8x_%s", platform::CurrentProcessId(), options.hold.c_str());
        if (!held.Create(name, 64))
            return 2;
    }
    HostHandle parameters = nullptr;
    result = RunFilter(entry, options.dialog, parameters, data);
    if (held.IsOpen())
        std::printf("held %s\n", platform::SharedBlock::Exists(held.name()) ? "kept" : "gone");
    if (options.repeat || options.replay) {
        if (options.repeat) { // a repeated run keeps the plug-in's own values, no scripting
            if (descriptorParameters.descriptor != nullptr)
                DisposeHandle(descriptorParameters.descriptor);
            descriptorParameters = {};
        } else {
            descriptorParameters.playInfo = kDialogDontDisplay;
        }
        result = RunFilter(entry, false, parameters, data);
    }
    if (parameters != nullptr)
        DisposeHandle(parameters);
    if (descriptorParameters.descriptor != nullptr)
        DisposeHandle(descriptorParameters.descriptor);
    if (!options.raw.empty())
        WriteRaw(options.raw + ".after", layer);
    WriteOutput();
    std::printf("handles %d\n", liveHandles);
    if (options.window)
        platform::UnregisterHostWindow(window);
    return result == 0 ? 0 : 1;
}
