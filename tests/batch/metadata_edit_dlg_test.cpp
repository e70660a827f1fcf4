// Metadata edit presets and dialogs: a ".mvmp" file round trip and the refusal of damaged
// ones, how fields show and read items (keep and delete hints), the history, the manager's
// apply and create, and the dialogs driven by messages.
#include "batch/metadata_edit_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/dictionary.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;
using ImageFile::MetadataModifyItems;

const std::string kKeep = "<keep>";
const std::string kDelete = "<delete>";

ImageFile::MetadataModifyString& Text(MetadataModifyItems& items, int field)
{
    return static_cast<ImageFile::MetadataModifyString&>(*items[std::size_t(field)]);
}

ImageFile::CapTimeModify& CapTime(MetadataModifyItems& items)
{
    return static_cast<ImageFile::MetadataModifyCapTime&>(*items[0]).modify;
}

void SetText(MetadataModifyItems& items, int field, const std::string& text)
{
    Text(items, field).enabled = true;
    Text(items, field).value->SetText(text);
}

class MetadataPresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(::testing::TempDir()) / "metadata_presets";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    fs::path folder;
};

TEST_F(MetadataPresets, SavedPresetLoadsBackWithTheSameFieldsAndValues)
{
    CMetadataEditPreset preset;
    preset.SetName("Holiday");
    SetText(preset.items, ImageFile::ModifyCreators, "Ann, Bo");
    SetText(preset.items, ImageFile::ModifyKeywords, "sea, sun");
    Text(preset.items, ImageFile::ModifyTitle).enabled = true;
    Text(preset.items, ImageFile::ModifyTitle).clear = true;
    SetText(preset.items, ImageFile::ModifyCity, "Oslo");
    Text(preset.items, ImageFile::ModifyCity).enabled = false; // not applied: not kept
    CapTime(preset.items) = {};
    CapTime(preset.items).flags = ImageFile::CapTimeModify::SetTime;
    CapTime(preset.items).shiftMinutes = -90;
    preset.items[0]->enabled = true;
    ASSERT_TRUE(preset.SaveToFolder(folder, MetadataPresetExtension));
    EXPECT_EQ(preset.path, folder / "Holiday.mvmp");
    {
        std::ifstream file(preset.path);
        const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(xml.find("<metaModsPreset>"), std::string::npos);
        EXPECT_EQ(xml.find("imageCity"), std::string::npos);
    }

    MetadataModifyItems loaded;
    ImageFile::CreateMetadataModifyItems(loaded);
    std::string error;
    ASSERT_TRUE(LoadMetadataPresetFile(preset.path, loaded, error)) << error;
    for (int f = 0; f < ImageFile::kMetadataModifyItemCount; ++f)
        EXPECT_EQ(loaded[std::size_t(f)]->IsEnabled(), preset.items[std::size_t(f)]->IsEnabled()) << f;
    EXPECT_EQ(Text(loaded, ImageFile::ModifyCreators).value->GetText(), "Ann, Bo");
    EXPECT_EQ(Text(loaded, ImageFile::ModifyKeywords).value->GetText(), "sea, sun");
    EXPECT_TRUE(Text(loaded, ImageFile::ModifyTitle).clear);
    EXPECT_EQ(CapTime(loaded).shiftMinutes, -90);

    CMetadataEditPresets presets;
    EXPECT_EQ(presets.LoadPresets(folder, MetadataPresetExtension), 1);
}

