#include "app/presets_manage_dlg.h"

#include <algorithm>

#include "foundation/dictionary.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

namespace {

constexpr int kListWidth = 200;      // at 96 DPI
constexpr int kMarkColumnWidth = 20; // at 96 DPI
constexpr const char* kEllipsis = "\xE2\x80\xA6";

enum ButtonSlot { kRename, kDelete, kDefault, kApply, kExport, kImport, kClose };

struct BUTTON_DEF {
    int id;
    const char* captionKey;
    bool ellipsis;
};
constexpr BUTTON_DEF kButtons[kPresetsManageButtonCount] = {
    {kPresetRenameId, "IDS_RENAME", false},  {kPresetDeleteId, "IDS_DELETE", false},
    {kPresetDefaultId, "IDS_PRESETSMANAGEDLG_BUTTON_DEFAULT", false}, {kPresetApplyId, "IDS_APPLY", false},
    {kPresetExportId, "IDS_EXPORT", true},   {kPresetImportId, "IDS_IMPORT", true},
    {IDCANCEL, "IDS_CLOSE", false},
};

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

} // namespace

PRESETS_MANAGE_LAYOUT LayoutPresetsManage(const UI_METRICS& m,
                                          const std::array<int, kPresetsManageButtonCount>& fitted, bool showDefault,
                                          bool showApply)
{
    const int margin = m.dialogMargin, gap = m.smallGap, control = m.controlHeight;
    const int listWidth = m.ScaleX(kListWidth);
    const auto shown = [&](int slot) {
        return (slot != kDefault || showDefault) && (slot != kApply || showApply);
    };
    int buttonWidth = m.wideButtonWidth;
    for (int slot = 0; slot < kPresetsManageButtonCount; ++slot)
        if (shown(slot))
            buttonWidth = std::max(buttonWidth, fitted[static_cast<std::size_t>(slot)]);

    PRESETS_MANAGE_LAYOUT layout;
    layout.clientWidth = gap + 2 * margin + listWidth + buttonWidth;
    layout.clientHeight = 2 * gap + 4 * margin + 8 * control + (showDefault ? control + gap : 0);
    layout.list = {margin, margin, margin + listWidth, layout.clientHeight - margin};
    const int x = listWidth + margin + gap;
    // What lies between a button and the one before it: the small gap, or a margin before
    // export and before close, which start groups of their own.
    int top = margin;
    bool first = true;
    for (int slot = 0; slot < kPresetsManageButtonCount; ++slot) {
        if (!shown(slot))
            continue;
        if (!first)
            top += control + (slot == kExport || slot == kClose ? margin : gap);
        first = false;
        layout.buttons[static_cast<std::size_t>(slot)] = {x, top, x + buttonWidth, top + control};
    }
    return layout;
}

CPresetsManageDlg::CPresetsManageDlg(CAdjustmentPresetsManager* manager, platform::appkit::CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), manager(manager)
{
}

CPresetsManageDlg::~CPresetsManageDlg()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

bool CPresetsManageDlg::ShowsDefault() const { return manager && manager->HasDefaultPreset(); }

int CPresetsManageDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, Text("IDS_MANAGE_PRESETS"));
    const RECT start{0, 0, 1, 1};
    constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    list.Create(kShared | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, start, this, kPresetsListId);
    for (int slot = 0; slot < kPresetsManageButtonCount; ++slot) {
        const BUTTON_DEF& def = kButtons[slot];
        const std::string caption = Text(def.captionKey) + (def.ellipsis ? kEllipsis : "");
        CButtonDef& button = buttons[static_cast<std::size_t>(slot)];
        button.Create(caption, kShared | BS_PUSHBUTTON, start, this, def.id);
        const bool hidden = (slot == kDefault && !ShowsDefault()) || (slot == kApply && !showApply);
        if (hidden)
            platform::ShowWindow(button.m_hWnd, SW_HIDE);
        const bool enabled = slot == kImport || slot == kClose;
        platform::EnableWindow(button.m_hWnd, enabled);
    }
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE | LVS_EX_DOUBLEBUFFER);
    list.InsertColumn(0, "*", LVCFMT_LEFT, context.metrics ? context.metrics->ScaleX(kMarkColumnWidth) : kMarkColumnWidth);
    list.InsertColumn(1, Text("IDS_PRESETS"));
    list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    Fill();
    return 1;
}

