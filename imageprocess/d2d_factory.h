// The process-wide drawing and text factories. Everything drawn by the program (windows,
// the image view, the off-screen canvases of region masks) comes from the one drawing
// factory; every text format and layout from the one text factory. Both are made on first use
// under their own lock and live until the process ends; any thread may use them.
#pragma once

#include "platform/gfx/factory.h"
#include "platform/gfx/text.h"

namespace ImageProcess::D2D {

// The drawing factory (no ownership passes); null when it cannot be made, which is reported
// ("D2D1CreateFactory"), and the next call tries again.
platform::gfx::Factory* CreateD2DFactory();

// The text factory (no ownership passes). A failure to make it is reported and thrown as the
// HRESULT.
platform::gfx::TextFactory* GetDWriteFactory();

} // namespace ImageProcess::D2D
