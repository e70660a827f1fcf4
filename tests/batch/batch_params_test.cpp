// The batch settings and their two XML forms: the fresh "batch.xml" record, the reading rules
// for damaged or foreign values, the feature byte's hidden sections, the preset form, and
// copying and assigning between records.
#include "batch/batch_params.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

#include "foundation/xml_file.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

// The feature byte for one test, put back afterwards.
class BatchParamsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetBatchFeatures(); }
    void TearDown() override { SetBatchFeatures(saved); }
    std::uint8_t saved = 0;
};

std::string Print(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    element.Accept(&printer);
    return printer.CStr();
}

std::unique_ptr<TiXmlElement> Parse(const char* text)
{
    TiXmlDocument document;
    document.Parse(text);
    if (document.RootElement() == nullptr)
        return nullptr;
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(document.RootElement()->Clone()));
}

TEST_F(BatchParamsTest, AFreshRecordWritesTheSettingsFormOfTheProgram)
{
    SetBatchFeatures(7);
    CBatchParams params;
    TiXmlElement root("batch_settings");
    params.ToXml(&root, false);
    EXPECT_EQ(Print(root), "<batch_settings>\n"
                           "    <output>\n"
                           "        <format>\n"
                           "            <file_type>jpg</file_type>\n"
                           "            <quality>98</quality>\n"
                           "            <compression>zip</compression>\n"
                           "            <bit_depth>8</bit_depth>\n"
                           "            <remove_metadata>0</remove_metadata>\n"
                           "            <remove_all_metadata>0</remove_all_metadata>\n"
                           "        </format>\n"
                           "        <to_source_folder>0</to_source_folder>\n"
                           "        <create_date_subfolder>0</create_date_subfolder>\n"
                           "        <date_ymd>1</date_ymd>\n"
                           "        <date_sep>-</date_sep>\n"
                           "        <filename>*</filename>\n"
                           "        <num_start>1</num_start>\n"
                           "        <filename_list>\n"
                           "            <filename>*</filename>\n"
                           "            <filename>IMG-#</filename>\n"
                           "            <filename>IMG_#</filename>\n"
                           "            <filename>IMG-####</filename>\n"
                           "            <filename>IMG_####</filename>\n"
                           "            <filename>$Y$M$D-$h$m$s</filename>\n"
                           "            <filename>$Y$M$D_$h$m$s</filename>\n"
                           "        </filename_list>\n"
                           "    </output>\n"
                           "    <overwrite_option>ask</overwrite_option>\n"
                           "    <show_folder_after_batch>1</show_folder_after_batch>\n"
                           "    <remove_processed>0</remove_processed>\n"
                           "    <input_file_type>all</input_file_type>\n"
                           "    <sort ascending=\"true\">none</sort>\n"
                           "    <thumb_type>small</thumb_type>\n"
                           "    <preview_effect>1</preview_effect>\n"
                           "    <thumb_quality>0</thumb_quality>\n"
                           "    <last_input_folder></last_input_folder>\n"
                           "</batch_settings>\n");
}

TEST_F(BatchParamsTest, ASettingsRecordReadsBackWhatItWrote)
{
    SetBatchFeatures(0);
    CBatchParams written;
    written.mode = BATCH_MODE_CONVERT;
    written.output.folder = "/home/u/Bilder/ausgabe ü";
    written.output.filename = "IMG-$Y-#";
    written.output.num_start = 42;
    written.output.date_sep = 2;
    written.output.format.file_type = BATCH_FILE_TIFF;
    written.output.format.compression = 1;
    written.output.format.sixteenBit = true;
    written.output.format.profile = &ImageProcess::ColorProfile::GetStandardProfile(1);
    written.overwrite_option = BATCH_OVERWRITE_SKIP;
    written.input_file_type = 3;
    written.sort = 2;
    written.ascending = false;
    written.thumb_type = 2;
    written.last_input_folder = "/home/u/in";
    TiXmlElement root("batch_settings");
    written.ToXml(&root, false);

    CBatchParams read;
    read.FromXml(&root, false);
    EXPECT_EQ(read.mode, BATCH_MODE_CONVERT);
    EXPECT_EQ(read.output.folder, written.output.folder);
    EXPECT_EQ(read.output.filename, "IMG-$Y-#");
    EXPECT_EQ(read.output.num_start, 42);
    EXPECT_EQ(read.output.date_sep, 2);
    EXPECT_EQ(read.output.format.file_type, BATCH_FILE_TIFF);
    EXPECT_EQ(read.output.format.compression, 1);
    EXPECT_TRUE(read.output.format.sixteenBit);
    // The profile's name is resolved when read, so it is written again.
    EXPECT_EQ(read.output.format.color_space, "Adobe RGB (1998)");
    EXPECT_EQ(read.output.format.profile, &ImageProcess::ColorProfile::GetStandardProfile(1));
    EXPECT_EQ(read.overwrite_option, BATCH_OVERWRITE_SKIP);
    EXPECT_EQ(read.input_file_type, 3);
    EXPECT_EQ(read.sort, 2);
    EXPECT_FALSE(read.ascending);
    EXPECT_EQ(read.thumb_type, 2);
    EXPECT_EQ(read.last_input_folder, "/home/u/in");
}

