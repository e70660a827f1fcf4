#include "imagefile/exiftool_driver.h"

#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/diagnostics.h"
#include "imagefile/exiftool_protocol.h"
#include "platform/system/clock.h"

namespace ImageFile {

const char* const kExifToolFailed = "{FAILED}";
const char* const kExifToolTimeout = "{TIMEOUT}";
const char* const kExifToolQuit = "{QUIT}";

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<ExifTool> g_instance;
ExifToolSettings g_settings;

constexpr std::string_view kStartBlock = "-ver\n-execute\n";
// The argument files' names: "exiftool-args-<pid>-<start>-<n>.txt".
constexpr std::string_view kArgumentFileStem = "exiftool-args";
constexpr std::string_view kArgumentFileSuffix = ".txt";
constexpr std::string_view kStartMarker = "{ready}";
constexpr std::size_t kOutputChunk = 4096;
constexpr std::size_t kOutputReserve = 1u << 20;

bool EndsWithStartMarker(const std::string& text)
{
    return text.ends_with("{ready}\n") || text.ends_with("{ready}\r\n");
}

bool StartsWithError(const std::string& text)
{
    static constexpr std::string_view error = "error:";
    if (text.size() < error.size())
        return false;
    for (std::size_t i = 0; i < error.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != error[i])
            return false;
    return true;
}

// One request's argument block: UTF-8 file names, then each argument on its own line. False
// for a missing argument or one the block cannot carry.
bool RequestBlock(int count, const char* const* arguments, std::string& block)
{
    block = "-charset\nfilename=UTF8\n";
    for (int i = 0; i < count; ++i)
        if (arguments[i] == nullptr || !AppendExifToolArgument(block, arguments[i]))
            return false;
    return true;
}

} // namespace

// ---- the process-wide driver ----

void ExifTool::Configure(const ExifToolSettings& settings)
{
    std::lock_guard<std::mutex> hold(g_instanceMutex);
    g_settings = settings;
}

bool ExifTool::Start()
{
    std::shared_ptr<ExifTool> tool;
    {
        std::lock_guard<std::mutex> hold(g_instanceMutex);
        if (g_instance)
            return true;
        tool.reset(new ExifTool(g_settings));
        if (!tool->initialize())
            return false;
        g_instance = tool;
    }
    tool->startPreload();
    return true;
}

std::shared_ptr<ExifTool> ExifTool::Instance()
{
    std::lock_guard<std::mutex> hold(g_instanceMutex);
    return g_instance;
}

void ExifTool::Release()
{
    std::shared_ptr<ExifTool> tool;
    {
        std::lock_guard<std::mutex> hold(g_instanceMutex);
        tool.swap(g_instance);
    }
    // Destroyed here, outside the lock, unless a caller still holds it.
}

ExifTool::ExifTool(const ExifToolSettings& settings_) : settings(settings_) {}

bool ExifTool::initialize()
{
    // The tool must be there and runnable; without it the program goes on without tool data.
    std::error_code error;
    if (settings.toolPath.empty() || !std::filesystem::is_regular_file(settings.toolPath, error) ||
        access(settings.toolPath.c_str(), X_OK) != 0)
        return false;
    command = std::filesystem::absolute(settings.toolPath, error);
    if (error) {
        command.clear();
        return false;
    }
    argumentFolder = settings.argumentFolder.empty() ? platform::UserRuntimeFolder() : settings.argumentFolder;
    if (!platform::MakePrivateFolder(argumentFolder))
        return false;
    // Argument files hold photo paths: those of drivers whose process ended without removing
    // them (killed, say) go now.
    platform::RemoveFilesOfEndedProcesses(argumentFolder, kArgumentFileStem, kArgumentFileSuffix);
    job = std::make_shared<platform::Job>();
    output.data.reserve(kOutputReserve);
    if (!monitorThread.Start(nullptr, GS_THREAD::THREAD_PRIORITY_BELOW_NORMAL))
        return false;
    monitorThread.go.set();
    return true;
}

void ExifTool::startPreload()
{
    preloadEnded = std::make_shared<platform::Event>();
    auto* preload = new ETPreloadThread(command, settings.preloadWait, job, preloadEnded);
    if (!preload->Start(nullptr, GS_THREAD::THREAD_PRIORITY_LOWEST)) {
        delete preload;
        preloadEnded->Set();
        return;
    }
    preload->go.set(); // from here on the thread owns itself
}

