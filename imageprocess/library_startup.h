// Start-up and release of the image-processing library. Initialize runs once on the window
// thread before any image is processed: it keeps the library's configuration section, loads
// every table of the data pack "ip.dat" into memory, builds the table object kernels read
// (precalc_data.h) and the program's Lab record (lab_conversion.h), starts the colour-profile
// library and probes the graphics device, whose result is the start-up result. After it, the
// tables and the configuration are read-only and may be read from any thread without locks.
#pragma once

#include <filesystem>

#include "imageprocess/ip_configs.h"
#include "platform/result.h"

namespace ImageProcess {

// Start-up from the pack in the program folder. Returns the device probe's result (S_OK, or
// a failure when no graphics device can be made; the tables are built all the same).
// Throws std::system_error (generic category, code 2) when the pack cannot be opened or an
// entry cannot be read, the pack's own std::runtime_error for a damaged pack, and
// std::runtime_error naming the table when a table some kernel reads is missing or has the
// wrong size; nothing is built when it throws.
HRESULT Initialize(const IPConfigs* configs);
// The same from a pack at another path.
HRESULT Initialize(const IPConfigs* configs, const std::filesystem::path& pack);

// Undoes Initialize: the table object goes, the pack is closed and its cache emptied, and
// every thread's cached device set is dropped. The configuration pointer is forgotten.
void Release();

// The configuration section Initialize was given (null before).
const IPConfigs* GetIPConfigs();

} // namespace ImageProcess
