#include "foundation/xml_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/scrambled_codec.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Printed(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    element.Accept(&printer);
    return printer.Str();
}

XmlElementPtr SampleSettings()
{
    auto settings = std::make_unique<TiXmlElement>("settings");
    settings->LinkEndChild(NewXmlIntElement(-1, "zoom").release());
    settings->LinkEndChild(NewXmlTextElement("a <b> & \"c\" \xC3\xA9", "folder").release());
    auto window = std::make_unique<TiXmlElement>("window");
    window->SetAttribute("state", "max");
    window->LinkEndChild(NewXmlBoolElement(true, "visible").release());
    settings->LinkEndChild(window.release());
    return settings;
}

TEST(XmlFile, PlainSaveWritesAnIndentedDocumentThatLoadsBackEqual)
{
    testsupport::TempDir dir;
    const auto settings = SampleSettings();
    ASSERT_TRUE(SaveXmlElementToFile(settings.get(), dir / "settings.xml"));
    EXPECT_EQ(ReadText(dir / "settings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<settings>\n"
              "    <zoom>-1</zoom>\n"
              "    <folder>a &lt;b&gt; &amp; &quot;c&quot; \xC3\xA9</folder>\n"
              "    <window state=\"max\">\n"
              "        <visible>1</visible>\n"
              "    </window>\n"
              "</settings>\n");
    const auto loaded = LoadXmlRootElement(dir / "settings.xml");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Printed(*loaded), Printed(*settings));
    EXPECT_FALSE(LoadXmlRootElementEx(dir / "settings.xml", true)) << "the scrambled reader refuses the plain form";
}

TEST(XmlFile, ScrambledSaveIsHeaderPayloadAndZeroAndLoadsBack)
{
    testsupport::TempDir dir;
    const auto settings = SampleSettings();
    ASSERT_TRUE(SaveXmlElementToFileEx(dir / "settings.xml", settings.get(), true));

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    document.InsertEndChild(*settings);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);

    const std::string stored = ReadText(dir / "settings.xml");
    EXPECT_EQ(stored.size(), printer.Size() + 5);
    EXPECT_EQ(stored.substr(0, 4), std::string("enc\0", 4));
    EXPECT_EQ(stored.find("settings"), std::string::npos) << "the text is not readable as it stands";

    const auto loaded = LoadXmlRootElementEx(dir / "settings.xml", true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Printed(*loaded), Printed(*settings));
    EXPECT_FALSE(LoadXmlRootElementEx(dir / "settings.xml", false));
}

TEST(XmlFile, BrokenFilesLoadAsNull)
{
    testsupport::TempDir dir;
    std::vector<std::uint8_t> scrambledGarbage;
    ScrambleData(scrambledGarbage, "<a><b></a>", 11);
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<e>";
    const struct {
        const char* what;
        std::string content;
        bool scrambled;
    } cases[] = {
        {"empty", "", false},
        {"malformed", "<settings><zoom>1</settings>", false},
        {"no element", "<?xml version=\"1.0\" ?>\n<!-- nothing -->\n", false},
        {"deep nesting", deep, false},
        {"scrambled, empty", "", true},
        {"scrambled, header only", std::string("enc\0", 4), true},
        {"scrambled, wrong header", std::string("enx\0abcdef", 10), true},
        {"scrambled, malformed inside", std::string(scrambledGarbage.begin(), scrambledGarbage.end()), true},
    };
    for (const auto& c : cases) {
        WriteText(dir / "file.xml", c.content);
        EXPECT_FALSE(LoadXmlRootElementEx(dir / "file.xml", c.scrambled)) << c.what;
    }
    EXPECT_FALSE(LoadXmlRootElement(dir / "missing.xml"));
    EXPECT_FALSE(LoadXmlRootElement(fs::path()));
    EXPECT_FALSE(LoadXmlRootElement(dir.path())) << "a folder";
}

