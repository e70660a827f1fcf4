// The face-contour panel: a shadow and a highlight value for each of seven face areas, set
// through three groups of rows (both, shadow, highlight) of which one is shown at a time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/morvane_app.h"
#include "mainwindow/makeover_panels.h"
#include "platform/window/window.h"

namespace {

using V = MAKEOVER_VALUES;
using Mode = CMakeoverAdjustPanel_FaceContour::Mode;

// Row 0 sets every area; rows 1 to 7 are the areas in record order.
struct ContourRow {
    const char* text;
    MakeoverField shadow;
    MakeoverField highlight;
};

constexpr ContourRow kContourRows[] = {
    {"IDS_ALL", nullptr, nullptr},
    {"IDS_NOSE", &V::nose_shadow, &V::nose_highlight},
    {"IDS_CHEEK", &V::cheek_shadow, &V::cheek_highlight},
    {"IDS_JAW", &V::jaw_shadow, &V::jaw_highlight},
    {"IDS_CHIN", &V::chin_shadow, &V::chin_highlight},
    {"IDS_FOREHEAD", &V::forehead_shadow, &V::forehead_highlight},
    {"IDS_EYE", &V::eye_shadow, &V::eye_highlight},
    {"IDS_LIP", &V::lip_shadow, &V::lip_highlight},
};
constexpr std::size_t kRowCount = std::size(kContourRows);

constexpr const char* kModeKeys[] = {"IDS_BOTH", "IDS_SHADOW", "IDS_HIGHLIGHT"};

// Group g, row j: slider id 1003 + 16g + 2j, range -100 to 100, page 5; the shadow and
// highlight groups draw the dark-to-light track.
constexpr std::array<MakeoverRow, kRowCount> GroupTable(int group)
{
    std::array<MakeoverRow, kRowCount> table{};
    for (std::size_t j = 0; j < kRowCount; ++j) {
        const ContourRow& row = kContourRows[j];
        table[j] = MakeoverSlider(1003 + 16 * group + 2 * std::intptr_t(j), row.text,
                                  group == Mode::Highlight ? row.highlight : row.shadow, -100, 100, 5,
                                  kMakeoverFaceContour,
                                  group == Mode::Both ? std::nullopt : std::optional(SliderTrack::DarkToLight));
    }
    return table;
}

constexpr std::array<MakeoverRow, kRowCount> kGroups[] = {GroupTable(Mode::Both), GroupTable(Mode::Shadow),
                                                          GroupTable(Mode::Highlight)};

// To the nearest integer, a half to the even one (the default rounding mode).
std::int32_t RoundHalfEven(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), low, high));
}

} // namespace

const MakeoverHeight CMakeoverAdjustPanel_FaceContour::kHeight{10, 8, 4, 1};

CMakeoverAdjustPanel_FaceContour::CMakeoverAdjustPanel_FaceContour(ADJUST_PARAM_MAKEOVER& record,
                                                                   std::int32_t& changeCode)
    : CFaceTypeSliderSubPanel(&record, &changeCode), live(record),
      groups{CMakeoverRows(kGroups[0]), CMakeoverRows(kGroups[1]), CMakeoverRows(kGroups[2])}
{
}

CMakeoverAdjustPanel_FaceContour::CMakeoverAdjustPanel_FaceContour(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_FaceContour(app.m_makeover, app.m_makeoverControl)
{
}

bool CMakeoverAdjustPanel_FaceContour::OnInitWindow(const CVCTRL::UI_METRICS* metrics,
                                                    const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CFaceTypeSliderSubPanel::OnInitWindow(metrics, scheme) ||
        !CreateMakeoverRadios(modeButtons, kModeKeys, m_hWnd, kMakeoverBothId))
        return false;
    for (CMakeoverRows& group : groups)
        if (!group.Create(m_hWnd))
            return false;
    if (!line.Create(0, m_hWnd))
        return false;
    ShowMode(Both);
    LoadValues();
    return true;
}

