// The program's own resources: pictures kept as files in the program folder's `icons/` and
// `skins/` (the build installs them there), found by name without regard to letter case, and
// bitmap resources found by number ("<number>.bmp" in the same folders). Only the program
// module holds resources; its handle is AfxGetResourceHandle(). User-interface thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/gdiplus.h"

namespace platform::appkit {

// A module whose resources are read; the program module is the only one.
using HINSTANCE = std::uintptr_t;
HINSTANCE AfxGetResourceHandle();

// The folder holding `icons/` and `skins/`: the program folder unless a test named its own
// (an empty path goes back to the program folder).
std::filesystem::path ResourceFolder();
void SetResourceFolderForTesting(const std::filesystem::path& folder);

// The file of a named data resource ("icon_btn_open[96]" is "icons/icon_btn_open[96].png"
// in any letter case), or an empty path when there is none. Only files the two folders list
// match, so no name reaches outside them.
std::filesystem::path FindNamedResource(HINSTANCE module, const std::string& name);
// The bytes of a named data resource; false when it is missing or cannot be read.
bool LoadNamedResource(HINSTANCE module, const std::string& name, std::vector<std::uint8_t>& bytes);

// A bitmap resource by number as the second drawing library makes it (Bitmap::FromResource):
// 24-bit RGB or 32-bit ARGB pixels kept in the resource's bottom-up row order, so the
// bitmap's stride is negative. Null when the resource is missing or not a bitmap it reads.
std::unique_ptr<gdiplus::Bitmap> LoadBitmapResource(HINSTANCE module, int id);

} // namespace platform::appkit
