// Output names, folders and items of a batch run: the name pattern with its counter and date
// tokens, the old name taken literally, folder cleaning on Linux paths, the date sub-folder,
// and the items built for a list of photos.
#include "batch/batch_items.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

TEST(BatchNames, PatternTokensExpandAndTheOldNameStaysLiteral)
{
    const struct {
        const char* pattern;
        const char* oldName;
        std::uint32_t counter;
        const char* expected;
    } cases[] = {
        {"*", "DSC_0001", 1, "DSC_0001"},
        {"IMG-####", "a", 7, "IMG-0007"},
        {"IMG_#", "a", 123, "IMG_123"},
        {"A#B#", "a", 7, "A0B7"},
        {"IMG_##", "a", 99, "IMG_99"},
        {"IMG_##", "a", 100, "IMG_100"},
        {"*_#", "b", 2, "b_2"},
        {"$Y$M$D-$h$m$s", "a", 1, "20240507-090302"},
        {"$y$S*", "a", 1, "$y$Sa"},         // tokens are case-sensitive
        {"*-#", "photo#1", 5, "photo#1-5"}, // a "#" of the old name is not a counter
        {"*_$Y", "$Y$M", 1, "$Y$M_2024"},   // nor are its "$" tokens
        {"**", "x", 1, "xx"},
        {"", "a", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        bool illegal = true;
        EXPECT_EQ(MakeOutputName(c.pattern, c.oldName, c.counter, 2024, 5, 7, 9, 3, 2, illegal), c.expected);
        EXPECT_FALSE(illegal);
    }
}

TEST(BatchNames, PatternsWithForbiddenCharactersAreIllegal)
{
    for (const char* pattern : {"a/b", "a\\b", "a:b", "a?", "\"a\"", "a<b", "a>b", "a|b"}) {
        SCOPED_TRACE(pattern);
        bool illegal = false;
        EXPECT_EQ(MakeOutputName(pattern, "x", 1, 2024, 1, 1, 0, 0, 0, illegal), "");
        EXPECT_TRUE(illegal);
    }
    // An old name may hold what a pattern may not: Linux file names do.
    bool illegal = true;
    EXPECT_EQ(MakeOutputName("*", "a:b?", 1, 2024, 1, 1, 0, 0, 0, illegal), "a:b?");
    EXPECT_FALSE(illegal);
}

TEST(BatchNames, ExtensionsByFileType)
{
    EXPECT_EQ(GetExtension(1), ".jpg");
    EXPECT_EQ(GetExtension(2), ".tif");
    EXPECT_EQ(GetExtension(4), ".png");
    EXPECT_EQ(GetExtension(5), ".bmp");
    EXPECT_EQ(GetExtension(3), ".jpg");
}

TEST(BatchNames, OutputFolderIsCleaned)
{
    const struct {
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {" /home/u/out", "/home/u/out"},
        {"/home/u/out ", "/home/u/out "},
        {"/home/u/a*b?c\"d<e>f|g", "/home/u/abcdefg"},
        {"/home//u////out", "/home/u/out"},
        {"//home/u", "/home/u"},
        {"/home/u/out/", "/home/u/out/"},
        {"/home/u/a:b\\c", "/home/u/a:b\\c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanOutputFolder(c.typed), c.cleaned) << c.typed;
    EXPECT_EQ(TrimFolder("/home/u/out//"), "/home/u/out");
    EXPECT_EQ(TrimFolder("/"), "/");
    EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinPath("/out", "a.jpg"), "/out/a.jpg");
}

TEST(BatchNames, DateSubfolders)
{
    EXPECT_EQ(DateSubfolder(2024, 5, 7, true, 1), "/2024-05-07");
    EXPECT_EQ(DateSubfolder(2024, 5, 7, false, 1), "/05-07-2024");
    EXPECT_EQ(DateSubfolder(2024, 5, 7, true, 2), "/2024_05_07");
    EXPECT_EQ(DateSubfolder(2024, 5, 7, true, 0), "/20240507");
}

BATCH_PHOTO Photo(const std::string& path, std::int32_t day)
{
    BATCH_PHOTO photo;
    photo.path = path;
    photo.year = 2024;
    photo.month = 5;
    photo.day = day;
    photo.width = 30;
    photo.height = 20;
    return photo;
}

TEST(BatchItems, ItemsTakeTheCounterTheFolderAndTheExtension)
{
    CBatchParams params;
    params.output.folder = " /out//set/";
    params.output.filename = "IMG_##";
    params.output.num_start = 99;
    params.output.format.file_type = BATCH_FILE_PNG;
    const std::vector<BATCH_PHOTO> photos = {Photo("/in/a.JPG", 7), Photo("/in/b.c.Jpeg", 8), Photo("/in/noext", 9)};
    std::vector<BATCH_INPUT_ITEM> inputs;
    std::vector<BATCH_OUTPUT_ITEM> outputs;
    BuildBatchItems(params, photos, inputs, outputs);
    ASSERT_EQ(inputs.size(), 3u);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(inputs[1].folder, "/in");
    EXPECT_EQ(inputs[1].name, "b.c");
    EXPECT_EQ(inputs[1].extension, ".jpeg");
    EXPECT_EQ(inputs[2].extension, "");
    EXPECT_EQ(inputs[0].extension, ".jpg");
    EXPECT_EQ(InputPath(inputs[0]), "/in/a.JPG"); // the file is read by its own name
    const char* names[] = {"IMG_99", "IMG_100", "IMG_101"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inputs[i].index, i);
        EXPECT_FALSE(inputs[i].done);
        EXPECT_EQ(outputs[i].index, i);
        EXPECT_EQ(outputs[i].folder, "/out/set");
        EXPECT_EQ(outputs[i].name, names[i]);
        EXPECT_EQ(outputs[i].extension, ".png");
    }

    // Rename mode keeps each input's extension (lower case); date sub-folders by each photo's day.
    params.mode = BATCH_MODE_RENAME;
    params.output.filename = "*";
    params.output.create_date_subfolder = true;
    params.output.date_ymd = false;
    BuildBatchItems(params, photos, inputs, outputs);
    EXPECT_EQ(OutputPath(outputs[0]), "/out/set/05-07-2024/a.jpg");
    EXPECT_EQ(OutputPath(outputs[1]), "/out/set/05-08-2024/b.c.jpeg");

    // Into each source folder.
    params.output.to_source_folder = true;
    params.output.create_date_subfolder = false;
    BuildBatchItems(params, photos, inputs, outputs);
    EXPECT_EQ(OutputPath(outputs[0]), "/in/a.jpg");
}

TEST(BatchItems, AnUnusableNameIsLeftEmpty)
{
    CBatchParams params;
    params.output.folder = "/out";
    params.output.filename = "*";
    std::vector<BATCH_INPUT_ITEM> inputs;
    std::vector<BATCH_OUTPUT_ITEM> outputs;
    BuildBatchItems(params, {Photo("/in/.jpg", 1)}, inputs, outputs);
    EXPECT_EQ(outputs[0].name, "");
    params.output.filename = "a|b";
    BuildBatchItems(params, {Photo("/in/x.jpg", 1)}, inputs, outputs);
    EXPECT_EQ(outputs[0].name, "");
}

// A photo whose name already fills the file system's 255 bytes still gets its counter name:
// the old name keeps the longest start that fits, ending between characters, and the counter
// and the extension stay whole. A name without a counter is left as it is.
TEST(BatchItems, ACounterNameTooLongForItsFolderKeepsItsCounterAndExtension)
{
    testsupport::TempDir dir;
    const std::size_t limit = 255;
    std::string umlauts, euros;
    while (umlauts.size() < 251)
        umlauts += "\u00fc"; // two bytes each: 252 in all
    while (euros.size() < 249)
        euros += "\u20ac"; // three bytes each
    euros += "ab";           // 251
    struct Case {
        std::string oldName;
        std::string pattern;
        bool shortened;
    };
    const Case cases[] = {
        {std::string(251, 'a'), "*_#", true},
        {std::string(251, 'a'), "#-*", true},
        {umlauts, "*_#", true},
        {euros, "*_##", true},
        {euros, "*_*_#", true},
        {"short", "*_#", false},
        {std::string(251, 'a'), "*x", false},
    };
    CBatchParams params;
    params.output.folder = dir.path().string();
    params.output.num_start = 7;
    params.output.format.file_type = BATCH_FILE_PNG;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " on a name of " + std::to_string(c.oldName.size()) + " bytes");
        params.output.filename = c.pattern;
        std::vector<BATCH_INPUT_ITEM> inputs;
        std::vector<BATCH_OUTPUT_ITEM> outputs;
        BuildBatchItems(params, {Photo("/in/" + c.oldName + ".jpg", 1), Photo("/in/" + c.oldName + ".tif", 1)},
                        inputs, outputs);
        ASSERT_EQ(outputs.size(), 2u);
        std::string kept = c.oldName;
        bool illegal = false;
        const auto named = [&](const std::string& oldName, std::uint32_t counter) {
            return MakeOutputName(c.pattern, oldName, counter, 2024, 5, 1, 0, 0, 0, illegal);
        };
        if (c.shortened) {
            // The longest start of the old name, ending before a character, whose name fits.
            const auto insideACharacter = [&] {
                return (static_cast<unsigned char>(c.oldName[kept.size()]) & 0xC0) == 0x80;
            };
            while (!kept.empty() && (named(kept, 8).size() + 4 > limit || insideACharacter()))
                kept.pop_back();
        }
        EXPECT_EQ(outputs[0].name, named(kept, 7));
        EXPECT_EQ(outputs[1].name, named(kept, 8));
        EXPECT_EQ(outputs[0].extension, ".png");
        if (c.shortened) {
            EXPECT_LT(kept.size(), c.oldName.size());
            EXPECT_LE(outputs[1].name.size() + outputs[1].extension.size(), limit);
        }
    }
}

