// The preset manager's questions answered by the program's own dialogs: the name dialog
// (CVCTRL::CTextInputDlg), the framework message box, the save-file, multi-select open-file
// and folder dialogs, and the groups dialog (CCreatePresetDlg). Every preset manager starts
// with these; tests put their own answers in their place.
#pragma once

#include "app/presets_manager.h"
#include "platform/window/messages.h"

PRESET_QUESTIONS PresetDialogQuestions();

// The message box flags of a preset message: MB_ICONHAND for an error, MB_ICONINFORMATION
// for a report, MB_YESNO with MB_ICONQUESTION for a question.
UINT PresetMessageFlags(PRESET_MESSAGE_KIND kind);