TEST(XmlFile, WindowsLineEndsAndAByteOrderMarkAreAccepted)
{
    testsupport::TempDir dir;
    WriteText(dir / "configs.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<appConfigs>\r\n<a>x</a>\r\n</appConfigs>\r\n");
    const auto root = LoadXmlRootElement(dir / "configs.xml");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->Value(), "appConfigs");
    std::string text;
    EXPECT_TRUE(GetXmlElementText(text, root->FirstChildElement("a")));
    EXPECT_EQ(text, "x");
}

// Texts of folders, titles and paths read back byte for byte, in both stored forms: blanks at
// either end and doubled, a leading U+FEFF (a character of the text, not a byte-order mark of
// the file), and texts of blanks alone.
TEST(XmlFile, TextsReadBackExactlyAsWritten)
{
    testsupport::TempDir dir;
    const std::string texts[] = {
        "/home/u/Exports  2024",
        " leading",
        "trailing ",
        "\xEF\xBB\xBF Harbour  at dusk ",
        "\xEF\xBB\xBF",
        "   ",
        " \t\n ",
        "two\r\nlines\n  indented\n",
        "\xEF\xBF\xBE\xEF\xBF\xBF",
    };
    auto root = std::make_unique<TiXmlElement>("settings");
    for (const std::string& text : texts)
        root->LinkEndChild(NewXmlTextElement(text.c_str(), "text").release());
    root->LinkEndChild(NewXmlIntElement(7, "after").release());
    for (const bool scrambled : {false, true}) {
        ASSERT_TRUE(SaveXmlElementToFileEx(dir / "settings.xml", root.get(), scrambled));
        const auto loaded = LoadXmlRootElementEx(dir / "settings.xml", scrambled);
        ASSERT_TRUE(loaded);
        const TiXmlElement* element = loaded->FirstChildElement("text");
        for (const std::string& text : texts) {
            ASSERT_TRUE(element);
            std::string read;
            EXPECT_TRUE(GetXmlElementText(read, element)) << testing::PrintToString(text);
            EXPECT_EQ(read, text) << (scrambled ? "scrambled" : "plain");
            element = element->NextSiblingElement("text");
        }
        EXPECT_EQ(GetXmlElementInt(loaded->FirstChildElement("after"), 0, 0, 10), 7);
    }
}

// The program's texts are bytes, names of folders in another encoding among them: they come back
// byte for byte in both stored forms. A plain text is written as it always was; any other is
// written escaped and marked so.
TEST(XmlFile, TheProgramsTextsComeBackByteForByteWhateverTheirBytes)
{
    struct Case {
        std::string text;
        const char* stored; // the element as the plain form holds it; null: not looked at
    };
    const Case cases[] = {
        {"/photos/\xC9t\xE9 2024", "<folder escaped=\"1\">/photos/%C9t%E9 2024</folder>"},
        {"/photos/Caf\xE9", "<folder escaped=\"1\">/photos/Caf%E9</folder>"},
        {"100% of \xE9", "<folder escaped=\"1\">100%25 of %E9</folder>"},
        {"\xC3", nullptr},                   // a lone lead byte
        {"x\xE2\x82", nullptr},             // a sequence cut short
        {"\xED\xA0\x80", nullptr},         // an encoded surrogate
        {"\x01\x1B[0m", nullptr},           // control characters
        {"\xEF\xBF\xBE", nullptr},         // a noncharacter XML has no place for
        {" \xE9 ", nullptr},                 // blanks around a stray byte
        {"100% %E9 &amp; <\xC3\xA9>", "<folder>100% %E9 &amp;amp; &lt;\xC3\xA9&gt;</folder>"},
        // Blanks holding a carriage return, which a CDATA section would give back as a line feed.
        {" \r\n\t", "<folder escaped=\"1\"> %0D%0A%09</folder>"},
        {"\r", nullptr},
        {"\xEF\xBB\xBF\r", nullptr},
        {"\r\r\n ", nullptr},
        {" \n ", "<![CDATA[ \n ]]>"}, // no carriage return: as earlier builds wrote it
    };
    testsupport::TempDir dir;
    auto root = std::make_unique<TiXmlElement>("settings");
    for (const Case& c : cases)
        root->LinkEndChild(NewXmlTextElementW(c.text.c_str(), "folder").release());
    for (const bool scrambled : {false, true}) {
        ASSERT_TRUE(SaveXmlElementToFileEx(dir / "settings.xml", root.get(), scrambled));
        const auto loaded = LoadXmlRootElementEx(dir / "settings.xml", scrambled);
        ASSERT_TRUE(loaded);
        const TiXmlElement* element = loaded->FirstChildElement("folder");
        for (const Case& c : cases) {
            ASSERT_TRUE(element);
            std::string read;
            EXPECT_TRUE(GetXmlElementText(read, element)) << testing::PrintToString(c.text);
            EXPECT_EQ(read, c.text) << (scrambled ? "scrambled" : "plain");
            element = element->NextSiblingElement("folder");
        }
    }
    ASSERT_TRUE(SaveXmlElementToFile(root.get(), dir / "settings.xml"));
    const std::string stored = ReadText(dir / "settings.xml");
    for (const Case& c : cases) {
        if (c.stored) {
            EXPECT_NE(stored.find(c.stored), std::string::npos) << c.stored << "\n" << stored;
        }
    }
}

