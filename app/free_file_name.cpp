#include "app/free_file_name.h"

namespace fs = std::filesystem;

namespace {

bool Taken(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

} // namespace

fs::path FreeFileName(const fs::path& folder, const std::string& base, const std::string& extension)
{
    fs::path target = folder / (base + extension);
    for (int n = 1; Taken(target); ++n) {
        if (n > kMaxNameNumber)
            return {};
        target = folder / (base + "-" + std::to_string(n) + extension);
    }
    return target;
}
