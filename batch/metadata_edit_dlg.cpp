#include "batch/metadata_edit_dlg.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/presets_manage_dlg.h"
#include "batch/save_options_model.h"
#include "platform/appkit/menu.h"
#include "platform/system/file_time.h"
#include "platform/window/gdi.h"
#include "platform/window/system_metrics.h"
#include "uiframework/color_scheme.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using ImageFile::kMetadataModifyItemCount;
using ImageFile::MetadataModifyItems;
using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kTab = kChild | WS_TABSTOP;
constexpr int kFieldCount = kMetadataModifyItemCount;
// Each field's edit height in control heights.
constexpr int kFieldRows[kFieldCount] = {1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 5, 3};
constexpr int kMarkedLabelColor = 3; // red
constexpr int kDeleteHintColor = 2;  // grey

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
}

std::uint32_t SchemeColor(int index)
{
    const COLOR_SCHEME& scheme = GetDefaultColorScheme();
    return static_cast<std::size_t>(index) < scheme.entries.size() ? ToCOLORREF(scheme.entries[std::size_t(index)]) : 0;
}

// Today at midnight, local, without a zone; the zone the computer keeps outside summer time.
ImageFile::DATE_TIME TodaySample()
{
    ImageFile::DATE_TIME sample;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    sample.local.year = std::uint16_t(local.tm_year + 1900);
    sample.local.month = std::uint16_t(local.tm_mon + 1);
    sample.local.dayOfWeek = std::uint16_t(local.tm_wday);
    sample.local.day = std::uint16_t(local.tm_mday);
    std::int32_t offset = 0;
    if (!platform::StandardOffsetMinutes(offset))
        offset = 0;
    sample.zoneMinutes = offset;
    sample.hasZone = false;
    sample.utc = platform::FileTimeFromUnix(static_cast<std::int64_t>(seconds), 0);
    return sample;
}

std::string TooltipOfEdit()
{
    // The menu text up to its first "(", or all of it without one, without its key mark.
    const std::string text = platform::appkit::MenuItemLabel(DialogText("IDS_MENUITEM_EDIT"));
    const auto bracket = text.find('(');
    std::string tip = bracket == std::string::npos ? text : text.substr(0, bracket);
    while (!tip.empty() && tip.back() == ' ')
        tip.pop_back();
    return tip;
}

} // namespace

const std::array<const char*, kMetadataModifyItemCount>& MetadataFieldLabelKeys()
{
    static const std::array<const char*, kMetadataModifyItemCount> keys = {
        "IDS_METADATA_ITEM_CAPTURE_TIME", "IDS_METADATA_ITEM_CREATOR",  "IDS_METADATA_ITEM_COPYRIGHT",
        "IDS_METADATA_ITEM_TITLE",        "IDS_METADATA_ITEM_HEADLINE", "IDS_METADATA_ITEM_DESC",
        "IDS_METADATA_ITEM_COUNTRY",      "IDS_METADATA_ITEM_STATE",    "IDS_METADATA_ITEM_CITY",
        "IDS_METADATA_ITEM_SUBLOCATION",  "IDS_METADATA_ITEM_KEYWORDS", "IDS_METADATA_ITEM_COMMENT",
    };
    return keys;
}

// ---- the preset row ----

CMetadataEditUI::CMetadataEditUI(CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), manager(&GetMetadataEditPresetsManager())
{
}

CMetadataEditUI::~CMetadataEditUI()
{
    if (manager && manager->dialog == this)
        manager->dialog = nullptr;
}

