#include "app/preset_questions.h"

#include "app/create_preset_dlg.h"
#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog.h"
#include "platform/window/message_box_flags.h"
#include "uiframework/file_dialog_ex.h"
#include "uiframework/message_box.h"
#include "uiframework/text_input_dlg.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const char* key)
{
    const char* text = key ? localization::GetDictionary().GetText(key) : nullptr;
    return text ? text : "";
}

bool AskName(const PRESET_NAME_REQUEST& request, std::string& name)
{
    CVCTRL::CTextInputDlg dialog;
    dialog.title = Text(request.titleKey);
    dialog.initialText = request.text;
    dialog.width = request.widthAt96Dpi;
    dialog.maxLength = request.maxLength;
    dialog.illegalCharacters = request.refused ? request.refused : "";
    dialog.suggestions = &request.choices;
    dialog.cancelWhenUnchanged = request.unchangedCancels;
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.text;
    return true;
}

bool ShowMessage(const PRESET_MESSAGE& message)
{
    const std::intptr_t answer = CVCTRL::ShowMessageBox(message.text, PresetMessageFlags(message.kind), nullptr);
    return message.kind != PRESET_MESSAGE_KIND::Question || answer == IDYES;
}

bool AskSaveFile(const PRESET_FILE_REQUEST& request, fs::path& chosen)
{
    platform::appkit::CFileDialog dialog(false, std::string(), request.fileName,
                                         OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                             OFN_NOREADONLYRETURN | OFN_ENABLESIZING,
                                         request.filter);
    dialog.title = Text(request.titleKey);
    dialog.SetInitialFolder(request.startFolder);
    if (!dialog.DoModal())
        return false;
    chosen = dialog.GetPathName();
    return true;
}

bool AskOpenFiles(const PRESET_FILE_REQUEST& request, std::vector<fs::path>& chosen)
{
    CVCTRL::CFileDialogEx dialog(request.filter);
    dialog.title = Text(request.titleKey);
    dialog.SetInitialFolder(request.startFolder);
    if (!dialog.DoModal())
        return false;
    chosen.assign(dialog.GetPathNames().begin(), dialog.GetPathNames().end());
    return true;
}

bool AskFolder(const PRESET_FILE_REQUEST& request, fs::path& chosen)
{
    // The folder browser needs a window to belong to: the active one, else the main window.
    HWND owner = platform::GetActiveWindow();
    if (!owner)
        if (platform::appkit::CWnd* main = platform::appkit::AfxGetMainWnd())
            owner = main->GetSafeHwnd();
    if (!owner)
        return false;
    const auto folder = platform::appkit::ShowFolderDialog(owner, request.startFolder, Text(request.titleKey));
    if (!folder)
        return false;
    chosen = *folder;
    return true;
}

bool ChooseGroups(std::int32_t& mask, bool updateMode)
{
    CCreatePresetDlg dialog;
    dialog.mask = mask;
    dialog.updateMode = updateMode;
    if (dialog.DoModal() != IDOK)
        return false;
    mask = dialog.mask;
    return true;
}

} // namespace

UINT PresetMessageFlags(PRESET_MESSAGE_KIND kind)
{
    switch (kind) {
    case PRESET_MESSAGE_KIND::Error: return MB_ICONHAND;
    case PRESET_MESSAGE_KIND::Question: return MB_YESNO | MB_ICONQUESTION;
    case PRESET_MESSAGE_KIND::Information: break;
    }
    return MB_ICONINFORMATION;
}

PRESET_QUESTIONS PresetDialogQuestions()
{
    PRESET_QUESTIONS questions;
    questions.askName = AskName;
    questions.showMessage = ShowMessage;
    questions.askSaveFile = AskSaveFile;
    questions.askOpenFiles = AskOpenFiles;
    questions.askFolder = AskFolder;
    questions.chooseGroups = ChooseGroups;
    return questions;
}
