#include "platform/file/private_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool MakePrivateFolder(const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    const std::string name = folder.string();
    if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Opened without following a link, then checked and narrowed through the descriptor, so
    // the folder checked is the folder changed.
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

std::filesystem::path UserRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::filesystem::path(runtime) / "morvane";
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return temp / ("morvane-" + std::to_string(geteuid()));
}

namespace {

// The start time of the process (clock ticks since boot, /proc/<pid>/stat's 22nd field); empty
// when no process has that pid.
std::string ProcessStartTime(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return {};
    // The name in parentheses may hold blanks and parentheses: the fields follow its last ")".
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int number = 3; number <= 22 && (fields >> field); ++number)
        if (number == 22)
            return field;
    return {};
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pid and start time in a name "<stem>-<pid>-<start>-<n><suffix>"; false for any other name.
bool ParseProcessFileName(std::string_view name, std::string_view stem, std::string_view suffix, pid_t& pid,
                          std::string& start)
{
    if (name.size() <= stem.size() + suffix.size() + 1 || !name.starts_with(stem) || !name.ends_with(suffix) ||
        name[stem.size()] != '-')
        return false;
    std::string_view rest = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - suffix.size());
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const auto dash = rest.find('-');
        parts[i] = i < 2 ? rest.substr(0, dash) : rest;
        if (!AllDigits(parts[i]) || (i < 2 && dash == std::string_view::npos))
            return false;
        if (i < 2)
            rest.remove_prefix(dash + 1);
    }
    const long long number = std::stoll(std::string(parts[0]));
    if (number <= 0 || number > std::numeric_limits<pid_t>::max())
        return false;
    pid = static_cast<pid_t>(number);
    start = std::string(parts[1]);
    return true;
}

} // namespace

int RemoveFilesOfEndedProcesses(const std::filesystem::path& folder, std::string_view stem, std::string_view suffix)
{
    if (stem.empty() || !MakePrivateFolder(folder))
        return 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return 0;
    int removed = 0;
    for (const auto& entry : entries) {
        pid_t pid = 0;
        std::string start;
        const std::string name = entry.path().filename().string();
        if (!ParseProcessFileName(name, stem, suffix, pid, start))
            continue;
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            continue;
        if (ProcessStartTime(pid) == start)
            continue; // its process still runs
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored))
            ++removed;
    }
    return removed;
}

PrivateFile::~PrivateFile()
{
    if (fd_ >= 0)
        close(fd_);
}

bool PrivateFile::CreateForProcess(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view suffix)
{
    const pid_t self = getpid();
    const std::string start = ProcessStartTime(self);
    if (stem.empty() || start.empty())
        return false;
    const std::string prefix = std::string(stem) + "-" + std::to_string(self) + "-" + start + "-";
    return CreateNamed(folder, prefix, suffix);
}

bool PrivateFile::Create(const std::filesystem::path& folder, std::string_view suffix)
{
    return CreateNamed(folder, {}, suffix);
}

bool PrivateFile::CreateNamed(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix)
{
    Remove();
    if (!MakePrivateFolder(folder))
        return false;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            folder / (std::string(prefix) + std::to_string(random() % 1000000000u) + std::string(suffix));
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            path_ = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PrivateFile::Append(std::string_view data)
{
    if (fd_ < 0)
        return false;
    while (!data.empty()) {
        const ssize_t written = write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void PrivateFile::Remove()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
}

} // namespace platform