int CMetadataEditUI::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    manager->dialog = this;
    if (!manager->chooseItems)
        manager->chooseItems = ChooseMetadataPresetItems;
    const RECT r{0, 0, 10, 10};
    presetLabel.Create(DialogText("IDS_PRESET"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    presetList.Create(kTab | CBS_DROPDOWNLIST, r, this, kPresetListId);
    newPresetButton.Create("\xE2\x9C\x9A", kTab | BS_PUSHBUTTON, r, this, kNewPresetId);       // ✚
    managePresetsButton.Create("\xE2\x98\xBC", kTab | BS_PUSHBUTTON, r, this, kManagePresetsId); // ☼
    resetAllButton.Create("\xE2\x86\xBB", kTab | BS_PUSHBUTTON, r, this, kResetAllId);        // ↻
    if (toolTip.m_hWnd) {
        toolTip.AddTool(&newPresetButton, DialogText("IDS_PRESETSPANEL_TOOLTIP_CREATE"));
        toolTip.AddTool(&managePresetsButton, DialogText("IDS_MANAGE_PRESETS"));
        toolTip.AddTool(&resetAllButton, DialogText("IDS_RESET"));
    }
    RefillPresets(ZeroUniqueID());
    return 1;
}

void CMetadataEditUI::RefillPresets(const UniqueID& selected)
{
    presetList.ResetContent();
    listed_.clear();
    std::string custom = "<";
    custom += DialogText("IDS_CUSTOM");
    custom += '>';
    presetList.AddString(custom);
    std::vector<CAdjustmentPreset*> sorted;
    manager->presets->GetSortedList(sorted);
    int selection = 0;
    for (const CAdjustmentPreset* preset : sorted) {
        presetList.AddString(preset->name);
        listed_.push_back(preset->id);
        if (preset->id == selected)
            selection = static_cast<int>(listed_.size());
    }
    presetList.SetCurSel(selection);
}

void CMetadataEditUI::MarkCustom()
{
    if (!manager->applying && presetList.m_hWnd)
        presetList.SetCurSel(0);
}

void CMetadataEditUI::ManagePresets()
{
    CPresetsManageDlg dialog(manager, this);
    dialog.showApply = false;
    dialog.DoModal();
}

LRESULT CMetadataEditUI::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kPresetListId && code == CBN_SELCHANGE) {
            const int index = presetList.GetCurSel();
            if (index >= 1 && index <= int(listed_.size()))
                manager->ApplyPreset(listed_[std::size_t(index - 1)]);
            return 0;
        }
        if (id == kNewPresetId && code == BN_CLICKED) {
            manager->NewPreset();
            return 0;
        }
        if (id == kManagePresetsId && code == BN_CLICKED) {
            const int index = presetList.GetCurSel();
            const UniqueID before = index >= 1 && index <= int(listed_.size()) ? listed_[std::size_t(index - 1)]
                                                                              : ZeroUniqueID();
            ManagePresets();
            RefillPresets(before);
            return 0;
        }
        if (id == kResetAllId && code == BN_CLICKED) {
            ResetAll();
            return 0;
        }
    }
    if (message == WM_DESTROY && manager->dialog == this)
        manager->dialog = nullptr;
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the edit dialog ----

CMetadataEditDlg::CMetadataEditDlg(CWnd* parent) : CMetadataEditUI(parent)
{
    ImageFile::CreateMetadataModifyItems(items);
    ImageFile::CreateMetadataModifyItems(working);
}

