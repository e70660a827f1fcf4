// The crash notice of the framework application, started from the crash's signal handler:
// it starts, and the crashed process ends, whatever locks the threads of the process hold
// when the fault comes (the allocator's own, when the fault is inside it).
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "uiframework/calvero_app.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kNoticeVariable[] = "MORVANE_NOTICE_PROGRAM";
constexpr char kHolderVariable[] = "MORVANE_LOCK_HOLDER";
// The bounds of the waits below: the test fails rather than waits for ever on a process that
// does not end.
constexpr auto kProcessEnd = std::chrono::seconds(60);
constexpr auto kNoticeRun = std::chrono::seconds(20);

class NoticeApp : public CVCTRL::CCalveroApp {
public:
    NoticeApp() : CCalveroApp("Maker", "Notice", "Test", "1.0", 0x1000000, "notice_test", 2024) {}
    bool CreateMainWindow() override { return false; }
    int DestroyMainWindow() override { return 0; }
};

// A lock every fork() takes (a fork handler's, as the allocator's is), and none that _Fork
// takes.
pthread_mutex_t g_forkLock = PTHREAD_MUTEX_INITIALIZER;
void TakeForkLock() { pthread_mutex_lock(&g_forkLock); }
void LeaveForkLock() { pthread_mutex_unlock(&g_forkLock); }

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// The child's side: the application's crash handler and notice in place, the lock held by the
// thread that crashes or by another one that never lets go, then a fault.
[[noreturn]] void CrashHoldingTheForkLock(const char* noticeProgram, const std::string& holder)
{
    pthread_atfork(TakeForkLock, LeaveForkLock, LeaveForkLock);
    NoticeApp app;
    CVCTRL::CCalveroApp::SetExceptionNoticeProgram(noticeProgram);
    if (holder == "crashing thread") {
        pthread_mutex_lock(&g_forkLock);
    } else {
        std::thread([] {
            pthread_mutex_lock(&g_forkLock);
            for (;;)
                pause();
        }).detach();
        while (pthread_mutex_trylock(&g_forkLock) == 0) { // until the other thread holds it
            pthread_mutex_unlock(&g_forkLock);
            std::this_thread::yield();
        }
    }
    WriteThroughNull();
    _exit(99); // the fault did not end the process
}

struct ChildEnd {
    bool ended = false;
    int status = 0;
};

// Starts this test again in a process of its own as the holder says, with the sanitizers
// leaving the fault to the program's handler; kills it when it has not ended in time.
ChildEnd CrashChild(const fs::path& noticeProgram, const std::string& holder)
{
    std::vector<std::string> variables = {
        std::string(kNoticeVariable) + "=" + noticeProgram.string(),
        std::string(kHolderVariable) + "=" + holder,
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
    std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildEnd end;
    if (spawned != 0)
        return end;
    const auto until = std::chrono::steady_clock::now() + kProcessEnd;
    while (!end.ended && std::chrono::steady_clock::now() < until) {
        end.ended = waitpid(child, &end.status, WNOHANG) == child;
        if (!end.ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!end.ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return end;
}

// The first line the notice program wrote; it runs on its own after the crash.
std::string NoticeLine(const fs::path& written)
{
    std::string line;
    const auto until = std::chrono::steady_clock::now() + kNoticeRun;
    while (line.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(written);
        std::getline(in, line);
    }
    return line;
}

TEST(ExceptionNotice, ACrashStartsTheNoticeAndEndsWhicheverThreadHoldsALockForkTakes)
{
    if (const char* noticeProgram = std::getenv(kNoticeVariable))
        CrashHoldingTheForkLock(noticeProgram, std::getenv(kHolderVariable) ? std::getenv(kHolderVariable) : "");

    for (const std::string holder : {"crashing thread", "other thread"}) {
        testsupport::TempDir dir;
        const fs::path script = dir / "notice.sh";
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$0.ran\"\n";
        fs::permissions(script, fs::perms::owner_all);

        const ChildEnd end = CrashChild(script, holder);

        ASSERT_TRUE(end.ended) << "the crashed process still ran, the lock held by the " << holder;
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGSEGV) << holder << ": status " << end.status;
        EXPECT_EQ(NoticeLine(dir / "notice.sh.ran"), CVCTRL::CCalveroApp::kExceptionNoticeArgument) << holder;
    }
}

} // namespace
