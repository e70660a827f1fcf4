#include "platform/process/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/clock.h"

namespace platform {

// One child as both its `Process` and its `Job` see it. The pid stays valid for signals until
// the child is reaped, and reaping happens under the same lock, so a signal never reaches a
// recycled pid.
struct ProcessState {
    std::mutex mutex;
    pid_t pid = -1;
    int pidfd = -1;
    bool reaped = false;
    int exitCode = -1;

    ~ProcessState()
    {
        if (pidfd >= 0)
            close(pidfd);
    }

    // Reaps the child when it has ended; true once it is reaped.
    bool TryReap()
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (reaped)
            return true;
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == 0)
            return false;
        if (done == pid)
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // ECHILD: someone else reaped it; it is gone either way.
        reaped = true;
        if (pidfd >= 0) {
            close(pidfd);
            pidfd = -1;
        }
        return true;
    }

    void Kill()
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!reaped)
            kill(-pid, SIGKILL); // the group: the child and whatever it started
    }
};

namespace {

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void RunChild(const char* program, char* const* argv, const char* folder, int input, int output,
                           int errors, int status, pid_t parent)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) // the parent died before the request took effect
        _exit(127);

    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaults, nullptr); // fails harmlessly for SIGKILL, SIGSTOP and gaps
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0 ||
        (folder != nullptr && chdir(folder) != 0)) {
        const int error = errno;
        (void)!write(status, &error, sizeof error);
        _exit(127);
    }
    // Nothing else of the program's is handed on; the status pipe closes by itself on exec.
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);

    execv(program, argv);
    const int error = errno;
    (void)!write(status, &error, sizeof error);
    _exit(127);
}

} // namespace

Job::Job() = default;

Job::~Job() { Terminate(); }

void Job::Terminate()
{
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto& weak : processes_)
        if (auto process = weak.lock())
            process->Kill();
    std::erase_if(processes_, [](const std::weak_ptr<ProcessState>& weak) { return weak.expired(); });
}

void Job::Add(const std::shared_ptr<ProcessState>& process)
{
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(processes_, [](const std::weak_ptr<ProcessState>& weak) { return weak.expired(); });
    processes_.push_back(process);
}

Process::Process() = default;

Process::~Process()
{
    if (state_ && !state_->TryReap()) {
        state_->Kill();
        Wait(-1);
    }
    CloseOutput();
}

bool Process::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    ProcessOutput output, Job* job)
{
    if (state_)
        return false;

    // Everything the child needs is made before the fork.
    const std::string programText = program.string();
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(programText.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int nullDevice = open("/dev/null", O_RDWR | O_CLOEXEC);
    int pipeEnds[2] = {-1, -1};
    int statusEnds[2] = {-1, -1};
    auto cleanUp = [&] {
        CloseFd(nullDevice);
        CloseFd(pipeEnds[0]);
        CloseFd(pipeEnds[1]);
        CloseFd(statusEnds[0]);
        CloseFd(statusEnds[1]);
    };
    if (nullDevice < 0 || pipe2(statusEnds, O_CLOEXEC) != 0 ||
        (output != ProcessOutput::Discard && pipe2(pipeEnds, O_CLOEXEC) != 0)) {
        cleanUp();
        return false;
    }
    const int childOutput = output != ProcessOutput::Discard ? pipeEnds[1] : nullDevice;
    const int childErrors = output == ProcessOutput::Pipe ? pipeEnds[1] : nullDevice;

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        cleanUp();
        return false;
    }
    if (pid == 0)
        RunChild(programText.c_str(), argv.data(), workingFolder_.empty() ? nullptr : workingFolder_.c_str(),
                 nullDevice, childOutput, childErrors, statusEnds[1], parent);

    setpgid(pid, pid); // also here, so the group exists before anyone signals it
    CloseFd(statusEnds[1]);
    CloseFd(pipeEnds[1]);
    CloseFd(nullDevice);

    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    // The status pipe closes on a successful exec; an error number means the program never ran.
    int error = 0;
    ssize_t got;
    do {
        got = read(statusEnds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    CloseFd(statusEnds[0]);
    state_ = state;
    if (got > 0) {
        Wait(-1);
        state_.reset();
        CloseFd(pipeEnds[0]);
        return false;
    }
    output_ = pipeEnds[0];
    if (job)
        job->Add(state_);
    return true;
}

bool Process::Started() const { return state_ != nullptr; }

int Process::Id() const { return state_ ? state_->pid : 0; }

bool Process::Running() { return state_ && !state_->TryReap(); }

WaitResult Process::Wait(std::int64_t milliseconds)
{
    if (!state_ || state_->TryReap())
        return WaitResult::Signaled;
    const std::int64_t start = MonotonicMilliseconds();
    for (;;) {
        std::int64_t left = -1;
        if (milliseconds >= 0) {
            left = milliseconds - (MonotonicMilliseconds() - start);
            if (left <= 0)
                return state_->TryReap() ? WaitResult::Signaled : WaitResult::Timeout;
        }
        int pidfd;
        {
            std::lock_guard<std::mutex> hold(state_->mutex);
            pidfd = state_->pidfd >= 0 ? fcntl(state_->pidfd, F_DUPFD_CLOEXEC, 0) : -1;
        }
        if (pidfd >= 0) {
            // The pid descriptor becomes readable when the child ends.
            pollfd watch{pidfd, POLLIN, 0};
            const int ready = poll(&watch, 1, left < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
            close(pidfd);
            if (ready < 0 && errno != EINTR)
                return WaitResult::Failed;
        } else {
            // Kernels without pid descriptors: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 ? 2 : std::min<std::int64_t>(left, 2)));
        }
        if (state_->TryReap())
            return WaitResult::Signaled;
    }
}

int Process::ExitCode() const
{
    if (!state_)
        return -1;
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->reaped ? state_->exitCode : -1;
}

void Process::Terminate()
{
    if (state_)
        state_->Kill();
}

void Process::End(std::int64_t graceMilliseconds)
{
    if (!state_)
        return;
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        if (!state_->reaped)
            kill(-state_->pid, SIGTERM);
    }
    if (Wait(graceMilliseconds) == WaitResult::Signaled)
        return;
    Terminate();
    Wait(-1);
}

void Process::Continue()
{
    if (!state_)
        return;
    std::lock_guard<std::mutex> hold(state_->mutex);
    if (!state_->reaped)
        kill(state_->pid, SIGCONT);
}

std::int64_t Process::Read(void* buffer, std::size_t size, std::int64_t milliseconds)
{
    if (output_ < 0 || buffer == nullptr || size == 0)
        return kReadFailed;
    const std::int64_t start = MonotonicMilliseconds();
    for (;;) {
        int wait = -1;
        if (milliseconds >= 0)
            wait = static_cast<int>(std::max<std::int64_t>(0, milliseconds - (MonotonicMilliseconds() - start)));
        pollfd watch{output_, POLLIN, 0};
        const int ready = poll(&watch, 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return kReadFailed;
        }
        if (ready == 0)
            return kReadTimedOut;
        const ssize_t got = read(output_, buffer, size);
        if (got >= 0)
            return got;
        if (errno != EINTR && errno != EAGAIN)
            return kReadFailed;
    }
}

void Process::CloseOutput() { CloseFd(output_); }

} // namespace platform
