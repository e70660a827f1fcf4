#include "mainwindow/makeover_rows.h"

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "foundation/dictionary.h"
#include "platform/window/window.h"
#include "uiframework/slider_row.h"

namespace {

// Headings: left-aligned, centred vertically, cut with an ellipsis.
constexpr UINT kHeadingStyle = 0x4200;

const MAKEOVER_VALUES kDefaults{};

} // namespace

std::int32_t MakeoverShownValue(const MakeoverRow& row, const MAKEOVER_VALUES& values, MakeoverSide side)
{
    if (!row.Sided() || side == MakeoverSide::Plain)
        return values.*row.field;
    switch (side) {
    case MakeoverSide::Left: return values.*row.left;
    case MakeoverSide::Right: return values.*row.right;
    default: return MeanOfSides(values.*row.left, values.*row.right);
    }
}

void MakeoverWriteValue(const MakeoverRow& row, MAKEOVER_VALUES& values, MakeoverSide side, std::int32_t value)
{
    if (!row.Sided() || side == MakeoverSide::Plain) {
        values.*row.field = value;
        return;
    }
    if (side != MakeoverSide::Right)
        values.*row.left = value;
    if (side != MakeoverSide::Left)
        values.*row.right = value;
}

CMakeoverRows::CMakeoverRows(std::span<const MakeoverRow> table)
    : table_(table), items_(std::make_unique<Item[]>(table.size()))
{
}

bool CMakeoverRows::Create(HWND panel)
{
    const localization::dictionary& texts = localization::GetDictionary();
    bool made = true;
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const MakeoverRow& row = table_[i];
        Item& item = items_[i];
        switch (row.kind) {
        case MakeoverRowKind::Heading:
            made = item.label.Create(texts.GetText(row.text), kHeadingStyle, {-100, 0, 0, 0}, panel, 0) && made;
            break;
        case MakeoverRowKind::Slider: {
            std::intptr_t id = row.id;
            made = CVCTRL::CreateSliderRow(item.label, item.slider, item.edit, texts.GetText(row.text), panel, id) &&
                   made;
            CVCTRL::SetSliderRange(item.slider, item.edit, row.minimum, row.maximum, row.page);
            if (row.track)
                SetSliderTrack(item.slider, *row.track);
            break;
        }
        case MakeoverRowKind::Split: made = item.line.Create(0, panel) && made; break;
        }
    }
    return made;
}

int CMakeoverRows::Layout(CSliderSubPanel& panel, std::size_t first, std::size_t last, int top, int width)
{
    for (std::size_t i = first; i < last && i < table_.size(); ++i) {
        Item& item = items_[i];
        switch (table_[i].kind) {
        case MakeoverRowKind::Heading: top = panel.LayoutHeading(item.label, top, width); break;
        case MakeoverRowKind::Slider:
            top = CVCTRL::LayoutSliderRow(&item.label, &item.slider, &item.edit, top, width);
            break;
        case MakeoverRowKind::Split: top = panel.LayoutSplit(item.line, top); break;
        }
    }
    return top;
}

std::size_t CMakeoverRows::IndexOf(const CVCTRL::CSlider* slider) const
{
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].kind == MakeoverRowKind::Slider && &items_[i].slider == slider)
            return i;
    return table_.size();
}

const MakeoverRow* CMakeoverRows::Find(const CVCTRL::CSlider* slider) const
{
    const std::size_t index = IndexOf(slider);
    return index < table_.size() ? &table_[index] : nullptr;
}

void CMakeoverRows::Load(const MAKEOVER_VALUES& values, MakeoverSide side)
{
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].kind == MakeoverRowKind::Slider)
            items_[i].slider.SetValue(MakeoverShownValue(table_[i], values, side));
}

bool CMakeoverRows::Store(const CVCTRL::CSlider* slider, MAKEOVER_VALUES& values, MakeoverSide side,
                          std::int32_t* code) const
{
    const MakeoverRow* row = Find(slider);
    if (!row)
        return false;
    MakeoverWriteValue(*row, values, side, slider->value);
    if (code)
        *code = row->code;
    return true;
}

bool CMakeoverRows::AtDefaults(const MAKEOVER_VALUES& values) const
{
    for (const MakeoverRow& row : table_) {
        if (row.kind != MakeoverRowKind::Slider)
            continue;
        for (MakeoverField field : {row.field, row.left, row.right})
            if (field && values.*field != kDefaults.*field)
                return false;
    }
    return true;
}

void CMakeoverRows::ResetToDefaults(MAKEOVER_VALUES& values) const
{
    for (const MakeoverRow& row : table_) {
        if (row.kind != MakeoverRowKind::Slider)
            continue;
        for (MakeoverField field : {row.field, row.left, row.right})
            if (field)
                values.*field = kDefaults.*field;
    }
}

void CMakeoverRows::EnableRow(std::size_t index, bool enable)
{
    if (index >= table_.size())
        return;
    Item& item = items_[index];
    for (HWND window : {item.label.m_hWnd, item.slider.m_hWnd, item.edit.m_hWnd})
        if (window && platform::IsWindowEnabled(window) != enable) {
            platform::EnableWindow(window, enable);
            platform::InvalidateRect(window, nullptr, false);
        }
}

void CMakeoverRows::Show(bool show)
{
    for (std::size_t i = 0; i < table_.size(); ++i) {
        Item& item = items_[i];
        for (HWND window : {item.label.m_hWnd, item.slider.m_hWnd, item.edit.m_hWnd, item.line.m_hWnd})
            if (window)
                platform::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    }
}

bool CreateMakeoverRadios(std::span<CVCTRL::CTextRadioButton> buttons, std::span<const char* const> keys, HWND panel,
                          std::intptr_t firstId)
{
    const localization::dictionary& texts = localization::GetDictionary();
    bool made = true;
    for (std::size_t i = 0; i < buttons.size() && i < keys.size(); ++i) {
        // Segments: the chosen side filled, each button padded to either side of its text.
        buttons[i].hoverFill = 1;
        buttons[i].checkedFill = 1;
        made = buttons[i].Create(texts.GetText(keys[i]), {-100, 0, 0, 0}, panel, firstId + std::intptr_t(i)) && made;
    }
    if (!made || buttons.empty())
        return false;
    const HWND first = buttons[0].m_hWnd;
    platform::SetWindowLongPtr(first, GWL_STYLE, platform::GetWindowLongPtr(first, GWL_STYLE) | WS_GROUP);
    buttons[0].SetCheck(true);
    return true;
}

int LayoutMakeoverRadios(std::span<CVCTRL::CTextRadioButton> buttons, const CVCTRL::UI_METRICS* m)
{
    int left = m->margin + m->labelWidth + 2 * m->gap;
    for (CVCTRL::CTextRadioButton& button : buttons)
        left = CVCTRL::LayoutTextAndCheck(nullptr, &button, m->margin, left);
    return m->margin + m->rowHeight + m->gap;
}

const CFace* CurrentMakeoverFace()
{
    const CMVMorvaneApp* app = GetMorvaneApp();
    return app ? app->GetCurrentFace() : nullptr;
}
