#include "batch/date_time_modify_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "batch/save_options_model.h"
#include "platform/system/file_time.h"
#include "platform/window/system_metrics.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using ImageFile::CapTimeModify;
using ImageFile::SYSTEMTIME;
using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kTab = kChild | WS_TABSTOP;

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[std::clamp(month, 1, 12) - 1];
}

// Sunday 0 (the day of the week the date falls on).
std::uint16_t DayOfWeek(int year, int month, int day)
{
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    return static_cast<std::uint16_t>((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

int Wrap(int value, int low, int high) { return value < low ? high : (value > high ? low : value); }

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Checked(const CButtonDef& box) { return box.GetCheck() == BST_CHECKED; }

} // namespace

const std::array<TIME_ZONE_ENTRY, 38>& TimeZoneTable()
{
    static const std::array<TIME_ZONE_ENTRY, 38> table = {{
        {"-12:00", -720}, {"-11:00", -660}, {"-10:00", -600}, {"-09:30", -570}, {"-09:00", -540}, {"-08:00", -480},
        {"-07:00", -420}, {"-06:00", -360}, {"-05:00", -300}, {"-04:00", -240}, {"-03:30", -210}, {"-03:00", -180},
        {"-02:00", -120}, {"-01:00", -60},  {"+00:00", 0},    {"+01:00", 60},   {"+02:00", 120},  {"+03:00", 180},
        {"+03:30", 210},  {"+04:00", 240},  {"+04:30", 270},  {"+05:00", 300},  {"+05:30", 330},  {"+05:45", 345},
        {"+06:00", 360},  {"+06:30", 390},  {"+07:00", 420},  {"+08:00", 480},  {"+08:45", 525},  {"+09:00", 540},
        {"+09:30", 570},  {"+10:00", 600},  {"+10:30", 630},  {"+11:00", 660},  {"+12:00", 720},  {"+12:45", 765},
        {"+13:00", 780},  {"+14:00", 840},
    }};
    return table;
}

int NearestTimeZoneIndex(std::int32_t minutes)
{
    const std::int32_t zone = std::clamp(minutes, -720, 840);
    const auto& table = TimeZoneTable();
    int best = 0;
    for (int i = 1; i < int(table.size()); ++i)
        // Strictly nearer only: halfway keeps the western entry found first.
        if (std::abs(table[std::size_t(i)].minutes - zone) < std::abs(table[std::size_t(best)].minutes - zone))
            best = i;
    return best;
}

void DateTimeModifyModel::Start(const CapTimeModify& input, const ImageFile::DATE_TIME& source, std::int32_t computerOffset)
{
    sample = source;
    working = input;
    SYSTEMTIME& t = working.dateTime;
    if (!(working.flags & CapTimeModify::SetDate)) {
        t.year = source.local.year;
        t.month = source.local.month;
        t.dayOfWeek = source.local.dayOfWeek;
        t.day = source.local.day;
    }
    const bool setTime = working.flags & CapTimeModify::SetTime;
    if (!setTime || !working.absoluteTime) {
        t.hour = source.local.hour;
        t.minute = source.local.minute;
        t.second = source.local.second;
        t.milliseconds = 0;
    }
    if (!(setTime && !working.absoluteTime))
        working.shiftMinutes = 0;
    if (!(working.flags & CapTimeModify::SetZone))
        working.zoneMinutes = source.hasZone ? source.zoneMinutes : computerOffset;
}

void DateTimeModifyModel::SetBoxes(std::array<bool, 4>& boxes, int clicked)
{
    // Time of day and shift exclude each other.
    if (clicked == 1 && boxes[1])
        boxes[2] = false;
    if (clicked == 2 && boxes[2])
        boxes[1] = false;
    std::uint32_t flags = 0;
    if (boxes[0])
        flags |= CapTimeModify::SetDate;
    if (boxes[1] || boxes[2])
        flags |= CapTimeModify::SetTime;
    if (boxes[3])
        flags |= CapTimeModify::SetZone;
    working.flags = flags;
    working.absoluteTime = boxes[1];
}

std::array<bool, 4> DateTimeModifyModel::Boxes() const
{
    const bool setTime = working.flags & CapTimeModify::SetTime;
    return {(working.flags & CapTimeModify::SetDate) != 0, setTime && working.absoluteTime,
            setTime && !working.absoluteTime, (working.flags & CapTimeModify::SetZone) != 0};
}

void DateTimeModifyModel::SetShift(int hours, int minutes, bool negative)
{
    const int magnitude = hours * 60 + minutes;
    working.shiftMinutes = negative ? -magnitude : magnitude;
}

void DateTimeModifyModel::SetZoneIndex(int index)
{
    working.zoneMinutes = TimeZoneTable()[std::size_t(std::clamp(index, 0, 37))].minutes;
}

std::string DateTimeModifyModel::SampleText() const { return ImageFile::FormatDateTime(sample); }

std::string DateTimeModifyModel::CorrectedText() const
{
    ImageFile::DATE_TIME corrected = sample;
    working.Apply(corrected);
    return ImageFile::FormatDateTime(corrected);
}

std::string CDateTimeFieldEdit::Format(const SYSTEMTIME& t) const
{
    char buffer[40];
    if (kind == Date)
        std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2d", int(t.year), int(t.month), int(t.day));
    else if (kind == Time)
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", int(t.hour), int(t.minute), int(t.second));
    else
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d (HH:mm)", int(t.hour), int(t.minute));
    return buffer;
}

void CDateTimeFieldEdit::SetValue(const SYSTEMTIME& time)
{
    value = time;
    SetWindowText(Format(value));
}

bool CDateTimeFieldEdit::ReadText()
{
    const std::string text = GetWindowText();
    int a = 0, b = 0, c = 0;
    char tail = 0;
    SYSTEMTIME next = value;
    if (kind == Date) {
        if (std::sscanf(text.c_str(), "%d-%d-%d%c", &a, &b, &c, &tail) != 3 || a < 1800 || a > 9999 || b < 1 || b > 12 ||
            c < 1 || c > DaysInMonth(a, b))
            return false;
        next.year = std::uint16_t(a), next.month = std::uint16_t(b), next.day = std::uint16_t(c);
        next.dayOfWeek = DayOfWeek(a, b, c);
    } else if (kind == Time) {
        if (std::sscanf(text.c_str(), "%d:%d:%d%c", &a, &b, &c, &tail) != 3 || a < 0 || a > 23 || b < 0 || b > 59 ||
            c < 0 || c > 59)
            return false;
        next.hour = std::uint16_t(a), next.minute = std::uint16_t(b), next.second = std::uint16_t(c);
        next.milliseconds = 0;
    } else {
        if (std::sscanf(text.c_str(), "%d:%d", &a, &b) != 2 || a < 0 || a > 23 || b < 0 || b > 59)
            return false;
        next.hour = std::uint16_t(a), next.minute = std::uint16_t(b), next.second = 0;
    }
    value = next;
    return true;
}

void CDateTimeFieldEdit::Step(int delta)
{
    int start = 0, end = 0;
    GetSel(start, end);
    SYSTEMTIME t = value;
    if (kind == Date) {
        if (end <= 4)
            t.year = std::uint16_t(Wrap(t.year + delta, 1800, 9999));
        else if (end <= 7)
            t.month = std::uint16_t(Wrap(t.month + delta, 1, 12));
        else
            t.day = std::uint16_t(Wrap(t.day + delta, 1, DaysInMonth(t.year, t.month)));
        t.day = std::uint16_t(std::min<int>(t.day, DaysInMonth(t.year, t.month)));
        t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
    } else if (end <= 2) {
        t.hour = std::uint16_t(Wrap(t.hour + delta, 0, 23));
    } else if (end <= 5 || kind == Shift) {
        t.minute = std::uint16_t(Wrap(t.minute + delta, 0, 59));
    } else {
        t.second = std::uint16_t(Wrap(t.second + delta, 0, 59));
    }
    SetValue(t);
    SetSel(end, end);
}

LRESULT CDateTimeFieldEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        Step(wParam == VK_UP ? 1 : -1);
        return 0;
    }
    if (message == WM_GETDLGCODE)
        return CDialogEdit::WindowProc(message, wParam, lParam) | DLGC_WANTARROWS;
    return CDialogEdit::WindowProc(message, wParam, lParam);
}

