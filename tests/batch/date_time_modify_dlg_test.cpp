// The capture time modification dialog: the zone table and its nearest-entry rule, the
// summary line, how the working change is completed from the sample, the exclusive time and
// shift boxes, and the dialog driven by messages.
#include "batch/date_time_modify_dlg.h"

#include <gtest/gtest.h>

#include "foundation/dictionary.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"

namespace {

using namespace CVCTRL;
using ImageFile::CapTimeModify;

ImageFile::DATE_TIME Sample(bool zone)
{
    ImageFile::DATE_TIME sample;
    sample.local = {2024, 5, 3, 10, 14, 30, 15, 250};
    sample.hasZone = zone;
    sample.zoneMinutes = zone ? 120 : 0;
    EXPECT_TRUE(sample.UpdateUtc());
    return sample;
}

TEST(TimeZones, TableHoldsThe38ZonesAndPicksTheNearest)
{
    const auto& table = TimeZoneTable();
    ASSERT_EQ(table.size(), 38u);
    EXPECT_EQ(std::string(table.front().text), "-12:00");
    EXPECT_EQ(table.back().minutes, 840);
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].minutes, table[i].minutes);
    const struct {
        int minutes;
        const char* zone;
    } cases[] = {{340, "+05:45"}, {337, "+05:30"}, {960, "+14:00"}, {-800, "-12:00"}, {0, "+00:00"},
                 {-585, "-10:00"}, {30, "+00:00"}, {31, "+01:00"}, {750, "+12:45"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(table[std::size_t(NearestTimeZoneIndex(c.minutes))].text), c.zone) << c.minutes;
}

TEST(TimeZones, SummaryNamesEachPartOfTheChange)
{
    localization::dictionary& texts = localization::GetDictionary();
    texts["IDS_DATE"] = "Date";
    texts["IDS_TIME"] = "Time";
    texts["IDS_DATETIMEMODIFYDLG_TIME_SHIFT"] = "Shift";
    texts["IDS_TIMEZONE"] = "Zone";
    const struct {
        std::uint32_t flags;
        bool absolute;
        int shift, zone;
        const char* summary;
    } cases[] = {
        {0, false, 0, 0, ""},
        {CapTimeModify::SetTime, false, -90, 0, "Shift=-01:30"},
        {CapTimeModify::SetTime, false, -30, 0, "Shift=-00:30"},
        {CapTimeModify::SetTime, false, 150, 0, "Shift=02:30"},
        {CapTimeModify::SetTime, true, 0, 0, "Time=08:07:06"},
        {CapTimeModify::SetDate | CapTimeModify::SetZone, false, 0, 345, "Date=2021-12-31, Zone=+05:45"},
        {CapTimeModify::SetZone, false, 0, -900, "Zone=-12:00"},
        {CapTimeModify::SetZone, false, 0, 0, "Zone=+00:00"},
    };
    for (const auto& c : cases) {
        CapTimeModify modify;
        modify.flags = c.flags;
        modify.absoluteTime = c.absolute;
        modify.dateTime = {2021, 12, 5, 31, 8, 7, 6, 0};
        modify.shiftMinutes = c.shift;
        modify.zoneMinutes = c.zone;
        std::string text;
        EXPECT_EQ(modify.Describe(text), *c.summary != 0);
        EXPECT_EQ(text, c.summary);
    }
}

TEST(DateTimeModifyModel, CompletesTheChangeFromTheSampleAndKeepsTimeAndShiftApart)
{
    DateTimeModifyModel model;
    CapTimeModify input;
    input.flags = CapTimeModify::SetTime;
    input.shiftMinutes = -90;
    model.Start(input, Sample(false), 60);
    EXPECT_EQ(model.working.dateTime.year, 2024);
    EXPECT_EQ(model.working.dateTime.hour, 14);
    EXPECT_EQ(model.working.dateTime.milliseconds, 0);
    EXPECT_EQ(model.working.zoneMinutes, 60); // the computer's offset: the sample has none
    EXPECT_TRUE(model.ShiftNegative());
    EXPECT_EQ(model.ShiftHours(), 1);
    EXPECT_EQ(model.ShiftMinutesPart(), 30);
    EXPECT_EQ(model.Boxes(), (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(model.CorrectedText(), "2024-05-10 13:00:15.250");

    // Checking time after shift unchecks shift: the time of day is set.
    std::array<bool, 4> boxes{false, true, true, false};
    model.SetBoxes(boxes, 1);
    EXPECT_EQ(boxes, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(model.working.flags, std::uint32_t(CapTimeModify::SetTime));
    EXPECT_TRUE(model.working.absoluteTime);
    boxes = {true, true, true, true};
    model.SetBoxes(boxes, 2);
    EXPECT_EQ(boxes, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_FALSE(model.working.absoluteTime);

    // Nothing set: the corrected time is the sample's.
    model.Start(CapTimeModify{}, Sample(true), 60);
    EXPECT_EQ(model.working.zoneMinutes, 120);
    EXPECT_EQ(model.working.shiftMinutes, 0);
    EXPECT_EQ(model.CorrectedText(), model.SampleText());
}

class DateTimeModifyDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
};

TEST_F(DateTimeModifyDlg, OpensOnTheChangeAndHandsBackWhatTheUserSet)
{
    CDateTimeModifyDlg dialog;
    dialog.source = Sample(true);
    dialog.result.flags = CapTimeModify::SetTime | CapTimeModify::SetZone;
    dialog.result.shiftMinutes = 150;
    dialog.result.zoneMinutes = 340;
    int turn = 0;
    platform::appkit::SetModalIdleHook([&](HWND) {
        if (turn++ > 0) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        EXPECT_EQ(dialog.signList.GetCurSel(), 0);
        EXPECT_EQ(dialog.shiftPicker.GetWindowText(), "02:30 (HH:mm)");
        std::string zone;
        dialog.zoneList.GetLBText(dialog.zoneList.GetCurSel(), zone);
        EXPECT_EQ(zone, "+05:45");
        EXPECT_EQ(dialog.boxes[2].GetCheck(), BST_CHECKED);
        EXPECT_FALSE(platform::IsWindowEnabled(dialog.datePicker.m_hWnd));
        EXPECT_EQ(platform::GetFocus(), dialog.cancelButton.m_hWnd);
        // The date box, a typed date, the arrow on the day, the sign.
        dialog.boxes[0].SendMessage(BM_CLICK);
        EXPECT_TRUE(platform::IsWindowEnabled(dialog.datePicker.m_hWnd));
        dialog.datePicker.SetWindowText("2020-02-28");
        dialog.datePicker.SetSel(9, 9);
        dialog.datePicker.SendMessage(WM_KEYDOWN, VK_UP);
        EXPECT_EQ(dialog.datePicker.GetWindowText(), "2020-02-29");
        dialog.datePicker.SetWindowText("2020-02-31"); // no such day: ignored
        dialog.signList.SetCurSel(1);
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(CDateTimeModifyDlg::kSignId, CBN_SELCHANGE)),
                           static_cast<LPARAM>(dialog.signList.m_hWnd));
        EXPECT_EQ(dialog.correctedTime.GetWindowText(), "2020-02-29 12:00:15.250+05:40");
        dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.result.flags, std::uint32_t(CapTimeModify::SetDate | CapTimeModify::SetTime | CapTimeModify::SetZone));
    EXPECT_EQ(dialog.result.shiftMinutes, -150);
    EXPECT_EQ(dialog.result.dateTime.day, 29);
    EXPECT_EQ(dialog.result.zoneMinutes, 340);
}

} // namespace