ExifTool::~ExifTool()
{
    if (monitorThread.isRunning()) {
        {
            life_lock hold(requests.lock);
            requests.text = kExifToolQuit;
            requests.number = 0;
            requests.signal.set();
        }
        // A request in flight ends at once rather than waiting for the tool.
        job->Terminate();
        monitorThread.stopAndWait();
    }
    stopToolThread();
    if (job)
        job->Terminate();
    if (preloadEnded)
        preloadEnded->Wait(-1);
}

// ---- callers ----

bool ExifTool::execute(int count, const char* const* arguments, std::string& answer)
{
    life_lock serial(executeLock);
    CFunctionTimeCost cost("ImageFile::ExifTool::execute");
    {
        life_lock hold(results.lock);
        results.text.clear();
        results.number = 0;
        results.signal.reset();
    }
    if (command.empty() || !monitorThread.isRunning() || count <= 0 || arguments == nullptr)
        return false;

    std::string block;
    if (!RequestBlock(count, arguments, block))
        return false;

    if (++requestNumber == 0)
        requestNumber = 1; // 0 marks keep-alive exchanges and empty results
    const std::uint32_t number = requestNumber;
    {
        life_lock hold(requests.lock);
        requests.text = std::move(block);
        requests.number = number;
        requests.signal.set();
    }

    const std::int64_t deadline = platform::MonotonicMilliseconds() + settings.answerWait;
    for (;;) {
        const std::int64_t left = deadline - platform::MonotonicMilliseconds();
        if (left <= 0 || results.signal.wait(static_cast<std::int32_t>(left)) != 0)
            break;
        life_lock hold(results.lock);
        if (results.number != number) {
            // The late answer of a caller who stopped waiting: never ours.
            results.text.clear();
            results.signal.reset();
            continue;
        }
        const bool ok = results.text != kExifToolFailed && results.text != kExifToolTimeout;
        if (ok)
            answer = std::move(results.text);
        results.text.clear();
        results.number = 0;
        results.signal.reset();
        return ok;
    }
    // Given up: a request the monitor has not taken yet is withdrawn, so it never runs.
    life_lock hold(requests.lock);
    if (requests.number == number) {
        requests.text.clear();
        requests.number = 0;
        requests.signal.reset();
    }
    return false;
}

bool ExifTool::startTool(int count, const char* const* arguments)
{
    if (command.empty() || !monitorThread.isRunning() || count <= 0 || arguments == nullptr)
        return false;
    std::string block;
    if (!RequestBlock(count, arguments, block))
        return false;
    // Un-numbered, as a keep-alive exchange is: its answer reaches no caller.
    life_lock hold(requests.lock);
    if (!requests.text.empty())
        return false;
    requests.text = std::move(block);
    requests.number = 0;
    requests.signal.set();
    return true;
}

// ---- monitor thread ----

std::uint32_t ETMonitorThread::run(void*)
{
    owner.monitorRoutine();
    return 0;
}

void ExifTool::monitorRoutine()
{
    for (;;) {
        std::string block;
        std::uint32_t number = 0;
        if (requests.signal.wait(settings.keepAliveAfter) == 1) {
            block = "-ver\n"; // keep-alive: restarts a tool that has ended meanwhile
        } else {
            life_lock hold(requests.lock);
            block.swap(requests.text);
            number = requests.number;
            requests.number = 0;
            requests.signal.reset();
            if (block.empty())
                continue;
        }
        if (block == kExifToolQuit)
            break;
        std::string result;
        try {
            result = exchange(std::move(block), number);
        } catch (...) {
            result = kExifToolFailed;
        }
        if (number != 0)
            postResult(number, std::move(result));
    }
    stopToolThread();
}

