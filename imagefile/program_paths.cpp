#include "imagefile/program_paths.h"

#include <mutex>

#include <unistd.h>

#include "platform/file/private_file.h"
#include "platform/shell/folders.h"

namespace ImageFile {

namespace {

constexpr std::size_t kSoftwareTextLimit = 99;

struct ProgramPaths {
    std::mutex lock;
    std::filesystem::path tempFolder; // as set; empty: the default
    std::string softwareText;
};

ProgramPaths& Paths()
{
    static ProgramPaths paths;
    return paths;
}

} // namespace

std::filesystem::path GetTempFolder()
{
    std::filesystem::path folder;
    {
        std::lock_guard<std::mutex> hold(Paths().lock);
        folder = Paths().tempFolder;
    }
    if (folder.empty()) {
        const std::filesystem::path data = platform::DataFolder();
        if (data.empty())
            return {};
        folder = data / "temp";
    }
    return platform::MakePrivateFolder(folder) ? folder : std::filesystem::path{};
}

void SetTempFolder(const std::filesystem::path& folder)
{
    std::lock_guard<std::mutex> hold(Paths().lock);
    Paths().tempFolder = folder;
}

std::filesystem::path RequireTempFolder()
{
    std::filesystem::path folder = GetTempFolder();
    if (folder.empty() || ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw NoTempFolder();
    return folder;
}

std::string GetSoftwareText()
{
    std::lock_guard<std::mutex> hold(Paths().lock);
    return Paths().softwareText;
}

void SetSoftwareText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(Paths().lock);
    std::string kept = text.substr(0, kSoftwareTextLimit);
    // A cut inside a UTF-8 sequence drops the sequence's first bytes too.
    if (kept.size() < text.size())
        while (!kept.empty() && (static_cast<unsigned char>(text[kept.size()]) & 0xC0) == 0x80)
            kept.pop_back();
    Paths().softwareText = std::move(kept);
}

void TempFilePath::Reset(std::filesystem::path path)
{
    Remove();
    path_ = std::move(path);
}

void TempFilePath::Remove()
{
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
}

} // namespace ImageFile
