#include "platform/system/unfinished_write.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/file/private_file.h"
#include "platform/shell/folders.h"

// The record, one field a line, numbers in decimal, a text as its byte count and its bytes (a
// path may hold any byte but zero, a line break included):
//   morvane unfinished write 1
//   target <bytes> <path>
//   file <device> <inode>
//   old <length> <sha-256> <access s> <access ns> <write s> <write ns>
//   new <length> <sha-256>
//   copy <bytes> <name>
//   temporary <bytes> <path> <device> <inode>      (0 bytes: none)
//   end
// The record is written whole under another name and renamed into place, so one without its
// last line is damaged, not unfinished.

namespace platform {
namespace {

constexpr std::string_view kHeader = "morvane unfinished write 1\n";
constexpr std::size_t kHashDigits = 64;
constexpr std::size_t kTextLimit = 1 << 16; // longer than any path the system takes
constexpr std::size_t kReadBlock = 1 << 20;

std::mutex g_folderLock;
std::filesystem::path g_folder;

void PutText(std::string& out, std::string_view text)
{
    out += std::to_string(text.size());
    out += ' ';
    out += text;
}

// Reads the record field by field; any step that does not find what the layout holds fails
// every later one.
class Fields {
public:
    explicit Fields(std::string_view text) : text(text) {}

    bool Word(std::string_view word)
    {
        if (!ok || text.substr(at, word.size()) != word)
            return ok = false;
        at += word.size();
        return true;
    }
    template <class Number>
    bool Read(Number& value)
    {
        if (!Word(" "))
            return false;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() + at)
            return ok = false;
        at = static_cast<std::size_t>(end - text.data());
        return true;
    }
    bool Text(std::string& value)
    {
        std::size_t size = 0;
        if (!Read(size) || size > kTextLimit || !Word(" ") || text.size() - at < size)
            return ok = false;
        value.assign(text.substr(at, size));
        at += size;
        return true;
    }
    bool Hash(std::string& value)
    {
        if (!Word(" ") || text.size() - at < kHashDigits)
            return ok = false;
        value.assign(text.substr(at, kHashDigits));
        at += kHashDigits;
        return ok = std::all_of(value.begin(), value.end(),
                                [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }
    bool Time(timespec& time)
    {
        long long seconds = 0, nanoseconds = 0;
        if (!Read(seconds) || !Read(nanoseconds) || nanoseconds < 0 || nanoseconds >= 1000000000)
            return ok = false;
        time = {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
        return true;
    }
    bool End() { return Word("\n"); }
    bool AtEnd() const { return ok && at == text.size(); }

private:
    std::string_view text;
    std::size_t at = 0;
    bool ok = true;
};

} // namespace

std::filesystem::path UnfinishedWriteFolder()
{
    std::filesystem::path folder;
    {
        std::lock_guard guard(g_folderLock);
        folder = g_folder;
    }
    if (folder.empty()) {
        const std::filesystem::path data = DataFolder();
        if (!data.empty())
            folder = data / "unfinished-writes";
    }
    return folder;
}

int OpenUnfinishedWriteFolder(std::filesystem::path& folder)
{
    folder = UnfinishedWriteFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    errno = 0;
    if (!MakePrivateFolder(folder)) {
        if (errno == 0)
            errno = EACCES;
        return -1;
    }
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void SetUnfinishedWriteFolder(const std::filesystem::path& folder)
{
    std::lock_guard guard(g_folderLock);
    g_folder = folder.empty() ? folder : std::filesystem::absolute(folder);
}

std::string WriteUnfinishedWriteRecord(const UnfinishedWrite& write)
{
    std::string out(kHeader);
    out += "target ";
    PutText(out, write.target.native());
    out += "\nfile " + std::to_string(write.device) + ' ' + std::to_string(write.inode);
    out += "\nold " + std::to_string(write.oldLength) + ' ' + write.oldHash;
    for (const timespec& time : {write.oldAccess, write.oldWrite})
        out += ' ' + std::to_string(time.tv_sec) + ' ' + std::to_string(time.tv_nsec);
    out += "\nnew " + std::to_string(write.newLength) + ' ' + write.newHash;
    out += "\ncopy ";
    PutText(out, write.copyName);
    out += "\ntemporary ";
    PutText(out, write.temporary.native());
    out += ' ' + std::to_string(write.temporaryDevice) + ' ' + std::to_string(write.temporaryInode);
    out += "\nend\n";
    return out;
}

std::optional<UnfinishedWrite> ReadUnfinishedWriteRecord(std::string_view text)
{
    UnfinishedWrite write;
    std::string target, temporary;
    Fields fields(text);
    const bool read = fields.Word(kHeader) && fields.Word("target") && fields.Text(target) && fields.End() &&
                      fields.Word("file") && fields.Read(write.device) && fields.Read(write.inode) && fields.End() &&
                      fields.Word("old") && fields.Read(write.oldLength) && fields.Hash(write.oldHash) &&
                      fields.Time(write.oldAccess) && fields.Time(write.oldWrite) && fields.End() &&
                      fields.Word("new") && fields.Read(write.newLength) && fields.Hash(write.newHash) &&
                      fields.End() && fields.Word("copy") && fields.Text(write.copyName) && fields.End() &&
                      fields.Word("temporary") && fields.Text(temporary) && fields.Read(write.temporaryDevice) &&
                      fields.Read(write.temporaryInode) && fields.End() && fields.Word("end") && fields.End();
    // The copy is a name in the record's own folder, never a way out of it.
    if (!read || !fields.AtEnd() || target.empty() || target[0] != '/' || write.oldLength < 0 || write.newLength < 0 ||
        write.copyName.empty() || write.copyName.find('/') != std::string::npos || write.copyName == "." ||
        write.copyName == ".." || (!temporary.empty() && temporary[0] != '/'))
        return std::nullopt;
    write.target = target;
    write.temporary = temporary;
    return write;
}

ByteHash::ByteHash() : state(g_checksum_new(G_CHECKSUM_SHA256)) {}

ByteHash::~ByteHash() { g_checksum_free(static_cast<GChecksum*>(state)); }

void ByteHash::Add(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const guchar*>(data);
    // The checksum takes a signed count: a larger block goes in parts.
    while (count > 0) {
        const std::size_t part = std::min<std::size_t>(count, 1 << 30);
        g_checksum_update(static_cast<GChecksum*>(state), bytes, static_cast<gssize>(part));
        bytes += part;
        count -= part;
    }
}

std::string ByteHash::Hex() { return g_checksum_get_string(static_cast<GChecksum*>(state)); }

bool HashFileStart(int fd, off_t count, std::string& hash, int& error)
{
    ByteHash sum;
    std::vector<unsigned char> block(static_cast<std::size_t>(std::min<off_t>(std::max<off_t>(count, 1), kReadBlock)));
    for (off_t at = 0; at < count;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(count - at, static_cast<off_t>(block.size())));
        const ssize_t got = pread(fd, block.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        sum.Add(block.data(), static_cast<std::size_t>(got));
        at += got;
    }
    hash = sum.Hex();
    return true;
}

} // namespace platform