std::string ExifTool::exchange(std::string block, std::uint32_t number)
{
    std::string marker = "{ready}";
    if (number != 0) {
        block += "-execute" + std::to_string(number) + "\n";
        marker = "{ready" + std::to_string(number) + "}";
    } else {
        block += "-execute\n";
    }
    if (!prepareToolThread())
        return kExifToolFailed;
    {
        life_lock hold(output.lock);
        output.data.clear(); // nothing before the request belongs to its answer
        output.signal.reset();
    }
    if (!argumentFile.Append(block)) {
        stopToolThread(); // a partly written block must not run together with the next one
        return kExifToolFailed;
    }
    toolThread->wakeTool();

    std::string answer;
    for (;;) {
        if (output.signal.wait(settings.silenceLimit) != 0) {
            stopToolThread();
            return kExifToolTimeout;
        }
        life_lock hold(output.lock);
        output.signal.reset();
        if (TakeExifToolAnswer(output.data, marker, answer))
            break;
        if (!toolReady.get()) { // the tool ended without answering
            stopToolThread();
            return kExifToolFailed;
        }
    }
    if (StartsWithError(answer))
        return kExifToolFailed;
    return answer;
}

void ExifTool::postResult(std::uint32_t number, std::string text)
{
    life_lock hold(results.lock);
    results.text = std::move(text);
    results.number = number;
    results.signal.set();
}

bool ExifTool::prepareToolThread()
{
    if (toolThread && !toolThread->isRunning())
        stopToolThread();
    if (!toolThread) {
        CFunctionTimeCost cost("ImageFile::ExifTool::prepareToolThread");
        if (!argumentFile.CreateForProcess(argumentFolder, kArgumentFileStem, kArgumentFileSuffix) ||
            !argumentFile.Append(kStartBlock)) {
            argumentFile.Remove();
            return false;
        }
        {
            life_lock hold(output.lock);
            output.data.clear();
        }
        auto thread = std::make_unique<ETToolThread>(*this, argumentFile.path());
        if (!thread->Start(nullptr, GS_THREAD::THREAD_PRIORITY_BELOW_NORMAL)) {
            argumentFile.Remove();
            return false;
        }
        thread->go.set();
        toolThread = std::move(thread);
    }
    const std::int64_t start = platform::MonotonicMilliseconds();
    for (;;) {
        if (toolReady.get())
            return true;
        if (!toolThread->isRunning() || platform::MonotonicMilliseconds() - start > settings.readyWait) {
            stopToolThread();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ExifTool::stopToolThread()
{
    if (!toolThread)
        return;
    job->Terminate();
    toolThread->stopAndWait();
    toolThread.reset();
    toolReady = false;
    argumentFile.Remove();
}

// ---- tool thread ----

ETToolThread::~ETToolThread() { stopAndWait(); }

std::uint32_t ETToolThread::run(void*)
{
    const std::vector<std::string> arguments = {"-stay_open", "1", "-charset", "filename=UTF8", "-@", argumentFile.string()};
    if (process.Start(owner.command, arguments, platform::ProcessOutput::Pipe, owner.job.get())) {
        char chunk[kOutputChunk];
        for (;;) {
            const std::int64_t got = process.Read(chunk, sizeof chunk, 100);
            if (got == platform::Process::kReadTimedOut) {
                if (quit.wait(0) == 0)
                    break;
                continue;
            }
            if (got <= 0)
                break;
            owner.collectOutput(chunk, static_cast<std::size_t>(got));
        }
    }
    owner.toolEnded();
    process.Terminate();
    process.Wait(-1);
    process.CloseOutput();
    return 0;
}

void ExifTool::collectOutput(const char* chunk, std::size_t size)
{
    life_lock hold(output.lock);
    output.data.append(chunk, size);
    if (toolReady.get()) {
        output.signal.set();
    } else if (EndsWithStartMarker(output.data)) {
        toolReady = true; // the start-up answer itself is dropped
        output.data.clear();
    }
}

void ExifTool::toolEnded()
{
    life_lock hold(output.lock);
    toolReady = false;
    output.signal.set(); // a monitor waiting for an answer learns at once
}

// ---- preload thread ----

ETPreloadThread::ETPreloadThread(std::filesystem::path tool_, std::int32_t wait_, std::shared_ptr<platform::Job> job_,
                                 std::shared_ptr<platform::Event> ended_)
    : tool(std::move(tool_)), wait(wait_), job(std::move(job_)), ended(std::move(ended_))
{
    autoDelete = true;
}

std::uint32_t ETPreloadThread::run(void*)
{
    {
        CFunctionTimeCost cost("ImageFile::ETPreloadThread::routine");
        platform::Process process;
        if (process.Start(tool, {"-ver"}, platform::ProcessOutput::Discard, job.get()))
            process.Wait(wait);
    } // a run that outlasts the wait is ended with the process object
    ended->Set();
    return 0;
}

} // namespace ImageFile