TEST(BatchItems, ExistingTargetsAreListedInItemOrder)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "b.jpg") << "x";
    std::ofstream(dir / "c.jpg") << "x";
    CBatchParams params;
    params.output.folder = dir.path().string();
    std::vector<BATCH_INPUT_ITEM> inputs;
    std::vector<BATCH_OUTPUT_ITEM> outputs;
    BuildBatchItems(params, {Photo("/in/c.png", 1), Photo("/in/a.png", 1), Photo("/in/b.png", 1)}, inputs, outputs);
    const std::vector<std::string> expected = {(dir / "c.jpg").string(), (dir / "b.jpg").string()};
    EXPECT_EQ(ListExistingTargets(outputs), expected);
}

TEST(BatchItems, ATargetThatSeveralPhotosMapToIsListedOnce)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "portrait.tif") << "x";
    std::ofstream(dir / "other.tif") << "x";
    CBatchParams params;
    params.output.folder = dir.path().string();
    params.output.format.file_type = BATCH_FILE_TIFF;
    std::vector<BATCH_INPUT_ITEM> inputs;
    std::vector<BATCH_OUTPUT_ITEM> outputs;
    BuildBatchItems(params,
                    {Photo("/in/portrait.heic", 1), Photo("/in/other.png", 1), Photo("/in/portrait.png", 1),
                     Photo("/b/other.jpg", 1)},
                    inputs, outputs);
    const std::vector<std::string> expected = {(dir / "portrait.tif").string(), (dir / "other.tif").string()};
    EXPECT_EQ(ListExistingTargets(outputs), expected);
}

TEST(BatchItems, APhotoRecordsItsShownSizeAndADate)
{
    BATCH_PHOTO photo;
    ASSERT_TRUE(ReadBatchPhoto(photo, testsupport::PhotoFixture("astronaut.png").string()));
    EXPECT_EQ(photo.width, 512);
    EXPECT_EQ(photo.height, 512);
    EXPECT_GE(photo.year, 1970); // the file's own time when the photo states none
    EXPECT_FALSE(ReadBatchPhoto(photo, "/nonexistent/photo.jpg"));
    EXPECT_EQ(photo.path, "/nonexistent/photo.jpg");
}

} // namespace
