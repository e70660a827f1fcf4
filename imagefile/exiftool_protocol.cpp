#include "imagefile/exiftool_protocol.h"

#include <cctype>

namespace ImageFile {
namespace {

// The tool's white space at a line start; the two Latin-1 spaces count too, to be safe.
bool IsToolSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0xA0;
}

// A character of a tag name as the tool's assignment rule sees it; bytes above ASCII count,
// so that any doubt sends the argument out in the exact C-string form.
bool IsToolNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == ':' || c >= 0x80; }

// The tool squeezes "-Tag = value" to "-Tag=value" on a plain line (blanks before "=", "+=",
// "-=" or "<=", and one blank after it): true when that would alter this argument.
bool PlainAssignmentChanges(std::string_view argument)
{
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    std::size_t i = 1;
    while (i < argument.size() && IsToolNameChar(static_cast<unsigned char>(argument[i])))
        ++i;
    if (i == 1)
        return false;
    if (i < argument.size() && argument[i] == '#')
        ++i;
    const std::size_t blanks = i;
    while (i < argument.size() && IsToolSpace(static_cast<unsigned char>(argument[i])))
        ++i;
    const bool hadBlanks = i > blanks;
    if (i < argument.size() && (argument[i] == '-' || argument[i] == '+' || argument[i] == '<'))
        ++i;
    if (i >= argument.size() || argument[i] != '=')
        return false;
    ++i;
    return hadBlanks || (i < argument.size() && argument[i] == ' ');
}

bool CarriedByPlainLine(std::string_view argument)
{
    if (argument.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const auto first = static_cast<unsigned char>(argument[0]);
    return first != '#' && !IsToolSpace(first) && !PlainAssignmentChanges(argument);
}

constexpr std::string_view kUnicodeMinus = "\xe2\x88\x92"; // the tool takes it for a dash

bool IsFramingOption(std::string_view argument)
{
    std::string_view rest;
    if (argument.starts_with('-'))
        rest = argument.substr(1);
    else if (argument.starts_with(kUnicodeMinus))
        rest = argument.substr(kUnicodeMinus.size());
    else
        return false;
    if (rest == "-" || rest == kUnicodeMinus) // end of options: later lines would join this command
        return true;
    std::string name;
    for (char c : rest)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "@" || name == "stay_open" || name == "common_args")
        return true;
    if (!name.starts_with("execute"))
        return false;
    for (std::size_t i = 7; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

bool AppendExifToolArgument(std::string& block, std::string_view argument)
{
    if (argument.empty() || argument.find('\0') != std::string_view::npos || IsFramingOption(argument))
        return false;
    if (CarriedByPlainLine(argument)) {
        block.append(argument);
        block += '\n';
        return true;
    }
    // The C-string form keeps "$" and "@" escaped, so an argument holding them has no exact form.
    if (argument.find_first_of("$@") != std::string_view::npos)
        return false;
    block += "#[CSTR]";
    for (char c : argument) {
        switch (c) {
        case '\\': block += "\\\\"; break;
        case '\n': block += "\\n"; break;
        case '\r': block += "\\r"; break;
        default: block += c; break;
        }
    }
    block += '\n';
    return true;
}

bool IsExifToolNamePattern(std::string_view name)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t start = name.find('%'); start != std::string_view::npos; start = name.find('%', start + 1)) {
        std::size_t i = start + 1;
        if (i < name.size() && (name[i] == '-' || name[i] == '+'))
            ++i;
        while (i < name.size() && isDigit(name[i]))
            ++i;
        if (i < name.size() && (name[i] == '.' || name[i] == ':'))
            ++i;
        while (i < name.size() && isDigit(name[i]))
            ++i;
        if (i < name.size() && (name[i] == 'l' || name[i] == 'u'))
            ++i;
        if (i < name.size() && std::string_view("dDfFeEtgso").find(name[i]) != std::string_view::npos)
            return true;
    }
    return false;
}

bool TakeExifToolAnswer(std::string& output, std::string_view marker, std::string& answer)
{
    std::size_t end = output.size();
    if (end == 0 || output[end - 1] != '\n')
        return false;
    --end;
    if (end > 0 && output[end - 1] == '\r')
        --end;
    if (end < marker.size() || std::string_view(output).substr(end - marker.size(), marker.size()) != marker)
        return false;
    std::size_t length = end - marker.size();
    if (length > 0 && output[length - 1] == '\n') {
        --length;
        if (length > 0 && output[length - 1] == '\r')
            --length;
    }
    answer.assign(output, 0, length);
    output.clear();
    return true;
}

} // namespace ImageFile