CMetadataEditDlg::~CMetadataEditDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CMetadataEditDlg::OnInitDialog()
{
    keepHint = DialogText("IDS_FIELD_HINT_ORIGINAL");
    deleteHint = DialogText("IDS_FIELD_HINT_DELETE");
    ImageFile::CopyMetadataModifyItems(working, items);
    capTime = static_cast<const ImageFile::MetadataModifyCapTime&>(*items[0]).modify;
    capTimeDialog.titleArgument = DialogText("IDS_METADATA_ITEM_CAPTURE_TIME");
    capTimeDialog.source = TodaySample();
    capTimeDialog.computerOffset = capTimeDialog.source.zoneMinutes;
    capTimeDialog.computerOffsetSet = true;
    CMetadataEditUI::OnInitDialog();
    platform::SetWindowText(m_hWnd, DialogText("IDS_BATCHDLG_EDIT_METADATA"));

    const RECT r{0, 0, 10, 10};
    const ImageFile::MetadataModsHistory& history = ImageFile::MetadataModsHistory::Instance();
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t i = std::size_t(f);
        labels[i].Create(DialogText(MetadataFieldLabelKeys()[i]) + ":", kChild | SS_RIGHT, r, this);
        UINT style = kTab | WS_BORDER | ES_AUTOHSCROLL;
        if (kFieldRows[f] > 1)
            style = kTab | WS_BORDER | ES_MULTILINE | ES_WANTRETURN;
        edits[i].Create(style, r, this, kFirstEditId + f);
        edits[i].readOnly = f == 0;
        if (f == 0) {
            historyButtons[0].Create("\xE2\x8B\xAF", kTab | BS_PUSHBUTTON, r, this, kCapTimeEditId); // ⋯
            if (toolTip.m_hWnd)
                toolTip.AddTool(&historyButtons[0], TooltipOfEdit());
        } else {
            historyButtons[i].Create("\xE2\x89\xA1", kTab | BS_PUSHBUTTON, r, this, kFirstHistoryId + f); // ≡
            platform::EnableWindow(historyButtons[i].m_hWnd, !history.List(f).empty());
            if (toolTip.m_hWnd)
                toolTip.AddTool(&historyButtons[i], DialogText("IDS_HISTORY"));
        }
        resetButtons[i].Create("\xE2\x86\xBB", kTab | BS_PUSHBUTTON, r, this, kFirstResetId + f);
        if (toolTip.m_hWnd)
            toolTip.AddTool(&resetButtons[i], DialogText("IDS_RESET"));
        edits[i].SetWindowText(MetadataFieldText(*items[i], keepHint, deleteHint));
    }
    okButton.Create(DialogText("IDS_OK"), kTab | BS_DEFPUSHBUTTON, r, this, IDOK);
    cancelButton.Create(DialogText("IDS_CANCEL"), kTab | BS_PUSHBUTTON, r, this, IDCANCEL);
    SendMessage(DM_SETDEFID, IDOK);
    presetList.SetCurSel(0);
    platform::SetFocus(cancelButton.m_hWnd);
    ApplyUIFont(this);
    FitComboDropWidth(&presetList);
    RelayoutNow();
    CenterWindow();
    return 0;
}

void CMetadataEditDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!cancelButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int spacing = m->dialogMargin, gap = m->gap, ch = m->controlHeight;
    const int width = m->ScaleX(500) + 2 * spacing;
    const int height = 24 * ch + 11 * gap + 4 * spacing;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    int labelColumn = CalcTextWidth(&presetLabel, nullptr, nullptr, 0);
    for (CStaticDef& label : labels)
        labelColumn = std::max(labelColumn, CalcTextWidth(&label, nullptr, nullptr, 0));
    const int right = width - spacing, x0 = spacing + labelColumn + gap;
    int y = spacing;
    Place(presetLabel, spacing, y, labelColumn, ch);
    Place(resetAllButton, right - ch, y, ch, ch);
    Place(managePresetsButton, right - 2 * ch - gap, y, ch, ch);
    Place(newPresetButton, right - 3 * ch - 2 * gap, y, ch, ch);
    Place(presetList, x0, y, right - 3 * ch - 3 * gap - x0, ch);
    y += ch + spacing;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t i = std::size_t(f);
        const int rowHeight = kFieldRows[f] * ch;
        Place(labels[i], spacing, y + 2, labelColumn, ch);
        Place(edits[i], x0, y, right - 2 * ch - 2 * gap - x0, rowHeight);
        Place(historyButtons[i], right - 2 * ch - gap, y, ch, ch);
        Place(resetButtons[i], right - ch, y, ch, ch);
        y += rowHeight + gap;
    }
    const int buttonWidth = m->wideButtonWidth, buttonTop = height - spacing - ch;
    Place(cancelButton, right - buttonWidth, buttonTop, buttonWidth, ch);
    Place(okButton, right - 2 * buttonWidth - gap, buttonTop, buttonWidth, ch);
}

void CMetadataEditDlg::GetItems(MetadataModifyItems& out)
{
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t i = std::size_t(f);
        if (out[i] && edits[i].m_hWnd)
            MetadataItemFromField(*out[i], edits[i].GetWindowText(), capTime, keepHint, deleteHint);
    }
}

