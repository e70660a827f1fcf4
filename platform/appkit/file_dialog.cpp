#include "platform/appkit/file_dialog.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog_internal.h"
#include "platform/appkit/message_loop.h"
#include "platform/process/process.h"
#include "platform/shell/folders.h"
#include "platform/system/code_pages.h"
#include "platform/system/debug_output.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace platform::appkit {

namespace {

namespace fs = std::filesystem;

// Between the names of a multiple choice. File names may hold any byte but "/" and NUL, and
// NUL cannot be passed in an argument; these control characters do not occur in names people
// give files, and zenity prints the separator as it is given.
constexpr const char* kZenitySeparator = "\x1e\x1f\x1e";

// Above the typed path when zenity could not name the choice, one line each.
constexpr const char* kUnnamedNote = "The desktop's file dialog could not name what you chose: a name\n"
                                     "in its path is not UTF-8 text. Type a name for the folder below,\n"
                                     "or the full path of another place.";
// Above the typed path that comes instead of zenity, which is given its start as UTF-8 text only.
constexpr const char* kFolderNotUtf8Note = "The desktop's file dialog cannot show this folder: its name is not\n"
                                           "UTF-8 text. Type the file's name here; the folder is kept as it is.";
constexpr const char* kChosenFolderNotUtf8Note = "The desktop's file dialog cannot show this folder: its name is not\n"
                                                 "UTF-8 text. OK takes the folder as it is; or type another's path.";
constexpr const char* kNameNotUtf8Note = "The desktop's file dialog cannot show the proposed name: it is not\n"
                                         "UTF-8 text. OK saves under it as it is; or type another name.";

// What zenity shows for a name it has no UTF-8 form of: U+FFFD for the bytes, and this after it.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kInvalidEncoding = " (invalid encoding)";

struct TestAnswers {
    std::mutex mutex;
    bool filePending = false;
    std::optional<std::vector<std::string>> file;
    bool folderPending = false;
    std::optional<std::string> folder;
    std::optional<FileDialogRequest> last;
};

TestAnswers& Answers()
{
    static auto* answers = new TestAnswers; // lives until the process ends
    return *answers;
}

// The zenity program on PATH, or empty.
fs::path FindZenity()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    const std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') // a relative PATH entry would depend on the current folder
            continue;
        const fs::path candidate = fs::path(folder) / "zenity";
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// zenity's filter form "NAME | PATTERN PATTERN": "|" ends the name, spaces part the patterns.
// Its patterns match letter case as written, so each comes in capitals too (IMG_0001.JPG).
std::string ZenityFilter(const FileFilter& filter)
{
    std::string name = filter.name;
    for (char& c : name)
        if (c == '|')
            c = '/';
    std::string text = name + " |";
    for (const std::string& pattern : filter.patterns) {
        if (pattern.empty() || pattern.find(' ') != std::string::npos)
            continue;
        text += " " + pattern;
        if (const std::string upper = UpperAscii(pattern); upper != pattern)
            text += " " + upper;
    }
    return text;
}

bool IsUtf8(const std::string& text) { return RepairUtf8(text) == text; }

// An absolute path with no part that zenity made up for a name it could not show.
bool NamesAPlace(const std::string& name)
{
    if (name.empty() || name.front() != '/' || name.find(kReplacementCharacter) != std::string::npos)
        return false;
    for (std::size_t start = 0; start < name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (std::string_view(name).substr(start, end - start).ends_with(kInvalidEncoding))
            return false;
        start = end + 1;
    }
    return true;
}

// Why zenity cannot be given the request's start (its folder or proposed name is not UTF-8
// text), as the typed-path dialog's note; null when it can.
const char* WhyZenityCannotStart(const FileDialogRequest& request)
{
    if (!IsUtf8(request.initialFolder.string()))
        return request.kind == FileDialogKind::Folder ? kChosenFolderNotUtf8Note : kFolderNotUtf8Note;
    if (!IsUtf8(request.fileName))
        return kNameNotUtf8Note;
    return nullptr;
}

} // namespace

std::vector<std::string> ZenityArguments(const FileDialogRequest& request)
{
    // Every value travels in the option's own argument ("--filename=..."), so a value that
    // starts with a dash is never read as an option.
    std::vector<std::string> arguments = {"--file-selection"};
    switch (request.kind) {
    case FileDialogKind::Open: break;
    case FileDialogKind::OpenMultiple: arguments.push_back("--multiple"); break;
    case FileDialogKind::Save:
        arguments.push_back("--save");
        if (request.flags & OFN_OVERWRITEPROMPT)
            arguments.push_back("--confirm-overwrite");
        break;
    case FileDialogKind::Folder: arguments.push_back("--directory"); break;
    }
    // A trailing "/" opens the folder; a name after it is proposed (saving).
    if (!request.initialFolder.empty() || !request.fileName.empty()) {
        std::string start = request.initialFolder.empty() ? std::string() : request.initialFolder.string();
        if (!start.empty() && start.back() != '/')
            start += '/';
        arguments.push_back("--filename=" + start + request.fileName);
    }
    if (request.kind != FileDialogKind::Folder)
        for (const FileFilter& filter : request.filters)
            arguments.push_back("--file-filter=" + ZenityFilter(filter));
    arguments.push_back(std::string("--separator=") + kZenitySeparator);
    if (!request.title.empty())
        arguments.push_back("--title=" + request.title);
    return arguments;
}