CDateTimeModifyDlg::CDateTimeModifyDlg() : CBaseDialog(platform::appkit::kEmptyDialogTemplate, nullptr)
{
    datePicker.kind = CDateTimeFieldEdit::Date;
    timePicker.kind = CDateTimeFieldEdit::Time;
    shiftPicker.kind = CDateTimeFieldEdit::Shift;
}

CDateTimeModifyDlg::~CDateTimeModifyDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CDateTimeModifyDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, FillText(DialogText("IDS_DATETIMEMODIFYDLG_TITLE"), {titleArgument}));
    if (!computerOffsetSet && !platform::StandardOffsetMinutes(computerOffset))
        computerOffset = 0;
    model.Start(result, source, computerOffset);
    const RECT r{0, 0, 10, 10};
    originalLabel.Create(DialogText("IDS_DATETIMEMODIFYDLG_ORIGINAL_TIME") + ":", kChild | SS_LEFT, r, this);
    originalTime.Create(model.SampleText(), kChild | SS_LEFT, r, this);
    correctedLabel.Create(DialogText("IDS_DATETIMEMODIFYDLG_CORRECTED_TIME") + ":", kChild | SS_LEFT, r, this);
    correctedTime.Create("", kChild | SS_LEFT, r, this);
    const char* boxKeys[4] = {"IDS_DATE", "IDS_TIME", "IDS_DATETIMEMODIFYDLG_TIME_SHIFT", "IDS_TIMEZONE"};
    for (int i = 0; i < 4; ++i) {
        boxes[std::size_t(i)].Create(DialogText(boxKeys[i]), kTab | BS_AUTOCHECKBOX, r, this, kDateBoxId + i);
        if (i == 0)
            datePicker.Create(kTab | WS_BORDER, r, this, kDateId);
        if (i == 1)
            timePicker.Create(kTab | WS_BORDER, r, this, kTimeId);
        if (i == 2) {
            signList.Create(kTab | CBS_DROPDOWNLIST, r, this, kSignId);
            shiftPicker.Create(kTab | WS_BORDER, r, this, kShiftId);
        }
        if (i == 3)
            zoneList.Create(kTab | CBS_DROPDOWNLIST, r, this, kZoneId);
    }
    okButton.Create(DialogText("IDS_OK"), kTab | BS_DEFPUSHBUTTON, r, this, IDOK);
    cancelButton.Create(DialogText("IDS_CANCEL"), kTab | BS_PUSHBUTTON, r, this, IDCANCEL);

    datePicker.SetValue(model.working.dateTime);
    timePicker.SetValue(model.working.dateTime);
    signList.AddString("+");
    signList.AddString("-");
    signList.SetCurSel(model.ShiftNegative() ? 1 : 0);
    SYSTEMTIME shift = model.working.dateTime;
    shift.hour = std::uint16_t(model.ShiftHours());
    shift.minute = std::uint16_t(model.ShiftMinutesPart());
    shift.second = 0;
    shiftPicker.SetValue(shift);
    for (const TIME_ZONE_ENTRY& zone : TimeZoneTable())
        zoneList.AddString(zone.text);
    zoneList.SetCurSel(NearestTimeZoneIndex(model.working.zoneMinutes));
    const std::array<bool, 4> checked = model.Boxes();
    for (std::size_t i = 0; i < 4; ++i)
        boxes[i].SetCheck(checked[i] ? BST_CHECKED : BST_UNCHECKED);
    EnableRows();
    UpdateCorrected();
    SendMessage(DM_SETDEFID, IDOK);
    ApplyUIFont(this);
    FitComboDropWidth(&zoneList);
    RelayoutNow();
    CenterWindow();
    platform::SetFocus(cancelButton.m_hWnd);
    return 0;
}

