#include "platform/ipc/message_endpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/ipc/host_window.h"
#include "platform/ipc/shared_block.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;

class MessageEndpointTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    const std::string name = "MV Morvane_0000abcd_msgwnd_app";
};

TEST_F(MessageEndpointTest, PostedMessagesArriveInOrderWithTheSender)
{
    EXPECT_FALSE(platform::EndpointExists(name));
    EXPECT_FALSE(platform::PostEndpointMessage(name, {1028, 0, 0})) << "nobody takes it";

    platform::MessageEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create(name));
    EXPECT_TRUE(platform::EndpointExists(name));
    struct stat info {};
    ASSERT_EQ(stat((dir / "morvane" / "MV%20Morvane_0000abcd_msgwnd_app.socket").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    ASSERT_EQ(stat((dir / "morvane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    platform::MessageEndpoint twin;
    EXPECT_FALSE(twin.Create(name)) << "a live endpoint keeps its name";

    ASSERT_TRUE(platform::PostEndpointMessage(name, {1027, 1, 3}));
    ASSERT_TRUE(platform::PostEndpointMessage(name, {1026, -5, std::int64_t(1) << 40}));
    std::vector<platform::EndpointMessage> seen;
    const int handled = endpoint.DispatchPending([&](const platform::EndpointMessage& m, int pid) {
        EXPECT_EQ(pid, getpid());
        seen.push_back(m);
        return 0;
    });
    ASSERT_EQ(handled, 2);
    EXPECT_EQ(seen[0].message, 1027u);
    EXPECT_EQ(seen[0].lParam, 3);
    EXPECT_EQ(seen[1].wParam, -5);
    EXPECT_EQ(seen[1].lParam, std::int64_t(1) << 40);
    EXPECT_FALSE(endpoint.Receive().has_value());

    endpoint.Close();
    EXPECT_FALSE(platform::EndpointExists(name));
}

TEST_F(MessageEndpointTest, DamagedDatagramsAreDroppedAndAStaleNameIsReplaced)
{
    platform::MessageEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create(name));
    const std::string path = (dir / "morvane" / "MV%20Morvane_0000abcd_msgwnd_app.socket").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    for (const std::string& junk : {std::string("short"), std::string(24, 'x'), std::string(40, '\0')})
        sendto(raw, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(raw);
    ASSERT_TRUE(platform::PostEndpointMessage(name, {1028, 0, 0}));
    auto taken = endpoint.Receive();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->message().message, 1028u);
    EXPECT_FALSE(endpoint.Receive().has_value());

    // A process that ended without closing leaves its socket file; the next one takes the name.
    const int left = socket(AF_UNIX, SOCK_DGRAM, 0);
    endpoint.Close();
    ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(left);
    EXPECT_FALSE(platform::EndpointExists(name));
    platform::MessageEndpoint next;
    EXPECT_TRUE(next.Create(name));
    EXPECT_TRUE(platform::PostEndpointMessage(name, {1028, 0, 0}));
}

// The single-instance hand-over as two processes do it: the sender writes its block, sends
// the message and reads the status the receiver wrote before answering.
TEST_F(MessageEndpointTest, ASentMessageHoldsTheSenderUntilItIsAnswered)
{
    const std::string window = "msgwnd_MV Morvane_startup";
    const std::string blockBase = window + "_" + std::to_string(getpid());
    platform::MessageEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create(window));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SharedBlock block;
        const int index = block.CreateNumbered(blockBase, 12);
        if (index == 0)
            _exit(2);
        platform::WriteUtf16Text(block.data(), u"0a b");
        const auto answer = platform::SendEndpointMessage(window, {1026, index, 12});
        const bool accepted = answer && *answer == 7 && block.data()[0] == '1';
        block.Close(); // _exit runs no destructors, and the maker removes the name
        _exit(accepted ? 0 : 1);
    }
    auto incoming = endpoint.Receive(20s);
    ASSERT_TRUE(incoming.has_value());
    EXPECT_TRUE(incoming->WantsAnswer());
    EXPECT_EQ(incoming->senderPid(), child);
    EXPECT_EQ(incoming->message().message, 1026u);
    EXPECT_EQ(incoming->message().lParam, 12);
    {
        platform::SharedBlock block;
        ASSERT_TRUE(block.Open(blockBase + "_" + std::to_string(incoming->message().wParam),
                               platform::BlockAccess::ReadWrite));
        ASSERT_GE(block.size(), std::size_t(incoming->message().lParam));
        EXPECT_EQ(platform::ReadUtf16Text(block.data() + 2, block.size() - 2), u"a b");
        block.data()[0] = '1';
    }
    incoming->Answer(7);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(MessageEndpointTest, ASentMessageFailsWhenTheEndpointDropsIt)
{
    EXPECT_FALSE(platform::SendEndpointMessage(name, {1026, 1, 4}).has_value()) << "no endpoint";
    platform::MessageEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create(name));
    std::optional<std::int64_t> answer{42};
    std::thread sender([&] { answer = platform::SendEndpointMessage(name, {1026, 1, 4}); });
    pollfd waiting{endpoint.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 20000), 1);
    endpoint.Close();
    sender.join();
    EXPECT_FALSE(answer.has_value()) << "the sender does not wait for ever";
}

TEST_F(MessageEndpointTest, HostWindowsRegisteredByAProcessExistForTheUsersOtherProcesses)
{
    ScopedEnv noDisplay("DISPLAY", "");
    EXPECT_FALSE(platform::HostWindowExists(0));
    EXPECT_FALSE(platform::HostWindowExists(0x1a2b));
    ASSERT_TRUE(platform::RegisterHostWindow(0x1a2b));
    EXPECT_TRUE(platform::HostWindowExists(0x1a2b));
    EXPECT_FALSE(platform::HostWindowExists(0x1a2c));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(platform::HostWindowExists(0x1a2b) && !platform::HostWindowExists(0x1a2c) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    platform::UnregisterHostWindow(0x1a2b);
    EXPECT_FALSE(platform::HostWindowExists(0x1a2b));
}

} // namespace
