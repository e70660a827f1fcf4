#include "uiframework/calvero_app.h"

#include <tinyxml.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "foundation/crash_handler.h"
#include "foundation/dictionary.h"
#include "foundation/files.h"
#include "foundation/tile_runner.h"
#include "foundation/xml_file.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/if_configs.h"
#include "imagefile/program_paths.h"
#include "imageprocess/library_startup.h"
#include "platform/appkit/edit.h"
#include "platform/appkit/message_loop.h"
#include "platform/ipc/endpoint_window.h"
#include "platform/ipc/named_mutex.h"
#include "platform/registry/user_profile.h"
#include "platform/shell/folders.h"
#include "platform/system/debug_output.h"
#include "platform/system/unfinished_write.h"
#include "platform/system/unfinished_write_recovery.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "uiframework/app_configs.h"
#include "uiframework/message_box.h"
#include "uiframework/ui_metrics.h"
#include "uiframework/ui_texts.h"

namespace CVCTRL {
namespace {

constexpr std::uint32_t kSse41 = 0x20;
constexpr platform::FileTime kFileTicksPerSecond = 10'000'000;
constexpr platform::FileTime kThirtyDays = 30ull * 86400ull * kFileTicksPerSecond;

std::atomic<CCalveroApp*> g_app{nullptr};

// The single-instance lock: the named lock the user's processes share. A lock that cannot be
// opened is never taken, so a start that cannot tell whether another runs does not run.
class NamedInstanceLock : public IInstanceLock {
public:
    explicit NamedInstanceLock(const std::string& name) { mutex_.Create(name, false); }
    bool Lock(int milliseconds) override { return mutex_.Lock(std::chrono::milliseconds(milliseconds)); }
    void Unlock() override { mutex_.Unlock(); }

private:
    platform::NamedMutex mutex_;
};

// The recent-file list in the user's profile of the company and product.
std::vector<std::string> LoadProfileRecentFiles(const std::string& company, const std::string& product)
{
    const platform::UserProfile profile(company, product);
    platform::RecentFileList list(CCalveroApp::kRecentFileCount);
    list.Read(profile);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < list.size(); ++i)
        files.push_back(list[i]);
    return files;
}

void SaveProfileRecentFiles(const std::string& company, const std::string& product,
                            const std::vector<std::string>& files)
{
    platform::UserProfile profile(company, product);
    platform::RecentFileList list(CCalveroApp::kRecentFileCount);
    // Oldest first, so that the newest ends up in front.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        list.Add(*it);
    if (!list.Write(profile))
        platform::WriteDebugOutput("[CCalveroApp] the recent-file list could not be saved\r\n");
}

struct Seams {
    std::mutex mutex;
    InstanceLockFactory lockFactory;
    RecentFileStore recentFiles;
    std::filesystem::path tempFolder;
};

Seams& TheSeams()
{
    static auto* seams = new Seams; // lives until the process ends
    return *seams;
}

// The notice program and its arguments, ready for the crash handler, which may only call
// async-signal-safe functions.
struct NoticeProgram {
    char path[4096] = {};
    std::atomic<bool> set{false};
};
NoticeProgram g_noticeProgram;

// Runs inside the signal handler of a crash, on the thread that crashed, which may hold any
// lock of the process (the allocator's, when the fault was in it). fork() would take those
// locks and run the fork handlers, and wait for ever on a lock this thread holds: _Fork makes
// the child without them. The child only lets the signals through again (the crash's own is
// blocked while its handler runs, and a blocked mask outlives exec) and becomes the notice
// program.
void StartExceptionNotice(const char* /*exceptionName*/, const char* /*dumpPath*/)
{
    if (!g_noticeProgram.set.load())
        return;
    const pid_t child = _Fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        char* const arguments[] = {g_noticeProgram.path, const_cast<char*>(CCalveroApp::kExceptionNoticeArgument),
                                   nullptr};
        execve(g_noticeProgram.path, arguments, environ);
        _exit(127);
    }
}