TEST_F(BatchParamsTest, FormatValuesAreReadByTheirRules)
{
    const struct {
        const char* format;
        std::int32_t fileType;
        std::int32_t quality;
        std::int32_t compression;
        bool sixteen;
    } cases[] = {
        {"<format><bit_depth>12</bit_depth></format>", 4, 98, 2, false},
        {"<format><bit_depth>24</bit_depth></format>", 4, 98, 2, true},
        {"<format><bit_depth>16</bit_depth></format>", 4, 98, 2, true},
        {"<format><bit_depth>deep</bit_depth></format>", 4, 98, 2, false},
        {"<format><file_type>JPG</file_type></format>", 1, 98, 2, false},
        {"<format><file_type>jpeg</file_type></format>", 1, 98, 2, false},
        {"<format><file_type>webp</file_type></format>", 1, 98, 2, false},
        {"<format><file_type>png</file_type></format>", 4, 98, 2, false},
        {"<format><file_type>bmp</file_type></format>", 5, 98, 2, false},
        {"<format><file_type>tif</file_type></format>", 2, 98, 2, false},
        {"<format><compression>LZW</compression></format>", 4, 98, 1, false},
        {"<format><compression>None</compression></format>", 4, 98, 0, false},
        {"<format><compression>rle</compression></format>", 4, 98, 2, false},
        {"<format><quality>0</quality></format>", 4, 1, 2, false},
        {"<format><quality>250</quality></format>", 4, 100, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string text = std::string("<s><output>") + c.format + "</output></s>";
        const auto node = Parse(text.c_str());
        CBatchParams params;
        params.output.format.file_type = BATCH_FILE_PNG; // kept without a "file_type"
        params.FromXml(node.get(), false);
        EXPECT_EQ(params.output.format.file_type, c.fileType);
        EXPECT_EQ(params.output.format.quality, c.quality);
        EXPECT_EQ(params.output.format.compression, c.compression);
        EXPECT_EQ(params.output.format.sixteenBit, c.sixteen);
    }
}

TEST_F(BatchParamsTest, MissingAndOutOfRangeValuesFallBack)
{
    const struct {
        const char* output;
        std::int32_t numStart;
        std::int32_t dateSep;
    } cases[] = {
        {"<num_start>-5</num_start>", 0, 0},
        {"<num_start>1234567</num_start>", 999999, 0},
        {"", 1, 0},
        {"<date_sep>_</date_sep><num_start>7</num_start>", 7, 2},
        {"<date_sep>.</date_sep>", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string text = std::string("<s><output>") + c.output + "</output></s>";
        const auto node = Parse(text.c_str());
        CBatchParams params;
        params.overwrite_option = BATCH_OVERWRITE_REPLACE;
        params.output.folder = "/was/here";
        params.FromXml(node.get(), false);
        EXPECT_EQ(params.output.num_start, c.numStart);
        EXPECT_EQ(params.output.date_sep, c.dateSep);
        EXPECT_EQ(params.overwrite_option, BATCH_OVERWRITE_ASK);
        EXPECT_EQ(params.output.folder, "");
    }
}

// The "ascending" and "enable" attributes take the six words in any case; any other value,
// an empty one among them, keeps what the record held.
TEST_F(BatchParamsTest, BooleanAttributesTakeTheirWordsAndAnythingElseKeepsTheValue)
{
    SetBatchFeatures(0);
    const struct {
        const char* value;
        bool fromTrue, fromFalse; // the member afterwards, from true and from false
    } cases[] = {
        {"", true, false},      {"true", true, true},   {"YES", true, true},   {"1", true, true},
        {"False", false, false}, {"no", false, false},  {"0", false, false},   {"truex", true, false},
        {" 1", true, false},    {"2", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        const std::string text = std::string("<s><sort ascending=\"") + c.value + "\">name</sort>"
                                 "<basic_edit><rotate_flip enable=\"" + c.value + "\"/>"
                                 "<resize enable=\"" + c.value + "\"/></basic_edit>"
                                 "<metadata enable=\"" + c.value + "\"/></s>";
        const auto node = Parse(text.c_str());
        ASSERT_TRUE(node);
        for (const bool before : {true, false}) {
            CBatchParams params;
            params.ascending = params.basic_edit.rotateFlip = params.basic_edit.resizeEnabled =
                params.metadataEnabled = before;
            params.FromXml(node.get(), false);
            const bool expected = before ? c.fromTrue : c.fromFalse;
            EXPECT_EQ(params.ascending, expected);
            EXPECT_EQ(params.basic_edit.rotateFlip, expected);
            EXPECT_EQ(params.basic_edit.resizeEnabled, expected);
            EXPECT_EQ(params.metadataEnabled, expected);
            EXPECT_EQ(params.sort, 1);
        }
    }
    // The batch dialog's stored settings with an empty "ascending".
    const XmlElementPtr stored = LoadXmlRootElement(testsupport::DamagedFixture("batch-settings-empty-bool-attribute.xml"));
    ASSERT_TRUE(stored);
    CBatchParams params;
    params.ascending = false;
    params.FromXml(stored.get(), false);
    EXPECT_FALSE(params.ascending);
    EXPECT_EQ(params.sort, 1);
}

TEST_F(BatchParamsTest, AProfileNameWithoutAProfileIsNotWrittenBack)
{
    const auto node = Parse("<s><output><format><color_space>No Such Profile</color_space></format></output></s>");
    CBatchParams params;
    params.FromXml(node.get(), false);
    EXPECT_EQ(params.output.format.color_space, "No Such Profile");
    EXPECT_EQ(params.output.format.profile, nullptr);
    TiXmlElement root("s");
    params.ToXml(&root, false);
    EXPECT_EQ(Print(root).find("color_space"), std::string::npos);
}

TEST_F(BatchParamsTest, HiddenSectionsAreNeitherWrittenNorRead)
{
    const auto node = Parse("<s><mode>rename</mode><basic_edit><rotate_flip enable=\"true\"><rotate>cw</rotate>"
                            "</rotate_flip><resize enable=\"yes\"/></basic_edit>"
                            "<metadata enable=\"true\"/></s>");
    SetBatchFeatures(7);
    CBatchParams params;
    params.metadataEnabled = true;
    params.basic_edit.resizeEnabled = true;
    params.FromXml(node.get(), false);
    EXPECT_EQ(params.mode, BATCH_MODE_EDIT);
    EXPECT_FALSE(params.basic_edit.rotateFlip);
    EXPECT_FALSE(params.basic_edit.resizeEnabled);
    EXPECT_FALSE(params.metadataEnabled);

    SetBatchFeatures(0);
    params.FromXml(node.get(), false);
    EXPECT_EQ(params.mode, BATCH_MODE_RENAME);
    EXPECT_TRUE(params.basic_edit.rotateFlip);
    EXPECT_EQ(params.basic_edit.rotate, 2);
    EXPECT_TRUE(params.basic_edit.resizeEnabled);
    EXPECT_TRUE(params.metadataEnabled);
}

TEST_F(BatchParamsTest, APresetHoldsOnlyWhatIsSwitchedOn)
{
    SetBatchFeatures(0);
    CBatchParams params;
    params.basic_edit.rotateFlip = true;
    params.basic_edit.rotate = 0;
    params.basic_edit.flip = 2;
    params.last_input_folder = "/home/u/in";
    TiXmlElement root("mvq_batch_preset");
    params.ToXml(&root, true);
    const std::string text = Print(root);
    EXPECT_NE(text.find("<basic_edit>\n        <flip>vert</flip>\n    </basic_edit>"), std::string::npos) << text;
    for (const char* absent : {"rotate", "filename_list", "last_input_folder", "<sort", "<metadata", "enable"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    CBatchParams read;
    read.FromXml(&root, true);
    EXPECT_TRUE(read.basic_edit.rotateFlip);
    EXPECT_EQ(read.basic_edit.rotate, 0);
    EXPECT_EQ(read.basic_edit.flip, 2);
    EXPECT_EQ(read.last_input_folder, "");
}

TEST_F(BatchParamsTest, PatternHistoryDropsEmptyEntriesAndStaysWhenAbsentOrEmpty)
{
    CBatchParams params;
    params.output.filename_list = {"keep"};
    const auto without = Parse("<s><output><filename>x</filename></output></s>");
    params.FromXml(without.get(), false);
    EXPECT_EQ(params.output.filename_list, std::vector<std::string>{"keep"});
    const auto with = Parse("<s><output><filename_list><filename>a</filename><filename/><filename>b</filename>"
                            "</filename_list></output></s>");
    params.FromXml(with.get(), false);
    EXPECT_EQ(params.output.filename_list, (std::vector<std::string>{"a", "b"}));
    // A list of empty entries gives no pattern: it reads as an absent one, as the empty list
    // it would make is not written back.
    const auto empty = Parse("<s><output><filename_list><filename/><filename></filename></filename_list></output></s>");
    params.FromXml(empty.get(), false);
    EXPECT_EQ(params.output.filename_list, (std::vector<std::string>{"a", "b"}));
}

TEST_F(BatchParamsTest, CopyLeavesTheDialogStateAndAssignKeepsTheFormatInRenameMode)
{
    CBatchParams source;
    source.mode = BATCH_MODE_RENAME;
    source.output.filename = "R-#";
    source.output.filename_list = {"only"};
    source.output.format.file_type = BATCH_FILE_PNG;
    source.basic_edit.rotateFlip = false;
    source.basic_edit.rotate = 3;
    source.remove_processed = true;
    source.last_input_folder = "/source/in";
    source.sort = 3;

    CBatchParams copy;
    copy.last_input_folder = "/mine";
    source.CopyTo(copy);
    EXPECT_EQ(copy.mode, BATCH_MODE_RENAME);
    EXPECT_EQ(copy.output.filename_list, std::vector<std::string>{"only"});
    EXPECT_EQ(copy.output.format.file_type, BATCH_FILE_PNG);
    EXPECT_EQ(copy.basic_edit.rotate, 3);
    EXPECT_TRUE(copy.remove_processed);
    EXPECT_EQ(copy.last_input_folder, "/mine");
    EXPECT_EQ(copy.sort, 0);

    CBatchParams assigned;
    assigned.basic_edit.rotateFlip = true;
    assigned.basic_edit.rotate = 1;
    assigned.Assign(source);
    EXPECT_EQ(assigned.mode, BATCH_MODE_RENAME);
    EXPECT_EQ(assigned.output.filename, "R-#");
    EXPECT_EQ(assigned.output.format.file_type, BATCH_FILE_JPEG);               // rename keeps the format
    EXPECT_EQ(assigned.output.filename_list, BATCH_OUTPUT_OPTIONS::DefaultPatterns()); // history not taken
    EXPECT_FALSE(assigned.basic_edit.rotateFlip);
    EXPECT_EQ(assigned.basic_edit.rotate, 1); // switched off, value kept
    EXPECT_TRUE(assigned.remove_processed);
    EXPECT_EQ(assigned.last_input_folder, "");

    source.mode = BATCH_MODE_EDIT;
    assigned.Assign(source);
    EXPECT_EQ(assigned.output.format.file_type, BATCH_FILE_PNG);
}

TEST_F(BatchParamsTest, MetadataEditsTravelInBothForms)
{
    SetBatchFeatures(0);
    CBatchParams params;
    params.metadataEnabled = true;
    auto& title = static_cast<ImageFile::MetadataModifyString&>(*params.metadataItems[ImageFile::ModifyTitle]);
    title.enabled = true;
    title.value->SetText("Portrait");
    ASSERT_TRUE(params.HasMetadataEdits());
    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset);
        TiXmlElement root("s");
        params.ToXml(&root, preset);
        CBatchParams read;
        read.FromXml(&root, preset);
        EXPECT_TRUE(read.HasMetadataEdits());
        EXPECT_EQ(static_cast<ImageFile::MetadataModifyString&>(*read.metadataItems[ImageFile::ModifyTitle])
                      .value->GetText(),
                  "Portrait");
    }
}

} // namespace
