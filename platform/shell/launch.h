// Starting other programs for the user: a program started from an argument vector (never
// through a shell, so no character of an argument has a meaning), waited for or not, with
// administrator rights when asked (pkexec), and opening a file or folder with the desktop's
// own choice of application (xdg-open).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH) with the arguments and does not wait; the child is
// reaped in the background. False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// xdg-open with the absolute path as its one argument.
bool OpenWithDesktop(const std::filesystem::path& item);

// Test hook: receives every argument vector instead of starting it and answers for the
// start. An empty hook restores real starts; the previous hook is returned.
using SpawnHook = std::function<bool(const std::vector<std::string>& argv)>;
SpawnHook SetSpawnHookForTesting(SpawnHook hook);

// Runs argv[0] (an absolute path, or looked up on PATH) with the arguments and waits for it
// without a time limit, calling `whileWaiting` (may be empty) about every 20 ms meanwhile.
// With `elevated` the program runs through pkexec, which asks the user for the rights; where
// pkexec is not installed it runs as the user. The exit code, or nothing when the program could
// not be started or did not exit normally.
std::optional<int> RunAndWait(const std::vector<std::string>& argv, bool elevated,
                              const std::function<void()>& whileWaiting = {});

// Test hook for RunAndWait: receives each request instead of running it and answers for it.
// An empty hook restores real runs; the previous hook is returned.
using RunHook = std::function<std::optional<int>(const std::vector<std::string>& argv, bool elevated)>;
RunHook SetRunHookForTesting(RunHook hook);

// True when the process runs with administrator rights (effective user id 0).
bool IsUserAnAdmin();

} // namespace platform
