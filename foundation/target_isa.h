// Builds the functions between MORVANE_TARGET_BEGIN("isa") and MORVANE_TARGET_END for that
// instruction set, whatever the rest of the file is built for; callers pick them at run time
// by the processor's features. MORVANE_TARGET_EXACT_BEGIN also keeps GCC from fusing a
// multiply and an add into one rounding, for kernels that repeat a plain formula bit for bit.
#pragma once

#define MORVANE_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define MORVANE_TARGET_BEGIN(isa) MORVANE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define MORVANE_TARGET_EXACT_BEGIN(isa) MORVANE_TARGET_BEGIN(isa)
#define MORVANE_TARGET_END MORVANE_PRAGMA(clang attribute pop)
#else
#define MORVANE_TARGET_BEGIN(isa) MORVANE_PRAGMA(GCC push_options) MORVANE_PRAGMA(GCC target(isa))
#define MORVANE_TARGET_EXACT_BEGIN(isa) MORVANE_TARGET_BEGIN(isa) MORVANE_PRAGMA(GCC optimize("fp-contract=off"))
#define MORVANE_TARGET_END MORVANE_PRAGMA(GCC pop_options)
#endif
