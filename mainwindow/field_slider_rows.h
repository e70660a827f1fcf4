// The table a retouch panel keeps of its slider rows: each row names its slider's id, text,
// range, page step, track, the record fields it writes and its change code. Creating the
// rows, loading them, storing a moved slider and resetting the panel all read the one table,
// so a row cannot disagree with itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/dictionary.h"
#include "mainwindow/slider_sub_panel.h"
#include "uiframework/slider_row.h"

// Which side of a face a row of a panel with side buttons shows and writes.
enum class FaceSide { Both, Left, Right };

template <class Values>
struct FIELD_SLIDER_ROW {
    using Field = std::int32_t Values::*;

    // The slider's control id for a frontal face; its value edit takes the next one. Rows
    // left out for a profile face take no ids, so the rows after them move up by two.
    std::intptr_t control = 0;
    const char* textKey = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t page = 0;
    bool hasTrack = false;
    SliderTrack track = SliderTrack::DarkToLight;
    // The plain field (a profile face, or a row without sides) and, for rows that follow the
    // side buttons, the left and right fields (null otherwise).
    Field field = nullptr;
    Field left = nullptr;
    Field right = nullptr;
    std::int32_t changeCode = 0;
    // The row exists for frontal faces only.
    bool frontalOnly = false;

    bool HasSides() const { return left && right; }
    bool ShownFor(bool profile) const { return !(frontalOnly && profile); }

    // The value the row shows for the face type and side.
    std::int32_t Load(const Values& values, bool profile, FaceSide side) const
    {
        if (profile || !HasSides())
            return values.*field;
        switch (side) {
        case FaceSide::Left: return values.*left;
        case FaceSide::Right: return values.*right;
        case FaceSide::Both: break;
        }
        return MeanOfSides(values.*left, values.*right);
    }
    // Writes the value where the face type and side say.
    void Store(Values& values, std::int32_t value, bool profile, FaceSide side) const
    {
        if (profile || !HasSides()) {
            values.*field = value;
            return;
        }
        if (side != FaceSide::Right)
            values.*left = value;
        if (side != FaceSide::Left)
            values.*right = value;
    }
    // Every field the row may write holds 0 (the default of every field these rows write).
    bool IsZero(const Values& values) const
    {
        return values.*field == 0 && (!left || values.*left == 0) && (!right || values.*right == 0);
    }
    void Zero(Values& values) const
    {
        values.*field = 0;
        if (left)
            values.*left = 0;
        if (right)
            values.*right = 0;
    }
};

// One slider row's three controls.
struct SLIDER_ROW_CONTROLS {
    CVCTRL::CLabel label;
    CVCTRL::CSlider slider;
    CVCTRL::CValueEdit edit;
};

// Creates the row's controls with the panel's next two ids, its text, range and track.
template <class Values>
bool CreateTableRow(const FIELD_SLIDER_ROW<Values>& row, SLIDER_ROW_CONTROLS& controls, HWND panel,
                    std::intptr_t& nextId)
{
    const char* text = localization::GetDictionary().GetText(row.textKey);
    if (!CVCTRL::CreateSliderRow(controls.label, controls.slider, controls.edit, text ? text : row.textKey, panel,
                                 nextId))
        return false;
    CVCTRL::SetSliderRange(controls.slider, controls.edit, row.minimum, row.maximum, row.page);
    if (row.hasTrack)
        SetSliderTrack(controls.slider, row.track);
    return true;
}