int CMetadataEditDlg::SetItems(const CMetadataEditPreset* preset)
{
    if (!preset)
        return 0;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t i = std::size_t(f);
        const ImageFile::MetadataModifyItem& item = *preset->items[i];
        if (!item.IsEnabled())
            continue;
        if (f == 0) {
            capTime = static_cast<const ImageFile::MetadataModifyCapTime&>(item).modify;
            static_cast<ImageFile::MetadataModifyCapTime&>(*working[0]).modify = capTime;
            ShowCapTime();
        } else {
            edits[i].SetWindowText(MetadataFieldText(item, keepHint, deleteHint));
            RedrawLabel(f);
        }
    }
    return 1;
}

void CMetadataEditDlg::ResetAll()
{
    for (int f = 0; f < kFieldCount; ++f) {
        items[std::size_t(f)]->Reset();
        edits[std::size_t(f)].SetWindowText(keepHint);
        RedrawLabel(f);
    }
    capTime = ImageFile::CapTimeModify{};
}

void CMetadataEditDlg::ShowCapTime()
{
    std::string summary;
    edits[0].SetWindowText(capTime.Describe(summary) ? summary : keepHint);
}

bool CMetadataEditDlg::EditCaptureTime()
{
    capTimeDialog.result = capTime;
    if (capTimeDialog.DoModal() != IDOK)
        return false;
    capTime = capTimeDialog.result;
    return true;
}

int CMetadataEditDlg::ChooseHistory(int field, const std::vector<std::string>& entries)
{
    platform::appkit::CMenu menu;
    if (!menu.CreatePopupMenu())
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Ampersands show as themselves.
        // Every "&" doubled, so that none marks a key.
        std::string text;
        for (const char c : entries[i]) {
            if (c == '&')
                text += '&';
            text += c;
        }
        menu.AppendMenu(MF_STRING, i + 1, text);
    }
    RECT button;
    platform::GetWindowRect(historyButtons[std::size_t(field)].m_hWnd, button);
    const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, button.left, button.bottom, this);
    return chosen >= 1 && chosen <= int(entries.size()) ? chosen - 1 : -1;
}

bool CMetadataEditDlg::LabelMarked(int field) const
{
    const std::string text = edits[std::size_t(field)].GetWindowText();
    return text.empty() || text == deleteHint;
}

void CMetadataEditDlg::RedrawLabel(int field)
{
    if (labels[std::size_t(field)].m_hWnd)
        platform::InvalidateRect(labels[std::size_t(field)].m_hWnd, nullptr, true);
}

void CMetadataEditDlg::OnFieldCommand(int field, int code)
{
    CDialogEdit& edit = edits[std::size_t(field)];
    switch (code) {
    case EN_CHANGE:
        RedrawLabel(field);
        MarkCustom();
        break;
    case EN_SETFOCUS:
        if (field > 0 && edit.GetWindowText() == deleteHint)
            edit.SetWindowText("");
        break;
    case EN_KILLFOCUS: {
        if (field == 0)
            break;
        const std::string text = edit.GetWindowText();
        if (text == keepHint)
            break;
        const std::string normal = NormalizeMetadataField(*working[std::size_t(field)], text, deleteHint);
        if (normal != text)
            edit.SetWindowText(normal);
        RedrawLabel(field);
        break;
    }
    default: break;
    }
}

void CMetadataEditDlg::OnOK()
{
    GetItems(items);
    AddMetadataHistory(items);
    EndDialog(IDOK);
}

