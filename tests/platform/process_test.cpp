#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file/private_file.h"
#include "platform/process/process.h"
#include "tests/support/test_support.h"

namespace {

using platform::Process;
using platform::ProcessOutput;
using platform::WaitResult;

std::string ReadAll(Process& process)
{
    std::string text;
    char chunk[256];
    for (;;) {
        const auto got = process.Read(chunk, sizeof chunk, 10000);
        if (got <= 0) {
            EXPECT_EQ(got, 0) << "the output should end, not fail or stall";
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

TEST(Process, ArgumentsArriveAsGivenWithoutAShell)
{
    testsupport::TempDir dir;
    const std::string marker = (dir / "ran").string();
    Process process;
    ASSERT_TRUE(process.Start("/usr/bin/printf", {"[%s]\\n", "a b", "$(touch " + marker + ")", "; echo hi", "*", "\"q\""},
                              ProcessOutput::Pipe));
    EXPECT_EQ(ReadAll(process), "[a b]\n[$(touch " + marker + ")]\n[; echo hi]\n[*]\n[\"q\"]\n");
    EXPECT_EQ(process.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(process.ExitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Process, ErrorOutputJoinsTheOutputAndTheExitCodeIsKept)
{
    Process process;
    ASSERT_TRUE(process.Start("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, ProcessOutput::Pipe));
    EXPECT_EQ(ReadAll(process), "out\nerr\n");
    EXPECT_EQ(process.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(process.ExitCode(), 3);
}

TEST(Process, StandardOutputAloneLeavesTheErrorsOut)
{
    Process process;
    ASSERT_TRUE(process.Start("/bin/sh", {"-c", "echo out; echo err >&2; echo more"}, ProcessOutput::PipeStandardOutput));
    EXPECT_EQ(ReadAll(process), "out\nmore\n");
    EXPECT_EQ(process.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(process.ExitCode(), 0);
}

TEST(Process, AProgramThatCannotRunIsNotStarted)
{
    testsupport::TempDir dir;
    const auto notExecutable = dir / "plain.txt";
    { std::FILE* file = std::fopen(notExecutable.c_str(), "w"); std::fclose(file); }
    for (const auto& program : {std::filesystem::path("/nonexistent/program"), notExecutable}) {
        Process process;
        EXPECT_FALSE(process.Start(program, {}, ProcessOutput::Pipe)) << program;
        EXPECT_FALSE(process.Started());
    }
}

TEST(Process, TerminateEndsTheWholeGroup)
{
    Process process;
    // The shell starts a child of its own that also holds the output open.
    ASSERT_TRUE(process.Start("/bin/sh", {"-c", "sleep 100 & echo started; wait"}, ProcessOutput::Pipe));
    char chunk[16];
    ASSERT_GT(process.Read(chunk, sizeof chunk, 10000), 0);
    EXPECT_EQ(process.Wait(20), WaitResult::Timeout);
    process.Terminate();
    EXPECT_EQ(process.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(process.ExitCode(), -1);
    EXPECT_EQ(ReadAll(process), ""); // every writer, the grandchild too, is gone
}

TEST(Process, JobTerminateEndsEveryProcessOfTheJob)
{
    platform::Job job;
    Process first, second, outside;
    ASSERT_TRUE(first.Start("/bin/sleep", {"100"}, ProcessOutput::Discard, &job));
    ASSERT_TRUE(second.Start("/bin/sleep", {"100"}, ProcessOutput::Discard, &job));
    ASSERT_TRUE(outside.Start("/bin/sleep", {"100"}, ProcessOutput::Discard));
    job.Terminate();
    EXPECT_EQ(first.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(second.Wait(-1), WaitResult::Signaled);
    EXPECT_TRUE(outside.Running());
}

TEST(Process, AChildEndsWithTheThreadThatStartedIt)
{
    Process process;
    std::thread starter([&] { ASSERT_TRUE(process.Start("/bin/sleep", {"100"}, ProcessOutput::Discard)); });
    starter.join();
    EXPECT_EQ(process.Wait(-1), WaitResult::Signaled);
    EXPECT_EQ(process.ExitCode(), -1);
}

mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(PrivateFile, IsCreatedOwnerOnlyInAnOwnerOnlyFolderAndAppendedTo)
{
    testsupport::TempDir dir;
    const auto folder = dir / "private";
    platform::PrivateFile file;
    ASSERT_TRUE(file.Create(folder, ".txt"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(file.path()), 0600u);
    EXPECT_EQ(file.path().extension(), ".txt");
    ASSERT_TRUE(file.Append("-ver\n"));
    ASSERT_TRUE(file.Append("-execute\n"));
    std::string content(64, '\0');
    std::FILE* read = std::fopen(file.path().c_str(), "rb");
    content.resize(std::fread(content.data(), 1, content.size(), read));
    std::fclose(read);
    EXPECT_EQ(content, "-ver\n-execute\n");
    const auto path = file.path();
    file.Remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(file.Append("x"));
}

TEST(PrivateFile, AnOpenFolderOfTheUserIsNarrowedAndALinkIsRefused)
{
    testsupport::TempDir dir;
    const auto open = dir / "open";
    std::filesystem::create_directory(open);
    chmod(open.c_str(), 0777);
    EXPECT_TRUE(platform::MakePrivateFolder(open));
    EXPECT_EQ(ModeOf(open), 0700u);

    const auto link = dir / "link";
    std::filesystem::create_directory_symlink(open, link);
    platform::PrivateFile file;
    EXPECT_FALSE(file.Create(link, ".txt"));
    EXPECT_FALSE(platform::MakePrivateFolder(dir / "missing" / "deeper"));
}

// A pid no process has now: that of a child that ended and was reaped.
pid_t EndedPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(PrivateFile, FilesOfEndedProcessesGoAndEveryOtherFileStays)
{
    testsupport::TempDir dir;
    const auto folder = dir / "run";
    platform::PrivateFile own;
    ASSERT_TRUE(own.CreateForProcess(folder, "exiftool-args", ".txt"));
    const std::string name = own.path().filename().string();
    const std::string self = std::to_string(getpid());
    ASSERT_TRUE(name.starts_with("exiftool-args-" + self + "-")) << name;
    const std::string start = name.substr(std::string("exiftool-args-" + self + "-").size(),
                                          name.find('-', std::string("exiftool-args-" + self + "-").size()) -
                                              std::string("exiftool-args-" + self + "-").size());
    const std::string dead = std::to_string(EndedPid());

    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"exiftool-args-" + dead + "-" + start + "-17.txt", true},  // its process ended
        {"exiftool-args-" + self + "-1" + start + "-17.txt", true}, // the pid now has another process
        {"exiftool-args-" + dead + "-1.txt", false},                // not a name of ours
        {"exiftool-args-" + dead + "-1-x.txt", false},
        {"exiftool-args-" + dead + "-1-1.txt.old", false},
        {"other-" + dead + "-1-1.txt", false},
        {"123456.txt", false},
    };
    for (const Case& c : cases)
        std::ofstream(folder / c.name) << "/photos/a.jpg\n";
    // A folder and a link named like a file of an ended process are not files of ours.
    const std::string stale = "exiftool-args-" + dead + "-" + start + "-";
    std::filesystem::create_directory(folder / (stale + "1.txt"));
    std::filesystem::create_symlink(dir / "elsewhere", folder / (stale + "2.txt"));

    EXPECT_EQ(platform::RemoveFilesOfEndedProcesses(folder, "exiftool-args", ".txt"), 2);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(own.path())) << "this process still runs";
    EXPECT_TRUE(std::filesystem::is_directory(folder / (stale + "1.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / (stale + "2.txt")));
}

} // namespace
