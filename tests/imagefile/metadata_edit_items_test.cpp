// The twelve metadata edit items: how each field's text is tidied, the capture-time change,
// and the items' XML form and copies; the entry history of the edit dialog.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "imagefile/metadata_edit_items.h"
#include "platform/system/xml_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;

class EditItems : public ::testing::Test {
protected:
    void SetUp() override { CreateMetadataModifyItems(items); }
    MetadataModifyString& Text(int index) { return dynamic_cast<MetadataModifyString&>(*items[index]); }
    CapTimeModify& CapTime() { return dynamic_cast<MetadataModifyCapTime&>(*items[ModifyCapTime]).modify; }
    // Loads the items from "<m>inner</m>".
    void Load(const std::string& inner)
    {
        TiXmlDocument document;
        ASSERT_EQ(platform::ParseXmlText(document, "<m>" + inner + "</m>"), platform::XmlTextResult::Parsed) << inner;
        LoadMetadataModifyItems(items, document.RootElement());
    }
    // The items saved into a fresh element, printed.
    std::string Saved() const
    {
        TiXmlElement parent("m");
        SaveMetadataModifyItems(items, &parent);
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        parent.Accept(&printer);
        return printer.CStr();
    }

    MetadataModifyItems items;
};

TEST_F(EditItems, EachFieldTidiesItsTextByItsKind)
{
    struct Case {
        int index;
        const char* input;
        const char* expected;
    } cases[] = {
        {ModifyCreators, "Ann; Bob\nCy", "Ann, Bob Cy"},
        {ModifyKeywords, "sky, Sky, sea, item10, item9", "item9, item10, sea, Sky"},
        {ModifyKeywords, "b;a\r\nA", "a A, b"}, // the line break is a space, not a separator
        {ModifyKeywords, "b ,a", "a, b"},         // no keyword ends in the blank before a separator
        {ModifyKeywords, "b ,b ; B", "B"},
        {ModifyCreators, "Ann ,Bob ;Cy", "Ann, Bob, Cy"},
        {ModifyTitle, "Harbour\r\nat dawn\nagain", "Harbour at dawn again"},
        {ModifyComment, "one\ntwo\r\nthree\rsame", "one\r\ntwo\r\nthree\rsame"},
        {ModifyCopyright, "Ann <ann@example.org>\n$5", "Ann <ann@example.org>\r\n$5"},
    };
    for (const auto& c : cases) {
        Text(c.index).value->SetText(c.input);
        EXPECT_EQ(Text(c.index).value->GetText(), c.expected) << c.input;
        // What a save writes is what the next load sets: tidy text stays as it is.
        Text(c.index).value->SetText(c.expected);
        EXPECT_EQ(Text(c.index).value->GetText(), c.expected) << c.input;
    }
    EXPECT_EQ(items[ModifyCreators]->GetKind(), 1);
    EXPECT_EQ(items[ModifyKeywords]->GetKind(), 2);
    EXPECT_EQ(items[ModifyCapTime]->GetKind(), 3);
}

TEST_F(EditItems, NothingEnabledSavesNothingAndLoadsAllReset)
{
    Text(ModifyTitle).value->SetText("Harbour"); // a text, but not enabled
    Text(ModifyCity).enabled = true;             // enabled, but nothing to change
    EXPECT_EQ(Saved(), "<m />");

    Text(ModifyHeadline).enabled = true;
    Text(ModifyHeadline).value->SetText("stale");
    Load("");
    for (const auto& item : items)
        EXPECT_FALSE(item->enabled || item->HasChange());
}