LRESULT CMetadataEditDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kFirstEditId && id < kFirstEditId + kFieldCount) {
            OnFieldCommand(id - kFirstEditId, code);
            return 0;
        }
        if (code != BN_CLICKED)
            break;
        if (id == kCapTimeEditId) {
            if (EditCaptureTime()) {
                ShowCapTime();
                static_cast<ImageFile::MetadataModifyCapTime&>(*working[0]).modify = capTime;
                MarkCustom();
            }
            return 0;
        }
        if (id > kFirstHistoryId && id < kFirstHistoryId + kFieldCount) {
            const int field = id - kFirstHistoryId;
            const std::vector<std::string> entries = ImageFile::MetadataModsHistory::Instance().List(field);
            const int chosen = ChooseHistory(field, entries);
            if (chosen >= 0) {
                edits[std::size_t(field)].SetWindowText(entries[std::size_t(chosen)]);
                RedrawLabel(field);
                MarkCustom();
            }
            return 0;
        }
        if (id >= kFirstResetId && id < kFirstResetId + kFieldCount) {
            const int field = id - kFirstResetId;
            edits[std::size_t(field)].SetWindowText(keepHint);
            items[std::size_t(field)]->Reset();
            if (field == 0)
                capTime = ImageFile::CapTimeModify{};
            else
                RedrawLabel(field);
            MarkCustom();
            return 0;
        }
        break;
    }
    case platform::appkit::WM_CTLCOLORSTATIC:
    case platform::appkit::WM_CTLCOLOREDIT: {
        const auto dc = reinterpret_cast<platform::HDC>(wParam);
        const auto control = static_cast<HWND>(lParam);
        const bool edit = message == platform::appkit::WM_CTLCOLOREDIT;
        const std::uint32_t background = platform::GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE);
        for (int f = 0; f < kFieldCount; ++f) {
            const std::size_t i = std::size_t(f);
            if (control != (edit ? edits[i].m_hWnd : labels[i].m_hWnd))
                continue;
            const bool marked = edit ? edits[i].GetWindowText() == deleteHint : LabelMarked(f);
            platform::SetTextColor(dc, marked ? SchemeColor(edit ? kDeleteHintColor : kMarkedLabelColor)
                                              : platform::GetSysColor(edit ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            platform::SetBkColor(dc, background);
            return static_cast<LRESULT>(platform::appkit::CreateSolidBrush(background));
        }
        break;
    }
    default: break;
    }
    return CMetadataEditUI::WindowProc(message, wParam, lParam);
}

// ---- the preset creation dialog ----

CMetaPresetCreateDlg::CMetaPresetCreateDlg(MetadataModifyItems& items, CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), items(items)
{
}

CMetaPresetCreateDlg::~CMetaPresetCreateDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CMetaPresetCreateDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, DialogText("IDS_CREATE_PRESET"));
    const std::string keepHint = DialogText("IDS_FIELD_HINT_ORIGINAL"), deleteHint = DialogText("IDS_FIELD_HINT_DELETE");
    const RECT r{0, 0, 10, 10};
    bool anyChange = false;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t i = std::size_t(f);
        const ImageFile::MetadataModifyItem& item = *items[i];
        labels[i].Create(DialogText(MetadataFieldLabelKeys()[i]) + ":", kChild | SS_RIGHT | SS_CENTERIMAGE, r, this);
        values[i].Create(kChild | WS_BORDER | ES_AUTOHSCROLL, r, this, 0);
        values[i].readOnly = true;
        checks[i].Create("", kTab | BS_AUTOCHECKBOX, r, this, kFirstCheckId + f);
        const std::string text = MetadataFieldText(item, keepHint, deleteHint);
        values[i].SetWindowText(text);
        if (text.find('\n') != std::string::npos && toolTip.m_hWnd)
            toolTip.AddTool(&values[i], text);
        const bool change = item.HasChange();
        anyChange = anyChange || change;
        checks[i].SetCheck(change && item.enabled ? BST_CHECKED : BST_UNCHECKED);
        for (CWnd* w : std::initializer_list<CWnd*>{&labels[i], &values[i], &checks[i]})
            platform::EnableWindow(w->m_hWnd, change);
    }
    checkAllButton.Create(DialogText("IDS_CHECK_ALL"), kTab | BS_PUSHBUTTON, r, this, kCheckAllId);
    checkNoneButton.Create(DialogText("IDS_CHECK_NONE"), kTab | BS_PUSHBUTTON, r, this, kCheckNoneId);
    okButton.Create(DialogText("IDS_OK"), kTab | BS_DEFPUSHBUTTON, r, this, IDOK);
    cancelButton.Create(DialogText("IDS_CANCEL"), kTab | BS_PUSHBUTTON, r, this, IDCANCEL);
    platform::EnableWindow(checkAllButton.m_hWnd, anyChange);
    platform::EnableWindow(checkNoneButton.m_hWnd, anyChange);
    SendMessage(DM_SETDEFID, IDOK);
    UpdateOk();
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CMetaPresetCreateDlg::OnOK()
{
    if (std::any_of(items.begin(), items.end(), [](const auto& item) { return item->IsEnabled(); }))
        EndDialog(IDOK);
}

