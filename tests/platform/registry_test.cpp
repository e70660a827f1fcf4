#include "platform/registry/registry.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/registry/user_profile.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryKey;
using platform::RegistryRoot;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a strict XML reader says of the text: empty when it takes it, else its error and line.
std::string StrictXmlError(const std::string& text)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string error;
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return error;
}

// The attributes of the value element of that name, as a strict XML reader reads them.
std::map<std::string, std::string> StoredAttributes(const std::string& text, const std::string& valueName)
{
    struct Search {
        std::string name;
        std::map<std::string, std::string> found;
    } search{valueName, {}};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &search);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* element, const XML_Char** attributes) {
        auto& search = *static_cast<Search*>(data);
        std::map<std::string, std::string> all;
        for (const XML_Char** a = attributes; *a; a += 2)
            all[a[0]] = a[1];
        if (std::string_view(element) == "value" && all["name"] == search.name)
            search.found = all;
    });
    XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
    XML_ParserFree(parser);
    return search.found;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetRegistryFolder(RegistryRoot::CurrentUser, dir / "user");
        platform::SetRegistryFolder(RegistryRoot::LocalMachine, dir / "machine");
    }
    void TearDown() override
    {
        platform::SetRegistryFolder(RegistryRoot::CurrentUser, {});
        platform::SetRegistryFolder(RegistryRoot::LocalMachine, {});
    }
    testsupport::TempDir dir;
};

TEST_F(RegistryTest, KeysEnumerateInCreationOrderAndNamesIgnoreCase)
{
    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryRoot::LocalMachine, "SOFTWARE\\Host")) << "an empty store has no keys";
    for (const char* version : {"12.0", "10.0", "11.0"}) {
        RegistryKey sub;
        ASSERT_TRUE(sub.Create(RegistryRoot::LocalMachine, std::string("SOFTWARE\\Host\\") + version));
    }
    RegistryKey again;
    ASSERT_TRUE(again.Create(RegistryRoot::LocalMachine, "software/HOST/10.0")) << "an existing key is opened";

    ASSERT_TRUE(key.Open(RegistryRoot::LocalMachine, "Software\\host"));
    EXPECT_EQ(key.SubKeyNames(), (std::vector<std::string>{"12.0", "10.0", "11.0"}));
    EXPECT_EQ(key.EnumSubKey(2), "11.0");
    EXPECT_FALSE(key.EnumSubKey(3));
    EXPECT_FALSE(key.Open(RegistryRoot::CurrentUser, "Software\\Host")) << "the roots are apart";

    ASSERT_TRUE(key.Open(RegistryRoot::LocalMachine, "SOFTWARE\\Host"));
    EXPECT_TRUE(key.DeleteSubKey("10.0"));
    EXPECT_TRUE(key.DeleteSubKey("10.0")) << "a key that is gone stays gone";
    EXPECT_EQ(key.SubKeyNames(), (std::vector<std::string>{"12.0", "11.0"}));
}

TEST_F(RegistryTest, ValuesKeepTheirTextAndType)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, "Software\\Orvessa\\MV Morvane"));
    const std::string texts[] = {"", "  two  blanks  ", "line\nbreak\ttab", "<a href=\"x\">&amp;'</a>",
                                 "/home/\xC3\xBC" "ber/Fotos/a b.jpg"};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        ASSERT_TRUE(key.SetString("Text" + std::to_string(i), texts[i]));
    ASSERT_TRUE(key.SetDword("Count", 4294967295u));
    ASSERT_TRUE(key.SetString("text0", "replaced")) << "the same name, whatever its case";

    RegistryKey fresh;
    ASSERT_TRUE(fresh.Open(RegistryRoot::CurrentUser, "software\\orvessa\\mv morvane"));
    EXPECT_EQ(fresh.GetString("Text0"), "replaced");
    for (std::size_t i = 1; i < std::size(texts); ++i)
        EXPECT_EQ(fresh.GetString("Text" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(fresh.GetDword("Count"), 4294967295u);
    EXPECT_FALSE(fresh.GetString("Count")) << "a number is not a text";
    EXPECT_FALSE(fresh.GetDword("Text1"));
    EXPECT_FALSE(fresh.GetString("Missing"));
    EXPECT_EQ(fresh.GetStrings().size(), std::size(texts));

    EXPECT_TRUE(fresh.DeleteValue("Count"));
    EXPECT_FALSE(key.GetDword("Count"));
    EXPECT_TRUE(fs::exists(dir / "user" / "registry.xml"));
}

TEST_F(RegistryTest, ADamagedStoreReadsEmptyAndIsNeverOverwritten)
{
    fs::create_directories(dir / "machine");
    const fs::path file = dir / "machine" / "registry.xml";
    std::ofstream(file) << "<registry><key name=\"SOFTWARE\">";
    const std::string before = ReadAll(file);

    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryRoot::LocalMachine, "SOFTWARE"));
    EXPECT_FALSE(key.Create(RegistryRoot::LocalMachine, "SOFTWARE\\Other"));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(platform::ElevationPolicy(), 1u);
}

