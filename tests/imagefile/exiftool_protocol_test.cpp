#include <string>

#include <gtest/gtest.h>

#include "imagefile/exiftool_protocol.h"

namespace {

using ImageFile::AppendExifToolArgument;

struct LineCase {
    std::string argument;
    const char* line; // null: refused
};

TEST(ExifToolArgumentLine, EachArgumentBecomesExactlyOneLineTheToolReadsBackOrIsRefused)
{
    const LineCase cases[] = {
        {"-S", "-S\n"},
        {"/photos/a b.jpg", "/photos/a b.jpg\n"},
        {"-XMP-dc:Title=x = y", "-XMP-dc:Title=x = y\n"},       // only blanks around the first "=" matter
        {"/photos/$x@y.jpg", "/photos/$x@y.jpg\n"},             // plain lines keep "$" and "@"
        // A line feed would start a new argument: C-string form.
        {"/photos/a\n-all=\n.jpg", "#[CSTR]/photos/a\\n-all=\\n.jpg\n"},
        {"/photos/a.jpg\r", "#[CSTR]/photos/a.jpg\\r\n"},       // the tool cuts a trailing CR
        {"C:\\x\n\"y\"", "#[CSTR]C:\\\\x\\n\"y\"\n"},
        {"#not a comment", "#[CSTR]#not a comment\n"},
        {" leading blank", "#[CSTR] leading blank\n"},
        {"-Artist = Ann", "#[CSTR]-Artist = Ann\n"},            // plain, the tool would squeeze it
        {"-Artist= Ann", "#[CSTR]-Artist= Ann\n"},
        {"-Artist+=Ann", "-Artist+=Ann\n"},
        // No exact form: the C-string form cannot carry "$" or "@".
        {"/photos/a\n$x.jpg", nullptr},
        {"a\r@b", nullptr},
        {"", nullptr},
        {std::string("a\0b", 3), nullptr},
        // Options that would change how requests are framed.
        {"-execute", nullptr},
        {"-EXECUTE12", nullptr},
        {"\xe2\x88\x92" "execute", nullptr},
        {"-stay_open", nullptr},
        {"-@", nullptr},
        {"-common_args", nullptr},
        {"--", nullptr},
        {"-executed", "-executed\n"},
    };
    for (const auto& c : cases) {
        std::string block = "head\n";
        const bool taken = AppendExifToolArgument(block, c.argument);
        EXPECT_EQ(taken, c.line != nullptr) << c.argument;
        EXPECT_EQ(block, std::string("head\n") + (c.line ? c.line : "")) << c.argument;
    }
}

TEST(ExifToolNamePattern, NamesWithAToolFormatCodeAreRecognised)
{
    const std::pair<const char*, bool> cases[] = {
        {"/p/%d%f.jpg", true}, {"/p/x%-2.3lf.jpg", true}, {"/p/x%:1d", true}, {"/p/50%off.jpg", true},
        {"/p/100%.jpg", false}, {"/p/%%", false},        {"/p/%z.jpg", false}, {"/p/plain.jpg", false},
    };
    for (const auto& [name, pattern] : cases)
        EXPECT_EQ(ImageFile::IsExifToolNamePattern(name), pattern) << name;
}

TEST(ExifToolAnswer, TheAnswerEndsAtItsOwnNumberedMarkerWithEitherLineEnd)
{
    struct Case {
        const char* output;
        const char* marker;
        const char* answer; // null: not complete
    };
    const Case cases[] = {
        {"12.57\r\n{ready3}\r\n", "{ready3}", "12.57"},
        {"12.57\n{ready3}\n", "{ready3}", "12.57"},
        {"a\nb\n{ready}\n", "{ready}", "a\nb"},
        {"{ready7}\n", "{ready7}", ""},
        {"old\n{ready2}\n", "{ready12}", nullptr},
        {"x\n{ready12}\n", "{ready2}", nullptr},
        {"x\n{ready3}", "{ready3}", nullptr},
        {"x\n{ready3}\nmore\n", "{ready3}", nullptr},
    };
    for (const auto& c : cases) {
        std::string output = c.output;
        std::string answer = "unchanged";
        const bool complete = ImageFile::TakeExifToolAnswer(output, c.marker, answer);
        EXPECT_EQ(complete, c.answer != nullptr) << c.output;
        if (c.answer) {
            EXPECT_EQ(answer, c.answer);
            EXPECT_TRUE(output.empty());
        } else {
            EXPECT_EQ(output, c.output);
        }
    }
}

} // namespace
