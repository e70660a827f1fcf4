// The other process of the two-process tests (AppRun::RunInOtherProcess starts this program
// again with only this test and the role in its environment): a second start of the program,
// a raw hand-over message, or a cancel posted by a stranger. Without a role it does nothing.
#include <cstdlib>
#include <sstream>

#include "app_run_fixture.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/shared_block.h"
#include "platform/system/code_pages.h"

namespace {

using namespace apprun;

std::vector<std::string> Arguments()
{
    std::vector<std::string> out;
    std::stringstream in(std::getenv("MORVANE_CHILD_ARGS") ? std::getenv("MORVANE_CHILD_ARGS") : "");
    for (std::string item; std::getline(in, item, '\x1f');)
        out.push_back(item);
    return out;
}

std::string SecondStart(const fs::path& base, const std::string& folder, const std::string& commandLine)
{
    if (!platform::UseHeadlessBackend())
        return "no backend";
    platform::SetMonitors({});
    platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, base / "profile");
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<RecordingMainWindow>(); });
    fs::current_path(folder);
    auto second = std::make_unique<TestApp>();
    second->SetProgramFolder(base / "program");
    second->m_lpCmdLine = commandLine;
    const bool ran = second->InitInstance();
    const std::string answer = ran ? "ran" : second->messages.empty() ? "quiet" : second->messages[0];
    second->ExitInstance();
    return answer;
}

// Hands over a path in a block whose message claims `extra` bytes more than the block holds.
std::string RawSend(const std::string& window, std::int64_t extra)
{
    const std::u16string line = platform::Utf8ToUtf16("/photos/x.jpg");
    platform::SharedBlock block;
    const int index = block.CreateNumbered(window, 2 * line.size() + 4);
    if (!index)
        return "no block";
    block.data()[0] = 'x';
    platform::WriteUtf16Text(block.data() + 2, line);
    const auto answer = platform::SendEndpointMessage(
        window, {WM_USER + 2, index, static_cast<std::int64_t>(block.size()) + extra});
    return answer ? std::string(1, static_cast<char>(block.data()[0])) : std::string("no answer");
}

TEST(OtherProcess, RunsTheRoleItIsGiven)
{
    const char* role = std::getenv("MORVANE_CHILD_ROLE");
    const char* answerPath = std::getenv("MORVANE_CHILD_ANSWER");
    const char* base = std::getenv("MORVANE_CHILD_DIR");
    if (!role || !answerPath || !base)
        return; // a run of its own: nothing to do
    const std::vector<std::string> args = Arguments();
    std::string answer = "unknown role";
    const std::string name = role;
    if (name == "second-start" && args.size() >= 1)
        answer = SecondStart(base, args[0], args.size() >= 2 ? args[1] : std::string());
    else if (name == "raw-send" && args.size() == 2)
        answer = RawSend(args[0], std::stoll(args[1]));
    else if (name == "post-cancel" && args.size() == 1)
        answer = platform::PostEndpointMessage(args[0], {WM_USER + 4, 0, 0}) ? "posted" : "no";
    std::ofstream(answerPath, std::ios::binary) << answer;
}

} // namespace