void CMetaPresetCreateDlg::UpdateOk()
{
    const bool any = std::any_of(items.begin(), items.end(), [](const auto& item) { return item->IsEnabled(); });
    platform::EnableWindow(okButton.m_hWnd, any);
}

void CMetaPresetCreateDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!cancelButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int spacing = m->dialogMargin, gap = m->gap, ch = m->controlHeight, button = m->wideButtonWidth;
    const int checkWidth = platform::GetSystemMetrics(SM_CXMENUCHECK);
    int labelColumn = 0, valueWidth = m->ScaleX(200);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labelColumn = std::max(labelColumn, CalcTextWidth(&labels[i], nullptr, nullptr, 0));
        valueWidth = std::max(valueWidth, CalcTextWidth(&values[i], nullptr, nullptr, gap));
    }
    valueWidth = std::min(valueWidth, m->ScaleX(500));
    const int allWidth = std::max(button, CalcTextWidth(&checkAllButton, nullptr, nullptr, gap));
    const int noneWidth = std::max(button, CalcTextWidth(&checkNoneButton, nullptr, nullptr, gap));
    const int width = std::max(3 * spacing + 2 * gap + 2 * button + allWidth + noneWidth,
                               2 * spacing + 2 * gap + labelColumn + checkWidth + valueWidth);
    const int height = 3 * spacing + 13 * ch + 11 * gap;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    const int right = width - spacing;
    int y = spacing;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Place(labels[i], spacing, y, labelColumn, ch);
        Place(checks[i], right - checkWidth, y, checkWidth, ch);
        Place(values[i], spacing + labelColumn + gap, y, right - checkWidth - gap - (spacing + labelColumn + gap), ch);
        y += ch + gap;
    }
    const int buttonTop = y - gap + gap + spacing;
    Place(checkAllButton, spacing, buttonTop, allWidth, ch);
    Place(checkNoneButton, spacing + allWidth + gap, buttonTop, noneWidth, ch);
    Place(cancelButton, right - button, buttonTop, button, ch);
    Place(okButton, right - 2 * button - gap, buttonTop, button, ch);
}

LRESULT CMetaPresetCreateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id >= kFirstCheckId && id < kFirstCheckId + kFieldCount) {
            const std::size_t i = std::size_t(id - kFirstCheckId);
            items[i]->enabled = checks[i].GetCheck() == BST_CHECKED;
            UpdateOk();
            return 0;
        }
        if (id == kCheckAllId || id == kCheckNoneId) {
            for (std::size_t i = 0; i < checks.size(); ++i) {
                if (!platform::IsWindowEnabled(checks[i].m_hWnd))
                    continue;
                checks[i].SetCheck(id == kCheckAllId ? BST_CHECKED : BST_UNCHECKED);
                items[i]->enabled = id == kCheckAllId;
            }
            UpdateOk();
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

bool ChooseMetadataPresetItems(MetadataModifyItems& items)
{
    IMetadataEditUI* open = GetMetadataEditPresetsManager().dialog;
    CMetaPresetCreateDlg dialog(items, dynamic_cast<CWnd*>(open));
    return dialog.DoModal() == IDOK;
}

bool RunMetadataEditDialog(CWnd* parent, MetadataModifyItems& items)
{
    CMetadataEditDlg dialog(parent);
    ImageFile::CopyMetadataModifyItems(dialog.items, items);
    if (dialog.DoModal() != IDOK)
        return false;
    ImageFile::CopyMetadataModifyItems(items, dialog.items);
    return true;
}

} // namespace CVCTRL
