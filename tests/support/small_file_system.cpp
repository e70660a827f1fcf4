#include "tests/support/small_file_system.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace testsupport {

namespace {

constexpr int kNoFileSystem = 255;

bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A mount namespace of the child's own; without the right to make one, a user namespace
// first, in which the child keeps its user and group.
bool OwnMountNamespace()
{
    if (unshare(CLONE_NEWNS) == 0)
        return true;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

} // namespace

int RunOnSmallFileSystem(const std::filesystem::path& folder, std::size_t bytes, const std::function<int()>& work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Private first, so that the mount below never reaches the parent's namespace.
        if (!OwnMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(kNoFileSystem);
        const std::string options = "size=" + std::to_string(bytes);
        if (mount("morvane-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            _exit(kNoFileSystem);
        const int result = work();
        // _exit: the child's copy of the test program's state is not torn down a second time.
        _exit(result >= 0 && result <= 250 ? result : 250);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -2;
    if (!WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == kNoFileSystem ? -1 : WEXITSTATUS(status);
}

bool FillFileSystem(const std::filesystem::path& file)
{
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char block[4096] = {};
    bool full = false;
    for (int i = 0; i < (1 << 20) && !full; ++i)
        full = write(fd, block, sizeof block) < static_cast<ssize_t>(sizeof block);
    close(fd);
    return full;
}

} // namespace testsupport
