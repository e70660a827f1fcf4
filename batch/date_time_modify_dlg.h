// The dialog that defines how the capture time of photos changes: a new date, a new time of
// day or a shift by hours and minutes, and a time zone, with a sample capture time shown
// before and after the change. The rules live in DateTimeModifyModel; the dialog shows them.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "batch/dialog_edits.h"
#include "imagefile/metadata_edit_items.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

struct TIME_ZONE_ENTRY {
    const char* text;
    std::int32_t minutes;
};
// The 38 zones the list offers, west to east.
const std::array<TIME_ZONE_ENTRY, 38>& TimeZoneTable();
// The entry nearest the offset (clamped to -720..840); halfway between two, the western one.
int NearestTimeZoneIndex(std::int32_t minutes);

class DateTimeModifyModel {
public:
    // The working change from the caller's, completed from the sample: the sample's date
    // without a new date, its time of day (milliseconds 0) without a new time or in shift
    // mode, no shift unless shifting, and its zone (else `computerOffset`) without a new zone.
    void Start(const ImageFile::CapTimeModify& input, const ImageFile::DATE_TIME& sample, std::int32_t computerOffset);
    // The four boxes as the user left them; `clicked` (0 date, 1 time, 2 shift, 3 zone) wins
    // over the other of time and shift. Rebuilds the flags.
    void SetBoxes(std::array<bool, 4>& boxes, int clicked);
    std::array<bool, 4> Boxes() const;
    // The shift picker's hours and minutes and its sign.
    int ShiftHours() const { return std::abs(working.shiftMinutes) / 60; }
    int ShiftMinutesPart() const { return std::abs(working.shiftMinutes) % 60; }
    bool ShiftNegative() const { return working.shiftMinutes < 0; }
    void SetShift(int hours, int minutes, bool negative);
    void SetZoneIndex(int index);
    // The sample with the change applied, as text.
    std::string SampleText() const;
    std::string CorrectedText() const;

    ImageFile::CapTimeModify working;
    ImageFile::DATE_TIME sample;
};

// An edit of date or time fields ("yyyy-MM-dd", "HH:mm:ss", or hours and minutes shown as
// "HH:mm (HH:mm)"): digits typed over the text, the Up and Down arrows step the field at the
// caret. The parent hears EN_CHANGE; `value` holds the last complete time typed.
class CDateTimeFieldEdit : public CDialogEdit {
public:
    enum Kind { Date, Time, Shift };

    void SetValue(const ImageFile::SYSTEMTIME& time);
    // Reads the text; false (value unchanged) for text that is no valid date or time.
    bool ReadText();
    std::string Format(const ImageFile::SYSTEMTIME& time) const;

    Kind kind = Date;
    ImageFile::SYSTEMTIME value;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Step(int delta);
};

class CDateTimeModifyDlg : public CBaseDialog {
public:
    static constexpr int kDateBoxId = 1000;
    static constexpr int kTimeBoxId = 1001;
    static constexpr int kShiftBoxId = 1002;
    static constexpr int kZoneBoxId = 1003;
    static constexpr int kDateId = 1004;
    static constexpr int kTimeId = 1005;
    static constexpr int kShiftId = 1006;
    static constexpr int kSignId = 1007;
    static constexpr int kZoneId = 1008;

    CDateTimeModifyDlg();
    ~CDateTimeModifyDlg() override;

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    // Set by the caller: the title's argument, the sample capture time, the change (read
    // back after IDOK).
    std::string titleArgument;
    ImageFile::DATE_TIME source;
    ImageFile::CapTimeModify result;
    // The computer's offset from UTC without summer time (read on opening unless set).
    std::int32_t computerOffset = 0;
    bool computerOffsetSet = false;

    DateTimeModifyModel model;
    CStaticDef originalLabel, originalTime, correctedLabel, correctedTime;
    std::array<CButtonDef, 4> boxes; // date, time, shift, zone
    CDateTimeFieldEdit datePicker, timePicker, shiftPicker;
    CComboBoxDef signList, zoneList;
    CButtonDef okButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateCorrected();
    void EnableRows();
};

} // namespace CVCTRL
