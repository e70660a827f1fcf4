#include "foundation/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system/file_io.h"

namespace {

constexpr std::size_t CopyBlockBytes = 16u << 20;

} // namespace

bool GetUniqueFileName(std::filesystem::path& out, const std::filesystem::path& folder, const char* suffix,
                       std::FILE** file)
{
    out.clear();
    if (file)
        *file = nullptr;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    const std::string tail = suffix ? suffix : "";
    if (tail.find('/') != std::string::npos)
        return false;

    const std::size_t limit = platform::NameLimit(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t number = 0;
        if (!platform::RandomBytes(&number, sizeof number))
            return false;
        // The number keeps every digit, which is what makes the name new; a suffix too long
        // for the folder's names loses its end.
        const std::string digits = std::to_string(number);
        const auto candidate =
            folder / (digits + platform::ShortenName(tail, limit > digits.size() ? limit - digits.size() : 0));
        const int fd = platform::CreateNewFile(candidate);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (file) {
            *file = fdopen(fd, "wb");
            if (!*file) {
                close(fd);
                unlink(candidate.c_str());
                return false;
            }
        } else {
            close(fd);
        }
        out = candidate;
        return true;
    }
    return false;
}

bool CopyFileData(const std::filesystem::path& source, const std::filesystem::path& destination, bool overwrite,
                  int* writeError)
{
    CopyWriteFailure failure;
    const bool copied = CopyFileData(source, destination, overwrite, {}, &failure);
    if (writeError)
        *writeError = failure.error;
    return copied;
}

bool CopyFileData(const std::filesystem::path& source, const std::filesystem::path& destination, bool overwrite,
                  const std::filesystem::path& scratch, CopyWriteFailure* failure)
{
    if (failure)
        *failure = {};
    if (!platform::IsReadableFile(source))
        return false;
    std::error_code ec;
    if (!overwrite && std::filesystem::symlink_status(destination, ec).type() != std::filesystem::file_type::not_found)
        return false;

    std::FILE* in = std::fopen(source.c_str(), "rbe");
    if (!in)
        return false;
    platform::FileReplacer out(destination, scratch);
    bool ok = out.IsOpen();
    if (ok) {
        // One block of the source's size, at most 16 MiB (and at least one byte, to see the end).
        const std::uintmax_t length = std::filesystem::file_size(source, ec);
        const std::size_t blockBytes = ec || length > CopyBlockBytes ? CopyBlockBytes : static_cast<std::size_t>(length);
        std::vector<unsigned char> block(std::max<std::size_t>(blockBytes, 1));
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), in);
            if (got > 0 && !out.Write(block.data(), got)) {
                ok = false;
                break;
            }
            if (got < block.size()) {
                ok = !std::ferror(in);
                break;
            }
        }
    }
    std::fclose(in);
    const bool copied = ok && out.Commit(overwrite);
    if (!copied && failure)
        *failure = {out.ErrorNumber(), out.FailedInScratch(), out.FailedKeepingOldContent(), out.LeftFileAsItWas(),
                    out.KeptOldContent()};
    return copied;
}

void DeleteFolderContents(const std::filesystem::path& folder, bool removeFolder)
{
    platform::RemoveFolderContents(folder, removeFolder);
}

bool IsSameOrUnderFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::filesystem::path a = path.lexically_normal();
    const std::filesystem::path b = folder.lexically_normal();
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi) {
        if (bi->empty() && std::next(bi) == b.end())
            break; // a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
        ++ai;
    }
    return true;
}
