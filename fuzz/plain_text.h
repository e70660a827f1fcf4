// What an element's text must read as when the input spells it plainly, so that a target can
// check a reader's first read against its input and not only a save against a later load.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// The text of the one element written "<name>...</name>" (no other tag begins with "<name")
// in an input that holds no control character but blanks and line breaks, no byte beyond ASCII
// where it declares an encoding (elsewhere such bytes are UTF-8, and one that is not reads as
// U+FFFD), no comment and no CDATA section, whose text has no markup, a character other than a blank, and only
// well-formed references (the five named ones and numeric ones of printable characters): the
// text with its references replaced, as UTF-8. Empty for any other input: there the target
// checks nothing.
std::optional<std::string> PlainElementText(std::string_view input, std::string_view name);

} // namespace fuzz
