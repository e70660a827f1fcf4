// The file dialog of desktops without zenity, and of choices zenity could not name: a small
// window where the path is typed, with OK and Cancel. Enter answers OK, Escape and the close
// box Cancel. The typed path is checked as the request asks (an existing file to open, an
// existing folder, a folder to save into); replacing an existing file when saving needs a
// second OK. A name is read in the folder the dialog opened in, and nowhere else: without an
// absolute folder only a full path is taken. Paths keep their bytes, UTF-8 or not.
#include <algorithm>
#include <filesystem>

#include "platform/appkit/button.h"
#include "platform/appkit/edit.h"
#include "platform/appkit/file_dialog_internal.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/static.h"
#include "platform/window/control_paint.h"
#include "platform/window/window.h"

namespace platform::appkit {

namespace {

namespace fs = std::filesystem;

constexpr std::intptr_t kOkId = 1;
constexpr std::intptr_t kCancelId = 2;
constexpr int kWidth = 520;
constexpr int kHeight = 136;
constexpr int kNoteLineHeight = 20; // a line of the note above the prompt, when there is one

const char* Prompt(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::Open: return "Full path of the file to open:";
    case FileDialogKind::OpenMultiple: return "Full path of the file to open:";
    case FileDialogKind::Save: return "Full path to save as:";
    case FileDialogKind::Folder: return "Full path of the folder:";
    }
    return "";
}

const char* Title(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::Save: return "Save As";
    case FileDialogKind::Folder: return "Choose a Folder";
    default: return "Open";
    }
}

class TypedPathDialog : public CWnd {
public:
    TypedPathDialog(const FileDialogRequest& request, const std::string& note) : request_(request), why_(note) {}

    std::optional<std::vector<std::string>> Run()
    {
        if (!RegisterWndClass("MorvaneTypedPathDialog", 0, IDC_ARROW))
            return std::nullopt;
        // The note's lines as given; a note of one line may wrap to two.
        const int lines = std::max(2, static_cast<int>(std::count(why_.begin(), why_.end(), '\n')) + 1);
        const int top = why_.empty() ? 0 : lines * kNoteLineHeight + 4, height = kHeight + top;
        RECT place{100, 100, 100 + kWidth, 100 + height};
        if (RECT owner; request_.owner && GetWindowRect(request_.owner, owner)) {
            const int x = (owner.left + owner.right - kWidth) / 2, y = (owner.top + owner.bottom - height) / 2;
            place = {x, y, x + kWidth, y + height};
        }
        if (!CreateEx(0, "MorvaneTypedPathDialog",
                      request_.title.empty() ? std::string(Title(request_.kind)) : request_.title, WS_POPUP | WS_CAPTION | WS_SYSMENU, place, 0, 0))
            return std::nullopt;
        if (top)
            whyLabel_.Create(why_, SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE, {12, 12, kWidth - 12, 12 + top - 4}, this);
        prompt_.Create(Prompt(request_.kind), SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE,
                       {12, top + 12, kWidth - 12, top + 32}, this);
        edit_.Create(ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER,
                     {12, top + 36, kWidth - 12, top + 62}, this, 100);
        note_.Create("", SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE, {12, top + 68, kWidth - 12, top + 88}, this);
        ok_.Create("OK", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   {kWidth - 188, top + 96, kWidth - 104, top + 124}, this, kOkId);
        cancel_.Create("Cancel", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       {kWidth - 96, top + 96, kWidth - 12, top + 124}, this, kCancelId);
        std::string start = request_.initialFolder.empty() ? std::string() : request_.initialFolder.string();
        if (!start.empty() && start.back() != '/')
            start += '/';
        edit_.SetWindowText(start + request_.fileName);
        edit_.SetSel(0, -1);
        ShowWindow(m_hWnd, SW_SHOW);
        SetFocus(edit_.m_hWnd);

        while (!done_ && IsWindow(m_hWnd)) {
            Message next;
            if (PeekMessage(next, 0, 0, 0, PM_NOREMOVE) && next.message == kQuitMessage)
                break; // the program is ending: leave the quit for the main loop
            if (!PumpPendingMessages())
                WaitForMessage(50);
        }
        DestroyWindow();
        return answer_;
    }

    bool PreTranslateMessage(Message& message) override
    {
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
            Accept();
            return true;
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            done_ = true;
            return true;
        }
        return false;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kOkId)
                Accept();
            else if (LOWORD(wParam) == kCancelId)
                done_ = true;
            return 0;
        case WM_CLOSE: done_ = true; return 0;
        case WM_PAINT: {
            ControlPainter painter(m_hWnd);
            painter.Fill(painter.Client(), GetSysColor(COLOR_BTNFACE));
            return 0;
        }
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    void Accept()
    {
        std::string typed = edit_.GetWindowText();
        // A folder comes back as zenity gives it, without a closing "/".
        while (typed.size() > 1 && typed.back() == '/')
            typed.pop_back();
        if (typed.empty())
            return;
        std::error_code error;
        // A typed name belongs in the folder the dialog opened in, never the process's own.
        fs::path path = fs::path(typed);
        if (path.is_relative() && request_.initialFolder.is_absolute())
            path = request_.initialFolder / path;
        if (path.is_relative())
            return Refuse("Type the full path, starting with /.");
        if (request_.kind == FileDialogKind::Save)
            path = WithFilterExtension(path.string(), request_.filters);
        switch (request_.kind) {
        case FileDialogKind::Open:
        case FileDialogKind::OpenMultiple:
            if (!fs::is_regular_file(path, error))
                return Refuse("There is no file of that name.");
            break;
        case FileDialogKind::Folder:
            if (!fs::is_directory(path, error))
                return Refuse("There is no folder of that name.");
            break;
        case FileDialogKind::Save:
            if (!fs::is_directory(path.parent_path(), error))
                return Refuse("The folder does not exist.");
            if (fs::is_directory(path, error))
                return Refuse("That is a folder.");
            if ((request_.flags & OFN_OVERWRITEPROMPT) && fs::exists(path, error) && confirmed_ != path) {
                confirmed_ = path;
                return Refuse("The file exists. Press OK again to replace it.");
            }
            break;
        }
        answer_ = std::vector<std::string>{path.string()};
        done_ = true;
    }

    void Refuse(const std::string& why)
    {
        note_.SetWindowText(why);
        SetFocus(edit_.m_hWnd);
    }

    FileDialogRequest request_;
    std::string why_;
    CStatic whyLabel_, prompt_, note_;
    CEdit edit_;
    CButton ok_, cancel_;
    bool done_ = false;
    fs::path confirmed_;
    std::optional<std::vector<std::string>> answer_;
};

} // namespace

std::optional<std::vector<std::string>> RunTypedPathDialog(const FileDialogRequest& request, const std::string& note)
{
    TypedPathDialog dialog(request, note);
    return dialog.Run();
}

} // namespace platform::appkit