TEST_F(EditItems, EnabledItemsSurviveSaveAndLoad)
{
    Text(ModifyTitle).enabled = true;
    Text(ModifyTitle).clear = true; // empty the field in the photo
    Text(ModifyKeywords).enabled = true;
    Text(ModifyKeywords).value->SetText("sea, Sky");
    Text(ModifyComment).enabled = true;
    Text(ModifyComment).value->SetText("a & <b>\nc");
    items[ModifyCapTime]->enabled = true;
    CapTime().flags = CapTimeModify::SetDate | CapTimeModify::SetTime | CapTimeModify::SetZone;
    CapTime().absoluteTime = true;
    CapTime().dateTime = {2021, 6, 2, 1, 0, 0, 0, 0}; // midnight
    CapTime().zoneMinutes = -90;
    const std::string xml = Saved();
    EXPECT_EQ(xml, "<m><capTime><date>2021-06-01</date><time>0</time><timeZone>-90</timeZone></capTime><title></title>"
                   "<keywords>sea, Sky</keywords><comment>a &amp; &lt;b&gt;&#x0D;&#x0A;c</comment></m>");

    MetadataModifyItems saved;
    CreateMetadataModifyItems(saved);
    CopyMetadataModifyItems(saved, items);
    Load(xml.substr(3, xml.size() - 7));
    for (int i = 0; i < kMetadataModifyItemCount; ++i)
        EXPECT_EQ(items[i]->IsEnabled(), saved[i]->IsEnabled()) << MetadataModifyKeys[i];
    EXPECT_TRUE(Text(ModifyTitle).clear);
    EXPECT_EQ(Text(ModifyKeywords).value->GetText(), "sea, Sky");
    EXPECT_EQ(Text(ModifyComment).value->GetText(), "a & <b>\r\nc");
    EXPECT_EQ(CapTime().flags, 7u);
    EXPECT_TRUE(CapTime().absoluteTime);
    EXPECT_EQ(CapTime().dateTime.year, 2021);
    EXPECT_EQ(CapTime().dateTime.hour + CapTime().dateTime.minute + CapTime().dateTime.second, 0);
    EXPECT_EQ(CapTime().zoneMinutes, -90);
}

