#include "platform/appkit/resources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/imaging/codecs/codec.h"
#include "platform/shell/folders.h"

namespace platform::appkit {

namespace {

constexpr const char* kResourceFolders[] = {"icons", "skins"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The lower-cased file names of both resource folders, read once per folder; the store is
// read-only while the program runs, and a test that adds files names the folder again.
struct Index {
    std::mutex lock;
    std::filesystem::path testFolder;
    std::filesystem::path indexed;
    bool built = false;
    std::map<std::string, std::filesystem::path> files;
};

Index& TheIndex()
{
    static Index index;
    return index;
}

std::filesystem::path FolderLocked(const Index& index)
{
    return index.testFolder.empty() ? ProgramFolder() : index.testFolder;
}

void BuildLocked(Index& index)
{
    const std::filesystem::path folder = FolderLocked(index);
    if (index.built && index.indexed == folder)
        return;
    index.files.clear();
    index.indexed = folder;
    index.built = true;
    for (const char* sub : kResourceFolders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder / sub, error)) {
            if (!entry.is_regular_file(error))
                continue;
            // The first of two files whose names differ only in case wins, as the folder lists them.
            index.files.emplace(Lower(entry.path().filename().string()), entry.path());
        }
    }
}

// Only files listed in the folders match, so no name reaches outside them.
std::filesystem::path Find(const std::string& fileName)
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    BuildLocked(index);
    const auto found = index.files.find(Lower(fileName));
    return found == index.files.end() ? std::filesystem::path() : found->second;
}

} // namespace

HINSTANCE AfxGetResourceHandle() { return 1; }

std::filesystem::path ResourceFolder()
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    return FolderLocked(index);
}

void SetResourceFolderForTesting(const std::filesystem::path& folder)
{
    Index& index = TheIndex();
    std::lock_guard guard(index.lock);
    index.testFolder = folder;
    index.built = false;
}

std::filesystem::path FindNamedResource(HINSTANCE /*module*/, const std::string& name)
{
    return Find(name + ".png");
}

bool LoadNamedResource(HINSTANCE module, const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const std::filesystem::path path = FindNamedResource(module, name);
    if (path.empty())
        return false;
    std::shared_ptr<const std::vector<std::uint8_t>> read;
    if (Failed(codecs::ReadFileBytes(path, read)) || !read)
        return false;
    bytes = *read;
    return true;
}

std::unique_ptr<gdiplus::Bitmap> LoadBitmapResource(HINSTANCE /*module*/, int id)
{
    if (id <= 0)
        return nullptr;
    const std::filesystem::path path = Find(std::to_string(id) + ".bmp");
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (path.empty() || Failed(codecs::ReadFileBytes(path, bytes)))
        return nullptr;
    std::unique_ptr<codecs::ImageDecoder> decoder;
    std::unique_ptr<codecs::FrameDecoder> frame;
    if (Failed(codecs::OpenDecoder(codecs::Container::Bmp, bytes, decoder)) || Failed(decoder->GetFrame(0, frame)))
        return nullptr;
    int format = 0;
    int pixelBytes = 0;
    switch (frame->Format()) {
    case PixelFormat::Format24bppBGR: format = gdiplus::PixelFormat24bppRGB; pixelBytes = 3; break;
    case PixelFormat::Format32bppBGR:
    case PixelFormat::Format32bppBGRA: format = gdiplus::PixelFormat32bppARGB; pixelBytes = 4; break;
    default: return nullptr;
    }
    const std::uint32_t width = frame->Width(), height = frame->Height();
    const std::uint32_t rowBytes = (width * pixelBytes + 3) & ~3u;
    std::vector<std::uint8_t> topDown(std::size_t(rowBytes) * height);
    if (Failed(frame->CopyPixels(nullptr, rowBytes, static_cast<std::uint32_t>(topDown.size()), topDown.data())))
        return nullptr;
    if (frame->Format() == PixelFormat::Format32bppBGR)
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                topDown[std::size_t(y) * rowBytes + x * 4 + 3] = 0xFF;
    // The resource keeps its rows bottom first.
    std::vector<std::uint8_t> bottomUp(topDown.size());
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy_n(topDown.begin() + std::ptrdiff_t(y) * rowBytes, rowBytes,
                    bottomUp.begin() + std::ptrdiff_t(height - 1 - y) * rowBytes);
    auto bitmap = std::make_unique<gdiplus::Bitmap>(static_cast<int>(width), static_cast<int>(height), format,
                                                    std::move(bottomUp), static_cast<int>(rowBytes));
    if (bitmap->GetLastStatus() != gdiplus::Status::Ok)
        return nullptr;
    return bitmap;
}

} // namespace platform::appkit
