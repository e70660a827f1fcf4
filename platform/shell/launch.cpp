#include "platform/shell/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::mutex hookMutex;
SpawnHook& Hook()
{
    static SpawnHook hook;
    return hook;
}

RunHook& TheRunHook()
{
    static RunHook hook;
    return hook;
}

// The first executable file named `name` on PATH.
std::optional<std::string> FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

} // namespace

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    {
        std::lock_guard<std::mutex> hold(hookMutex);
        if (Hook())
            return Hook()(argv);
    }
    std::vector<char*> args = ArgumentPointers(argv);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool OpenWithDesktop(const std::filesystem::path& item)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(item, ec);
    if (ec)
        return false;
    // An absolute path starts with "/", so the opener can never take it for an option.
    return SpawnDetached({"xdg-open", absolute.string()});
}

SpawnHook SetSpawnHookForTesting(SpawnHook hook)
{
    std::lock_guard<std::mutex> hold(hookMutex);
    SpawnHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

std::optional<int> RunAndWait(const std::vector<std::string>& argv, bool elevated,
                              const std::function<void()>& whileWaiting)
{
    if (argv.empty() || argv[0].empty())
        return std::nullopt;
    {
        std::lock_guard<std::mutex> hold(hookMutex);
        if (TheRunHook())
            return TheRunHook()(argv, elevated);
    }
    std::vector<std::string> command;
    if (elevated) {
        // pkexec wants the program's full path; it then asks for the rights itself.
        if (const auto pkexec = FindOnPath("pkexec")) {
            std::string program = argv[0];
            if (program.find('/') == std::string::npos) {
                const auto found = FindOnPath(program);
                if (!found)
                    return std::nullopt;
                program = *found;
            }
            command = {*pkexec, program};
            command.insert(command.end(), argv.begin() + 1, argv.end());
        }
    }
    if (command.empty())
        command = argv;
    std::vector<char*> args = ArgumentPointers(command);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, whileWaiting ? WNOHANG : 0);
        if (done == child)
            break;
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

RunHook SetRunHookForTesting(RunHook hook)
{
    std::lock_guard<std::mutex> hold(hookMutex);
    RunHook previous = std::move(TheRunHook());
    TheRunHook() = std::move(hook);
    return previous;
}

bool IsUserAnAdmin() { return geteuid() == 0; }

} // namespace platform
