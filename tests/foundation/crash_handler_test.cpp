#include "foundation/crash_handler.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crash/signal_safe_text.h"
#include "platform/thread/thread.h"
#include "test_helpers.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

// ---- The child side: this test program started again with MORVANE_CRASH_CASE set. ----

void PrintNotice(const char* name, const char* path)
{
    char buffer[4400];
    platform::SignalSafeText line(buffer, sizeof(buffer));
    line.Append("notice: ").Append(name).Append(" | ").Append(path ? path : "(null)").Append("\n");
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.Text(), line.Length());
}

// A notice that never returns (it waits on something that never comes).
void PrintNoticeAndStay(const char* name, const char* path)
{
    PrintNotice(name, path);
    for (;;)
        pause();
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

volatile long g_depthLimit = 1L << 40; // never reached: keeps the recursion from looking endless

__attribute__((noinline, no_sanitize("address", "undefined"))) long Recurse(long depth)
{
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    if (depth >= g_depthLimit)
        return 0;
    return Recurse(depth + 1) + frame[(depth + 7) % 512];
}

[[noreturn]] void RunCrashChild(const std::string& crashCase)
{
    SetCrashNotification(crashCase == "stuck" ? PrintNoticeAndStay : PrintNotice);
    const char* path = std::getenv("MORVANE_CRASH_PATH");
    InstallCrashHandler(path);
    if (crashCase == "overflow") {
        platform::Thread thread;
        thread.Start([] { return static_cast<std::uint32_t>(Recurse(0)); }, false);
        thread.Wait(-1);
    } else {
        WriteThroughNull();
    }
    _exit(99); // the crash did not end the process
}

// Runs before the tests, so the child does nothing but its case.
const bool g_isChild = [] {
    if (const char* crashCase = std::getenv("MORVANE_CRASH_CASE"))
        RunCrashChild(crashCase);
    return false;
}();

// ---- The parent side. ----

struct ChildResult {
    int status = 0;
    std::string errorOutput;
    bool killed = false; // it had not ended a minute on
};

// How long a crashed child may take to end before it is killed: the test fails, not hangs.
constexpr int kChildEndMilliseconds = 60'000;

// Starts this program again with the case, the dump path and the debug switch; the
// sanitizers are told to leave the fault signals to the program's own handler.
ChildResult RunChild(const std::string& crashCase, const std::filesystem::path& dumpPath)
{
    std::vector<std::string> variables = {
        "MORVANE_CRASH_CASE=" + crashCase,
        "MORVANE_CRASH_PATH=" + dumpPath.string(),
        "MORVANE_DEBUG=1",
        "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0:"
        "use_sigaltstack=0:detect_leaks=0",
    };
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "MORVANE_", 8) != 0)
            variables.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=none";
    char* argv[] = {self.data(), filter.data(), nullptr};

    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    ChildResult result;
    if (spawned == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildEndMilliseconds);
        char block[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd readable{pipeFds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
                result.killed = true;
                kill(child, SIGKILL);
                break;
            }
            const ssize_t n = read(pipeFds[0], block, sizeof(block));
            if (n <= 0)
                break;
            result.errorOutput.append(block, static_cast<std::size_t>(n));
        }
        waitpid(child, &result.status, 0);
    }
    close(pipeFds[0]);
    return result;
}

TEST(CrashHandler, NullWriteLeavesAFreshOwnerOnlyDumpAndNoticesAccessViolation)
{
    testsupport::TempDir dir;
    const auto dump = dir / "crash.dmp";
    const auto victim = dir / "victim.txt";
    WriteText(victim, "keep me");
    std::filesystem::create_symlink(victim, dump); // an older entry that must be replaced, not followed

    const ChildResult child = RunChild("null", dump);

    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.errorOutput;
    EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
    EXPECT_NE(child.errorOutput.find("notice: Access Violation | " + dump.string() + "\n"), std::string::npos)
        << child.errorOutput;
    EXPECT_NE(child.errorOutput.find("[Exception Info] Type: Access Violation, Address: 0x"), std::string::npos);
    EXPECT_EQ(ReadText(victim), "keep me");

    ASSERT_FALSE(std::filesystem::is_symlink(dump));
    struct stat info{};
    ASSERT_EQ(stat(dump.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string record = ReadText(dump);
    EXPECT_EQ(record.rfind("Morvane crash record 1\nexception: Access Violation (0xC0000005)\nsignal: 11 (si_code ", 0),
              0u)
        << record.substr(0, 200);
    EXPECT_NE(record.find("fault address: 0x0000000000000000\n"), std::string::npos);
    for (const char* section : {"\ntime: ", "\nregisters:\n  R8=0x", "\nreturn addresses:\n  0x", "\nmemory map:\n"})
        EXPECT_NE(record.find(section), std::string::npos) << section;
    EXPECT_NE(record.find("[stack]"), std::string::npos); // the map was copied
}

TEST(CrashHandler, EndlessRecursionOnAStartedThreadIsAStackOverflow)
{
    testsupport::TempDir dir;
    const ChildResult child = RunChild("overflow", dir / "crash.dmp");

    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.errorOutput;
    EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
    EXPECT_NE(child.errorOutput.find("notice: Stack Overflow | "), std::string::npos) << child.errorOutput;
    EXPECT_NE(ReadText(dir / "crash.dmp").find("exception: Stack Overflow (0xC00000FD)"), std::string::npos);
}

TEST(CrashHandler, ADumpThatCannotBeCreatedGivesANullPathButStillTheLine)
{
    testsupport::TempDir dir;
    const auto dump = dir / "missing" / "crash.dmp";
    const ChildResult child = RunChild("null", dump);

    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.errorOutput;
    EXPECT_EQ(WTERMSIG(child.status), SIGSEGV);
    EXPECT_NE(child.errorOutput.find("notice: Access Violation | (null)\n"), std::string::npos) << child.errorOutput;
    EXPECT_NE(child.errorOutput.find(", Dump: " + dump.string() + "\n"), std::string::npos) << child.errorOutput;
    EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST(CrashHandler, ANoticeThatNeverReturnsStillLetsTheProcessEnd)
{
    testsupport::TempDir dir;
    const ChildResult child = RunChild("stuck", dir / "crash.dmp");

    ASSERT_FALSE(child.killed) << "the crashed process still ran a minute on:\n" << child.errorOutput;
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.errorOutput;
    EXPECT_EQ(WTERMSIG(child.status), SIGALRM) << "the end the handler's grace makes";
    EXPECT_NE(child.errorOutput.find("notice: Access Violation | "), std::string::npos) << child.errorOutput;
    EXPECT_NE(ReadText(dir / "crash.dmp").find("exception: Access Violation (0xC0000005)"), std::string::npos);
}

TEST(CrashHandler, ExceptionNamesByCode)
{
    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0xC0000005, "Access Violation"},   {0xC00000FD, "Stack Overflow"}, {0x80000002, "DataType Misalignment"},
        {0xC000008C, "Array Bounds Exceeded"}, {0xC0000092, "Float Stack Check"}, {0xC0000017, "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetExceptionName(c.code), c.name) << std::hex << c.code;
}

} // namespace
