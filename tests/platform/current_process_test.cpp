#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/process/current_process.h"
#include "platform/process/process.h"
#include "tests/support/test_support.h"

namespace {

TEST(CurrentProcess, NamesItsIdItsStartNameAndTheFileOfItsCode)
{
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(platform::CurrentProcessFileName(), "test_platform");
    const auto module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&platform::CurrentProcessId));
    EXPECT_TRUE(module.is_absolute());
    EXPECT_EQ(module.filename(), "test_platform");
    EXPECT_TRUE(platform::ModuleOfAddress(nullptr).empty());
}

TEST(Process, AChildStartsInTheWorkingFolderGivenAndAFolderThatCannotBeEnteredFailsTheStart)
{
    testsupport::TempDir dir;
    platform::Process process;
    process.SetWorkingFolder(dir.path());
    ASSERT_TRUE(process.Start("/bin/pwd", {"-P"}, platform::ProcessOutput::Pipe));
    std::string text;
    char chunk[256];
    for (std::int64_t got; (got = process.Read(chunk, sizeof chunk, 10000)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    process.Wait(-1);
    EXPECT_EQ(text, std::filesystem::canonical(dir.path()).string() + "\n");

    platform::Process nowhere;
    nowhere.SetWorkingFolder(dir / "missing");
    EXPECT_FALSE(nowhere.Start("/bin/pwd", {}, platform::ProcessOutput::Discard));
    EXPECT_FALSE(nowhere.Started());
}

} // namespace
