// The one entry point of XML text: padded so that a text ending in a lead byte is read no
// further than its end, nesting limited as TinyXML nests, the encodings it converts or refuses,
// forbidden references replaced where TinyXML reads references, and stray bytes carried.
#include "platform/system/xml_text.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/code_pages.h"
#include "tests/support/test_support.h"

namespace {

using platform::ParseXmlText;
using platform::XmlTextResult;

// Parses from a heap copy of exactly the text's size, so that reading past it is caught.
XmlTextResult ParseExact(TiXmlDocument& document, const std::string& text)
{
    const auto exact = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), exact.get());
    return ParseXmlText(document, std::string_view(exact.get(), text.size()));
}

std::string Repeated(const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

TEST(XmlText, TextsEndingInALeadByteAreReadNoFurtherThanTheirEnd)
{
    for (const char* name : {"xml-utf8-lead-byte-at-end.xml", "effect-description-utf8-lead-byte-at-end.xml"}) {
        const std::vector<unsigned char> bytes = testsupport::ReadDamagedFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        TiXmlDocument document;
        EXPECT_EQ(ParseExact(document, std::string(bytes.begin(), bytes.end())), XmlTextResult::Malformed) << name;
    }
}

TEST(XmlText, DeclaredSingleByteEncodingsBecomeUtf8AndOthersAreRefused)
{
    struct Case {
        std::string text;
        XmlTextResult result;
        const char* title; // the <t> element's text when parsed
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Caf\xE9 \x80</t>", XmlTextResult::Parsed,
         "Caf\xC3\xA9 \xC2\x80"},
        {"<?xml version='1.0' encoding = 'windows-1252' ?>\n<t>\x80\x93x\x94\xE8\x81</t>", XmlTextResult::Parsed,
         "\xE2\x82\xAC\xE2\x80\x9Cx\xE2\x80\x9D\xC3\xA8\xC2\x81"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>Caf\xC3\xA9</t>", XmlTextResult::Parsed, "Caf\xC3\xA9"},
        {"<t>Caf\xC3\xA9</t>", XmlTextResult::Parsed, "Caf\xC3\xA9"},
        // A byte-order mark says UTF-8 whatever the declaration says.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Caf\xC3\xA9</t>", XmlTextResult::Parsed,
         "Caf\xC3\xA9"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><t>x</t>", XmlTextResult::UnsupportedEncoding, nullptr},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><t>x</t>", XmlTextResult::UnsupportedEncoding, nullptr},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>x", XmlTextResult::Malformed, nullptr},
        {std::string("\0<t/>", 5), XmlTextResult::Empty, nullptr},
        {Repeated("<a>", 300), XmlTextResult::TooDeep, nullptr},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, c.text), c.result) << c.text;
        if (!c.title)
            continue;
        const TiXmlElement* title = document.FirstChildElement("t");
        ASSERT_NE(title, nullptr) << c.text;
        EXPECT_STREQ(title->GetText(), c.title) << c.text;
        if (const TiXmlNode* first = document.FirstChild(); first && first->ToDeclaration()) {
            EXPECT_STREQ(first->ToDeclaration()->Encoding(), c.text.starts_with("\xEF") ? "ISO-8859-1" : "UTF-8")
                << "a converted document declares what it now holds";
        }
    }
}

TEST(XmlText, CharacterReferencesComeOutWholeWithOrWithoutADeclaration)
{
    const std::string references = "<t>Caf&#xE9; &#x263A; &#233;</t>";
    const char* const whole = "Caf\xC3\xA9 \xE2\x98\xBA \xC3\xA9";
    for (const std::string prefix : {"", "\n ", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                      "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "\xEF\xBB\xBF",
                                      "<!-- a comment first -->"}) {
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, prefix + references), XmlTextResult::Parsed) << prefix;
        const TiXmlElement* title = document.FirstChildElement("t");
        ASSERT_NE(title, nullptr) << prefix;
        EXPECT_STREQ(title->GetText(), whole) << prefix;
    }
}