TEST_F(RegistryTest, AValueComesBackByteForByteWhateverItsBytesAndTheStoreStaysWritable)
{
    struct Case {
        const char* what;
        std::string value;
        bool plain; // stored as it is in "data", as every earlier build stored it
    };
    const Case cases[] = {
        {"a Latin-1 letter last", "/photos/Caf\xE9", false},
        {"a lone lead byte", "\xC3", false},
        {"a sequence cut short", "x\xE2\x82", false},
        {"an encoded surrogate", "\xED\xA0\x80", false},
        {"control characters", "\x01\x1B[0m\x7F", false},
        {"a zero byte", std::string("a\0b", 3), false},
        {"a noncharacter XML has no place for", "\xEF\xBF\xBE", false},
        {"a percent sign beside a stray byte", "100%\xE9", false},
        {"line ends and a tab", "a\r\nb\rc\n\td", true},
        {"quotes, ampersands and references", "\"'&amp;&#x41;&#xD800;<>", true},
        {"a percent sign", "100% %E9", true},
        {"multi-byte UTF-8", "/home/\xC3\xBC" "ber/\xE2\x82\xAC/\xF0\x9F\x98\x80.jpg", true},
        {"empty", "", true},
    };
    const fs::path file = dir / "user" / "registry.xml";
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, "Software\\Orvessa\\Recent File List"));
    ASSERT_TRUE(key.SetString("Kept", "/photos/a.jpg"));
    std::uint32_t count = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(key.SetString("File1", c.value)) << c.what;
        ASSERT_TRUE(key.SetDword("Count", ++count)) << c.what << ": the store takes the next write";

        RegistryKey fresh;
        ASSERT_TRUE(fresh.Open(RegistryRoot::CurrentUser, "Software\\Orvessa\\Recent File List")) << c.what;
        EXPECT_EQ(fresh.GetString("File1"), c.value) << c.what;
        EXPECT_EQ(fresh.GetString("Kept"), "/photos/a.jpg") << c.what;
        EXPECT_EQ(fresh.GetDword("Count"), count) << c.what;
        EXPECT_EQ(fresh.GetStrings(), (std::vector<std::pair<std::string, std::string>>{{"Kept", "/photos/a.jpg"},
                                                                                        {"File1", c.value}}))
            << c.what;

        const std::string text = ReadAll(file);
        EXPECT_EQ(StrictXmlError(text), "") << c.what << "\n" << text;
        const auto stored = StoredAttributes(text, "File1");
        if (c.plain)
            EXPECT_EQ(stored.count("data") ? stored.at("data") : "(none)", c.value) << c.what;
        else
            EXPECT_EQ(stored.count("data"), 0u) << c.what << ": an older build would read another text";
    }
}

TEST_F(RegistryTest, AStoreCutAfterALeadByteReadsAsDamagedNoFurtherThanItsEndAndIsKept)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const std::vector<unsigned char> bytes = testsupport::ReadDamagedFixture("key-store-cut-after-lead-byte.xml");
    ASSERT_FALSE(bytes.empty());
    // From a heap copy of exactly its size, so that reading past it is caught.
    const auto exact = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    EXPECT_FALSE(platform::ReadRegistryStore(std::string_view(exact.get(), bytes.size())));

    const fs::path file = dir / "user" / "registry.xml";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryRoot::CurrentUser, "x"));
    EXPECT_FALSE(key.Create(RegistryRoot::CurrentUser, "y"));
    EXPECT_EQ(ReadAll(file), std::string(bytes.begin(), bytes.end()));
}