TEST_F(MetadataPresets, DamagedFilesAreRefusedAndChangeNothing)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty.mvmp", ""},
        {"text.mvmp", "not xml at all"},
        {"root.mvmp", "<mv_morvane_preset><id>{00000000-0000-0000-0000-000000000001}</id></mv_morvane_preset>"},
        {"cut.mvmp", "<metaModsPreset><id>{0"},
        {"binary.mvmp", std::string("\x00\xff\xfe<metaModsPreset>", 18)},
    };
    MetadataModifyItems items;
    ImageFile::CreateMetadataModifyItems(items);
    SetText(items, ImageFile::ModifyTitle, "kept");
    for (const auto& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(LoadMetadataPresetFile(folder / c.name, items, error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_EQ(Text(items, ImageFile::ModifyTitle).value->GetText(), "kept");
    }
    std::string error;
    EXPECT_FALSE(LoadMetadataPresetFile(folder / "missing.mvmp", items, error));
    EXPECT_FALSE(LoadMetadataPresetFile(folder, items, error));
}

TEST_F(MetadataPresets, ManagerGetsItsFolderSoPresetsSave)
{
    ASSERT_EQ(SetupMetadataEditPresets(folder / "MetaPresets"), 0);
    CMetadataEditPresetsManager& manager = GetMetadataEditPresetsManager();
    EXPECT_TRUE(fs::is_directory(folder / "MetaPresets"));
    auto preset = std::make_unique<CMetadataEditPreset>();
    preset->SetName("Saved");
    SetText(static_cast<CMetadataEditPreset&>(*preset).items, ImageFile::ModifyComment, "hello");
    std::unique_ptr<CAdjustmentPreset> added = std::move(preset);
    EXPECT_TRUE(manager.AddPreset(added));
    EXPECT_TRUE(fs::exists(folder / "MetaPresets" / "Saved.mvmp"));
    EXPECT_FALSE(manager.HasDefaultPreset());
    // Without an open dialog nothing is created or applied.
    UniqueID id;
    EXPECT_EQ(manager.CreatePreset("Other", &id), 0);
    EXPECT_FALSE(manager.ApplyPreset(manager.presets->FindByName("Saved")));
    manager.presets->Clear();
}

TEST(MetadataFields, ShowAndReadTheHints)
{
    MetadataModifyItems items;
    ImageFile::CreateMetadataModifyItems(items);
    EXPECT_EQ(MetadataFieldText(*items[3], kKeep, kDelete), kKeep);
    Text(items, 3).enabled = true;
    Text(items, 3).clear = true;
    EXPECT_EQ(MetadataFieldText(*items[3], kKeep, kDelete), kDelete);
    SetText(items, 4, "News");
    EXPECT_EQ(MetadataFieldText(*items[4], kKeep, kDelete), "News");

    const struct {
        std::string typed;
        bool enabled, clear;
        std::string value;
    } cases[] = {
        {kKeep, false, false, ""},       {"  " + kKeep + "\n", false, false, ""}, {kDelete, true, true, ""},
        {"", true, true, ""},            {" \t\r\n", true, true, ""},             {"  A title ", true, false, "A title"},
    };
    for (const auto& c : cases) {
        ImageFile::CapTimeModify none;
        MetadataItemFromField(*items[3], c.typed, none, kKeep, kDelete);
        EXPECT_EQ(items[3]->enabled, c.enabled) << c.typed;
        EXPECT_EQ(Text(items, 3).clear, c.clear) << c.typed;
        EXPECT_EQ(Text(items, 3).value->GetText(), c.value) << c.typed;
    }
    // Leaving a field: the normalised value, or the delete hint (also for the hint typed).
    EXPECT_EQ(NormalizeMetadataField(*items[10], "sun, Sea,  sea, ant", kDelete), "ant, sea, sun");
    EXPECT_EQ(NormalizeMetadataField(*items[1], "", kDelete), kDelete);
    EXPECT_EQ(NormalizeMetadataField(*items[1], kDelete, kDelete), kDelete);
}

TEST(MetadataFields, HistoryKeepsTenNewestWithoutRepeats)
{
    ImageFile::MetadataModsHistory::Instance().Clear();
    MetadataModifyItems items;
    ImageFile::CreateMetadataModifyItems(items);
    for (int i = 0; i < 12; ++i) {
        SetText(items, ImageFile::ModifyCity, "city " + std::to_string(i));
        AddMetadataHistory(items);
    }
    SetText(items, ImageFile::ModifyCity, "city 5");
    Text(items, ImageFile::ModifyTitle).enabled = true;
    Text(items, ImageFile::ModifyTitle).clear = true; // a deleted field adds nothing
    AddMetadataHistory(items);
    const std::vector<std::string> cities = ImageFile::MetadataModsHistory::Instance().List(ImageFile::ModifyCity);
    ASSERT_EQ(cities.size(), 10u);
    EXPECT_EQ(cities[0], "city 5");
    EXPECT_EQ(cities[1], "city 11");
    EXPECT_EQ(std::count(cities.begin(), cities.end(), "city 5"), 1);
    EXPECT_TRUE(ImageFile::MetadataModsHistory::Instance().List(ImageFile::ModifyTitle).empty());
    ImageFile::MetadataModsHistory::Instance().Clear();
}

class MetadataEditDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_FIELD_HINT_ORIGINAL"] = kKeep;
        texts["IDS_FIELD_HINT_DELETE"] = kDelete;
        folder = fs::path(::testing::TempDir()) / "metadata_dialog";
        fs::remove_all(folder);
        ASSERT_EQ(SetupMetadataEditPresets(folder), 0);
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        GetMetadataEditPresetsManager().presets->Clear();
        GetMetadataEditPresetsManager().chooseItems = nullptr;
        ImageFile::MetadataModsHistory::Instance().Clear();
        platform::appkit::PumpPendingMessages();
    }
    template <class Dialog, class Script>
    std::intptr_t Run(Dialog& dialog, Script script)
    {
        int turn = 0;
        platform::appkit::SetModalIdleHook([&](HWND modal) {
            if (modal != dialog.m_hWnd)
                return;
            if (turn++ == 0)
                script(dialog);
            else
                dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }
    static void Send(platform::appkit::CWnd& control, int code)
    {
        platform::SendMessage(platform::GetParent(control.m_hWnd), WM_COMMAND,
                              static_cast<WPARAM>(MAKELPARAM(std::uint16_t(control.GetDlgCtrlID()), std::uint16_t(code))),
                              static_cast<LPARAM>(control.m_hWnd));
    }
    fs::path folder;
};

TEST_F(MetadataEditDlg, PresetsChangeOnlyTheirFieldsAndTypingGoesBackToCustom)
{
    CMetadataEditPresetsManager& manager = GetMetadataEditPresetsManager();
    auto preset = std::make_unique<CMetadataEditPreset>();
    preset->SetName("Copyright only");
    SetText(preset->items, ImageFile::ModifyCopyright, "(c) Ann");
    std::unique_ptr<CAdjustmentPreset> added = std::move(preset);
    ASSERT_TRUE(manager.AddPreset(added));

    CMetadataEditDlg dialog;
    SetText(dialog.items, ImageFile::ModifyTitle, "Before");
    const auto result = Run(dialog, [&](CMetadataEditDlg& d) {
        EXPECT_EQ(manager.dialog, &d);
        EXPECT_EQ(d.edits[0].GetWindowText(), kKeep);
        EXPECT_EQ(d.edits[ImageFile::ModifyTitle].GetWindowText(), "Before");
        ASSERT_EQ(d.presetList.GetCount(), 2);
        d.presetList.SetCurSel(1);
        Send(d.presetList, CBN_SELCHANGE);
        EXPECT_EQ(d.presetList.GetCurSel(), 1) << "applying keeps the preset shown";
        EXPECT_EQ(d.edits[ImageFile::ModifyCopyright].GetWindowText(), "(c) Ann");
        EXPECT_EQ(d.edits[ImageFile::ModifyTitle].GetWindowText(), "Before");
        // Emptying a field and leaving it shows the delete hint; typing goes back to custom.
        CDialogEdit& city = d.edits[ImageFile::ModifyCity];
        Send(city, EN_SETFOCUS);
        city.SetWindowText("");
        Send(city, EN_KILLFOCUS);
        EXPECT_EQ(city.GetWindowText(), kDelete);
        EXPECT_EQ(d.presetList.GetCurSel(), 0);
        Send(city, EN_SETFOCUS);
        EXPECT_EQ(city.GetWindowText(), "");
        Send(city, EN_KILLFOCUS);
        // Reset of one field: the keep hint again.
        d.resetButtons[ImageFile::ModifyTitle].SendMessage(BM_CLICK);
        EXPECT_EQ(d.edits[ImageFile::ModifyTitle].GetWindowText(), kKeep);
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(manager.dialog, nullptr);
    EXPECT_FALSE(dialog.items[ImageFile::ModifyTitle]->IsEnabled());
    EXPECT_TRUE(Text(dialog.items, ImageFile::ModifyCity).clear);
    EXPECT_TRUE(dialog.items[ImageFile::ModifyCity]->IsEnabled());
    EXPECT_EQ(Text(dialog.items, ImageFile::ModifyCopyright).value->GetText(), "(c) Ann");
    EXPECT_FALSE(dialog.items[ImageFile::ModifyKeywords]->IsEnabled());
    EXPECT_EQ(ImageFile::MetadataModsHistory::Instance().List(ImageFile::ModifyCopyright),
              std::vector<std::string>{"(c) Ann"});
}

TEST_F(MetadataEditDlg, NewPresetKeepsTheCheckedFieldsAndTheCaptureTimeEdit)
{
    CMetadataEditPresetsManager& manager = GetMetadataEditPresetsManager();
    std::vector<bool> chosenEnabled;
    manager.chooseItems = [&](MetadataModifyItems& items) {
        items[ImageFile::ModifyHeadline]->enabled = false; // the user unticks one
        for (const auto& item : items)
            chosenEnabled.push_back(item->IsEnabled());
        return true;
    };
    class Dlg : public CMetadataEditDlg {
    public:
        bool EditCaptureTime() override
        {
            capTime.flags = ImageFile::CapTimeModify::SetZone;
            capTime.zoneMinutes = 345;
            return true;
        }
    } dialog;
    Run(dialog, [&](Dlg& d) {
        d.historyButtons[0].SendMessage(BM_CLICK);
        EXPECT_NE(d.edits[0].GetWindowText().find("+05:45"), std::string::npos);
        d.edits[ImageFile::ModifyHeadline].SetWindowText("Headline");
        d.edits[ImageFile::ModifyState].SetWindowText("Ohio");
        UniqueID id;
        EXPECT_EQ(manager.CreatePreset("Trip", &id), 1);
        d.RefillPresets(id);
        EXPECT_EQ(d.presetList.GetCurSel(), 1);
    });
    ASSERT_EQ(chosenEnabled.size(), 12u);
    EXPECT_TRUE(chosenEnabled[0]);
    EXPECT_FALSE(chosenEnabled[ImageFile::ModifyHeadline]);
    EXPECT_TRUE(chosenEnabled[ImageFile::ModifyState]);
    MetadataModifyItems loaded;
    ImageFile::CreateMetadataModifyItems(loaded);
    std::string error;
    ASSERT_TRUE(LoadMetadataPresetFile(folder / "Trip.mvmp", loaded, error)) << error;
    EXPECT_EQ(CapTime(loaded).zoneMinutes, 345);
    EXPECT_FALSE(loaded[ImageFile::ModifyHeadline]->IsEnabled());
    EXPECT_EQ(Text(loaded, ImageFile::ModifyState).value->GetText(), "Ohio");
}

TEST_F(MetadataEditDlg, PresetCannotBeCreatedWithEveryBoxCleared)
{
    MetadataModifyItems items;
    ImageFile::CreateMetadataModifyItems(items);
    SetText(items, ImageFile::ModifyTitle, "T");
    SetText(items, ImageFile::ModifyCity, "C");
    CMetaPresetCreateDlg dialog(items);
    const auto result = Run(dialog, [](CMetaPresetCreateDlg& d) {
        EXPECT_TRUE(platform::IsWindowEnabled(d.okButton.m_hWnd));
        EXPECT_FALSE(platform::IsWindowEnabled(d.checks[ImageFile::ModifyComment].m_hWnd));
        d.checkNoneButton.SendMessage(BM_CLICK);
        EXPECT_FALSE(platform::IsWindowEnabled(d.okButton.m_hWnd));
        d.SendMessage(WM_COMMAND, IDOK); // Enter on a disabled OK is not sent by the keyboard either
        d.checks[ImageFile::ModifyCity].SendMessage(BM_CLICK);
        EXPECT_TRUE(platform::IsWindowEnabled(d.okButton.m_hWnd));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(items[ImageFile::ModifyTitle]->enabled);
    EXPECT_TRUE(items[ImageFile::ModifyCity]->enabled);
}

} // namespace