void CDateTimeModifyDlg::EnableRows()
{
    platform::EnableWindow(datePicker.m_hWnd, Checked(boxes[0]));
    platform::EnableWindow(timePicker.m_hWnd, Checked(boxes[1]));
    platform::EnableWindow(signList.m_hWnd, Checked(boxes[2]));
    platform::EnableWindow(shiftPicker.m_hWnd, Checked(boxes[2]));
    platform::EnableWindow(zoneList.m_hWnd, Checked(boxes[3]));
}

void CDateTimeModifyDlg::UpdateCorrected() { correctedTime.SetWindowText(model.CorrectedText()); }

void CDateTimeModifyDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!cancelButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int margin = m->dialogMargin, gap = m->gap, row = m->controlHeight, text = m->textHeight;
    const int checkPadding = platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1;
    int labelColumn = std::max(CalcTextWidth(&originalLabel, nullptr, nullptr, 0),
                               CalcTextWidth(&correctedLabel, nullptr, nullptr, 0));
    for (CButtonDef& box : boxes)
        labelColumn = std::max(labelColumn, CalcTextWidth(&box, nullptr, nullptr, checkPadding));
    const int valueColumn = CalcTextWidth(&originalTime, "0000-00-00 00:00:00.000+00:00", nullptr, 0);
    const int pickerWidth = CalcTextWidth(&datePicker, "00:00 (HH:mm)------", nullptr, 0);
    const int x0 = margin + labelColumn + gap;
    const int width = x0 + std::max(valueColumn, pickerWidth + row * 3 / 2) + margin;
    const int height = margin + 2 * text + gap + 4 * (row + gap) + margin + row + margin;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    int y = margin;
    Place(originalLabel, margin, y, labelColumn, text);
    Place(originalTime, x0, y, width - margin - x0, text);
    y += text;
    Place(correctedLabel, margin, y, labelColumn, text);
    Place(correctedTime, x0, y, width - margin - x0, text);
    y += text + gap;
    for (int i = 0; i < 4; ++i) {
        Place(boxes[std::size_t(i)], margin, y + (row - text) / 2, labelColumn, text);
        if (i == 0)
            Place(datePicker, x0, y, pickerWidth, row);
        if (i == 1)
            Place(timePicker, x0, y, pickerWidth, row);
        if (i == 2) {
            const int sign = row * 3 / 2;
            Place(signList, x0, y, sign, row);
            Place(shiftPicker, x0 + sign, y, pickerWidth, row);
        }
        if (i == 3)
            Place(zoneList, x0, y, pickerWidth, row);
        y += row + gap;
    }
    const int buttonWidth = m->wideButtonWidth, buttonTop = height - margin - row;
    Place(cancelButton, width - margin - buttonWidth, buttonTop, buttonWidth, row);
    Place(okButton, width - margin - 2 * buttonWidth - gap, buttonTop, buttonWidth, row);
}