void CMakeoverAdjustPanel_FaceContour::OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics)
{
    CFaceTypeSliderSubPanel::OnLayout(width, height, metrics);
    const int top = LayoutMakeoverRadios(modeButtons, metrics);
    int below = top;
    for (CMakeoverRows& group : groups)
        below = group.Layout(*this, top, width);
    LayoutResetButton(LayoutSplit(line, below), width);
}

void CMakeoverAdjustPanel_FaceContour::ShowMode(Mode shown)
{
    mode = shown;
    for (int g = 0; g < 3; ++g)
        groups[g].Show(g == shown);
}

void CMakeoverAdjustPanel_FaceContour::LoadValues()
{
    // The panel is not rebuilt for a profile face, only disabled.
    profile = CurrentFaceIsProfile() ? 1 : 0;
    if (m_hWnd && platform::IsWindowEnabled(m_hWnd) == bool(profile)) {
        platform::EnableWindow(m_hWnd, !profile);
        platform::InvalidateRect(m_hWnd, nullptr, true);
    }
    const V& values = live.values;
    double shadow[kRowCount] = {}, highlight[kRowCount] = {};
    std::int64_t shadowSum = 0, highlightSum = 0;
    for (std::size_t j = 1; j < kRowCount; ++j) {
        shadow[j] = values.*kContourRows[j].shadow;
        highlight[j] = values.*kContourRows[j].highlight;
        shadowSum += values.*kContourRows[j].shadow;
        highlightSum += values.*kContourRows[j].highlight;
    }
    shadow[0] = RoundHalfEven(double(shadowSum) / double(kRowCount - 1));
    highlight[0] = RoundHalfEven(double(highlightSum) / double(kRowCount - 1));
    for (std::size_t j = 0; j < kRowCount; ++j) {
        groups[Shadow].Slider(j).SetValue(RoundHalfEven(shadow[j]));
        groups[Highlight].Slider(j).SetValue(RoundHalfEven(highlight[j]));
        groups[Both].Slider(j).SetValue(RoundHalfEven((highlight[j] - shadow[j]) * 0.5));
    }
}

void CMakeoverAdjustPanel_FaceContour::StoreValue(CVCTRL::CSlider* slider)
{
    for (int g = 0; g < 3; ++g) {
        const std::size_t j = groups[g].IndexOf(slider);
        if (j >= kRowCount)
            continue;
        const std::int32_t v = slider->value;
        const std::size_t first = j == 0 ? 1 : j;
        const std::size_t last = j == 0 ? kRowCount : j + 1;
        for (std::size_t area = first; area < last; ++area) {
            const ContourRow& row = kContourRows[area];
            if (g != Shadow)
                live.values.*row.highlight = v;
            if (g == Shadow)
                live.values.*row.shadow = v;
            else if (g == Both)
                live.values.*row.shadow = -v;
        }
        SetChangeCode(kMakeoverFaceContour);
        return;
    }
}

bool CMakeoverAdjustPanel_FaceContour::ResetValues()
{
    life_lock held(live.lock);
    const V defaults{};
    bool atDefaults = true;
    for (std::size_t j = 1; j < kRowCount; ++j)
        for (MakeoverField field : {kContourRows[j].shadow, kContourRows[j].highlight})
            atDefaults = atDefaults && live.values.*field == defaults.*field;
    if (atDefaults)
        return false;
    for (std::size_t j = 1; j < kRowCount; ++j)
        for (MakeoverField field : {kContourRows[j].shadow, kContourRows[j].highlight})
            live.values.*field = defaults.*field;
    SetChangeCode(kMakeoverResetFaceContour);
    return true;
}

LRESULT CMakeoverAdjustPanel_FaceContour::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        for (int g = 0; g < 3; ++g)
            if (lParam && static_cast<HWND>(lParam) == modeButtons[g].m_hWnd) {
                ShowMode(static_cast<Mode>(g));
                return 0;
            }
    }
    return CFaceTypeSliderSubPanel::WindowProc(message, wParam, lParam);
}