ZenityAnswer ParseZenityOutput(std::string output)
{
    // zenity ends its answer with one line feed; any other line feed belongs to a name.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    ZenityAnswer answer;
    if (output.empty())
        return answer;
    const std::string separator = kZenitySeparator;
    for (std::size_t start = 0;;) {
        const std::size_t end = output.find(separator, start);
        std::string name = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (NamesAPlace(name))
            answer.paths.push_back(std::move(name));
        else if (!name.empty())
            answer.unnamed = true;
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    if (answer.unnamed) {
        if (!answer.paths.empty())
            answer.folder = fs::path(answer.paths.front()).parent_path().string();
        answer.paths.clear();
    }
    return answer;
}

namespace {

// Disables the owner for the life of a dialog, and enables it again after when it was enabled.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) : owner_(owner && IsWindow(owner) && IsWindowEnabled(owner) ? owner : 0)
    {
        if (owner_)
            EnableWindow(owner_, false);
    }
    ~OwnerDisabled()
    {
        if (owner_ && IsWindow(owner_))
            EnableWindow(owner_, true);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND owner_;
};

// How long zenity has to end when asked to, before it is killed.
constexpr std::int64_t kZenityGraceMilliseconds = 200;

// Runs zenity and collects its answer while the thread's windows keep being served. Nothing
// when it was cancelled (exit code 1) or failed, or when the session ends meanwhile; our own
// dialog when it could not be started.
std::optional<std::vector<std::string>> RunZenity(const fs::path& zenity, const FileDialogRequest& request)
{
    Process process;
    if (!process.Start(zenity, ZenityArguments(request), ProcessOutput::PipeStandardOutput)) {
        WriteDebugOutput("[FileDialog] zenity could not be started\r\n");
        return RunTypedPathDialog(request);
    }
    std::string output;
    char buffer[4096];
    // The session's end (the display gone, the main window destroyed, a signal) ends the
    // dialog at once, unanswered, so that the program's own end runs.
    const auto ending = [&process] {
        if (!SessionEnding())
            return false;
        WriteDebugOutput("[FileDialog] the session ends: zenity is ended\r\n");
        process.End(kZenityGraceMilliseconds);
        return true;
    };
    for (;;) {
        PumpPendingMessages();
        if (ending())
            return std::nullopt;
        const std::int64_t got = process.Read(buffer, sizeof buffer, 25);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got != Process::kReadTimedOut)
            break; // the output ended (or failed): zenity is done with it
    }
    do {
        PumpPendingMessages();
        if (ending())
            return std::nullopt;
    } while (process.Wait(25) != WaitResult::Signaled);
    if (process.ExitCode() != 0) {
        if (process.ExitCode() != 1)
            WriteDebugOutput("[FileDialog] zenity ended with " + std::to_string(process.ExitCode()) + "\r\n");
        return std::nullopt;
    }
    ZenityAnswer answer = ParseZenityOutput(std::move(output));
    if (answer.unnamed) {
        // What was chosen has no name we could use: our own dialog takes the choice instead,
        // in the folder it was made in when that is known, and never elsewhere.
        WriteDebugOutput("[FileDialog] zenity gave no usable name\r\n");
        FileDialogRequest typed = request;
        if (!answer.folder.empty())
            typed.initialFolder = answer.folder;
        return RunTypedPathDialog(typed, kUnnamedNote);
    }
    std::vector<std::string> paths = std::move(answer.paths);
    if (paths.empty())
        return std::nullopt;
    if (request.kind != FileDialogKind::OpenMultiple)
        paths.resize(1);
    return paths;
}

// zenity's save answer with the filters' extension. zenity asked about replacing the name as
// typed; when the extension makes it an existing file, the dialog comes again proposing the
// whole name, so that replacing it is asked about. The same bare name twice is a cancel:
// nothing is ever replaced without the question.
std::optional<std::vector<std::string>> RunZenitySave(const fs::path& zenity, FileDialogRequest request)
{
    std::string previous;
    for (;;) {
        std::optional<std::vector<std::string>> chosen = RunZenity(zenity, request);
        if (!chosen || chosen->empty())
            return chosen;
        const std::string typed = chosen->front();
        const std::string named = WithFilterExtension(typed, request.filters);
        std::error_code error;
        if (named == typed || !(request.flags & OFN_OVERWRITEPROMPT) || !fs::exists(named, error))
            return std::vector<std::string>{named};
        if (typed == previous)
            return std::nullopt;
        previous = typed;
        const fs::path whole(named);
        request.initialFolder = whole.parent_path();
        request.fileName = whole.filename().string();
    }
}

std::optional<std::vector<std::string>> Show(FileDialogRequest request)
{
    if (!request.owner) {
        CWnd* main = AfxGetMainWnd();
        request.owner = main ? main->GetSafeHwnd() : 0;
    }
    const bool save = request.kind == FileDialogKind::Save;
    if (save) {
        // A bare name would be saved wherever the process happens to run.
        if (request.initialFolder.empty())
            request.initialFolder = GetUserFolder(UserFolder::Home);
        if (!request.fileName.empty())
            request.fileName = WithFilterExtension(request.fileName, request.filters);
    }
    {
        TestAnswers& answers = Answers();
        std::lock_guard<std::mutex> hold(answers.mutex);
        answers.last = request;
        if (request.kind == FileDialogKind::Folder && answers.folderPending) {
            answers.folderPending = false;
            if (!answers.folder)
                return std::nullopt;
            return std::vector<std::string>{*std::exchange(answers.folder, std::nullopt)};
        }
        if (request.kind != FileDialogKind::Folder && answers.filePending) {
            answers.filePending = false;
            std::optional<std::vector<std::string>> answer = std::exchange(answers.file, std::nullopt);
            if (save && answer && !answer->empty())
                answer->front() = WithFilterExtension(answer->front(), request.filters);
            return answer;
        }
    }

    OwnerDisabled disabled(request.owner);
    if (const fs::path zenity = FindZenity(); !zenity.empty()) {
        // zenity would open elsewhere (the folder above, say) with the name selected: ours
        // opens in the folder itself, its bytes kept.
        if (const char* why = WhyZenityCannotStart(request))
            return RunTypedPathDialog(request, why);
        return save ? RunZenitySave(zenity, request) : RunZenity(zenity, request);
    }
    return RunTypedPathDialog(request);
}

} // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < filter.size();) {
        std::size_t end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        const std::string& patterns = parts[i + 1];
        for (std::size_t start = 0; start < patterns.size();) {
            std::size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            if (end > start)
                entry.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

std::string WithFilterExtension(const std::string& path, const std::vector<FileFilter>& filters)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : UpperAscii(name.substr(dot));
    std::string first;
    for (const FileFilter& filter : filters) {
        for (const std::string& pattern : filter.patterns) {
            if (pattern == "*" || pattern == "*.*")
                return path;
            const bool plain = pattern.size() >= 3 && pattern.compare(0, 2, "*.") == 0 &&
                               pattern.find_first_of("*?", 2) == std::string::npos;
            if (!plain)
                continue;
            if (!extension.empty() && UpperAscii(pattern.substr(1)) == extension)
                return path;
            if (first.empty())
                first = pattern.substr(1);
        }
    }
    if (name.empty() || first.empty())
        return path;
    return path + first;
}

