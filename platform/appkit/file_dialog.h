// The common file and folder dialogs: choose files to open, a name to save under, or a
// folder. They are the desktop's own dialogs, shown by `zenity` when it is installed (run
// from an argument vector, never a shell), else a small dialog of ours where the path is
// typed. While one runs, its owner is disabled and the calling thread keeps dispatching
// messages, so the program's windows still paint. The chosen paths come back absolute and
// whole, whatever characters they hold; a choice zenity cannot name (it has no UTF-8 form of
// names in Latin-1 bytes) is never handed on, and the typed-path dialog comes in its place,
// in the folder the dialog opened in. A start zenity cannot be given (a folder or proposed
// name that is not UTF-8) opens the typed-path dialog there instead, saying why. User-interface
// thread only.
//
// Tests answer dialogs without showing them (SetFileDialogAnswerForTesting) and read what
// the program asked for (LastFileDialogRequestForTesting).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"

// Flags of the file dialog's behaviour.
constexpr UINT OFN_OVERWRITEPROMPT = 0x00000002;
constexpr UINT OFN_HIDEREADONLY = 0x00000004;
constexpr UINT OFN_ALLOWMULTISELECT = 0x00000200;
constexpr UINT OFN_PATHMUSTEXIST = 0x00000800;
constexpr UINT OFN_FILEMUSTEXIST = 0x00001000;
constexpr UINT OFN_NOREADONLYRETURN = 0x00008000;
constexpr UINT OFN_NONETWORKBUTTON = 0x00020000;
constexpr UINT OFN_ENABLESIZING = 0x00800000;

namespace platform::appkit {

// One entry of a dialog's file-type list: a name and its patterns ("*.jpg").
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
    bool operator==(const FileFilter&) const = default;
};

// Reads a filter text of the form "name|pattern;pattern|name|pattern|" (the last "|" may be
// left off); a name without its pattern part is dropped.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// The path with the filters' extension added when its name ends in none of theirs, as a save
// dialog does for the kind chosen: the first "*.ext" pattern of the first filter that has one
// ("portrait" with "*.jpg;*.jpeg" gives "portrait.jpg", "img.001" gives "img.001.jpg"). Letter
// case does not count; filters with a pattern for every name ("*", "*.*") add nothing.
std::string WithFilterExtension(const std::string& path, const std::vector<FileFilter>& filters);

enum class FileDialogKind { Open, OpenMultiple, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    HWND owner = 0;
    std::vector<FileFilter> filters;
    std::filesystem::path initialFolder; // empty: the dialog's own choice
    std::string fileName;                // a proposed name (saving)
    std::string title;                   // empty: the dialog's own
    UINT flags = 0;
};

// Runs the dialog; the chosen paths (one unless the kind is OpenMultiple), or nothing when
// it was cancelled or could not be shown. A save dialog opens in the user's home when no
// folder is given (never in the process's current folder), proposes its name with the
// filters' extension, and hands back the chosen name with it (WithFilterExtension); a name
// that became an existing file that way is asked about again before it is given back.
std::optional<std::vector<std::string>> ShowFileDialog(const FileDialogRequest& request);

// The folder chooser; the chosen folder, or nothing when cancelled.
std::optional<std::string> ShowFolderDialog(HWND owner, const std::filesystem::path& initialFolder,
                                            const std::string& title = {});

// The class library's file dialog: its setup, a modal run, and the chosen names, however many.
class CFileDialog {
public:
    // openFileDialog false makes a save dialog. parent null: owned by the main window. A
    // saved name without the filter's extension gets it, whatever the default extension.
    CFileDialog(bool openFileDialog, const std::string& defaultExtension, const std::string& fileName, UINT flags,
                const std::string& filter, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // The folder the dialog opens in.
    void SetInitialFolder(const std::filesystem::path& folder) { initialFolder_ = folder; }
    // True when the user chose.
    virtual bool DoModal();
    // The first chosen path; empty before a successful DoModal.
    std::string GetPathName() const { return chosen_.empty() ? std::string() : chosen_.front(); }
    // Every chosen path in the order the dialog gave them.
    const std::vector<std::string>& GetPathNames() const { return chosen_; }

    UINT flags;
    std::string title; // empty: the dialog's own

private:
    bool open_;
    std::string fileName_;
    std::string filter_;
    CWnd* parent_;
    std::filesystem::path initialFolder_;
    std::vector<std::string> chosen_;
};

// Test hooks. An answer is taken by the next dialog of its kind (file or folder) instead of
// showing one; nullopt answers as a cancel. Clearing drops answers not yet taken.
void SetFileDialogAnswerForTesting(std::optional<std::vector<std::string>> answer);
void SetFolderDialogAnswerForTesting(std::optional<std::string> answer);
void ClearDialogAnswersForTesting();
// The last request a file or folder dialog was asked (answered by a test or shown).
std::optional<FileDialogRequest> LastFileDialogRequestForTesting();

} // namespace platform::appkit
