// The top bar's button pictures are 24 px at 96 DPI in buttons 22 px high and are drawn from
// the button's top: their glyphs must stay clear of the rows the button cuts off, and the
// pictures must be drawn, not left blank, at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "tools/uipictures/ui_pictures.h"

namespace {

using namespace uipictures;

TEST(TopBarPictures, GlyphsFitTheButtonHeightAtEveryStep)
{
    const std::string names[] = {"ICON_BTN_OPEN", "ICON_BTN_SAVE", "ICON_BTN_SAVE_AS", "ICON_BTN_UNDO",
                                 "ICON_BTN_REDO", "ICON_BTN_HELP", "ICON_BTN_ABOUT", "ICON_BTN_PLUGIN"};
    int found = 0;
    for (const PictureSpec& spec : Pictures()) {
        const std::string base = spec.name.size() > 4 && spec.name.substr(spec.name.size() - 4) == "_HOT"
                                     ? spec.name.substr(0, spec.name.size() - 4)
                                     : spec.name;
        if (std::find(std::begin(names), std::end(names), base) == std::end(names))
            continue;
        ++found;
        for (const unsigned dpi : spec.steps) {
            Picture picture;
            ASSERT_TRUE(DrawPicture(spec, dpi, picture)) << spec.name << " " << dpi;
            const int shown = ScaleToDpi(22, dpi);
            int opaque = 0, cut = 0;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    if (picture.pixels[(std::size_t(y) * picture.width + x) * 4 + 3] > 0)
                        (y < shown ? opaque : cut) += 1;
            EXPECT_GT(opaque, 20) << spec.name << " " << dpi;
            EXPECT_EQ(cut, 0) << spec.name << " " << dpi << ": drawn below the button's " << shown << " rows";
        }
    }
    EXPECT_EQ(found, 16) << "each button has a normal and a hot picture";
}

} // namespace
