// A name for a new file among the files of a folder: the name itself while nothing has it,
// else the first free numbered one ("name-1.png", "name-2.png", ...).
#pragma once

#include <filesystem>
#include <string>

// Numbered names are tried this far before giving up.
inline constexpr int kMaxNameNumber = 100000;

// folder / (base + extension), or the first free folder / (base + "-N" + extension); empty
// when every number is taken. A dangling link takes its name, and so does a path that cannot
// be looked at.
std::filesystem::path FreeFileName(const std::filesystem::path& folder, const std::string& base,
                                   const std::string& extension);
