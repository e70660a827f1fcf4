#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry/registry.h"
#include "platform/system/debug_output.h"
#include "platform/window/backend.h"

namespace fuzz {

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
{
    fd_ = memfd_create("morvane-fuzz", MFD_CLOEXEC);
    if (fd_ < 0)
        return;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd_, data + written, size - written);
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0)
        close(fd_);
}

namespace {

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

} // namespace

const std::string& ScratchFolder()
{
    static Scratch scratch;
    return scratch.path;
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
struct sigaction g_fuzzerActions[std::size(kFaultSignals)];
bool g_fuzzerActionsKept = false;

void KeepFuzzerSignals()
{
    if (g_fuzzerActionsKept)
        return;
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        sigaction(kFaultSignals[i], nullptr, &g_fuzzerActions[i]);
    g_fuzzerActionsKept = true;
}

} // namespace

void RestoreFuzzerSignals()
{
    if (!g_fuzzerActionsKept)
        return;
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        sigaction(kFaultSignals[i], &g_fuzzerActions[i], nullptr);
}

bool IsolateApplication()
{
    static const bool isolated = [] {
        KeepFuzzerSignals();
        const std::string& scratch = ScratchFolder();
        if (scratch.empty())
            return false;
        QuietDiagnostics();
        std::error_code ec;
        for (const char* folder : {"data", "run", "profile", "machine"})
            std::filesystem::create_directories(scratch + "/" + folder, ec);
        std::filesystem::permissions(scratch + "/run", std::filesystem::perms::owner_all, ec);
        setenv("MORVANE_DATA_DIR", (scratch + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, scratch + "/profile");
        platform::SetRegistryFolder(platform::RegistryRoot::LocalMachine, scratch + "/machine");
        return platform::UseHeadlessBackend();
    }();
    return isolated;
}

void QuietDiagnostics()
{
    static const bool quiet = [] {
        platform::SetDebugSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
}

} // namespace fuzz