// What the writers have always written, indented, still reads to the same texts; the layout
// between elements is no text.
TEST(XmlFile, FilesWrittenBeforeStillRead)
{
    testsupport::TempDir dir;
    WriteText(dir / "settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                    "<settings>\n"
                                    "    <folder>/home/u/Exports 2024</folder>\n"
                                    "    <percent>100%25 %E9</percent>\n"
                                    "    <window state=\"max\">\n"
                                    "        <visible>1</visible>\n"
                                    "    </window>\n"
                                    "    <empty></empty>\n"
                                    "    <none />\n"
                                    "</settings>\n");
    const auto loaded = LoadXmlRootElement(dir / "settings.xml");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->FirstChild(), loaded->FirstChildElement()) << "no text before the first element";
    std::string text;
    EXPECT_TRUE(GetXmlElementText(text, loaded->FirstChildElement("folder")));
    EXPECT_EQ(text, "/home/u/Exports 2024");
    EXPECT_TRUE(GetXmlElementText(text, loaded->FirstChildElement("percent")));
    EXPECT_EQ(text, "100%25 %E9") << "a text without the mark is no escaped form";
    const TiXmlElement* window = loaded->FirstChildElement("window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->FirstChild(), window->FirstChildElement("visible"));
    EXPECT_TRUE(GetXmlElementBool(window->FirstChildElement("visible"), false));
    EXPECT_FALSE(GetXmlElementText(text, loaded->FirstChildElement("empty")));
    EXPECT_FALSE(GetXmlElementText(text, loaded->FirstChildElement("none")));
}

TEST(XmlFile, AFailedSaveLeavesTheOldFileAndSaysSo)
{
    testsupport::TempDir dir;
    const auto target = dir / "settings.xml";
    WriteText(target, "previous settings");
    auto big = std::make_unique<TiXmlElement>("settings");
    big->LinkEndChild(NewXmlTextElement(std::string(256 * 1024, 'x').c_str(), "blob").release());
    {
        FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(SaveXmlElementToFile(big.get(), target));
        EXPECT_FALSE(SaveXmlElementToFileEx(target, big.get(), true));
    }
    EXPECT_EQ(ReadText(target), "previous settings");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_FALSE(SaveXmlElementToFile(big.get(), dir / "missing" / "settings.xml"));
    EXPECT_FALSE(SaveXmlElementToFile(nullptr, target));
    EXPECT_FALSE(SaveXmlElementToFile(big.get(), fs::path()));
    TiXmlElement unnamed("");
    EXPECT_FALSE(SaveXmlElementToFileEx(target, &unnamed, true));
}

