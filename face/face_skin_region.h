// The integer skin-colour range the skin test rates pixels against, made from a face's skin
// box (L*, c1, c2 as (min, max) pairs; c1 and c2 are a*, b* turned by 45 degrees).
#pragma once

#include "face/skin_color_stats.h"

// The chroma scale and the three tolerances the face's skin region uses: c1 and c2 are scaled by
// 163.835 per unit (65534 codes over -200 .. 200), and the ramps are 9 L*, 3 c1 and 6 c2 units.
extern const double SKIN_TEST_SCALES[4];

// scales: the chroma scale, then the L, c1 and c2 ramp widths (already scaled). L is scaled by
// 655.35 per L* unit. Each plateau is rounded to nearest, ties to even; the outer bounds lie a
// ramp width beyond it; a full match marks 65535.
void MakeSkinTestBox(const double scales[4], SKIN_COLOR_RANGE& out, const double box[6]);
