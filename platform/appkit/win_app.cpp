#include "platform/appkit/win_app.h"

#include <atomic>
#include <new>

#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"

namespace platform::appkit {
namespace {

std::atomic<CWinApp*> g_app{nullptr};

} // namespace

CWinApp::CWinApp() { g_app.store(this); }

CWinApp::~CWinApp()
{
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
    if (AfxGetMainWnd() == m_pMainWnd && m_pMainWnd)
        appkit::SetMainWnd(nullptr);
}

void CWinApp::SetAppName(const std::string& name) { appkit::SetAppName(name); }

void CWinApp::SetMainWnd(CWnd* window)
{
    m_pMainWnd = window;
    appkit::SetMainWnd(window);
}

bool CWinApp::PreTranslateMessage(Message& message) { return PreTranslateInput(message); }

int CWinApp::Run()
{
    Message message;
    while (GetMessage(message)) {
        try {
            if (!PreTranslateMessage(message))
                DispatchMessage(message);
        } catch (const std::bad_alloc&) {
            // The allocation failure handler told the user; only this message's work is lost.
        }
    }
    m_quitCode = static_cast<int>(message.wParam);
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app.load(); }

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // A double quote cannot be written inside a quoted token; such an argument is split
        // at it by the reader, which is the best any quoting of this form can do.
        if (argument.empty() || argument.find_first_of(" \t\"") != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return line;
}

int AfxWinMain(CWinApp& app)
{
    if (app.InitInstance())
        return app.Run();
    return app.ExitInstance();
}

bool SetProcessDpiAwareness() { return true; }

bool AllowWindowMessage(UINT /*message*/) { return true; }

} // namespace platform::appkit
