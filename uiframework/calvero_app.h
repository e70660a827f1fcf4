// The framework application: the root of a desktop program built on this framework. It
// knows nothing of faces or retouching; it holds the product's identity, its folders and
// settings file, the single-instance lock, the accelerator table, the main window's
// placement and the process's failure hooks, and runs start-up (InitInstance) and shut-down
// (ExitInstance) in their fixed order. The program derives from it and fills in the virtual
// steps (its folders, libraries, accelerators, settings keys and main window).
//
// Conventions of this class:
// - Everything runs on the window thread, the thread that constructed the object.
// - Folders and files are absolute paths; the data folder is platform::DataFolder().
// - Messages are dictionary texts shown through ShowMessage (the framework message box).
// - Two things of the outside world are the user's: the named lock that keeps a second
//   instance out (platform::NamedMutex, named after the product) and the recent-file list in
//   the user's profile (platform::UserProfile). Tests may put others in their place
//   (SetInstanceLockFactory, SetRecentFileStore).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/configs.h"
#include "imagefile/save_options.h"
#include "imageprocess/color_profile.h"
#include "platform/appkit/win_app.h"
#include "platform/system/file_time.h"
#include "platform/system/rect.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"
#include "platform/window/accelerator.h"
#include "platform/window/call_return_hook.h"
#include "uiframework/calvero_handover.h"

class TiXmlElement;

namespace platform {
class EndpointWindowLink;
}

namespace CVCTRL {

class CBaseWnd;

// Message-box flags and answers the application core uses.
constexpr UINT kMbYesNoCancel = 0x00000003;
constexpr UINT kMbYesNo = 0x00000004;
constexpr UINT kMbIconHand = 0x00000010;
constexpr UINT kMbIconQuestion = 0x00000020;
constexpr UINT kMbIconInformation = 0x00000040;
constexpr UINT kMbDefButton2 = 0x00000100; // the second button is the default, not the first
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The lock that one running instance holds from start-up to shut-down.
class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
    // False when another holder keeps it for the whole time-out.
    virtual bool Lock(int milliseconds) = 0;
    virtual void Unlock() = 0;
};
using InstanceLockFactory = std::function<std::unique_ptr<IInstanceLock>(const std::string& name)>;
// Puts another lock in place of the named lock (null: the named lock again).
void SetInstanceLockFactory(InstanceLockFactory factory);

// Where the recent-file list is kept between runs, under the profile of a company and product.
struct RecentFileStore {
    std::function<std::vector<std::string>(const std::string& company, const std::string& product)> load;
    std::function<void(const std::string& company, const std::string& product, const std::vector<std::string>& files)>
        save;
};
// Puts another store in place of the user's profile (a missing function: the profile's).
void SetRecentFileStore(RecentFileStore store);

// The share dialog, run modally over the main window: answers 1 (OK) when the user chose to
// share. The dialog lives above this layer; the program sets it before start-up. Without one
// the product is never offered for sharing (and the offer is kept for a later run that has it).
using ShareDialogRunner = std::function<int(HWND parent)>;
void SetShareDialogRunner(ShareDialogRunner runner);
// The about box, run modally over `parent` (0: it belongs to the main window). Set by the
// program like the share dialog; without one nothing is shown.
using AboutDialogRunner = std::function<void(HWND parent)>;
void SetAboutDialogRunner(AboutDialogRunner runner);
// The filter plug-in's install dialog, run modally over `parent` by the install command. The
// dialog lives above this layer and keeps its folder and choice from one opening to the next;
// the program sets the runner before start-up. Without one the command does nothing.
using PluginInstallRunner = std::function<void(HWND parent)>;
void SetPluginInstallRunner(PluginInstallRunner runner);

// The temp folder the batch worker writes into; set when the folders are set up.
std::filesystem::path GetProcessTempFolder();

// The local time now as a file time.
platform::FileTime LocalFileTimeNow();

class CCalveroApp : public platform::appkit::CWinApp {
public:
    static constexpr int kRecentFileCount = 20;

    CCalveroApp(const std::string& company, const std::string& product, const std::string& edition,
                const std::string& version, std::uint32_t versionNumber, const std::string& productId,
                std::int32_t releaseYear);
    ~CCalveroApp() override;

