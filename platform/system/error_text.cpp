#include "platform/system/error_text.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(int error)
{
    if (error == 0)
        return {};
    char buffer[kSystemErrorTextLimit + 1] = {};
    // The GNU form returns the text, which may be a static string rather than the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    std::string result = text ? text : "";
    if (result.size() > kSystemErrorTextLimit) {
        std::size_t end = kSystemErrorTextLimit;
        // Step back over continuation bytes so no character is cut in half.
        while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80)
            --end;
        result.resize(end);
    }
    return result;
}

} // namespace platform