std::optional<std::vector<std::string>> ShowFileDialog(const FileDialogRequest& request) { return Show(request); }

std::optional<std::string> ShowFolderDialog(HWND owner, const std::filesystem::path& initialFolder,
                                            const std::string& title)
{
    FileDialogRequest request;
    request.title = title;
    request.kind = FileDialogKind::Folder;
    request.owner = owner;
    request.initialFolder = initialFolder;
    auto chosen = Show(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    return chosen->front();
}

CFileDialog::CFileDialog(bool openFileDialog, const std::string& /*defaultExtension*/, const std::string& fileName,
                         UINT flags, const std::string& filter, CWnd* parent)
    : flags(flags), open_(openFileDialog), fileName_(fileName), filter_(filter), parent_(parent)
{
}

bool CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.kind = !open_                           ? FileDialogKind::Save
                   : (flags & OFN_ALLOWMULTISELECT) ? FileDialogKind::OpenMultiple
                                                    : FileDialogKind::Open;
    request.owner = parent_ ? parent_->GetSafeHwnd() : 0;
    request.filters = ParseFileFilter(filter_);
    request.initialFolder = initialFolder_;
    request.fileName = fileName_;
    request.title = title;
    request.flags = flags;
    chosen_.clear();
    auto chosen = Show(request);
    if (!chosen || chosen->empty())
        return false;
    chosen_ = std::move(*chosen);
    return true;
}

void SetFileDialogAnswerForTesting(std::optional<std::vector<std::string>> answer)
{
    TestAnswers& answers = Answers();
    std::lock_guard<std::mutex> hold(answers.mutex);
    answers.filePending = true;
    answers.file = std::move(answer);
}

void SetFolderDialogAnswerForTesting(std::optional<std::string> answer)
{
    TestAnswers& answers = Answers();
    std::lock_guard<std::mutex> hold(answers.mutex);
    answers.folderPending = true;
    answers.folder = std::move(answer);
}

void ClearDialogAnswersForTesting()
{
    TestAnswers& answers = Answers();
    std::lock_guard<std::mutex> hold(answers.mutex);
    answers.filePending = answers.folderPending = false;
    answers.file.reset();
    answers.folder.reset();
    answers.last.reset();
}

std::optional<FileDialogRequest> LastFileDialogRequestForTesting()
{
    TestAnswers& answers = Answers();
    std::lock_guard<std::mutex> hold(answers.mutex);
    return answers.last;
}

} // namespace platform::appkit
