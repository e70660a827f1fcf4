// The crop tool's ratio list and the size curve of the hands-on tools.
#include <cstdio>
#include <string>

#include "imageview/croper.h"
#include "imageview/tool_size.h"

namespace viewtest {
namespace {

using CVCTRL::IMGWND_TOOL::CCroper;

TEST(ToolSizeCurve, SlowBelowTheMiddleSteepAbove)
{
    struct Case {
        int size;
        double share;
    } cases[] = {{1, 0.004}, {20, 0.08}, {25, 0.1}, {50, 0.2}, {51, 0.216}, {75, 0.6}, {100, 1.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CVCTRL::IMGWND_TOOL::ToolSizeCurve(c.size), c.share, 1e-12) << c.size;
        EXPECT_NEAR(CVCTRL::IMGWND_TOOL::ToolSizeFromShare(c.share), c.size, 1e-9) << c.size;
    }
}

TEST(CropRatios, BuiltInRatiosMatchEitherWayRound)
{
    struct Case {
        float a, b;
        std::int64_t index;
    } cases[] = {{4, 3, 3}, {3, 4, 3}, {1, 1, 0}, {3.5f, 5, 5}, {8.5f, 11, 8}, {9, 21, 11}, {16, 9, 10}};
    CCroper croper;
    for (const Case& c : cases) {
        EXPECT_EQ(croper.SetAspectRatio(c.a, c.b), c.index) << c.a << ":" << c.b;
        EXPECT_EQ(croper.m_ratioMode, CCroper::kRatioListed);
        EXPECT_EQ(croper.m_ratioIndex, c.index);
    }
    std::vector<CCroper::Ratio> written{{7, 7}};
    EXPECT_EQ(croper.GetRatios(written), 0);
    EXPECT_TRUE(written.empty());
    // Nothing above 0: free mode, no list change.
    EXPECT_EQ(croper.SetAspectRatio(0, 3), -1);
    EXPECT_EQ(croper.SetAspectRatio(2, -1), -1);
    EXPECT_EQ(croper.m_ratioMode, CCroper::kRatioFree);
    EXPECT_EQ(croper.m_ratioIndex, 0);
    EXPECT_TRUE(croper.m_customRatios.empty());
}

TEST(CropRatios, CustomRatiosKeepTheNewestTenAndReadBackTheSame)
{
    CCroper croper;
    EXPECT_EQ(croper.SetAspectRatio(2.5f, 1), 12);
    EXPECT_EQ(croper.SetAspectRatio(1, 2.5f), 12) << "the same ratio the other way round";
    std::vector<CCroper::Ratio> ratios;
    ASSERT_EQ(croper.GetRatios(ratios), 1);
    EXPECT_EQ(ratios[0], (CCroper::Ratio{1, 2.5f}));

    // Eleven different ones, as the settings hand them in: the last ten stay, newest first.
    CCroper read;
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(read.SetAspectRatio(static_cast<float>(30 + i), 7), 12);
    ASSERT_EQ(read.GetRatios(ratios), 10);
    EXPECT_EQ(ratios.front(), (CCroper::Ratio{7, 40}));
    EXPECT_EQ(ratios.back(), (CCroper::Ratio{7, 31}));
    EXPECT_EQ(read.SetAspectRatio(7, 35), 12 + 5) << "a stored one is selected, not moved";
    ASSERT_EQ(read.GetRatios(ratios), 10);
    EXPECT_EQ(ratios.front(), (CCroper::Ratio{7, 40}));

    // Written oldest first as the settings do, and read again: the same list.
    std::vector<std::string> file;
    for (auto it = ratios.rbegin(); it != ratios.rend(); ++it) {
        char line[64];
        std::snprintf(line, sizeof(line), "%f:%f", it->first, it->second);
        file.push_back(line);
    }
    EXPECT_EQ(file.front(), "7.000000:31.000000");
    CCroper again;
    for (const std::string& line : file) {
        float a = 0, b = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%f:%f", &a, &b), 2);
        again.SetAspectRatio(a, b);
    }
    std::vector<CCroper::Ratio> reread;
    again.GetRatios(reread);
    EXPECT_EQ(reread, ratios);
}

} // namespace
} // namespace viewtest
