// The rows of the make-over panels, described by one table per panel. A table lists the
// panel's headings, slider rows and split lines from top to bottom; a slider entry names its
// control id, text, record field (or the plain, left and right fields of an eye or eyebrow
// value), range, page step, change code and track. Creating, laying out, loading, storing and
// resetting all walk the same table, so a row cannot disagree with itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "app/adjust_param.h"
#include "mainwindow/slider_sub_panel.h"
#include "uiframework/check_button.h"

class CFace;

enum class MakeoverRowKind { Heading, Slider, Split };

using MakeoverField = std::int32_t MAKEOVER_VALUES::*;

// Which field of a two-sided row a slider shows and writes: the plain field (profile faces),
// one side, or both sides (shown as their mean, written to both).
enum class MakeoverSide { Plain, Both, Left, Right };

struct MakeoverRow {
    MakeoverRowKind kind = MakeoverRowKind::Split;
    const char* text = nullptr; // dictionary key
    std::intptr_t id = 0;       // the slider's id; its value edit has the next one
    MakeoverField field = nullptr;
    MakeoverField left = nullptr; // two-sided rows only
    MakeoverField right = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t page = 0;
    std::int32_t code = 0;
    std::optional<SliderTrack> track;

    bool Sided() const { return left && right; }
};

constexpr MakeoverRow MakeoverHeading(const char* text)
{
    MakeoverRow row;
    row.kind = MakeoverRowKind::Heading;
    row.text = text;
    return row;
}
constexpr MakeoverRow MakeoverSplit() { return {}; }
constexpr MakeoverRow MakeoverSlider(std::intptr_t id, const char* text, MakeoverField field, std::int32_t minimum,
                                     std::int32_t maximum, std::int32_t page, std::int32_t code,
                                     std::optional<SliderTrack> track = std::nullopt)
{
    return {MakeoverRowKind::Slider, text, id, field, nullptr, nullptr, minimum, maximum, page, code, track};
}
constexpr MakeoverRow MakeoverSidedSlider(std::intptr_t id, const char* text, MakeoverField plain, MakeoverField left,
                                          MakeoverField right, std::int32_t minimum, std::int32_t maximum,
                                          std::int32_t page, std::int32_t code,
                                          std::optional<SliderTrack> track = std::nullopt)
{
    return {MakeoverRowKind::Slider, text, id, plain, left, right, minimum, maximum, page, code, track};
}

// A panel's height from its counts of rows (headings, button rows and the reset button
// included), gaps, margins and split lines.
struct MakeoverHeight {
    int rows = 0;
    int gaps = 0;
    int margins = 0;
    int lines = 0;

    int Pixels(const CVCTRL::UI_METRICS* m) const
    {
        return rows * m->rowHeight + gaps * m->gap + margins * m->margin + lines * m->lineWidth;
    }
};

// The value a slider shows for a row: the side's field, or for both sides the mean of the
// left and right fields truncated toward zero.
std::int32_t MakeoverShownValue(const MakeoverRow& row, const MAKEOVER_VALUES& values, MakeoverSide side);
// Writes the value to the side's field (both sides: the left and the right one).
void MakeoverWriteValue(const MakeoverRow& row, MAKEOVER_VALUES& values, MakeoverSide side, std::int32_t value);

// The controls of one table, owned by a panel: a label per heading, a label, slider and
// value edit per slider entry, a split line per split entry.
class CMakeoverRows {
public:
    explicit CMakeoverRows(std::span<const MakeoverRow> table);

    // Makes the controls as children of the panel, each slider with its table id, range and
    // track; false when one failed.
    bool Create(HWND panel);
    // Places entries [first, last) from `top`; the top of what follows.
    int Layout(CSliderSubPanel& panel, std::size_t first, std::size_t last, int top, int width);
    int Layout(CSliderSubPanel& panel, int top, int width) { return Layout(panel, 0, table_.size(), top, width); }

    // The entry of a slider of these rows; null for any other.
    const MakeoverRow* Find(const CVCTRL::CSlider* slider) const;
    std::size_t IndexOf(const CVCTRL::CSlider* slider) const;

    // Every slider from the record.
    void Load(const MAKEOVER_VALUES& values, MakeoverSide side);
    // The slider's value into its field with its change code; false for a slider not here.
    bool Store(const CVCTRL::CSlider* slider, MAKEOVER_VALUES& values, MakeoverSide side, std::int32_t* code) const;
    // Whether every field of the table holds its default, and putting them back.
    bool AtDefaults(const MAKEOVER_VALUES& values) const;
    void ResetToDefaults(MAKEOVER_VALUES& values) const;

    // A slider row's label, slider and edit enabled or not.
    void EnableRow(std::size_t index, bool enable);
    // Every control shown or hidden.
    void Show(bool show);

    std::span<const MakeoverRow> Table() const { return table_; }
    CVCTRL::CLabel& Label(std::size_t index) { return items_[index].label; }
    CVCTRL::CSlider& Slider(std::size_t index) { return items_[index].slider; }
    CVCTRL::CValueEdit& Edit(std::size_t index) { return items_[index].edit; }

private:
    struct Item {
        CVCTRL::CLabel label;
        CVCTRL::CSlider slider;
        CVCTRL::CValueEdit edit;
        CVCTRL::CSplitLine line;
    };

    std::span<const MakeoverRow> table_;
    std::unique_ptr<Item[]> items_;
};

// A row of radio buttons drawn as segments, with consecutive ids from `firstId`, the first one
// carrying the group style and checked; false when one failed.
bool CreateMakeoverRadios(std::span<CVCTRL::CTextRadioButton> buttons, std::span<const char* const> keys, HWND panel,
                          std::intptr_t firstId);
// The buttons side by side at the top margin from the slider column, each fitted to its
// text; the top of the rows below them.
int LayoutMakeoverRadios(std::span<CVCTRL::CTextRadioButton> buttons, const CVCTRL::UI_METRICS* metrics);

// The current face of the application's document; null when there is none.
const CFace* CurrentMakeoverFace();
