// The preset management dialog over a preset manager in a temporary folder: its rows, its
// buttons' states, what each button and list key does through the manager, and its layout.
#include "app/presets_manage_dlg.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "tests/app/test_presets_manager.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/dialog_script.h"
#include "tests/uiframework/window_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;
using dialogscript::Key;
using dialogscript::RunScript;
using dialogscript::Step;
using presettest::TestManager;

struct Row {
    std::string mark, name;
    bool operator==(const Row&) const = default;
};

class PresetsManage : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_MANAGE_PRESETS"] = "Manage Presets";
        texts["IDS_PRESETS"] = "Presets";
        texts["IDS_EXPORT"] = "Export";
        texts["IDS_IMPORT"] = "Import";
        soft = manager.Add("Preset 2");
        warm = manager.Add("preset 10");
        evening = manager.Add("Preset 9");
        manager.defaultPresetId = evening;
        manager.messages.clear();
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        FrameworkWindowTest::TearDown();
    }

    // Runs the dialog: `act` runs on the first idle turn, `check` on the next; then it closes.
    void Run(CPresetsManageDlg& dialog, const std::function<void(CPresetsManageDlg&)>& act,
             const std::function<void(CPresetsManageDlg&)>& check = {})
    {
        const std::intptr_t result = RunScript([&] { return dialog.DoModal(); },
                                               {[&](HWND) { act(dialog); },
                                                [&](HWND) {
                                                    if (check)
                                                        check(dialog);
                                                },
                                                dialogscript::KeyStep(VK_ESCAPE)});
        EXPECT_EQ(result, IDCANCEL);
    }
    void Run(const std::function<void(CPresetsManageDlg&)>& act, const std::function<void(CPresetsManageDlg&)>& check = {})
    {
        CPresetsManageDlg dialog(&manager, nullptr);
        Run(dialog, act, check);
    }
    static std::vector<Row> Rows(const CPresetsManageDlg& d)
    {
        std::vector<Row> rows;
        for (int i = 0; i < d.list.GetItemCount(); ++i)
            rows.push_back({d.list.GetItemText(i, 0), d.list.GetItemText(i, 1)});
        return rows;
    }
    static void Select(CPresetsManageDlg& d, std::vector<int> rows, int mark = -1)
    {
        d.list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            d.list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        d.list.SetSelectionMark(mark >= 0 ? mark : (rows.empty() ? -1 : rows.front()));
    }
    static void Click(CPresetsManageDlg& d, int id) { platform::SendMessage(d.GetDlgItemHandle(id), BM_CLICK, 0, 0); }
    static void ListKey(CPresetsManageDlg& d, UINT key)
    {
        platform::SetFocus(d.list.m_hWnd);
        Key(key);
        platform::appkit::PumpPendingMessages();
    }
    static bool Enabled(CPresetsManageDlg& d, int id) { return platform::IsWindowEnabled(d.GetDlgItemHandle(id)); }

    testsupport::TempDir dir;
    TestManager manager{dir.path()};
    UniqueID soft, warm, evening;
};

