#include "platform/imaging/metadata/query_names.h"

namespace platform::metadata {

bool SplitQueryName(std::string_view name, std::vector<std::string>& steps, bool bareFirst)
{
    steps.clear();
    std::string owned;
    if (bareFirst && !name.empty() && name.front() != '/') {
        owned.reserve(name.size() + 1);
        owned += '/';
        owned += name;
        name = owned;
    }
    if (name.empty() || name.front() != '/')
        return false;
    while (!name.empty()) {
        std::size_t end = 1;
        int braces = 0;
        for (; end < name.size(); ++end) {
            if (name[end] == '{')
                ++braces;
            else if (name[end] == '}' && --braces < 0)
                return false;
            else if (name[end] == '/' && braces == 0)
                break;
        }
        if (end == 1 || braces != 0)
            return false;
        steps.emplace_back(name.substr(0, end));
        name.remove_prefix(end);
    }
    return true;
}

} // namespace platform::metadata
