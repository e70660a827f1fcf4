// The standard progress bar "msctls_progress32": a bar filled from the left in proportion to
// its position within its range, both 32-bit. The position always lies in the range: a
// position set outside it is kept at the nearer end, and a new range pulls the position in.
// It draws a smooth bar (PBS_SMOOTH; the segmented look is not offered) in the system's
// highlight colour on a light track inside a one-pixel frame.
#pragma once

#include <cstdint>

#include "platform/appkit/control.h"

constexpr UINT PBS_SMOOTH = 0x01;

constexpr UINT PBM_SETRANGE = WM_USER + 1; // lParam: low word the low end, high word the high end
constexpr UINT PBM_SETPOS = WM_USER + 2;   // answers the previous position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6; // wParam low end, lParam high end
constexpr UINT PBM_GETRANGE = WM_USER + 7;   // wParam true: the low end, else the high end
constexpr UINT PBM_GETPOS = WM_USER + 8;

namespace platform::appkit {

// How many of `width` pixels a bar fills at the position in the range low..high (an empty
// or reversed range fills nothing).
int ProgressFillWidth(int width, std::int32_t low, std::int32_t high, std::int32_t position);

class CProgressCtrl : public CControl {
public:
    bool Create(UINT style, const RECT& rect, CWnd* parent, std::intptr_t id);
    void SetRange32(std::int32_t low, std::int32_t high)
    {
        SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(static_cast<std::uint32_t>(low)), high);
    }
    void GetRange(std::int32_t& low, std::int32_t& high) const
    {
        low = static_cast<std::int32_t>(SendMessage(PBM_GETRANGE, 1));
        high = static_cast<std::int32_t>(SendMessage(PBM_GETRANGE, 0));
    }
    std::int32_t SetPos(std::int32_t position)
    {
        return static_cast<std::int32_t>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<std::uint32_t>(position))));
    }
    std::int32_t GetPos() const { return static_cast<std::int32_t>(SendMessage(PBM_GETPOS)); }
    std::int32_t StepIt() { return static_cast<std::int32_t>(SendMessage(PBM_STEPIT)); }
    std::int32_t SetStep(std::int32_t step)
    {
        return static_cast<std::int32_t>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(static_cast<std::uint32_t>(step))));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Moves to the position kept in the range; answers the previous one.
    std::int32_t MoveTo(std::int64_t position);
    void Paint();

    std::int32_t low_ = 0;
    std::int32_t high_ = 100;
    std::int32_t position_ = 0;
    std::int32_t step_ = 10;
};

} // namespace platform::appkit