TEST(XmlText, AByteThatIsNotUtf8BecomesAReplacementCharacterAndCostsNothingElse)
{
    // A lone Latin-1 byte before a tag: read as UTF-8 its lead byte would take the tag with it;
    // beside character references it must not cost them their bytes either.
    const char* const replacement = "\xEF\xBF\xBD";
    TiXmlDocument document;
    ASSERT_EQ(ParseExact(document, "<a><t>Caf\xE9</t><u>x</u><!--\xE9--><v>Caf&#xE9; &#x263A;</v></a>"),
              XmlTextResult::Parsed);
    const TiXmlElement* root = document.FirstChildElement("a");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FirstChildElement("u"), nullptr);
    EXPECT_EQ(std::string(root->FirstChildElement("t")->GetText()), std::string("Caf") + replacement);
    EXPECT_STREQ(root->FirstChildElement("u")->GetText(), "x");
    ASSERT_NE(root->FirstChildElement("v"), nullptr);
    EXPECT_STREQ(root->FirstChildElement("v")->GetText(), "Caf\xC3\xA9 \xE2\x98\xBA");
}

TEST(XmlText, AReferenceToZeroASurrogateOrPastTheLastCharacterReadsAsAReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* reference;
        std::string read; // in an element's text and in an attribute value alike
    };
    const Case cases[] = {
        {"A&#xDEFF;B", "A" + replacement + "B"},
        {"&#xD800;", replacement},
        {"&#xDBFF;", replacement}, // the last high surrogate
        {"&#xdc00;", replacement}, // the first low one, in lower-case digits
        {"&#xDFFF;", replacement},
        {"&#55296;", replacement}, // U+D800 in decimal
        {"&#x0000D800;", replacement},
        {"&#x110000;", replacement},
        {"&#1114112;", replacement},
        {"&#x200000;", replacement},
        {"&#xFFFFFFFF;", replacement},
        // Past eight hexadecimal digits TinyXML's sum wraps: this one would read as "A".
        {"&#x100000041;", replacement},
        {"&#99999999999999999999999999999999;", replacement},
        {"&#xD800;&#xDC00;", replacement + replacement}, // a pair is no character either
        // A zero byte would end the text there: "a&#0;b" would read as "a".
        {"a&#0;b", "a" + replacement + "b"},
        {"&#x0;", replacement},
        {"&#x00000000000;", replacement},
        {"&#;", replacement}, // no digits: zero to TinyXML
        {"&#x;", replacement},
        {"&#xax;", replacement}, // the digits after the last 'x': none
        {"&#x100000000;", replacement}, // TinyXML's sum wraps to zero
        // Their neighbours stay themselves.
        {"&#xD7FF;", "\xED\x9F\xBF"},
        {"&#xE000;", "\xEE\x80\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        {"&#x263A;&#65;", "\xE2\x98\xBA" "A"},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        const std::string text = std::string("<t a=\"") + c.reference + "\" b='" + c.reference + "'>" + c.reference + "</t>";
        ASSERT_EQ(ParseExact(document, text), XmlTextResult::Parsed) << c.reference;
        const TiXmlElement* t = document.FirstChildElement("t");
        ASSERT_NE(t, nullptr) << c.reference;
        EXPECT_EQ(std::string(t->GetText()), c.read) << c.reference;
        EXPECT_EQ(std::string(t->Attribute("a")), c.read) << c.reference;
        EXPECT_EQ(std::string(t->Attribute("b")), c.read) << c.reference;
    }
}

TEST(XmlText, AReferenceIsTakenWholeAsTinyXmlFindsItEvenWhereItRunsThroughMarkup)
{
    // TinyXML ends a reference at the first ';' after "&#x" and reads the hexadecimal digits
    // after the last 'x' before it (decimal digits after the last '#'), whatever lies between.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string read; // the text of <t>, or with an attribute "a", its value
    };
    const Case cases[] = {
        {"<t>&#xE9 boxD800;</t>", replacement},
        {"<t>&#12 &#55296;</t>", replacement},
        {"<t>Caf&#xE9<![CDATA[&#xD800;]]>; x</t>", "Caf" + replacement + "]]>; x"},
        {"<t>Caf&#xE<!--&#xD800;-->9; x</t>", "Caf" + replacement + "-->9; x"},
        {"<t a=\"&#xE9\" b=\"&#xD800;\">x</t>", replacement},
        // A reference TinyXML reads into a comment leaves the text after it in the element.
        {"<t>&#xE9 <!--x41;&#xD800;--></t>", "A" + replacement + "-->"},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, c.text), XmlTextResult::Parsed) << c.text;
        const TiXmlElement* t = document.FirstChildElement("t");
        ASSERT_NE(t, nullptr) << c.text;
        const char* read = t->Attribute("a") ? t->Attribute("a") : t->GetText();
        ASSERT_NE(read, nullptr) << c.text;
        EXPECT_EQ(std::string(read), c.read) << c.text;
    }
}