TEST_F(PresetsManage, TheListShowsThePresetsInNameOrderWithTheDefaultMarked)
{
    std::vector<Row> rows;
    std::string title, mark, header;
    int markWidth = 0;
    UniqueID firstId;
    Run([&](CPresetsManageDlg& d) {
        rows = Rows(d);
        title = d.GetWindowText();
        markWidth = d.list.GetColumnWidth(0);
        platform::appkit::LVCOLUMN column;
        column.mask = LVCF_TEXT;
        d.list.SendMessage(LVM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        mark = column.text;
        d.list.SendMessage(LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
        header = column.text;
        Select(d, {0});
        firstId = d.MarkedId();
    });
    EXPECT_EQ(rows, (std::vector<Row>{{"", "Preset 2"}, {"*", "Preset 9"}, {"", "preset 10"}}));
    EXPECT_EQ(title, "Manage Presets");
    EXPECT_EQ(mark, "*");
    EXPECT_EQ(header, "Presets");
    EXPECT_EQ(markWidth, 20);
    EXPECT_EQ(firstId, soft) << "each row carries its preset's identifier";
}

TEST_F(PresetsManage, TheButtonsFollowTheNumberOfSelectedRows)
{
    const int ids[] = {kPresetRenameId, kPresetDeleteId, kPresetDefaultId, kPresetApplyId, kPresetExportId,
                       kPresetImportId, IDCANCEL};
    const struct {
        std::vector<int> rows;
        std::array<bool, 7> enabled; // in the order of ids
    } cases[] = {
        {{}, {false, false, false, false, false, true, true}},
        {{1}, {true, true, true, true, true, true, true}},
        {{0, 2}, {false, true, false, false, true, true, true}},
        {{0, 1, 2}, {false, true, false, false, true, true, true}},
    };
    Run([&](CPresetsManageDlg& d) {
        for (const auto& c : cases) {
            Select(d, c.rows);
            for (std::size_t i = 0; i < 7; ++i)
                EXPECT_EQ(Enabled(d, ids[i]), c.enabled[i]) << c.rows.size() << " rows, button " << ids[i];
        }
    });
}

TEST_F(PresetsManage, TheDefaultButtonMovesTheMarkAndTakesItAwayOnItsOwnRow)
{
    std::vector<Row> afterMove, afterRemove;
    Run([&](CPresetsManageDlg& d) {
        Select(d, {0});
        Click(d, kPresetDefaultId);
        afterMove = Rows(d);
        EXPECT_EQ(manager.defaultPresetId, soft);
        Click(d, kPresetDefaultId);
        afterRemove = Rows(d);
    });
    EXPECT_EQ(afterMove, (std::vector<Row>{{"*", "Preset 2"}, {"", "Preset 9"}, {"", "preset 10"}}));
    EXPECT_EQ(afterRemove, (std::vector<Row>{{"", "Preset 2"}, {"", "Preset 9"}, {"", "preset 10"}}));
    EXPECT_EQ(manager.defaultPresetId, ZeroUniqueID());
}

TEST_F(PresetsManage, RenameKeepsTheRowInPlaceAndF2NeedsOneRow)
{
    manager.names = {std::string("A new name"), std::string("zz")};
    std::vector<Row> rows;
    Run([&](CPresetsManageDlg& d) {
        Select(d, {0, 1});
        ListKey(d, VK_F2); // two rows: nothing asked
        EXPECT_TRUE(manager.nameRequests.empty());
        Select(d, {2});
        ListKey(d, VK_F2);
        rows = Rows(d);
    });
    ASSERT_EQ(manager.nameRequests.size(), 1u);
    EXPECT_EQ(manager.nameRequests[0].text, "preset 10");
    EXPECT_EQ(rows, (std::vector<Row>{{"", "Preset 2"}, {"*", "Preset 9"}, {"", "A new name"}}));
    EXPECT_TRUE(fs::exists(dir / "A new name.mvqp"));
    EXPECT_EQ(manager.FindPreset(warm)->name, "A new name");
}

TEST_F(PresetsManage, DeleteAsksAndRemovesTheSelectedPresets)
{
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool byKey;
        std::optional<bool> answer;
        std::vector<Row> after;
        std::size_t questions;
    };
    const Case cases[] = {
        {"Delete with nothing selected asks nothing", {}, true, true,
         {{"", "Preset 2"}, {"*", "Preset 9"}, {"", "preset 10"}}, 0},
        {"No keeps them", {0, 2}, false, false, {{"", "Preset 2"}, {"*", "Preset 9"}, {"", "preset 10"}}, 1},
        {"Yes removes them and fills the list again", {0, 2}, true, true, {{"*", "Preset 9"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.messages.clear();
        manager.yesNo = {c.answer};
        std::vector<Row> rows;
        bool deleteEnabled = true;
        Run([&](CPresetsManageDlg& d) {
            Select(d, c.rows);
            if (c.byKey)
                ListKey(d, VK_DELETE);
            else
                Click(d, kPresetDeleteId);
            rows = Rows(d);
            deleteEnabled = Enabled(d, kPresetDeleteId);
        });
        EXPECT_EQ(rows, c.after);
        ASSERT_EQ(manager.messages.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(manager.messages[0].key, std::string("IDS_MSG_PRESET_DELETE_SELECTED"));
            EXPECT_EQ(manager.messages[0].kind, PRESET_MESSAGE_KIND::Question);
        }
        EXPECT_EQ(deleteEnabled, rows.size() == 3 && !c.rows.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "Preset 2.mvqp"));
    EXPECT_TRUE(fs::exists(dir / "Preset 9.mvqp"));
}

TEST_F(PresetsManage, ApplyComesFromTheButtonEnterAndADoubleClick)
{
    Run(
        [&](CPresetsManageDlg& d) {
            Select(d, {0});
            Click(d, kPresetApplyId);
            Select(d, {2});
            ListKey(d, VK_RETURN);
            RECT row;
            ASSERT_TRUE(d.list.GetRowRect(1, row));
            POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
            platform::ClientToScreen(d.list.m_hWnd, at);
            for (std::int64_t time : {5000, 5100}) {
                platform::InputPointer(platform::PointerButton::Left, true, at, time);
                platform::InputPointer(platform::PointerButton::Left, false, at, time + 10);
            }
        },
        [&](CPresetsManageDlg& d) { EXPECT_TRUE(platform::IsWindowVisible(d.m_hWnd)) << "the dialog stays open"; });
    EXPECT_EQ(manager.applied, (std::vector<UniqueID>{soft, warm, evening}));
}

TEST_F(PresetsManage, ExportTakesOneRowToAFileAndSeveralToAFolder)
{
    const fs::path out = dir / "out";
    fs::create_directories(out);
    manager.paths = {out / "one.mvqp", out};
    Run([&](CPresetsManageDlg& d) {
        Select(d, {1});
        Click(d, kPresetExportId);
        Select(d, {0, 1, 2});
        Click(d, kPresetExportId);
    });
    ASSERT_EQ(manager.fileRequests.size(), 2u);
    EXPECT_EQ(manager.fileRequests[0].fileName, "Preset 9");
    EXPECT_TRUE(fs::exists(out / "one.mvqp"));
    for (const char* name : {"Preset 2.mvqp", "Preset 9.mvqp", "preset 10.mvqp"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_EQ(manager.messages.back().key, std::string("IDS_MSG_EXPORT_PRESETS"));
}

TEST_F(PresetsManage, ImportFillsTheListAgain)
{
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(dir / "Preset 2.mvqp", elsewhere / "Cool.mvqp");
    manager.fileLists = {std::vector<fs::path>{elsewhere / "Cool.mvqp"}};
    std::vector<Row> rows;
    Run([&](CPresetsManageDlg& d) {
        Click(d, kPresetImportId);
        rows = Rows(d);
    });
    EXPECT_EQ(rows, (std::vector<Row>{{"", "Cool"}, {"", "Preset 2"}, {"*", "Preset 9"}, {"", "preset 10"}}));
}

TEST_F(PresetsManage, HiddenButtonsLeaveTheColumnAndAKindWithoutDefaultIsLower)
{
    const auto measure = [&](bool withDefault, bool showApply, RECT& client, RECT& exportRect) {
        TestManager other(dir.path(), withDefault);
        other.presets->LoadPresets(dir.path(), ".mvqp");
        CPresetsManageDlg dialog(&other, nullptr);
        dialog.showApply = showApply;
        bool defaultShown = true, applyShown = true;
        Run(dialog, [&](CPresetsManageDlg& d) {
            platform::GetClientRect(d.m_hWnd, client);
            defaultShown = platform::IsWindowVisible(d.GetDlgItemHandle(kPresetDefaultId));
            applyShown = platform::IsWindowVisible(d.GetDlgItemHandle(kPresetApplyId));
            platform::GetWindowRect(d.GetDlgItemHandle(kPresetExportId), exportRect);
            POINT origin{0, 0};
            platform::ClientToScreen(d.m_hWnd, origin);
            exportRect = OffsetRect(exportRect, -origin.x, -origin.y);
        });
        EXPECT_EQ(defaultShown, withDefault);
        EXPECT_EQ(applyShown, showApply);
    };
    const UI_METRICS* m = GetUIMetrics(96, 96);
    const int C = m->controlHeight, G = m->smallGap;
    RECT full, noDefault, noApply, exportFull, exportNoDefault, exportNoApply;
    measure(true, true, full, exportFull);
    measure(false, true, noDefault, exportNoDefault);
    measure(true, false, noApply, exportNoApply);
    EXPECT_EQ(full.bottom - noDefault.bottom, C + G);
    EXPECT_EQ(noApply.bottom, full.bottom);
    EXPECT_EQ(exportFull.top - exportNoDefault.top, C + G);
    EXPECT_EQ(exportFull.top - exportNoApply.top, C + G);
}

TEST_F(PresetsManage, TheLayoutFollowsTheMetricsAndTheWidestButton)
{
    struct Case {
        unsigned dpi;
        std::array<int, kPresetsManageButtonCount> fitted;
        int buttonWidth;
    };
    const Case cases[] = {
        {96, {60, 60, 70, 50, 66, 66, 50}, 80},
        {96, {60, 60, 112, 50, 66, 66, 50}, 112}, // "Set as Default" is the widest
        {144, {90, 90, 150, 75, 99, 99, 75}, 150},
        {144, {90, 90, 100, 75, 99, 99, 75}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
        const UI_METRICS* m = GetUIMetrics(c.dpi, c.dpi);
        const int M = m->dialogMargin, G = m->smallGap, C = m->controlHeight;
        const int W = c.dpi == 96 ? 200 : 300;
        const PRESETS_MANAGE_LAYOUT l = LayoutPresetsManage(*m, c.fitted, true, true);
        EXPECT_EQ(l.clientWidth, G + 2 * M + W + c.buttonWidth);
        EXPECT_EQ(l.clientHeight, 2 * G + 4 * M + 8 * C + C + G);
        EXPECT_EQ(l.list, (RECT{M, M, M + W, l.clientHeight - M}));
        const int x = W + M + G;
        const int tops[] = {M,
                            M + (G + C),
                            M + 2 * (G + C),
                            M + 3 * (G + C),
                            M + 3 * (G + C) + (M + C),
                            M + 4 * (G + C) + (M + C),
                            M + 4 * (G + C) + 2 * (M + C)};
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(l.buttons[i], (RECT{x, tops[i], x + c.buttonWidth, tops[i] + C})) << "button " << i;

        // Without default and apply: the fitted width of a hidden button does not count.
        const PRESETS_MANAGE_LAYOUT small = LayoutPresetsManage(*m, c.fitted, false, false);
        EXPECT_EQ(small.clientWidth, G + 2 * M + W + m->wideButtonWidth);
        EXPECT_EQ(small.clientHeight, 2 * G + 4 * M + 8 * C);
        EXPECT_TRUE(IsRectEmpty(small.buttons[2]) && IsRectEmpty(small.buttons[3]));
        EXPECT_EQ(small.buttons[4].top, M + (G + C) + (M + C));
    }
}

} // namespace
