// The dialog that lists the presets of one preset manager and lets the user rename, delete,
// export, import and apply them and choose the default preset. Everything the user does goes
// straight to the manager (its questions ask and report); the dialog keeps nothing beyond
// its rows. The list holds the presets in name order (natural order of numbers), the default
// one marked "*" in the first column; it is filled again after a deletion or an import, and a
// renamed row keeps its place. F2 renames, Delete deletes and Enter or a double click applies
// in the list; there is no default button. User-interface thread only.
#pragma once

#include <array>
#include <vector>

#include "app/presets_manager.h"
#include "platform/appkit/list_view.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

enum PRESETS_MANAGE_ID {
    kPresetsListId = 1001,
    kPresetRenameId = 1002,
    kPresetDeleteId = 1003,
    kPresetDefaultId = 1004,
    kPresetApplyId = 1005,
    kPresetExportId = 1006,
    kPresetImportId = 1007,
};

// The buttons' column from the top: rename, delete, default, apply, export, import, close.
constexpr int kPresetsManageButtonCount = 7;

// Where the controls go, client coordinates. A hidden button gets an empty rectangle.
struct PRESETS_MANAGE_LAYOUT {
    int clientWidth = 0;
    int clientHeight = 0;
    RECT list{};
    std::array<RECT, kPresetsManageButtonCount> buttons{};
};
// For the buttons' fitted widths (in the column's order; those of hidden buttons are not
// looked at) and which of the default and apply buttons show.
PRESETS_MANAGE_LAYOUT LayoutPresetsManage(const UI_METRICS& metrics,
                                          const std::array<int, kPresetsManageButtonCount>& fittedWidths,
                                          bool showDefault, bool showApply);

class CPresetsManageDlg : public CBaseDialog {
public:
    CPresetsManageDlg(CAdjustmentPresetsManager* manager, platform::appkit::CWnd* parent);
    ~CPresetsManageDlg() override;

    CAdjustmentPresetsManager* manager;
    bool showApply = true;

    int OnInitDialog() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    // The list again from the manager's presets, then the buttons.
    void Fill();
    // Delete and export with a selection; rename, default and apply with exactly one row.
    void UpdateButtons();
    // The identifiers of the selected rows in list order, and of the selection mark's row
    // (the zero identifier for none).
    std::vector<UniqueID> SelectedIds() const;
    UniqueID MarkedId() const;

    void OnRename();
    void OnDelete();
    void OnDefault();
    void OnApply();
    void OnExport();
    void OnImport();

    platform::appkit::CListCtrl list;
    // In the column's order: rename, delete, default, apply, export, import, close.
    std::array<CButtonDef, kPresetsManageButtonCount> buttons;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool ShowsDefault() const;
    UniqueID RowId(int row) const;
    void OnListNotify(const platform::appkit::NMHDR& header, LPARAM lParam);

    // Row i's item data is its index here.
    std::vector<UniqueID> rowIds_;
};

} // namespace CVCTRL
