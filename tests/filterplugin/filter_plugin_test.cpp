// The plug-in's own pieces: its resources as an editor reads them from the built library,
// its error texts, and the trust rule for the installation record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filterplugin/filter_plugin.h"
#include "filterplugin/host_api.h"
#include "platform/system/shared_library.h"
#include "tests/support/test_support.h"

namespace {

using filterhost::FourCC;
using filterhost::MakeFourCC;

class Reader {
public:
    Reader(const void* bytes, std::size_t size) : bytes_(static_cast<const std::uint8_t*>(bytes)), size_(size) {}
    std::int32_t I16()
    {
        Need(2);
        const std::int32_t v = std::int16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v;
        std::memcpy(&v, bytes_ + at_, 4);
        at_ += 4;
        return v;
    }
    std::uint8_t U8()
    {
        Need(1);
        return bytes_[at_++];
    }
    std::string Pascal()
    {
        const std::size_t length = U8();
        return Text(length);
    }
    std::string Text(std::size_t length)
    {
        Need(length);
        std::string text(reinterpret_cast<const char*>(bytes_ + at_), length);
        at_ += length;
        return text;
    }
    void Skip(std::size_t count)
    {
        Need(count);
        at_ += count;
    }
    std::size_t left() const { return size_ - at_; }

private:
    void Need(std::size_t count)
    {
        if (count > size_ - at_)
            throw std::runtime_error("resource ends early");
    }
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string Code(FourCC code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

class PluginResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library_.Load(MORVANE_FILTER_PLUGIN));
        resource_ = reinterpret_cast<filterhost::PluginResourceFunction>(library_.Export("MorvanePluginResource"));
        ASSERT_NE(resource_, nullptr);
    }
    platform::SharedLibrary library_;
    filterhost::PluginResourceFunction resource_ = nullptr;
};