TEST(XmlText, AReferenceWhereNoReferenceIsReadIsLeftAsWritten)
{
    TiXmlDocument document;
    ASSERT_EQ(ParseExact(document, "<!DOCTYPE t [&#xD800;]><?note &#xD800;?><t><![CDATA[&#xD800;]]><!--&#x110000;--></t>"),
              XmlTextResult::Parsed);
    const TiXmlNode* doctype = document.FirstChild();
    ASSERT_NE(doctype, nullptr);
    ASSERT_NE(doctype->ToUnknown(), nullptr);
    EXPECT_STREQ(doctype->Value(), "!DOCTYPE t [&#xD800;]");
    ASSERT_NE(doctype->NextSibling(), nullptr);
    EXPECT_STREQ(doctype->NextSibling()->Value(), "?note &#xD800;?");
    const TiXmlElement* t = document.FirstChildElement("t");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->FirstChild(), nullptr);
    ASSERT_NE(t->FirstChild()->ToText(), nullptr);
    EXPECT_TRUE(t->FirstChild()->ToText()->CDATA());
    EXPECT_STREQ(t->FirstChild()->Value(), "&#xD800;");
    ASSERT_NE(t->FirstChild()->NextSibling(), nullptr);
    ASSERT_NE(t->FirstChild()->NextSibling()->ToComment(), nullptr);
    EXPECT_STREQ(t->FirstChild()->NextSibling()->Value(), "&#x110000;");
}

// TinyXML reads "<?xml" (in any case, and as the start of a longer name) as a declaration,
// also inside an element, and reads its quoted version, encoding and standalone values to
// their closing quotes, a '>' in them and all: references beyond the declaration are read, and
// replaced, where TinyXML reads them.
TEST(XmlText, ADeclarationIsReadToItsEndAsTinyXmlReadsItAtTheTopAndInsideAnElement)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const std::string replacement = "\xEF\xBF\xBD";
    const auto text = [](const char* name) {
        const std::vector<unsigned char> bytes = testsupport::ReadDamagedFixture(name);
        return std::string(bytes.begin(), bytes.end());
    };
    {
        // <?xml version="><!--"?><r>&#xD800;</r><!-- -->
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, text("xml-declaration-with-quoted-gt-before-a-surrogate-reference.xml")),
                  XmlTextResult::Parsed);
        ASSERT_NE(document.FirstChild(), nullptr);
        ASSERT_NE(document.FirstChild()->ToDeclaration(), nullptr);
        EXPECT_STREQ(document.FirstChild()->ToDeclaration()->Version(), "><!--");
        const TiXmlElement* r = document.FirstChildElement("r");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->FirstChild()->ValueStr(), replacement);
        ASSERT_NE(r->NextSibling(), nullptr);
        EXPECT_NE(r->NextSibling()->ToComment(), nullptr);
    }
    {
        // <r><?xml version=">" &#x</r><s>x110000;</s></r>: the declaration ends at the '>' of
        // </r>, and what looked like a reference to U+110000 is none.
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, text("xml-declaration-with-quoted-gt-inside-an-element.xml")),
                  XmlTextResult::Parsed);
        const TiXmlElement* r = document.FirstChildElement("r");
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->FirstChild(), nullptr);
        ASSERT_NE(r->FirstChild()->ToDeclaration(), nullptr);
        EXPECT_STREQ(r->FirstChild()->ToDeclaration()->Version(), ">");
        const TiXmlElement* s = r->FirstChildElement("s");
        ASSERT_NE(s, nullptr) << "the element after the declaration is kept";
        EXPECT_STREQ(s->GetText(), "x110000;");
    }

    struct Case {
        std::string text;
        std::string read; // the text of <r>
    };
    const Case cases[] = {
        {"<?XML version='>'?><r>&#xD800;</r>", replacement},
        {"<?xmlish encoding='>'?><r>&#xD800;</r>", replacement},
        {"<?xml version='1.0' standalone = \">\"?><r>&#xD800;</r>", replacement},
        {"<?xml\v\xEF\xBB\xBFVersionNumber=\xEF\xBF\xBF'>'?><r>&#xD800;</r>", replacement},
        // Another attribute's value is stepped over to its first '>', as TinyXML does.
        {"<r><?xml other='>'&#xD800;</r>", "'" + replacement},
        // An unquoted value ends at the '>'.
        {"<r><?xml version=1>&#xD800;</r>", replacement},
        // A reference in a quoted value is read, to its ';' past the closing quote.
        {"<r><?xml version='&#xa'?>x41;'?>&#xD800;</r>", replacement},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        ASSERT_EQ(ParseExact(document, c.text), XmlTextResult::Parsed) << c.text;
        const TiXmlElement* r = document.FirstChildElement("r");
        ASSERT_NE(r, nullptr) << c.text;
        const TiXmlNode* last = r->LastChild();
        ASSERT_NE(last, nullptr) << c.text;
        ASSERT_NE(last->ToText(), nullptr) << c.text;
        EXPECT_EQ(last->ValueStr(), c.read) << c.text;
    }

    TiXmlDocument document;
    ASSERT_EQ(ParseExact(document, "<r><?xml version='&#xD800;' encoding=\"&#0;\"?></r>"), XmlTextResult::Parsed);
    ASSERT_NE(document.RootElement(), nullptr);
    ASSERT_NE(document.RootElement()->FirstChild(), nullptr);
    const TiXmlDeclaration* declaration = document.RootElement()->FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(std::string(declaration->Version()), replacement);
    EXPECT_EQ(std::string(declaration->Encoding()), replacement);
}

