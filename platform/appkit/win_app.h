// The class library's application object: one per process, made before the program's entry
// runs. The entry calls InitInstance on the thread that will run the window loop; when it
// answers true, Run takes the thread's messages until the quit message, offering each to the
// application's PreTranslateMessage before dispatching it; then (or at once when
// InitInstance answered false) ExitInstance gives the process's exit code.
//
// What callers rely on:
// - AfxGetApp is the application made last that still lives (null before and after).
// - The base PreTranslateMessage offers the message to the target window's object and its
//   ancestors (message_loop.h); overrides call it for what they do not take themselves.
// - The base ExitInstance answers the quit message's code (0 when the loop never ran).
// - A std::bad_alloc out of a message's handling ends that message's work only: the loop
//   goes on with the next message (the program's allocation failure handler has told the
//   user by then).
// - The command line is the text after the program's name, each argument that holds a blank
//   or a double quote written in double quotes.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/wnd.h"
#include "platform/thread/message_queue.h"

namespace platform::appkit {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() { return true; }
    // The window loop; answers ExitInstance's code.
    virtual int Run();
    virtual int ExitInstance() { return m_quitCode; }
    // True consumes the message (it is not dispatched).
    virtual bool PreTranslateMessage(Message& message);
    // The recent-file list's update; the base keeps nothing.
    virtual void AddToRecentFileList(const std::string& /*path*/) {}

    // The application name (the title of message boxes) and the profile's company key.
    void SetAppName(const std::string& name);
    void SetRegistryKey(const std::string& company) { m_registryKey = company; }
    const std::string& GetRegistryKey() const { return m_registryKey; }

    // The main window (also published for AfxGetMainWnd).
    CWnd* m_pMainWnd = nullptr;
    void SetMainWnd(CWnd* window);
    // The command line after the program's name.
    std::string m_lpCmdLine;

protected:
    int m_quitCode = 0;

private:
    std::string m_registryKey;
};

CWinApp* AfxGetApp();

// The command line of the arguments as m_lpCmdLine holds it.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The program's entry: InitInstance, then Run, else ExitInstance. Answers the exit code.
int AfxWinMain(CWinApp& app);

// Per-monitor DPI awareness is always on here (windows learn their DPI from their monitor),
// and no privilege isolation holds window messages back: both calls do nothing and succeed.
bool SetProcessDpiAwareness();
bool AllowWindowMessage(UINT message);

} // namespace platform::appkit