void CPresetsManageDlg::OnLayout(int cx, int cy, const UI_METRICS* metrics)
{
    if (!buttons[kClose].m_hWnd || !metrics)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    std::array<int, kPresetsManageButtonCount> fitted{};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        fitted[i] = CalcTextWidth(&buttons[i], nullptr, nullptr, metrics->dialogMargin);
    const PRESETS_MANAGE_LAYOUT layout =
        LayoutPresetsManage(*metrics, fitted, ShowsDefault(), showApply);
    if (cx != layout.clientWidth || cy != layout.clientHeight) {
        SetDialogClientSize(this, layout.clientWidth, layout.clientHeight);
        return; // the resize brings the layout back here
    }
    const auto place = [](HWND window, const RECT& r) {
        platform::SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(list.m_hWnd, layout.list);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (!IsRectEmpty(layout.buttons[i]))
            place(buttons[i].m_hWnd, layout.buttons[i]);
    if (list.GetColumnCount() == 2) {
        list.SetColumnWidth(0, metrics->ScaleX(kMarkColumnWidth));
        list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    }
}

void CPresetsManageDlg::Fill()
{
    list.DeleteAllItems();
    rowIds_.clear();
    std::vector<CAdjustmentPreset*> sorted;
    if (manager && manager->presets)
        manager->presets->GetSortedList(sorted);
    for (const CAdjustmentPreset* preset : sorted) {
        const int index = static_cast<int>(rowIds_.size());
        rowIds_.push_back(preset->id);
        const bool isDefault = !(preset->id == ZeroUniqueID()) && preset->id == manager->defaultPresetId;
        const int row = list.InsertItem(index, isDefault ? "*" : "", static_cast<LPARAM>(index));
        list.SetItemText(row, 1, preset->name);
    }
    UpdateButtons();
}

void CPresetsManageDlg::UpdateButtons()
{
    const UINT selected = list.m_hWnd ? list.GetSelectedCount() : 0;
    const auto enable = [&](int slot, bool on) {
        platform::EnableWindow(buttons[static_cast<std::size_t>(slot)].m_hWnd, on);
    };
    enable(kDelete, selected >= 1);
    enable(kExport, selected >= 1);
    enable(kRename, selected == 1);
    enable(kDefault, selected == 1 && ShowsDefault());
    enable(kApply, selected == 1 && showApply);
}

UniqueID CPresetsManageDlg::RowId(int row) const
{
    if (row < 0 || row >= list.GetItemCount())
        return ZeroUniqueID();
    const LPARAM index = list.GetItemData(row);
    if (index < 0 || static_cast<std::size_t>(index) >= rowIds_.size())
        return ZeroUniqueID();
    return rowIds_[static_cast<std::size_t>(index)];
}

std::vector<UniqueID> CPresetsManageDlg::SelectedIds() const
{
    std::vector<UniqueID> ids;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        ids.push_back(RowId(row));
    return ids;
}

UniqueID CPresetsManageDlg::MarkedId() const { return RowId(list.GetSelectionMark()); }

void CPresetsManageDlg::OnRename()
{
    const int row = list.GetSelectionMark();
    const UniqueID id = RowId(row);
    if (!manager || id == ZeroUniqueID())
        return;
    if (const std::optional<std::string> name = manager->RenamePreset(id))
        list.SetItemText(row, 1, *name);
}

void CPresetsManageDlg::OnDelete()
{
    if (!manager || list.GetSelectedCount() == 0 || !manager->questions.showMessage)
        return;
    PRESET_MESSAGE question;
    question.key = "IDS_MSG_PRESET_DELETE_SELECTED";
    question.kind = PRESET_MESSAGE_KIND::Question;
    question.text = Text(question.key);
    if (!manager->questions.showMessage(question))
        return;
    if (manager->RemovePresets(SelectedIds()) > 0)
        Fill();
}

void CPresetsManageDlg::OnDefault()
{
    const int row = list.GetSelectionMark();
    const UniqueID id = RowId(row);
    if (!manager || id == ZeroUniqueID())
        return;
    for (int i = 0, count = list.GetItemCount(); i < count; ++i)
        list.SetItemText(i, 0, "");
    if (manager->defaultPresetId == id) {
        manager->defaultPresetId = ZeroUniqueID();
    } else {
        manager->defaultPresetId = id;
        list.SetItemText(row, 0, "*");
    }
}

void CPresetsManageDlg::OnApply()
{
    const UniqueID id = MarkedId();
    if (manager && !(id == ZeroUniqueID()))
        manager->ApplyPreset(id);
}

void CPresetsManageDlg::OnExport()
{
    if (!manager)
        return;
    const std::vector<UniqueID> ids = SelectedIds();
    if (ids.size() == 1)
        manager->ExportPreset(ids.front());
    else if (!ids.empty())
        manager->ExportPresets(ids);
}

void CPresetsManageDlg::OnImport()
{
    if (manager && manager->ImportPresets() > 0)
        Fill();
}

void CPresetsManageDlg::OnListNotify(const platform::appkit::NMHDR& header, LPARAM lParam)
{
    switch (header.code) {
    case LVN_ITEMCHANGED: UpdateButtons(); break;
    case LVN_KEYDOWN: {
        const auto& key = *reinterpret_cast<const platform::appkit::NMLVKEYDOWN*>(lParam);
        if (key.wVKey == VK_F2 && list.GetSelectedCount() == 1)
            OnRename();
        else if (key.wVKey == VK_DELETE && list.GetSelectedCount() >= 1)
            OnDelete();
        break;
    }
    case NM_DBLCLK:
        if (reinterpret_cast<const platform::appkit::NMITEMACTIVATE*>(lParam)->iItem >= 0)
            OnApply();
        break;
    case NM_RETURN: OnApply(); break;
    default: break;
    }
}

LRESULT CPresetsManageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto& header = *reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header.hwndFrom == list.m_hWnd) {
            OnListNotify(header, lParam);
            return 0;
        }
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kPresetRenameId: OnRename(); return 0;
        case kPresetDeleteId: OnDelete(); return 0;
        case kPresetDefaultId: OnDefault(); return 0;
        case kPresetApplyId: OnApply(); return 0;
        case kPresetExportId: OnExport(); return 0;
        case kPresetImportId: OnImport(); return 0;
        default: break;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
