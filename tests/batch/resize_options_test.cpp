// The batch's resize rule: target sizes for each mode and unit, the don't-enlarge limit, the
// XML form with its ranges, and the summary line.
#include "batch/resize_options.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

namespace {

using namespace CVCTRL;

RESIZE_OPTIONS Options(std::int32_t mode, std::int32_t unit, double value1, double value2 = 0.0)
{
    RESIZE_OPTIONS options;
    options.mode = mode;
    options.unit = unit;
    options.value1 = value1;
    options.value2 = value2;
    return options;
}

TEST(ResizeOptions, TargetSizes)
{
    struct Case {
        const char* what;
        RESIZE_OPTIONS options;
        std::int32_t width, height;
        std::int32_t expectedWidth, expectedHeight;
    };
    std::vector<Case> cases = {
        {"long edge", Options(1, 0, 1500), 6000, 4000, 1500, 1000},
        {"long edge, portrait", Options(1, 0, 1500), 4000, 6000, 1000, 1500},
        {"short edge", Options(2, 0, 1000), 6000, 4000, 1500, 1000},
        {"megapixels", Options(3, 0, 12), 6000, 4000, 4243, 2828},
        {"percent", Options(0, 3, 50, 50), 6000, 4000, 3000, 2000},
        {"percent grows", Options(0, 3, 200, 200), 6000, 4000, 12000, 8000},
        {"pixels", Options(0, 0, 800, 600), 6000, 4000, 800, 600},
        {"edge percent", Options(1, 3, 10), 6000, 4001, 600, 400},
        {"half to even", Options(1, 0, 5), 10, 5, 5, 2},
        {"other mode", Options(9, 0, 5), 10, 5, 10, 5},
    };
    Case noAspect{"short edge without aspect", Options(2, 0, 1000), 6000, 4000, 6000, 1000};
    noAspect.options.keepAspect = false;
    cases.push_back(noAspect);
    Case limited{"don't enlarge, each side alone", Options(0, 0, 8000, 8000), 6000, 4000, 6000, 4000};
    limited.options.dontEnlarge = true;
    cases.push_back(limited);
    Case percentUnlimited{"don't enlarge has no say in percent", Options(0, 3, 200, 200), 600, 400, 1200, 800};
    percentUnlimited.options.dontEnlarge = true;
    cases.push_back(percentUnlimited);
    Case inches{"inches at 300 per inch", Options(1, 1, 10), 6000, 4000, 3000, 2000};
    inches.options.setResolution = true;
    inches.options.resolution = 300;
    cases.push_back(inches);
    Case perCm{"inches at 300 per centimetre", Options(1, 1, 10), 9000, 6000, 7620, 5080};
    perCm.options.setResolution = true;
    perCm.options.resolution = 300;
    perCm.options.resolutionUnit = 4;
    cases.push_back(perCm);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t width = 0;
        std::int32_t height = 0;
        ComputeResizeTarget(c.options, c.width, c.height, 72.0, 8, width, height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
    }

    // Without its own resolution the photo's counts: 2 cm at 100 per cm is 200 pixels.
    std::int32_t width = 0;
    std::int32_t height = 0;
    ComputeResizeTarget(Options(1, 2, 2), 1000, 500, 100.0, 4, width, height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
}

TEST(ResizeOptions, XmlKeepsTheValuesOfItsModeWithinTheirRanges)
{
    RESIZE_OPTIONS written = Options(0, 2, 12.5, 8.25);
    written.setResolution = true;
    written.resolution = 300;
    written.resolutionUnit = 4;
    written.dontEnlarge = true;
    TiXmlElement node("resize");
    written.ToXml(&node);
    RESIZE_OPTIONS read;
    ASSERT_TRUE(read.FromXml(&node));
    EXPECT_EQ(read.mode, 0);
    EXPECT_EQ(read.unit, 2);
    EXPECT_TRUE(read.setResolution);
    EXPECT_EQ(read.resolution, 300.0);
    EXPECT_EQ(read.resolutionUnit, 4);
    EXPECT_EQ(read.value1, 12.5);
    EXPECT_EQ(read.value2, 8.25);
    EXPECT_TRUE(read.dontEnlarge);

    TiXmlDocument document;
    document.Parse("<resize><mode>long_edge</mode><unit>pixel</unit><long_edge>99999</long_edge>"
                   "<resolution>0</resolution><res_unit>mm</res_unit></resize>");
    ASSERT_TRUE(read.FromXml(document.RootElement()));
    EXPECT_EQ(read.mode, 1);
    EXPECT_EQ(read.value1, 65000.0);
    EXPECT_EQ(read.resolution, 1.0);
    EXPECT_EQ(read.resolutionUnit, 8);
    EXPECT_FALSE(read.dontEnlarge); // back to the default

    TiXmlDocument upperCase;
    upperCase.Parse("<resize><mode>LONG_EDGE</mode></resize>");
    ASSERT_TRUE(read.FromXml(upperCase.RootElement()));
    EXPECT_EQ(read.mode, 0);
    EXPECT_FALSE(read.FromXml(nullptr));
}

// A value the element leaves out keeps its default, the screen's size in pixels; in another
// unit it is clamped to that unit's range too, so the next save writes what reading gives back.
TEST(ResizeOptions, AValueLeftOutLiesInTheRangeOfTheUnitReadAndSurvivesASave)
{
    const RESIZE_OPTIONS defaults;
    ASSERT_GT(defaults.value1, 999.999) << "a screen is wider than the longest length";
    const double height = std::min(defaults.value2, 999.999);
    const struct {
        const char* element;
        double value1, value2;
    } cases[] = {
        {"<resize><unit>inch</unit></resize>", 999.999, height},
        {"<resize><mode>width_height</mode><unit>cm</unit><width>20</width></resize>", 20, height},
        {"<resize><unit>percent</unit></resize>", defaults.value1, defaults.value2},
        {"<resize><mode>short_edge</mode><unit>pixel</unit></resize>", defaults.value1, defaults.value2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        TiXmlDocument document;
        document.Parse(c.element);
        RESIZE_OPTIONS read;
        ASSERT_TRUE(read.FromXml(document.RootElement()));
        EXPECT_EQ(read.value1, c.value1);
        EXPECT_EQ(read.value2, c.value2);
        TiXmlElement saved("resize");
        read.ToXml(&saved);
        RESIZE_OPTIONS again;
        ASSERT_TRUE(again.FromXml(&saved));
        TiXmlElement savedAgain("resize");
        again.ToXml(&savedAgain);
        TiXmlPrinter first, second;
        saved.Accept(&first);
        savedAgain.Accept(&second);
        EXPECT_EQ(std::string(first.CStr()), second.CStr());
    }
}

TEST(ResizeOptions, SummaryLines)
{
    EXPECT_EQ(Options(1, 0, 1500).Describe(), "IDS_RESIZE: IDS_BATCHDLG_LONG_EDGE 1500 IDS_UNIT_PIXELS");
    EXPECT_EQ(Options(0, 1, 4.25, 6).Describe(), "IDS_RESIZE: 4.25\xC3\x97" "6 IDS_UNIT_INCH");
    EXPECT_EQ(Options(3, 0, 12).Describe(), "IDS_RESIZE: 12 IDS_BATCHDLG_MEGA_PIXELS");
    EXPECT_EQ(Options(2, 3, 50).Describe(), "IDS_RESIZE: IDS_BATCHDLG_SHORT_EDGE 50 %");
}

} // namespace