    // Class library overrides.
    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateMessage(platform::Message& message) override;
    // Puts the path first in the recent-file list (once, at most 20 entries) and saves the
    // list at once. The list is read at start-up and saved again at exit by the instance that
    // held the lock.
    void AddToRecentFileList(const std::string& path) override;
    const std::vector<std::string>& GetRecentFiles() const { return m_recentFiles; }
    // Drops the entry at the position (a file that is gone) and saves the list; nothing for
    // a position past the end.
    void RemoveRecentFile(std::size_t position);

    // Framework virtual operations, in their slot order.
    virtual std::unique_ptr<IConfigs> CreateConfigs();
    virtual bool CanUseFileCommands() { return true; }
    virtual bool CanInstallPlugin() { return false; }
    virtual bool CanRunBatch() { return false; }
    virtual bool HasFilterOptions() { return false; }
    virtual bool HasOutputMaskOption() { return false; }
    virtual bool SpillStepImages(std::size_t /*requested*/) { return false; }
    virtual bool LoadConfig(const TiXmlElement* /*settings*/) { return true; }
    virtual bool SaveConfig(TiXmlElement* /*settings*/) { return true; }
    virtual void OnAppCommand(UINT command);
    virtual bool CreateMainWindow() = 0;
    virtual int DestroyMainWindow() = 0;
    virtual void ShowMainWindow();
    virtual void SetupFolders();
    virtual void SetupTitle() {}
    virtual bool InitLibraries();
    virtual void ReleaseLibraries();
    virtual void SetupImageCaches() {}
    virtual void ReleaseImageCaches() {}
    virtual void LoadAccelerators() {}
    virtual void FreeAccelerators();
    // Independent copies of the processing library's two working profiles.
    virtual void SetupColorProfiles();
    // The language files of the dict folder (LoadStringDictionaries); false, with what is
    // wrong in words, when the English texts cannot be read.
    virtual bool LoadLanguageTexts(std::string& problem);
    // Seams the program fills as its parts arrive: the work thread, the plug-in install
    // dialog (command 106) and the display-area commands 300 to 307.
    virtual void StartWorkThread() {}
    virtual void StopWorkThread() {}
    virtual void RunPluginInstall();
    virtual void OnDisplayCommand(UINT /*command*/) {}
    // The framework message box (an MB_* combination); answers the pressed button. Once the
    // session ends (the display lost, a signal) no box shows: the answer is that of a box
    // closed without a choice.
    virtual int ShowMessage(const std::string& text, UINT flags);
    // The session ended from outside (platform::SessionEnding: the display went away, a
    // signal): the close that ends the program must ask nothing, so the program lets go of
    // what its close would ask about (unsaved changes).
    // The framework holds nothing of the kind.
    virtual void DropUnsavedChanges() {}
    // A file or folder was renamed from inside the program (the photo browser): the open
    // document, when it is that file or lies in that folder, follows it to its new name.
    virtual void OnFileRenamed(const std::string& /*from*/, const std::string& /*to*/) {}
    // Files are about to be changed from inside the program (turned in the photo browser), on
    // the user's command: the program may ask about the open document's unsaved changes while
    // its file is still the one it was read from. False: none of the files is to be changed
    // (the user cancelled, or a save the user chose did not happen).
    virtual bool OnFilesChanging(const std::vector<std::string>& /*paths*/) { return true; }
    // Files were changed from inside the program (turned in the photo browser or the batch
    // list). `readAgain` false: the open document is only marked as no longer its file's (the
    // work may still be changing them, or a dialog is up over the document).
    virtual void OnFilesChanged(const std::vector<std::string>& /*paths*/, bool /*readAgain*/) {}

    // Settings file (settings.xml in the data folder).
    bool LoadSettings();
    bool SaveSettings();
    // Save options as direct children of the settings element.
    void WriteSaveOptions(TiXmlElement* settings) const;
    void ReadSaveOptions(const TiXmlElement* settings);

    // Splits a command line into its tokens and the tokens that name files (made absolute);
    // answers the number of tokens. A token is a file when it holds a "/" or names a file
    // that exists. Relative names are taken from the base folder (empty: the current one).
    // This is for a command line that comes as one text (the filter plug-in's): a token
    // cannot hold a double quote there.
    static int ParseCommandLine(std::vector<std::string>& tokens, std::vector<std::string>& files,
                                const char* text, const std::filesystem::path& base = {});
    // The same for a command line as a start got it: its arguments, each a token whole (every
    // byte kept, quotes and blanks included), when it has them; else its text, split as above.
    static int ReadCommandLine(std::vector<std::string>& tokens, std::vector<std::string>& files,
                               const CommandLine& line, const std::filesystem::path& base = {});
    // The process's arguments after the program name, as the system gave them; the text of
    // the command line (m_lpCmdLine) is made from them.
    void SetArguments(const std::vector<std::string>& arguments);