void NewHandler()
{
    CCalveroApp* app = GetCalveroApp();
    if (app && app->OnOutOfMemory(0))
        return; // memory was freed: the allocation is tried again
    throw std::bad_alloc();
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The dictionary defines the key when its text is not the key itself.
bool Defined(const char* key, std::string& text)
{
    const char* found = localization::GetDictionary().GetText(key);
    if (!found || std::strcmp(found, key) == 0)
        return false;
    text = found;
    return true;
}

void CreateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

bool MouseButtonHeld()
{
    for (UINT key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        if (platform::GetKeyState(key) & 0x8000)
            return true;
    return false;
}

} // namespace

void SetInstanceLockFactory(InstanceLockFactory factory)
{
    std::lock_guard<std::mutex> hold(TheSeams().mutex);
    TheSeams().lockFactory = std::move(factory);
}

void SetRecentFileStore(RecentFileStore store)
{
    std::lock_guard<std::mutex> hold(TheSeams().mutex);
    TheSeams().recentFiles = std::move(store);
}

std::filesystem::path GetProcessTempFolder()
{
    std::lock_guard<std::mutex> hold(TheSeams().mutex);
    return TheSeams().tempFolder;
}

platform::FileTime LocalFileTimeNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    const platform::FileTime utc = platform::FileTimeFromUnix(seconds.count(), nanoseconds.count());
    platform::FileTime local = utc;
    if (!platform::UtcToLocalFileTime(utc, local))
        local = utc;
    return local;
}

CCalveroApp* GetCalveroApp() { return g_app.load(); }