TEST_F(EditItems, StoredEditsInASingleByteEncodingKeepTheirTextThroughASave)
{
    // Declared ISO-8859-1: title "Café", keywords "Café, Cafè".
    const XmlElementPtr stored = LoadXmlRootElement(testsupport::DamagedFixture("metadata-edits-latin1-settings.xml"));
    ASSERT_NE(stored, nullptr);
    LoadMetadataModifyItems(items, stored.get());
    ASSERT_TRUE(items[ModifyTitle]->IsEnabled() && items[ModifyKeywords]->IsEnabled());
    EXPECT_EQ(Text(ModifyTitle).value->GetText(), "Caf\xC3\xA9");
    const std::string keywords = Text(ModifyKeywords).value->GetText();
    EXPECT_NE(keywords.find("Caf\xC3\xA9"), std::string::npos) << keywords;
    EXPECT_NE(keywords.find("Caf\xC3\xA8"), std::string::npos) << keywords;

    testsupport::TempDir dir;
    TiXmlElement saved("metadataEdit");
    SaveMetadataModifyItems(items, &saved);
    ASSERT_TRUE(SaveXmlElementToFile(&saved, dir / "settings.xml"));
    const XmlElementPtr again = LoadXmlRootElement(dir / "settings.xml");
    ASSERT_NE(again, nullptr);
    LoadMetadataModifyItems(items, again.get());
    EXPECT_EQ(Text(ModifyTitle).value->GetText(), "Caf\xC3\xA9");
    EXPECT_EQ(Text(ModifyKeywords).value->GetText(), keywords);

    // Another declared encoding is refused, and the debug output says why.
    std::ofstream(dir / "koi8.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><metadataEdit><title>\xF0</title></metadataEdit>";
    testsupport::DebugCapture debug;
    EXPECT_EQ(LoadXmlRootElement(dir / "koi8.xml"), nullptr);
    EXPECT_TRUE(debug.contains("encoding")) << debug.text();
}

TEST_F(EditItems, CopiesAreDeepAndKeepEveryField)
{
    Text(ModifyCreators).enabled = true;
    Text(ModifyCreators).value->SetText("Ann; Bob");
    CapTime().flags = CapTimeModify::SetTime;
    CapTime().shiftMinutes = -30;
    MetadataModifyItems copy;
    CreateMetadataModifyItems(copy);
    CopyMetadataModifyItems(copy, items);
    Text(ModifyCreators).value->SetText("Cy");
    const auto& creators = dynamic_cast<const MetadataModifyString&>(*copy[ModifyCreators]);
    EXPECT_TRUE(creators.enabled);
    EXPECT_EQ(creators.value->GetText(), "Ann, Bob");
    EXPECT_EQ(dynamic_cast<const MetadataModifyCapTime&>(*copy[ModifyCapTime]).modify.shiftMinutes, -30);
    FreeMetadataModifyItems(copy);
    EXPECT_EQ(copy[ModifyCreators], nullptr);
}

TEST_F(EditItems, CapTimeLoadsOnlyValidValues)
{
    struct Case {
        const char* xml;
        bool enabled;
        std::uint32_t flags;
    } cases[] = {
        {"<date>2021-13-01</date><timeZone>60</timeZone>", false, 0},
        {"<date>2021-02-29</date>", false, 0},
        {"<date>1799-12-31</date>", false, 0},
        {"<date>21-01-01</date><timeZone>60</timeZone>", true, CapTimeModify::SetZone},
        {"<date>2020-02-29</date>", true, CapTimeModify::SetDate},
        {"<timeShift>1441</timeShift>", false, 0},
        {"<timeShift>-1440</timeShift>", true, CapTimeModify::SetTime},
        {"<timeZone>841</timeZone>", false, 0},
        {"<timeZone>-721</timeZone>", false, 0},
        {"<time>86400</time>", false, 0},
        {"<time>86399</time><timeShift>5000</timeShift>", true, CapTimeModify::SetTime}, // the shift is not read
    };
    for (const auto& c : cases) {
        Load(std::string("<capTime>") + c.xml + "</capTime>");
        EXPECT_EQ(items[ModifyCapTime]->enabled, c.enabled) << c.xml;
        EXPECT_EQ(CapTime().flags, c.flags) << c.xml;
    }
}

TEST(CapTimeApply, ShiftCrossesTheYearInTheRecordsOwnZone)
{
    DATE_TIME time;
    time.local = {2021, 12, 5, 31, 23, 0, 0, 0};
    time.hasZone = true;
    time.zoneMinutes = 60;
    ASSERT_TRUE(time.UpdateUtc());
    CapTimeModify shift;
    shift.flags = CapTimeModify::SetTime;
    shift.shiftMinutes = 90;
    ASSERT_TRUE(shift.Apply(time));
    EXPECT_EQ(FormatDateTime(time), "2022-01-01 00:30:00+01:00");

    CapTimeModify zone; // a zone out of range wraps round the day
    zone.flags = CapTimeModify::SetZone;
    zone.zoneMinutes = -721;
    ASSERT_TRUE(zone.Apply(time));
    EXPECT_EQ(FormatDateTime(time), "2022-01-01 00:30:00+11:59");

    CapTimeModify bad; // no such day: nothing changes
    bad.flags = CapTimeModify::SetDate;
    bad.dateTime = {2021, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(bad.Apply(time));
    EXPECT_EQ(FormatDateTime(time), "2022-01-01 00:30:00+11:59");
}

TEST(EditHistory, KeepsTenNewestFirstWithoutRepeats)
{
    auto& history = MetadataModsHistory::Instance();
    history.Clear();
    for (const char* name : {"j", "i", "h", "g", "f", "e", "d", "Ann", "b", "a"})
        history.Add(ModifyCreators, name);
    history.Add(ModifyCreators, "");
    history.Add(0, "ignored");
    ASSERT_EQ(history.List(ModifyCreators), (std::vector<std::string>{"a", "b", "Ann", "d", "e", "f", "g", "h", "i", "j"}));
    history.Add(ModifyCreators, "Ann");
    EXPECT_EQ(history.List(ModifyCreators), (std::vector<std::string>{"Ann", "a", "b", "d", "e", "f", "g", "h", "i", "j"}));
    EXPECT_TRUE(history.List(ModifyTitle).empty());
    history.Clear();
}

} // namespace