    // The caption "<title> <version>[64<bit text>]", then " - " and the file name, then "*"
    // while modified; set as the main window's text.
    void UpdateCaption(const std::string& path, bool modified);
    std::string BuildCaption(const std::string& path, bool modified) const;

    // Whole days from the previous start to this one (0 when not positive).
    int GetDaysSincePrevLaunch() const;

    // The version check and the maker's pages.
    // The check's body: reads one line from the check address and, when it is a version
    // number above the own one, keeps it as the new version; sets the done event at the end.
    static std::uint32_t VersionCheckThread(CCalveroApp* app);
    // Starts the check on its own thread at below-normal priority; false when it could not.
    bool StartVersionCheck();
    // Sets the button's text and tooltip to the new version when one was found; answers the
    // new-version flag.
    int UpdateNewVersionTooltip(CBaseWnd* button);
    // The flag and the text of the new version, read under the version lock.
    int GetNewVersion(std::string& text);
    // The address of the check: its format filled with the system text and the product id.
    std::string GetVersionCheckAddress() const;
    // The page address format filled with the product id, the version text and the target.
    std::string GetPageAddress(const std::string& target) const;
    // A value as a part of an address: unreserved characters stay, every other byte is %XX.
    static std::string EscapeAddressPart(const std::string& text);
    // Opens the page of the target word in the user's browser; false when it could not start.
    bool OpenPage(const std::string& target);
    virtual bool ShouldOfferShare();
    virtual void OpenHomePage() { OpenPage("home"); }
    // Shows the about box over `parent` (0: the main window's); nothing without a dialog.
    void ShowAbout(HWND parent);
    virtual void OpenDownloadPage() { OpenPage("download"); }