// Earlier builds wrote a name in another encoding raw: it reads byte for byte, '%' and
// references beside it as they always read, and the next write keeps it escaped. Read as a UTF-8
// lead byte, the E9 last in a value took the closing quote with it; replaced, it named no file.
TEST_F(RegistryTest, AStoreAnEarlierBuildWroteWithRawLatin1BytesReadsThemByteForByteAndTakesWrites)
{
    struct Case {
        const char* name;
        const char* stored; // as the earlier build wrote it into "data"
        std::string read;
    };
    const Case cases[] = {
        {"File1", "/photos/Caf\xE9", "/photos/Caf\xE9"},
        {"File2", "/photos/\xC9t\xE9 2024.jpg", "/photos/\xC9t\xE9 2024.jpg"},
        {"File3", "100% &amp; &#x25;41 &#xE9; \xE9", "100% & %41 \xC3\xA9 \xE9"},
        {"File4", "/photos/b.jpg", "/photos/b.jpg"},
    };
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<registry>\n    <key name=\"Software\">\n";
    for (const Case& c : cases)
        text += std::string("        <value name=\"") + c.name + "\" type=\"string\" data=\"" + c.stored + "\" />\n";
    text += "        <value name=\"Count\" type=\"dword\" data=\"2\" />\n    </key>\n</registry>\n";
    const fs::path file = dir / "user" / "registry.xml";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;

    for (const bool written : {false, true}) {
        RegistryKey key;
        ASSERT_TRUE(key.Open(RegistryRoot::CurrentUser, "Software"));
        for (const Case& c : cases)
            EXPECT_EQ(key.GetString(c.name), c.read) << c.name << (written ? " after a write" : "");
        EXPECT_EQ(key.GetDword("Count"), written ? 3u : 2u);
        if (!written) {
            ASSERT_TRUE(key.SetDword("Count", 3));
        }
    }
    const std::string stored = ReadAll(file);
    EXPECT_EQ(StrictXmlError(stored), "") << stored;
    EXPECT_EQ(StoredAttributes(stored, "File2").count("data"), 0u) << stored;
    EXPECT_EQ(StoredAttributes(stored, "File2")["escaped"], "/photos/%C9t%E9 2024.jpg");
}

TEST_F(RegistryTest, AWriteUnderANameTheStoreCannotKeepIsRefusedAndChangesNothing)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, "Software"));
    ASSERT_TRUE(key.SetString("Kept", "yes"));
    const fs::path file = dir / "user" / "registry.xml";
    const std::string before = ReadAll(file);
    for (const std::string& name : {std::string("Caf\xE9"), std::string("a\0b", 3), std::string("\x01")}) {
        EXPECT_FALSE(key.SetString(name, "x"));
        EXPECT_FALSE(key.SetDword(name, 1));
        EXPECT_FALSE(key.ReplaceStrings({{"Other", "x"}, {name, "x"}}));
        RegistryKey sub;
        EXPECT_FALSE(sub.Create(RegistryRoot::CurrentUser, "Software\\" + name));
    }
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(key.GetString("Kept"), "yes");
}

TEST_F(RegistryTest, TheStoreStaysOneXmlDocumentThroughWritesAndMendsOneWithManyDeclarations)
{
    const fs::path file = dir / "user" / "registry.xml";
    struct Case {
        const char* name;
        std::string before; // the store's text ahead of the writes; empty: no file
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    const Case cases[] = {
        {"a new store", ""},
        {"a store an earlier build wrote, a declaration per write",
         declaration + declaration + declaration +
             "<registry>\n    <key name=\"Software\">\n        <value name=\"Kept\" type=\"string\" data=\"yes\" />\n"
             "    </key>\n</registry>\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "user");
        if (!c.before.empty()) {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << c.before;
        }
        for (int write = 0; write < 2; ++write) {
            RegistryKey key;
            ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, "Software\\Orvessa")) << c.name;
            ASSERT_TRUE(key.SetDword("Starts", write)) << c.name;
        }
        const std::string text = ReadAll(file);
        EXPECT_EQ(StrictXmlError(text), "") << c.name << "\n" << text;
        EXPECT_EQ(text.find("<?xml"), 0u) << c.name;
        EXPECT_EQ(text.find("<?xml", 1), std::string::npos) << c.name << ": one declaration\n" << text;
        RegistryKey read;
        ASSERT_TRUE(read.Open(RegistryRoot::CurrentUser, "Software\\Orvessa")) << c.name;
        EXPECT_EQ(read.GetDword("Starts"), 1u) << c.name;
        if (!c.before.empty()) {
            ASSERT_TRUE(read.Open(RegistryRoot::CurrentUser, "Software")) << c.name;
            EXPECT_EQ(read.GetString("Kept"), "yes") << c.name << ": the old values read";
        }
    }
}

