// The text protocol between the program and the resident metadata tool: how one argument
// becomes one line of the argument file, and how an answer is found in the tool's output.
//
// The tool reads a plain line with its leading white space removed, its line end cut off and
// the blanks around a tag assignment's "=" squeezed, skips lines that start with "#", and
// reads a line that starts with "#[CSTR]" as a C string (where "$" and "@" cannot be written).
// An argument goes out plain when the tool reads that line back as exactly the argument, as a
// C string when only that form does, and is refused otherwise. Arguments that would change
// the framing of requests (the tool's own execute, stay-open, argument-file and common-argument
// options, and the end-of-options mark) are refused as well: every request stays one command.
#pragma once

#include <string>
#include <string_view>

namespace ImageFile {

// Appends the line (with its LF) that carries `argument`; false, with nothing appended, for an
// empty argument, one no line form carries exactly, or a framing option.
bool AppendExifToolArgument(std::string& block, std::string_view argument);

// True for a file name the tool would read as a name pattern (a "%" code such as "%d" or "%-2f")
// where it takes a source file name: such a name would name another file.
bool IsExifToolNamePattern(std::string_view name);

// When `output` ends with `marker` and a line end (LF, or CR LF), moves the text before the
// marker into `answer` without the line end of its last line, empties `output` and returns true.
bool TakeExifToolAnswer(std::string& output, std::string_view marker, std::string& answer);

} // namespace ImageFile