    // The single instance and the hand-over of a second start's command line.
    // The name of the first instance's message-only window ("msgwnd_<product>_startup").
    std::string GetMessageWindowName() const;
    // A second start: hands this process's command line to the running instance; true when
    // it took it. The running instance answers before it acts on the line (RunAfterAnswer),
    // so the time-out only gives up on one that does not answer at all (a hung one), which
    // is taken as one that refused.
    bool HandOverToRunningInstance();
    std::chrono::milliseconds m_handOverTimeout{10'000};
    // The running instance: a handed-over command line; true when it is taken. What taking
    // it does (an open, with its questions) is left to RunAfterAnswer. The framework refuses
    // every one.
    virtual bool OpenFromOtherInstance(const CommandLine& /*commandLine*/) { return false; }
    static LRESULT MessageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetMessageWindow() const { return m_messageWindow; }

    // Failure hooks.
    // The allocation failure handler: spills step images and retries, else shows the
    // out-of-memory message and lets the allocation fail.
    bool OnOutOfMemory(std::size_t requested);
    // Shows the exception notice (once per process); Yes opens the contact page.
    void OnUnexpectedException();
    virtual void OpenContactPage() { OpenPage("contact"); }
    // The program the crash handler starts again with kExceptionNoticeArgument, so that a
    // process that may still do normal work asks the question. Empty: no notice.
    static void SetExceptionNoticeProgram(const std::filesystem::path& program);
    static constexpr const char* kExceptionNoticeArgument = "--exception-notice";
    // The run the notice program makes: the language texts and the title, then the notice.
    void RunExceptionNotice();

    // The program folder used by SetupFolders (default: the executable's folder).
    void SetProgramFolder(const std::filesystem::path& folder) { m_programFolder = folder; }

    HWND GetMainHwnd() const;

    // True, with its text, when the language dictionary defines the key (its text is not
    // the key itself).
    static bool DictionaryDefines(const char* key, std::string& text);

    // Identity.
    std::string m_companyName;
    std::string m_productName;
    std::string m_localAppName;
    std::string m_localTitle;
    std::string m_editionWord;
    std::string m_fullProductTitle;
    std::string m_versionText;
    std::uint32_t m_versionNumber = 0;
    std::string m_productId;
    std::int32_t m_releaseYear = 0;
    // The maker's addresses, plain settings ("version_check_address", "page_address"): the
    // check's format has two "%s" (system text, product id), the pages' three (product id,
    // version text, target word). The check asks only over https (plain http only on this
    // machine's loopback address).
    std::string m_versionCheckAddressFormat;
    std::string m_pageAddressFormat;
    // "&lang=" and the language, appended to the page address format (also to one the
    // settings give).
    std::string m_pageLanguage;

    // Command line. The arguments one by one, when the system gave them so (SetArguments);
    // without them m_lpCmdLine is all there is.
    std::optional<std::vector<std::string>> m_arguments;
    std::vector<std::string> m_fileList;
    std::vector<std::string> m_tokenList;

    // Main-window placement (kept by the placement watch, stored in the settings).
    RECT m_mainWndRect{0, 0, 0, 0};
    std::int32_t m_mainWndMaximized = 1;

    // Save options and their colour-space name.
    SAVE_OPTIONS m_saveOptions;
    std::string m_saveColorSpace;

    std::unique_ptr<IConfigs> m_configs;
    std::int32_t m_exitCode = 0;

    // Folders and files.
    std::filesystem::path m_picturesFolder, m_desktopFolder;
    std::filesystem::path m_modulePath, m_programFolder;
    std::filesystem::path m_dictFolder, m_skinFolder, m_iconFolder, m_helpFolder;
    std::filesystem::path m_dataFolder, m_userDataFolder, m_tempFolder, m_cacheFolder;
    std::filesystem::path m_crashDumpPath, m_configsPath, m_settingsPath, m_batchPresetsFolder;
    // The current folder the process started in, before the program folder became current:
    // relative names on the command line are the user's, from there.
    std::filesystem::path m_startFolder;

    std::int32_t m_settingsLoaded = 0;
    std::int32_t m_mainWindowCreated = 0;
    std::int32_t m_lockHeld = 0;

    // Accelerators: the entries of the current step and mode, and the table made from them.
    std::vector<platform::ACCEL> m_accelerators;
    platform::HACCEL m_acceleratorTable = 0;
    std::int32_t m_translatingAccelerator = 0;

    std::int32_t m_productShared = 0;
    std::int32_t m_shareLastShow = 0;

    // The version check's result, under the version lock; the done event is set while no
    // check runs.
    std::mutex m_versionLock;
    std::int32_t m_newVersion = 0;
    std::string m_newVersionText;
    platform::Event m_versionCheckDone{true, true};

    // Toggle commands that are on (value non-zero).
    std::unordered_map<std::uint16_t, std::int32_t> m_toggleCommands;

    // The working profile ("CameraRGB") and its linear form.
    ImageProcess::ColorProfile::Profile m_workingProfile;
    ImageProcess::ColorProfile::Profile m_linearWorkingProfile;

    platform::FileTime m_now = 0;
    platform::FileTime m_prevLaunch = 0;
    std::int32_t m_launchCount = 0;

protected:
    // The placement watch: follows the main window's moves while it is not minimised.
    void InstallPlacementHook();
    void RemovePlacementHook();
    static void CallWndRetHook(int code, const platform::CWPRETSTRUCT& call, void* context);
    void SaveRecentFiles() const;
    // Empties the temp and cache folders (their folders stay).
    void EmptyTempAndCache();
    // Opens the command line's first steps: folders, dictionaries, title, configuration and
    // libraries; false ends start-up.
    bool StartFramework();
    // Start-up's last steps: the version check, the share offer and the message-only window.
    bool FinishStart();
    void WaitForVersionCheck();
    bool CreateMessageWindow();
    void DestroyMessageWindow();
    // Work for after the answer to the hand-over being handled: run in order on this loop once
    // the answer has gone, each when no modal dialog or box is open over the main window.
    void RunAfterAnswer(std::function<void()> work);
    // The session ended from outside: the main window is closed as on the user's request,
    // without questions.
    void CloseForLostDisplay();
    // The settings keys of the maker's addresses.
    void LoadAddressSettings(const TiXmlElement* settings);
    void SaveAddressSettings(TiXmlElement* settings) const;

private:
    platform::Thread m_versionThread;
    HWND m_messageWindow = 0;
    std::unique_ptr<platform::EndpointWindowLink> m_messageLink;
    void RunAnsweredWork(HWND window);
    std::deque<std::function<void()>> m_answeredWork;
    bool m_runningAnsweredWork = false;
    std::string m_savedVersionCheckAddress, m_savedPageAddress;
    platform::CallReturnHookId m_placementHook = 0;
    std::unique_ptr<IInstanceLock> m_instanceLock;
    std::vector<std::string> m_recentFiles;
    bool m_librariesStarted = false;
    bool m_exceptionNoticeShown = false;
};

// The process's application (null while none lives).
CCalveroApp* GetCalveroApp();

} // namespace CVCTRL
