// The filter plug-in's readers: the output block read back after the program wrote into it,
// and the installation record "appinfo.xml" that the console companion writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/installer.h"
#include "filterplugin/filter_plugin.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "platform/system/code_pages.h"

using fuzz::Check;

namespace {

// A file only this user may write, as the plug-in trusts it.
bool WritePrivateFile(const std::string& path, const void* data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, data, size) == static_cast<ssize_t>(size);
    return ::close(fd) == 0 && written;
}

} // namespace

namespace fuzz {

// Four bytes choose the layer the plug-in hands over (width and height 1 to 64, one to three
// planes, 8 or 16 bits, up to 7 bytes of row padding); the rest is what the program wrote
// over the block, from its first byte (the size field).
void FilterImageOut(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || !IsolateApplication())
        return;
    NS_PSFILTER::ImageHeader handedOver;
    handedOver.width = 1 + data[0] % 64;
    handedOver.height = 1 + data[1] % 64;
    handedOver.channels = 1 + data[2] % 3;
    handedOver.bytesPerSample = data[2] & 0x80 ? 2 : 1;
    const std::size_t rowBytes =
        std::size_t(handedOver.width) * std::size_t(handedOver.channels) * std::size_t(handedOver.bytesPerSample);
    handedOver.stride = static_cast<std::int32_t>(rowBytes) + data[3] % 8;
    const std::size_t stride = static_cast<std::size_t>(handedOver.stride);
    const std::size_t rowsBytes = stride * std::size_t(handedOver.height);

    // The host's output buffer, exactly as large as its rows, and the block made from it; the
    // block is gone before a check may stop the process (a name left behind would stay until
    // the machine restarts).
    std::vector<std::uint8_t> host(rowsBytes);
    for (std::size_t i = 0; i < host.size(); ++i)
        host[i] = static_cast<std::uint8_t>(i * 7);
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[rowsBytes]);
    std::memcpy(exact.get(), host.data(), rowsBytes);
    std::vector<std::uint8_t> written;
    bool copied = false;
    {
        NS_PSFILTER::ExchangeImage block;
        if (!block.Create(NS_PSFILTER::ExchangeName(static_cast<std::uint32_t>(getpid()), "img_out"),
                          handedOver.width, handedOver.height, handedOver.channels, handedOver.bytesPerSample * 8,
                          handedOver.stride, host.data()))
            return;
        const std::size_t mapped = block.PayloadSize() + NS_PSFILTER::kSizeFieldBytes;
        std::memcpy(block.Payload() - NS_PSFILTER::kSizeFieldBytes, data + 4, std::min(mapped, size - 4));
        copied = NS_PSFILTER::CopyImageOutRows(block, handedOver, exact.get());
        written.assign(block.Rows(), block.Rows() + rowsBytes);
    }
    bool asPromised = true;
    for (std::size_t y = 0; y < std::size_t(handedOver.height); ++y) {
        const std::uint8_t* row = exact.get() + y * stride;
        const std::uint8_t* was = host.data() + y * stride;
        if (copied)
            asPromised = asPromised && std::memcmp(row, written.data() + y * stride, rowBytes) == 0 &&
                         std::memcmp(row + rowBytes, was + rowBytes, stride - rowBytes) == 0;
        else
            asPromised = asPromised && std::memcmp(row, was, stride) == 0;
    }
    Check(asPromised, copied ? "an accepted block's pixels reach the host's rows, and the padding stays"
                             : "a refused block leaves the host's buffer as it was");
}

// A record the plug-in reads names a program folder; the console writes that folder back into
// a record the plug-in reads to the same folder (without the trailing "/" the console drops),
// and writing what that gives is the same record again.
void AppInfo(const std::uint8_t* data, std::size_t size)
{
    QuietDiagnostics();
    const std::string& scratch = ScratchFolder();
    if (scratch.empty() || !WritePrivateFile(scratch + "/appinfo.xml", data, size))
        return;
    NS_PSFILTER::AppInfo info;
    if (!NS_PSFILTER::ReadAppInfo(scratch + "/appinfo.xml", info))
        return;
    std::string folder = info.programFolder.string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    // The console's record, made private whatever the process's file mask.
    const auto written = [&](const std::filesystem::path& programFolder, const char* name) {
        const std::string file = scratch + "/" + name;
        Check(SaveAppInfoXml(file, programFolder), "the console writes the record");
        ::chmod(file.c_str(), 0600);
        return file;
    };
    const std::string first = written(info.programFolder, "appinfo-first.xml");
    NS_PSFILTER::AppInfo again;
    Check(NS_PSFILTER::ReadAppInfo(first, again), "a record the console writes is read");
    Check(again.version == "5.2", "the console's record names its version");
    // The console writes the program's text, UTF-8; a folder that is not keeps its other bytes
    // only in the record it came from.
    if (platform::RepairUtf8(folder) == folder)
        Check(again.programFolder.string() == folder, "the program folder reads back as it was written");
    const std::string second = written(again.programFolder, "appinfo-second.xml");
    Check(ReadFileText(first) == ReadFileText(second), "a written record reads back to what was written");
}

} // namespace fuzz
