#include "uiframework/text_input_dlg.h"

#include <algorithm>

#include "foundation/dictionary.h"
#include "platform/window/message_box_flags.h"
#include "uiframework/message_box.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

namespace {

// The length of the UTF-8 sequence that starts with the byte (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The characters of a text, each as its UTF-8 bytes.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

const char* Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

} // namespace

TEXT_INPUT_LAYOUT LayoutTextInput(const UI_METRICS& m, int widthAt96Dpi)
{
    const int margin = m.dialogMargin, button = m.wideButtonWidth, row = m.controlHeight;
    const int content = std::max(margin + 2 * button, m.ScaleX(widthAt96Dpi));
    TEXT_INPUT_LAYOUT layout;
    layout.clientWidth = content + 2 * margin;
    layout.clientHeight = 3 * margin + 2 * row;
    layout.field = {margin, margin, margin + content, margin + row};
    const int top = 2 * margin + row;
    const int cancelLeft = layout.clientWidth - margin - button;
    layout.cancel = {cancelLeft, top, cancelLeft + button, top + row};
    const int okLeft = cancelLeft - button - margin;
    layout.ok = {okLeft, top, okLeft + button, top + row};
    return layout;
}

std::string TakeInputText(const std::string& text, bool keepBlankText)
{
    if (keepBlankText)
        return text;
    const bool blank = text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
    return blank ? std::string() : text;
}

bool HoldsRefusedCharacter(const std::string& text, const std::string& refused)
{
    const std::vector<std::string> characters = Characters(refused);
    return std::any_of(characters.begin(), characters.end(),
                       [&](const std::string& c) { return text.find(c) != std::string::npos; });
}

std::string ListRefusedCharacters(const std::string& refused)
{
    std::string list;
    for (const std::string& c : Characters(refused)) {
        if (!list.empty())
            list += ' ';
        list += c;
    }
    return list;
}

CTextInputDlg::CTextInputDlg() : CBaseDialog(platform::appkit::kEmptyDialogTemplate, nullptr) {}

CTextInputDlg::~CTextInputDlg()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

platform::appkit::CWnd& CTextInputDlg::Field()
{
    if (IsDropDown())
        return combo;
    return edit;
}

std::string CTextInputDlg::ReadText() const
{
    std::string read;
    if (IsDropDown() && combo.m_hWnd) {
        const int chosen = combo.GetCurSel();
        if (chosen < 0 || !combo.GetLBText(chosen, read))
            read = combo.GetWindowText();
    } else if (edit.m_hWnd) {
        read = edit.GetWindowText();
    }
    return TakeInputText(read, keepBlankText);
}

int CTextInputDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, title);
    const RECT start{0, 0, 1, 1};
    constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (IsDropDown()) {
        combo.Create(kShared | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, start, this, kTextInputFieldId);
        for (const std::string& suggestion : *suggestions)
            combo.AddString(suggestion);
        if (maxLength > 0)
            combo.LimitText(maxLength);
    } else {
        edit.Create(kShared | WS_BORDER | ES_AUTOHSCROLL, start, this, kTextInputFieldId);
        if (maxLength > 0)
            edit.LimitText(maxLength);
    }
    cancelButton.Create(Text("IDS_CANCEL"), kShared | BS_PUSHBUTTON, start, this, IDCANCEL);
    okButton.Create(Text("IDS_OK"), kShared | BS_DEFPUSHBUTTON, start, this, IDOK);
    platform::EnableWindow(okButton.m_hWnd, !initialText.empty());
    SendMessage(DM_SETDEFID, IDOK);
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    platform::SetWindowText(Field().m_hWnd, initialText);
    platform::SetFocus(Field().m_hWnd);
    if (!IsDropDown())
        edit.SetSel(0, -1);
    return 0; // the focus is set
}

void CTextInputDlg::OnLayout(int cx, int cy, const UI_METRICS* metrics)
{
    if (!okButton.m_hWnd || !metrics)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const TEXT_INPUT_LAYOUT layout = LayoutTextInput(*metrics, width);
    if (cx != layout.clientWidth || cy != layout.clientHeight) {
        SetDialogClientSize(this, layout.clientWidth, layout.clientHeight);
        return; // the resize brings the layout back here
    }
    const auto place = [](HWND window, const RECT& r) {
        platform::SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(Field().m_hWnd, layout.field);
    place(okButton.m_hWnd, layout.ok);
    place(cancelButton.m_hWnd, layout.cancel);
}

void CTextInputDlg::OnTextChanged()
{
    platform::EnableWindow(okButton.m_hWnd, !ReadText().empty());
}

void CTextInputDlg::OnOK()
{
    const std::string entered = ReadText();
    if (entered.empty())
        return;
    if (HoldsRefusedCharacter(entered, illegalCharacters)) {
        ShowMessage(localization::FormatText(Text("IDS_MSG_ILLEGAL_TEXT"), {ListRefusedCharacters(illegalCharacters)}),
                    MB_ICONINFORMATION);
        platform::SetFocus(Field().m_hWnd);
        return;
    }
    if (cancelWhenUnchanged && entered == initialText) {
        EndDialog(IDCANCEL);
        return;
    }
    text = entered;
    EndDialog(IDOK);
}

std::intptr_t CTextInputDlg::ShowMessage(const std::string& message, UINT flags)
{
    return ShowMessageBox(message, flags, nullptr);
}

LRESULT CTextInputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kTextInputFieldId) {
        const UINT code = HIWORD(wParam);
        if ((!IsDropDown() && code == EN_CHANGE) || (IsDropDown() && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE))) {
            OnTextChanged();
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