TEST_F(PluginResources, ThePropertyListNamesTheFilterItsEntryModesAndCases)
{
    std::size_t size = 0;
    const void* bytes = resource_(filterhost::kResourcePropertyList, 16000, &size);
    ASSERT_NE(bytes, nullptr);
    Reader list(bytes, size);
    EXPECT_EQ(list.I16(), 1);
    EXPECT_EQ(list.U32(), 0u);
    ASSERT_EQ(list.U32(), 9u);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> properties;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Code(list.U32()), "8BIM");
        const std::string key = Code(list.U32());
        EXPECT_EQ(list.U32(), 0u);
        const std::uint32_t length = list.U32();
        const std::string data = list.Text(length);
        list.Skip((4 - length % 4) % 4);
        properties.emplace_back(key, std::vector<std::uint8_t>(data.begin(), data.end()));
    }
    EXPECT_EQ(list.left(), 0u);

    auto text = [](const std::vector<std::uint8_t>& data) { return std::string(data.begin(), data.end()); };
    auto word = [](const std::vector<std::uint8_t>& data, std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    ASSERT_EQ(properties.size(), 9u);
    EXPECT_EQ(properties[0].first, "kind");
    EXPECT_EQ(Code(word(properties[0].second, 0)), "8BFM");
    EXPECT_EQ(properties[1].first, "name");
    EXPECT_EQ(text(properties[1].second), std::string("\x0d") + "MV Morvane...");
    EXPECT_EQ(properties[2].first, "catg");
    EXPECT_EQ(text(properties[2].second), std::string("\x07") + "Orvessa");
    EXPECT_EQ(properties[3].first, "vers");
    EXPECT_EQ(word(properties[3].second, 0), 0x40000u);
    EXPECT_EQ(properties[4].first, "8664");
    EXPECT_EQ(text(properties[4].second), std::string("PluginMain", 11));
    EXPECT_EQ(properties[5].first, "mode");
    EXPECT_EQ(properties[5].second, (std::vector<std::uint8_t>{0x50, 0, 0, 0}));
    EXPECT_EQ(properties[6].first, "hstm");
    const auto& scripting = properties[6].second;
    ASSERT_EQ(scripting.size(), 4u + 4 + 4 + 2 + 37);
    EXPECT_EQ(word(scripting, 0), 0u);
    EXPECT_EQ(Code(word(scripting, 4)), "mvMv");
    EXPECT_EQ(Code(word(scripting, 8)), "mvMv");
    EXPECT_EQ(scripting[12] | scripting[13] << 8, 16000);
    const std::string guid(scripting.begin() + 14, scripting.end() - 1);
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[8], '-');
    EXPECT_EQ(guid[23], '-');
    EXPECT_EQ(scripting.back(), 0);
    EXPECT_EQ(properties[7].first, "enbl");
    EXPECT_EQ(text(properties[7].second), "in(PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode)");
    EXPECT_EQ(properties[8].first, "fici");
    std::vector<std::uint8_t> cases;
    for (int i = 0; i < 7; ++i)
        cases.insert(cases.end(), {1, 1, 6, 0});
    EXPECT_EQ(properties[8].second, cases);

    EXPECT_EQ(resource_(filterhost::kResourcePropertyList, 16001, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(PluginResources, TheTerminologyDeclaresOneEventWithTheAdjustmentParameters)
{
    std::size_t size = 0;
    const void* bytes = resource_(filterhost::kResourceTerminology, 16000, &size);
    ASSERT_NE(bytes, nullptr);
    Reader t(bytes, size);
    EXPECT_EQ(t.I16(), 1);
    EXPECT_EQ(t.U8(), 1);
    EXPECT_EQ(t.U8(), 0);
    EXPECT_EQ(t.I16(), 0);
    EXPECT_EQ(t.I16(), 0);
    ASSERT_EQ(t.I16(), 1);
    EXPECT_EQ(t.Pascal(), "Orvessa");
    EXPECT_EQ(t.Pascal(), "MV Morvane");
    EXPECT_EQ(Code(t.U32()), "mvMv");
    EXPECT_EQ(t.I16(), 1);
    EXPECT_EQ(t.I16(), 1);
    ASSERT_EQ(t.I16(), 1);
    EXPECT_EQ(t.Pascal(), "MV Morvane");
    EXPECT_EQ(t.Pascal(), "MV Morvane");
    EXPECT_EQ(Code(t.U32()), "mvMv");
    EXPECT_EQ(Code(t.U32()), "mvMv");
    EXPECT_EQ(Code(t.U32()), "null");
    EXPECT_EQ(t.Pascal(), "");
    EXPECT_EQ(t.I16(), 0);
    EXPECT_EQ(Code(t.U32()), "#ImR");
    EXPECT_EQ(t.Pascal(), "");
    EXPECT_EQ(t.I16() & 0xFFFF, 0xB000);
    ASSERT_EQ(t.I16(), 4);
    const struct {
        const char* name;
        const char* key;
        const char* type;
        int flags;
    } expected[] = {{"Adjustment Parameters", "mvM0", "tdta", 0},
                    {"Duplicate Layer", "DupL", "bool", 0x8000},
                    {"Smart Filter", "SmtF", "bool", 0x8000},
                    {"Output Mask", "OutM", "bool", 0x8000}};
    for (const auto& parameter : expected) {
        EXPECT_EQ(t.Pascal(), parameter.name);
        EXPECT_EQ(Code(t.U32()), parameter.key);
        EXPECT_EQ(Code(t.U32()), parameter.type);
        EXPECT_EQ(t.Pascal(), "");
        EXPECT_EQ(t.I16() & 0xFFFF, parameter.flags);
    }
    EXPECT_EQ(t.I16(), 0);
    EXPECT_EQ(t.I16(), 0);
    EXPECT_EQ(t.I16(), 0);
    EXPECT_EQ(t.left(), 0u);
}

TEST(PluginErrorTexts, WithoutLanguageFilesEveryCodeHasItsBuiltInEnglishText)
{
    const NS_PSFILTER::MVMorvaneFilter plugin;
    EXPECT_EQ(plugin.GetErrorText(100), "Unknown Error!");
    EXPECT_EQ(plugin.GetErrorText(102), "The plug-in & program is not properly installed!");
    for (const std::int16_t code : {101, 103, 104, 105, 106, 107, 108, 109, 5, 32767})
        EXPECT_EQ(plugin.GetErrorText(code), "Failed launching plug-in.\nError Code: " + std::to_string(code));
}

TEST(PluginInstallRecord, OnlyAFileOfTheUserOrRootThatOthersCannotWriteIsTrusted)
{
    testsupport::TempDir temp;
    const auto file = temp / "appinfo.xml";
    std::ofstream(file) << "<appinfo><path>/opt/morvane/</path><version>5.2</version></appinfo>";
    struct Case {
        std::filesystem::perms mode;
        bool trusted;
    };
    using std::filesystem::perms;
    const Case cases[] = {{perms::owner_read | perms::owner_write, true},
                          {perms::owner_read | perms::group_read | perms::others_read, true},
                          {perms::owner_read | perms::group_write, false},
                          {perms::owner_read | perms::others_write, false}};
    for (const Case& c : cases) {
        std::filesystem::permissions(file, c.mode, std::filesystem::perm_options::replace);
        NS_PSFILTER::AppInfo info;
        EXPECT_EQ(NS_PSFILTER::ReadAppInfo(file, info), c.trusted);
        if (c.trusted) {
            EXPECT_EQ(info.programFolder, "/opt/morvane/");
            EXPECT_EQ(info.version, "5.2");
        }
    }
    EXPECT_FALSE(NS_PSFILTER::IsTrustedFile(temp.path())); // a folder is no record
    EXPECT_FALSE(NS_PSFILTER::IsTrustedFile(temp / "missing.xml"));
}

} // namespace
