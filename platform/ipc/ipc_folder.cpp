#include "platform/ipc/ipc_folder.h"

#include "platform/file/private_file.h"
#include "platform/system/hex.h"

namespace platform {
namespace {

constexpr std::size_t kMaxFileName = 255;

bool IsSafe(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::filesystem::path IpcFolder()
{
    auto folder = UserRuntimeFolder();
    return MakePrivateFolder(folder) ? folder : std::filesystem::path();
}

std::string IpcFileName(std::string_view name, std::string_view suffix)
{
    if (name.empty())
        return {};
    std::string file;
    file.reserve(name.size() + suffix.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsSafe(c)) {
            file += ch;
        } else {
            AppendPercentByte(file, c);
        }
    }
    file += suffix;
    return file.size() <= kMaxFileName ? file : std::string();
}

} // namespace platform