TEST(XmlElements, IntegerReadingClampsAndDefaults)
{
    EXPECT_EQ(GetXmlElementInt(nullptr, 50, 0, 100), 50);
    EXPECT_EQ(GetXmlElementInt(nullptr, 500, 0, 100), 100) << "a default is clamped too";
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {{"250", 100}, {"-7", 0}, {"abc", 0}, {"  42px", 42}, {"+17", 17}, {"99999999999999999999", 100}};
    for (const auto& c : cases) {
        const auto element = NewXmlTextElement(c.text, "v");
        EXPECT_EQ(GetXmlElementInt(element.get(), 50, 0, 100), c.expected) << c.text;
    }
    EXPECT_EQ(GetXmlElementInt(NewXmlTextElement("-99999999999999999999", "v").get(), 0, INT32_MIN, INT32_MAX), INT32_MIN);
    TiXmlElement empty("v");
    EXPECT_EQ(GetXmlElementInt(&empty, 50, 0, 100), 50);
}

TEST(XmlElements, BoolsAndTexts)
{
    for (const char* yes : {"1", "2", " -3"})
        EXPECT_TRUE(GetXmlElementBool(NewXmlTextElement(yes, "b").get(), false)) << yes;
    for (const char* no : {"0", "abc", "true"})
        EXPECT_FALSE(GetXmlElementBool(NewXmlTextElement(no, "b").get(), true)) << no;
    TiXmlElement empty("b");
    EXPECT_TRUE(GetXmlElementBool(&empty, true));
    EXPECT_FALSE(GetXmlElementBool(nullptr, false));

    EXPECT_STREQ(NewXmlIntElement(-1, "n")->GetText(), "-1");
    EXPECT_STREQ(NewXmlBoolElement(false, "n")->GetText(), "0");
    EXPECT_FALSE(NewXmlTextElement(nullptr, "n"));
    EXPECT_FALSE(NewXmlTextElement("x", ""));
    EXPECT_FALSE(NewXmlIntElement(1, nullptr));

    std::string text = "stale";
    const auto emptyText = NewXmlTextElement("", "n");
    ASSERT_TRUE(emptyText);
    EXPECT_TRUE(GetXmlElementText(text, emptyText.get()));
    EXPECT_EQ(text, "");
    auto nested = std::make_unique<TiXmlElement>("outer");
    nested->LinkEndChild(new TiXmlElement("inner"));
    EXPECT_FALSE(GetXmlElementText(text, nested.get()));
    EXPECT_FALSE(GetXmlElementText(text, nullptr));
}

TEST(ScrambledCodec, RoundTripsEveryByteAtEveryLength)
{
    std::vector<std::uint8_t> data;
    for (int length = 1; length <= 300; ++length) {
        data.push_back(static_cast<std::uint8_t>(length * 37));
        std::vector<std::uint8_t> stored, back;
        ASSERT_TRUE(ScrambleData(stored, data.data(), data.size()));
        ASSERT_EQ(stored.size(), data.size() + 4);
        ASSERT_TRUE(UnscrambleData(back, stored.data(), stored.size()));
        ASSERT_EQ(back, data) << length;
    }
}

TEST(ScrambledCodec, RefusesWhatIsNotAScrambledBlock)
{
    std::vector<std::uint8_t> out{1};
    EXPECT_FALSE(ScrambleData(out, nullptr, 3));
    EXPECT_FALSE(ScrambleData(out, "x", 0));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(UnscrambleData(out, "enc\0", 4));
    EXPECT_TRUE(UnscrambleData(out, "enc\0\x01", 5));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(UnscrambleData(out, "enc\x01\x01", 5));
    EXPECT_FALSE(UnscrambleData(out, "ENC\0\x01", 5));
    EXPECT_FALSE(UnscrambleData(out, nullptr, 9));
}

} // namespace