TEST_F(RegistryTest, TheElevationPolicyIsOnUnlessSetOff)
{
    EXPECT_EQ(platform::ElevationPolicy(), 1u);
    RegistryKey policy;
    ASSERT_TRUE(policy.Create(RegistryRoot::LocalMachine, "SOFTWARE\\Policies\\System"));
    ASSERT_TRUE(policy.SetString("EnableLUA", "0"));
    EXPECT_EQ(platform::ElevationPolicy(), 1u) << "a text is not the policy's number";
    ASSERT_TRUE(policy.SetDword("EnableLUA", 0));
    EXPECT_EQ(platform::ElevationPolicy(), 0u);
}

TEST(RegistryStoreFile, DefaultsFollowTheEnvironment)
{
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    ScopedEnv machine("MORVANE_MACHINE_REGISTRY_DIR", (dir / "machine").string());
    EXPECT_EQ(platform::RegistryStoreFile(RegistryRoot::CurrentUser), dir / "config" / "Morvane" / "registry.xml");
    EXPECT_EQ(platform::RegistryStoreFile(RegistryRoot::LocalMachine), dir / "machine" / "registry.xml");
}

TEST_F(RegistryTest, TheProfileLivesUnderCompanyAndProduct)
{
    platform::UserProfile profile("Orvessa", "MV Morvane");
    EXPECT_EQ(profile.GetString("Settings", "Skin", "default"), "default");
    EXPECT_EQ(profile.GetInt("Settings", "Launches", 7), 7);
    ASSERT_TRUE(profile.WriteString("Settings", "Skin", "dark"));
    ASSERT_TRUE(profile.WriteInt("Settings", "Launches", -2));

    RegistryKey key;
    ASSERT_TRUE(key.Open(RegistryRoot::CurrentUser, "Software\\Orvessa\\MV Morvane\\Settings"));
    EXPECT_EQ(key.GetString("Skin"), "dark");
    EXPECT_EQ(profile.GetInt("Settings", "Launches", 7), -2);
    EXPECT_EQ(profile.GetInt("Settings", "Skin", 7), 7) << "a text does not read as a number";
}

TEST(RecentFileList, NewestFirstWithoutRepeatsUpToTheCapacity)
{
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"newest first", {"a", "b", "c"}, {"c", "b", "a"}},
        {"a repeat moves up", {"a", "b", "a"}, {"a", "b"}},
        {"empty paths are ignored", {"a", "", "b"}, {"b", "a"}},
        {"the oldest drops out", {"1", "2", "3", "4"}, {"4", "3", "2"}},
    };
    for (const auto& c : cases) {
        platform::RecentFileList list(3);
        for (const auto& path : c.added)
            list.Add(path);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < list.size(); ++i)
            got.push_back(list[i]);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(list[list.size()], "");
    }
}

TEST_F(RegistryTest, TheRecentFileListGoesThroughTheProfile)
{
    platform::UserProfile profile("Orvessa", "MV Morvane");
    platform::RecentFileList list;
    EXPECT_EQ(list.capacity(), 20u);
    for (int i = 0; i < 25; ++i)
        list.Add("/photos/" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(list.Write(profile));
    EXPECT_EQ(profile.GetString("Recent File List", "File1"), "/photos/24.jpg");
    EXPECT_EQ(profile.GetString("Recent File List", "File20"), "/photos/5.jpg");

    platform::RecentFileList read;
    read.Read(profile);
    ASSERT_EQ(read.size(), 20u);
    EXPECT_EQ(read[19], "/photos/5.jpg");

    read.Remove(0);
    read.Remove(0);
    ASSERT_TRUE(read.Write(profile));
    EXPECT_EQ(profile.GetString("Recent File List", "File19", "gone"), "gone") << "entries beyond the list are removed";

    // A profile edited by hand: gaps and repeats are skipped.
    profile.WriteSection("Recent File List", {{"File1", "/a.jpg"}, {"File2", ""}, {"File3", "/a.jpg"}, {"File5", "/b.jpg"}});
    read.Read(profile);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], "/b.jpg");
}

} // namespace