void CDateTimeModifyDlg::OnOK()
{
    result = model.working;
    EndDialog(IDOK);
}

LRESULT CDateTimeModifyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kDateBoxId && id <= kZoneBoxId && code == BN_CLICKED) {
            std::array<bool, 4> checked{};
            for (std::size_t i = 0; i < 4; ++i)
                checked[i] = Checked(boxes[i]);
            model.SetBoxes(checked, id - kDateBoxId);
            for (std::size_t i = 0; i < 4; ++i)
                boxes[i].SetCheck(checked[i] ? BST_CHECKED : BST_UNCHECKED);
            EnableRows();
            UpdateCorrected();
            return 0;
        }
        if (code == EN_CHANGE && (id == kDateId || id == kTimeId || id == kShiftId)) {
            CDateTimeFieldEdit& picker = id == kDateId ? datePicker : (id == kTimeId ? timePicker : shiftPicker);
            if (picker.m_hWnd && picker.ReadText()) {
                SYSTEMTIME& t = model.working.dateTime;
                if (id == kDateId) {
                    t.year = picker.value.year, t.month = picker.value.month, t.day = picker.value.day;
                    t.dayOfWeek = picker.value.dayOfWeek;
                } else if (id == kTimeId) {
                    t.hour = picker.value.hour, t.minute = picker.value.minute, t.second = picker.value.second;
                    t.milliseconds = picker.value.milliseconds;
                } else {
                    model.SetShift(picker.value.hour, picker.value.minute, signList.GetCurSel() == 1);
                }
                if (correctedTime.m_hWnd)
                    UpdateCorrected();
            }
            return 0;
        }
        if (code == CBN_SELCHANGE && id == kSignId) {
            model.SetShift(model.ShiftHours(), model.ShiftMinutesPart(), signList.GetCurSel() == 1);
            UpdateCorrected();
            return 0;
        }
        if (code == CBN_SELCHANGE && id == kZoneId) {
            model.SetZoneIndex(zoneList.GetCurSel());
            UpdateCorrected();
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
