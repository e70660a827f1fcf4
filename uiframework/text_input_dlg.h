// The one-line text dialog: a name for a new preset, a new name for a preset or a file. One
// text field (an edit, or an editable drop-down when the caller offers suggestions) with OK
// and Cancel. OK stays disabled while the text is empty (a text of blanks counts as empty
// unless the caller keeps blank text); OK with a text that holds a character the caller
// refuses shows IDS_MSG_ILLEGAL_TEXT with the refused characters and keeps the dialog open;
// OK with the initial text unchanged ends as Cancel unless the caller turned that off.
// Texts are UTF-8; a refused character may be any code point. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/edit.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

constexpr int kTextInputFieldId = 1000;

// Where the controls go for a requested field width (pixels at 96 DPI), client coordinates.
struct TEXT_INPUT_LAYOUT {
    int clientWidth = 0;
    int clientHeight = 0;
    RECT field{};
    RECT ok{};
    RECT cancel{};
};
TEXT_INPUT_LAYOUT LayoutTextInput(const UI_METRICS& metrics, int widthAt96Dpi);

// The text as the dialog takes it: unless blank text is kept, a text of white space only is
// empty; any other text stays exactly as typed.
std::string TakeInputText(const std::string& text, bool keepBlankText);
// True when the text holds any character (UTF-8 code point) of `refused`.
bool HoldsRefusedCharacter(const std::string& text, const std::string& refused);
// The refused characters separated by single spaces, as the message lists them.
std::string ListRefusedCharacters(const std::string& refused);

class CTextInputDlg : public CBaseDialog {
public:
    CTextInputDlg();
    ~CTextInputDlg() override;

    // ---- set by the caller before the run ----
    std::string title;
    std::string initialText;
    int width = 0;     // of the text field, pixels at 96 DPI; at least the two buttons' row
    int maxLength = 0; // bytes; 0: no limit
    std::string illegalCharacters;
    const std::vector<std::string>* suggestions = nullptr; // not owned; any: the drop-down form
    bool cancelWhenUnchanged = true;
    bool keepBlankText = false;

    // The entered text, after the run ended with IDOK.
    std::string text;

    // The field's text as the dialog takes it (TakeInputText); for the drop-down form the
    // chosen entry's text when one is chosen.
    std::string ReadText() const;
    bool IsDropDown() const { return suggestions && !suggestions->empty(); }

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    platform::appkit::CEdit edit;
    CComboBoxDef combo;
    CButtonDef okButton;
    CButtonDef cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The framework message box; tests answer it here.
    virtual std::intptr_t ShowMessage(const std::string& message, UINT flags);

private:
    platform::appkit::CWnd& Field();
    void OnTextChanged();
};

} // namespace CVCTRL