CCalveroApp::CCalveroApp(const std::string& company, const std::string& product, const std::string& edition,
                         const std::string& version, std::uint32_t versionNumber, const std::string& productId,
                         std::int32_t releaseYear)
    : m_companyName(company), m_productName(product), m_editionWord(edition), m_versionText(version),
      m_versionNumber(versionNumber), m_productId(productId), m_releaseYear(releaseYear)
{
    // Numbers are always read and written with a decimal point, whatever the user's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    m_fullProductTitle = Trim(m_productName + " - " + m_editionWord + " Edition");
    std::srand(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    SetAppName(m_productName);
    SetRegistryKey(m_companyName);
    // Filled with the product id, the version text and the page's target word; start-up may
    // add "&lang=" with the language, so the format ends in a query. Both addresses are on a
    // host that cannot exist until the settings name a real one.
    m_pageAddressFormat = "https://www.orvessa.invalid/%s/%s?page=%s";
    m_versionCheckAddressFormat = "https://update.orvessa.invalid/version?os=%s&product=%s";
    m_newVersionText = m_versionText;
    std::error_code error;
    m_startFolder = std::filesystem::current_path(error);
    m_now = LocalFileTimeNow();
    m_prevLaunch = m_now > kThirtyDays ? m_now - kThirtyDays : 0;
    SetCrashNotification(StartExceptionNotice);
    InstallCrashHandler(nullptr);
    std::set_new_handler(NewHandler);
    g_app.store(this);
}

CCalveroApp::~CCalveroApp()
{
    RemovePlacementHook();
    DestroyMessageWindow();
    WaitForVersionCheck();
    FreeAccelerators();
    if (m_instanceLock && m_lockHeld)
        m_instanceLock->Unlock();
    CCalveroApp* self = this;
    if (g_app.compare_exchange_strong(self, nullptr))
        std::set_new_handler(nullptr);
}

void CCalveroApp::SetExceptionNoticeProgram(const std::filesystem::path& program)
{
    g_noticeProgram.set.store(false);
    const std::string text = program.string();
    if (text.empty() || text.size() >= sizeof(g_noticeProgram.path))
        return;
    std::memcpy(g_noticeProgram.path, text.c_str(), text.size() + 1);
    g_noticeProgram.set.store(true);
}

bool CCalveroApp::DictionaryDefines(const char* key, std::string& text) { return Defined(key, text); }

HWND CCalveroApp::GetMainHwnd() const { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0; }

std::unique_ptr<IConfigs> CCalveroApp::CreateConfigs()
{
    auto configs = std::make_unique<AppConfigs>();
    configs->SetDefaults();
    return configs;
}

int CCalveroApp::ShowMessage(const std::string& text, UINT flags)
{
    const std::intptr_t answer = platform::SessionEnding() ? 0 : ShowMessageBox(text, flags, nullptr);
    if (answer > 0)
        return static_cast<int>(answer);
    // A box that could not be made answers as one closed without a choice.
    platform::WriteDebugOutput("[CCalveroApp] " + text + "\r\n");
    return (flags & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
}

// Start-up ---------------------------------------------------------------------------------

bool CCalveroApp::StartFramework()
{
    SetupFolders();
    std::string problem;
    if (!LoadLanguageTexts(problem)) {
        // Without its texts the program has nothing to say to the user but this.
        ShowMessage(problem, kMbIconHand);
        return false;
    }
    std::string text;
    if (Defined("IDS_LANGID", text))
        m_pageLanguage = "&lang=" + text;
    m_pageAddressFormat += m_pageLanguage;
    SetupTitle();
    m_configs = CreateConfigs();
    // The configuration is the "appConfigs" element: the file's root or a child of it. A file
    // without one leaves every default in force.
    if (m_configs && !m_configsPath.empty())
        if (XmlElementPtr root = LoadXmlRootElement(m_configsPath))
            if (const TiXmlElement* own = m_configs->FindOwnNode(root.get()))
                m_configs->Load(own);
    if (!InitLibraries())
        return false;
    if (Defined("IDS_LABEL_WIDTH", text))
        SetLabelWidthFromText(text);
    platform::appkit::SetProcessDpiAwareness();
    platform::appkit::AllowWindowMessage(0x0233);
    platform::appkit::AllowWindowMessage(0x0049);
    return true;
}

bool CCalveroApp::InitInstance()
{
    if (!CWinApp::InitInstance())
        return false;
    {
        std::lock_guard<std::mutex> hold(TheSeams().mutex);
        const auto& load = TheSeams().recentFiles.load;
        m_recentFiles = load ? load(m_companyName, m_productName) : LoadProfileRecentFiles(m_companyName, m_productName);
    }
    if (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.resize(kRecentFileCount);
    if (!StartFramework())
        return false;

    // One instance at a time. The temp and cache folders are emptied only once the lock is
    // held, so that a second start never deletes what the running instance spilled there.
    {
        std::lock_guard<std::mutex> hold(TheSeams().mutex);
        m_instanceLock = TheSeams().lockFactory ? TheSeams().lockFactory(m_productName) : nullptr;
    }
    if (!m_instanceLock)
        m_instanceLock = std::make_unique<NamedInstanceLock>(m_productName);
    if (!m_instanceLock->Lock(10)) {
        // Another instance runs: it opens what this start was asked to, when it can. This
        // start then did what it was asked and ends in order.
        if (HandOverToRunningInstance()) {
            m_exitCode = 0;
            return false;
        }
        const char* format = localization::GetDictionary().GetText("IDS_MSG_APP_AREADY_RUNNING");
        ShowMessage(localization::FormatText(format, {m_productName}), kMbIconInformation);
        return false;
    }
    m_lockHeld = 1;
    EmptyTempAndCache();
    // A save into a photo's own file that an ended run left part way is put right before any
    // photo is read, and told before the main window comes, whose first open would otherwise
    // run under the box.
    if (const std::string unfinished = GetUnfinishedWritesText(platform::FinishUnfinishedWrites());
        !unfinished.empty())
        ShowMessage(unfinished, kMbIconInformation);
    // A run from the filter plug-in has "|" in its command line and never needs the tool.
    if (m_librariesStarted && m_lpCmdLine.find('|') == std::string::npos)
        ImageFile::ExifTool::Start();

    ReadCommandLine(m_tokenList, m_fileList, CommandLine{m_lpCmdLine, m_arguments}, m_startFolder);
    SetupImageCaches();
    SetupColorProfiles();
    FreeAccelerators();
    LoadAccelerators();
    if (!m_accelerators.empty())
        m_acceleratorTable =
            platform::CreateAcceleratorTable(m_accelerators.data(), static_cast<int>(m_accelerators.size()));
    StartWorkThread();
    if (!CreateMainWindow()) {
        // A start that made no main window writes no settings at exit.
        m_settingsLoaded = 0;
        return false;
    }
    m_mainWindowCreated = 1;
    InstallPlacementHook();
    return FinishStart();
}

int CCalveroApp::ExitInstance()
{
    // The session ended from outside (the display went away, another program destroyed the
    // main window, a signal asked the process to end): the loops ended on its quit message,
    // and the program ends as on a close request, without questions, with a status that says
    // why.
    const bool sessionEnded = platform::SessionEnding();
    if (sessionEnded)
        CloseForLostDisplay();
    DestroyMessageWindow();
    RemovePlacementHook();
    if (m_settingsLoaded)
        SaveSettings();
    DestroyMainWindow();
    if (sessionEnded)
        m_exitCode = platform::SessionEndCode();
    StopWorkThread();
    FreeAccelerators();
    ReleaseImageCaches();
    if (m_mainWindowCreated)
        EmptyTempAndCache();
    ReleaseLibraries();
    // A start that never held the lock keeps its hands off the list: the running instance may
    // have added to it since this one read it.
    if (m_lockHeld)
        SaveRecentFiles();
    if (m_instanceLock && m_lockHeld)
        m_instanceLock->Unlock();
    m_lockHeld = 0;
    WaitForVersionCheck();
    CWinApp::ExitInstance();
    return m_exitCode;
}

void CCalveroApp::CloseForLostDisplay()
{
    platform::WriteDebugOutput("[CCalveroApp] the session ended: the program ends without questions\r\n");
    DropUnsavedChanges();
    if (const HWND main = GetMainHwnd(); main && platform::IsWindow(main))
        platform::SendMessage(main, WM_CLOSE, 0, 0);
}

void CCalveroApp::EmptyTempAndCache()
{
    // Without a data folder the paths are empty; nothing relative is ever deleted.
    if (m_dataFolder.empty() || !m_tempFolder.is_absolute() || !m_cacheFolder.is_absolute())
        return;
    DeleteFolderContents(m_tempFolder, false);
    DeleteFolderContents(m_cacheFolder, false);
}

void CCalveroApp::SetupFolders()
{
    m_picturesFolder = platform::GetUserFolder(platform::UserFolder::Pictures);
    m_desktopFolder = platform::GetUserFolder(platform::UserFolder::Desktop);
    std::error_code error;
    m_modulePath = std::filesystem::read_symlink("/proc/self/exe", error);
    if (m_programFolder.empty())
        m_programFolder = platform::ProgramFolder();
    if (!m_programFolder.empty())
        std::filesystem::current_path(m_programFolder, error);

    m_dataFolder = platform::DataFolder();
    m_userDataFolder = m_dataFolder;
    m_dictFolder = m_programFolder / "dict";
    m_skinFolder = m_programFolder / "skins";
    m_iconFolder = m_programFolder / "icons";
    m_helpFolder = m_programFolder / "help";
    if (m_dataFolder.empty()) {
        platform::WriteDebugOutput("[CCalveroApp] no data folder\r\n");
        return;
    }
    m_tempFolder = m_userDataFolder / "temp";
    m_cacheFolder = m_userDataFolder / "cache";
    // Kept apart from the temp folder, which every start empties: a copy there is a photo's
    // only old content until its write is put right.
    platform::SetUnfinishedWriteFolder(m_dataFolder / "unfinished-writes");
    CreateFolder(m_tempFolder);
    CreateFolder(m_cacheFolder);
    {
        std::lock_guard<std::mutex> hold(TheSeams().mutex);
        TheSeams().tempFolder = m_tempFolder;
    }
    m_crashDumpPath = m_dataFolder / "crash.dmp";
    InstallCrashHandler(m_crashDumpPath.c_str());
    m_configsPath = m_dataFolder / "configs.xml";
    m_settingsPath = m_dataFolder / "settings.xml";
    // The installed default settings, only while the user has none of their own.
    const std::filesystem::path defaults = m_programFolder / "settings.xml";
    if (!m_programFolder.empty() && std::filesystem::is_regular_file(defaults, error) &&
        !std::filesystem::exists(std::filesystem::symlink_status(m_settingsPath, error)))
        CopyFileData(defaults, m_settingsPath, false);
    m_batchPresetsFolder = m_userDataFolder / "BatchPresets";
}

bool CCalveroApp::LoadLanguageTexts(std::string& problem)
{
    try {
        LoadStringDictionaries(m_dictFolder);
        // The edits' own notice, which their layer cannot look up itself.
        if (std::string notice; Defined("IDS_EDIT_PASTE_CUT", notice))
            platform::appkit::SetPasteCutNotice(notice);
        return true;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    platform::WriteDebugOutput("[CCalveroApp] " + problem + "\r\n");
    return false;
}

bool CCalveroApp::InitLibraries()
{
    if (!IsCPUFeatureSupported(kSse41)) {
        ShowMessage("SSE4.1 is required.", kMbIconHand);
        return false;
    }
    try {
        auto* configs = dynamic_cast<AppConfigs*>(m_configs.get());
        if (ImageProcess::Initialize(configs ? &configs->ipConfigs : nullptr) < 0) {
            ShowMessage("DirectX 11.1 is required.", kMbIconHand);
            ImageProcess::Release();
            return false;
        }
        m_librariesStarted = true;
        ImageFile::SetSoftwareText(m_fullProductTitle.substr(0, 99));
        std::error_code error;
        if (!m_tempFolder.empty() && std::filesystem::is_directory(m_tempFolder, error) &&
            access(m_tempFolder.c_str(), R_OK | W_OK) == 0 && m_tempFolder.native().size() <= 259)
            ImageFile::SetTempFolder(m_tempFolder);
        if (configs)
            ImageFile::SetIFConfigs(&configs->ifConfigs);
        // The metadata tool starts once the single-instance lock is held (InitInstance): a
        // second start that is refused never runs one.
        return true;
    } catch (const std::exception& e) {
        platform::WriteDebugOutput(std::string("[CCalveroApp] library start failed: ") + e.what() + "\r\n");
    } catch (...) {
        platform::WriteDebugOutput("[CCalveroApp] library start failed\r\n");
    }
    ReleaseLibraries();
    return false;
}

void CCalveroApp::ReleaseLibraries()
{
    ImageFile::ExifTool::Release();
    if (m_librariesStarted)
        ImageProcess::Release();
    ImageFile::SetIFConfigs(nullptr);
    m_librariesStarted = false;
}

void CCalveroApp::SetupColorProfiles()
{
    m_workingProfile.Assign(ImageProcess::ColorProfile::CameraRGBProfile);
    m_linearWorkingProfile.Assign(ImageProcess::ColorProfile::LinearCameraRGBProfile);
}

void CCalveroApp::FreeAccelerators()
{
    if (m_acceleratorTable)
        platform::DestroyAcceleratorTable(m_acceleratorTable);
    m_acceleratorTable = 0;
    m_accelerators.clear();
    m_accelerators.shrink_to_fit();
}

// Messages ---------------------------------------------------------------------------------

bool CCalveroApp::PreTranslateMessage(platform::Message& message)
{
    const HWND main = GetMainHwnd();
    if (message.message == WM_MOUSEWHEEL) {
        if (CWinApp::PreTranslateMessage(message))
            return true;
        // The framework window under the pointer gets the wheel, whichever window has the focus.
        const POINT screen{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
        const HWND under = platform::WindowFromPoint(screen);
        if (!under || under == message.window || !platform::appkit::CWnd::FromHandlePermanent(under))
            return false;
        platform::Message copy = message;
        copy.window = under;
        for (HWND w = under; w && platform::IsWindow(w); w = platform::GetParent(w)) {
            if (auto* object = platform::appkit::CWnd::FromHandlePermanent(w); object && object->PreTranslateMessage(copy))
                return true;
            if (w == main)
                break;
        }
        return false;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        bool inEdit = false;
        if (message.message == WM_KEYDOWN)
            inEdit = platform::GetClassName(message.window).substr(0, 20).find("Edit") != std::string::npos;
        if (m_acceleratorTable && main && (message.message == WM_SYSKEYDOWN || !inEdit) &&
            platform::IsWindowEnabled(main) && !MouseButtonHeld()) {
            m_translatingAccelerator = 1;
            const bool translated = platform::TranslateAccelerator(main, m_acceleratorTable, message);
            m_translatingAccelerator = 0;
            if (translated)
                return true;
        }
    }
    return CWinApp::PreTranslateMessage(message);
}

void CCalveroApp::OnAppCommand(UINT command)
{
    switch (command) {
    case 106: RunPluginInstall(); break;
    case 107:
        if (const HWND main = GetMainHwnd())
            platform::PostMessage(main, WM_CLOSE, 0, 0);
        break;
    default:
        if (command >= 300 && command <= 307)
            OnDisplayCommand(command);
        break;
    }
}

void CCalveroApp::AddToRecentFileList(const std::string& path)
{
    if (path.empty())
        return;
    std::erase(m_recentFiles, path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.resize(kRecentFileCount);
    SaveRecentFiles();
}

void CCalveroApp::RemoveRecentFile(std::size_t position)
{
    if (position >= m_recentFiles.size())
        return;
    m_recentFiles.erase(m_recentFiles.begin() + static_cast<std::ptrdiff_t>(position));
    SaveRecentFiles();
}

void CCalveroApp::SaveRecentFiles() const
{
    std::lock_guard<std::mutex> hold(TheSeams().mutex);
    if (const auto& save = TheSeams().recentFiles.save)
        save(m_companyName, m_productName, m_recentFiles);
    else
        SaveProfileRecentFiles(m_companyName, m_productName, m_recentFiles);
}

// Main window ------------------------------------------------------------------------------

std::string CCalveroApp::BuildCaption(const std::string& path, bool modified) const
{
    std::string caption = m_localTitle.empty() ? m_fullProductTitle : m_localTitle;
    caption += " " + m_versionText + "[64" + localization::GetDictionary().GetText("IDS_BIT") + "]";
    if (!path.empty()) {
        const auto slash = path.find_last_of('/');
        caption += " - " + (slash == std::string::npos ? path : path.substr(slash + 1));
    }
    if (modified)
        caption += "*";
    return caption;
}

void CCalveroApp::UpdateCaption(const std::string& path, bool modified)
{
    if (const HWND main = GetMainHwnd())
        platform::SetWindowText(main, BuildCaption(path, modified));
}

void CCalveroApp::ShowMainWindow()
{
    const HWND main = GetMainHwnd();
    if (!main)
        return;
    platform::ShowWindow(main, m_mainWndMaximized ? SW_HIDE : SW_SHOW);
    RECT current;
    platform::GetWindowRect(main, current);
    const int width = current.right - current.left, height = current.bottom - current.top;
    if (width != m_mainWndRect.right - m_mainWndRect.left || height != m_mainWndRect.bottom - m_mainWndRect.top) {
        // Centred over the work area of its monitor.
        platform::MONITORINFOEX info;
        if (platform::GetMonitorInfo(platform::MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), info)) {
            const RECT& work = info.rcWork;
            const int x = work.left + (work.right - work.left - width) / 2;
            const int y = work.top + (work.bottom - work.top - height) / 2;
            platform::SetWindowPos(main, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (m_mainWndMaximized)
        platform::ShowWindow(main, SW_MAXIMIZE);
    // A main window shown is the active one: its keys (the accelerators) work at once, before
    // any click.
    platform::SetFocus(main);
}

void CCalveroApp::InstallPlacementHook()
{
    if (!m_placementHook)
        m_placementHook = platform::InstallCallReturnHook(&CCalveroApp::CallWndRetHook, this);
}

void CCalveroApp::RemovePlacementHook()
{
    if (m_placementHook)
        platform::RemoveCallReturnHook(m_placementHook);
    m_placementHook = 0;
}

void CCalveroApp::CallWndRetHook(int code, const platform::CWPRETSTRUCT& call, void* context)
{
    auto* app = static_cast<CCalveroApp*>(context);
    const HWND main = app->GetMainHwnd();
    if (code != 0 || call.message != WM_WINDOWPOSCHANGED || !main || call.hwnd != main || !call.lParam)
        return;
    const auto* pos = reinterpret_cast<const platform::WINDOWPOS*>(call.lParam);
    if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) == (SWP_NOSIZE | SWP_NOMOVE) && !(pos->flags & SWP_STATECHANGED))
        return;
    if (platform::IsZoomed(main)) {
        app->m_mainWndMaximized = 1;
    } else if (!platform::IsIconic(main)) {
        app->m_mainWndMaximized = 0;
        platform::GetWindowRect(main, app->m_mainWndRect);
    }
}

int CCalveroApp::GetDaysSincePrevLaunch() const
{
    const std::int64_t seconds =
        (static_cast<std::int64_t>(m_now) - static_cast<std::int64_t>(m_prevLaunch)) / static_cast<std::int64_t>(kFileTicksPerSecond);
    return seconds <= 0 ? 0 : static_cast<int>(seconds / 86400);
}

// Failure hooks ----------------------------------------------------------------------------

bool CCalveroApp::OnOutOfMemory(std::size_t requested)
{
    if (SpillStepImages(requested))
        return true;
    // Only the window thread may show a window; a worker's allocation just fails, and the
    // window thread reports the failed request.
    if (platform::CurrentThreadId() != GetMainThreadId())
        return false;
    ShowMessage(localization::GetDictionary().GetText("IDS_MSG_NOT_ENOUGH_MEMORY"), kMbIconHand);
    return false;
}

void CCalveroApp::OnUnexpectedException()
{
    if (m_exceptionNoticeShown)
        return;
    m_exceptionNoticeShown = true;
    if (ShowMessage(localization::GetDictionary().GetText("IDS_MSG_EXCEPTION_NOTICE"), kMbYesNo | kMbIconQuestion) ==
        kIdYes)
        OpenContactPage();
}

void CCalveroApp::RunExceptionNotice()
{
    if (m_programFolder.empty())
        m_programFolder = platform::ProgramFolder();
    m_dictFolder = m_programFolder / "dict";
    // The notice is asked even when the texts are missing: it then shows its key.
    std::string problem;
    LoadLanguageTexts(problem);
    SetupTitle();
    OnUnexpectedException();
}

// Command line -----------------------------------------------------------------------------

namespace {

// A token of the command line: kept, and a file when it holds a "/" or names a file in the
// folder.
void AddToken(std::vector<std::string>& tokens, std::vector<std::string>& files, const std::string& token,
              const std::filesystem::path& folder)
{
    std::error_code error;
    tokens.push_back(token);
    const std::filesystem::path absolute = (folder / token).lexically_normal();
    if (token.find('/') != std::string::npos || std::filesystem::is_regular_file(absolute, error))
        files.push_back(absolute.string());
}

std::filesystem::path FolderOrCurrent(const std::filesystem::path& base)
{
    std::error_code error;
    return base.empty() ? std::filesystem::current_path(error) : base;
}

} // namespace

int CCalveroApp::ParseCommandLine(std::vector<std::string>& tokens, std::vector<std::string>& files, const char* text,
                                  const std::filesystem::path& base)
{
    const std::filesystem::path folder = FolderOrCurrent(base);
    tokens.clear();
    files.clear();
    if (!text)
        return 0;
    const std::string line = text;
    std::size_t at = 0;
    while (at < line.size()) {
        std::string token;
        if (line[at] == '"') {
            const auto close = line.find('"', at + 1);
            if (close == std::string::npos) {
                ++at; // a quote without its closing one is skipped
                continue;
            }
            token = line.substr(at + 1, close - at - 1);
            at = close + 1;
        } else if (line[at] == ' ') {
            ++at;
            continue;
        } else {
            const auto blank = line.find(' ', at);
            const auto end = blank == std::string::npos ? line.size() : blank;
            token = line.substr(at, end - at);
            at = end;
        }
        if (!token.empty())
            AddToken(tokens, files, token, folder);
    }
    return static_cast<int>(tokens.size());
}

int CCalveroApp::ReadCommandLine(std::vector<std::string>& tokens, std::vector<std::string>& files,
                                 const CommandLine& line, const std::filesystem::path& base)
{
    if (!line.arguments)
        return ParseCommandLine(tokens, files, line.text.c_str(), base);
    const std::filesystem::path folder = FolderOrCurrent(base);
    tokens.clear();
    files.clear();
    for (const std::string& argument : *line.arguments)
        if (!argument.empty())
            AddToken(tokens, files, argument, folder);
    return static_cast<int>(tokens.size());
}

void CCalveroApp::SetArguments(const std::vector<std::string>& arguments)
{
    m_arguments = arguments;
    m_lpCmdLine = platform::appkit::JoinCommandLine(arguments);
}

} // namespace CVCTRL
