// Query names of the metadata readers and writers: a path of steps, each a slash and a name
// ("/app1", "/ifd", "/{ushort=274}", "/{str=By-line}", "/dc:subject"). A step in braces may
// hold slashes of its own ("/{str=Province/State}").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::metadata {

// The steps of `name`, each with its slash. With `bareFirst`, a name that does not start with
// a slash is read as if it did ("PaddingSchema:padding"). False for an empty name, an empty
// step or unbalanced braces.
bool SplitQueryName(std::string_view name, std::vector<std::string>& steps, bool bareFirst = false);

} // namespace platform::metadata