TEST(XmlText, AReferenceToZeroKeepsTheTextAfterIt)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const std::vector<unsigned char> bytes = testsupport::ReadDamagedFixture("xml-character-reference-to-zero.xml");
    TiXmlDocument document;
    ASSERT_EQ(ParseExact(document, std::string(bytes.begin(), bytes.end())), XmlTextResult::Parsed);
    ASSERT_NE(document.RootElement(), nullptr);
    ASSERT_NE(document.RootElement()->FirstChild(), nullptr);
    EXPECT_EQ(document.RootElement()->FirstChild()->ValueStr(), "a\xEF\xBF\xBD" "b");
}

// The limit counts elements where TinyXML reads them: an end tag inside a declaration's quoted
// value, inside a comment that begins "<!-->", or behind a reference that runs past a closing
// quote ends no element.
TEST(XmlText, TheNestingLimitCountsTheElementsTinyXmlReads)
{
    for (const std::string open : {"<a><?xml version='> </a>'?>", "<a><!--></a>-->", "<a b='&#x4'></a>x1;'>"}) {
        TiXmlDocument deep;
        EXPECT_EQ(ParseExact(deep, Repeated(open, 300)), XmlTextResult::TooDeep) << open;
        TiXmlDocument within;
        EXPECT_EQ(ParseExact(within, Repeated(open, 200) + Repeated("</a>", 200)), XmlTextResult::Parsed) << open;
    }
}

// A reader that wants the bytes of a name in another encoding has them carried through the
// parse, in texts and values alike, and takes them back; markup, '%' and references read as ever.
TEST(XmlText, StrayBytesCanBeCarriedThroughAndTakenBack)
{
    const std::string text = "<r a=\"/photos/Caf\xE9\" b='&#x25;E9\xC9'>\xC9t\xE9 2024 &amp; 100%</r>";
    TiXmlDocument carried;
    TiXmlDocument replaced;
    ASSERT_EQ(platform::ParseXmlText(carried, text, platform::StrayBytes::Carried), XmlTextResult::Parsed);
    ASSERT_EQ(platform::ParseXmlText(replaced, text), XmlTextResult::Parsed);
    const TiXmlElement* r = carried.RootElement();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(platform::Utf8EscapedToBytes(r->Attribute("a")), "/photos/Caf\xE9");
    EXPECT_EQ(platform::Utf8EscapedToBytes(r->Attribute("b")), "%E9\xC9");
    EXPECT_EQ(platform::Utf8EscapedToBytes(r->GetText()), "\xC9t\xE9 2024 & 100%");
    EXPECT_STREQ(replaced.RootElement()->GetText(), "\xEF\xBF\xBDt\xEF\xBF\xBD 2024 & 100%");
}

} // namespace
