// The running process as others see it: its id, the name it was started under, and the file
// of the program or library that holds a given code address.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

std::uint32_t CurrentProcessId();

// The file name (no folder) the process was started under: the last part of its first
// argument, else of its executable's path; empty when neither can be read.
std::string CurrentProcessFileName();

// The path of the executable or shared library whose code holds `address`; empty when no
// loaded file holds it.
std::filesystem::path ModuleOfAddress(const void* address);

} // namespace platform
