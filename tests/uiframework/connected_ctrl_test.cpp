#include "uiframework/connected_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "imageprocess/d2d_factory.h"
#include "platform/gfx/factory.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/base_wnd.h"

namespace {

using namespace CVCTRL;
using platform::gfx::AntialiasMode;
using platform::gfx::Matrix3x2F;
using platform::gfx::RectF;

// Takes a linked value and passes it on, as a slider or value edit does.
class ValueCtrl : public IConnectedCtrl {
public:
    int OnConnectedNotify(IConnectedCtrl* sender, int code, void* data) override
    {
        senders.push_back(sender);
        if (code == kConnectedValueChanged) {
            value = *static_cast<std::int32_t*>(data);
            NotifyConnected(&value);
        }
        return 0;
    }
    void SetHighlight(bool on) override
    {
        if (TakeHighlight(on))
            ++redraws;
    }
    std::int32_t value = 0;
    int redraws = 0;
    std::vector<IConnectedCtrl*> senders;
};

TEST(ConnectedCtrl, AValueTypedIntoOneOfATriangleReachesEachOtherOnceAndNeverEchoes)
{
    ValueCtrl label, slider, edit;
    IConnectedCtrl::Connect(&slider, &label, true);
    IConnectedCtrl::Connect(&slider, &edit, true);
    IConnectedCtrl::Connect(&label, &edit, true);
    ValueCtrl* row[] = {&label, &slider, &edit};
    for (ValueCtrl* typed : row) {
        for (ValueCtrl* c : row)
            c->senders.clear();
        typed->value += 7;
        typed->NotifyConnected(&typed->value);
        for (ValueCtrl* c : row) {
            if (c == typed) {
                EXPECT_TRUE(c->senders.empty());
                continue;
            }
            ASSERT_EQ(c->senders.size(), 1u);
            EXPECT_EQ(c->senders[0], typed);
            EXPECT_EQ(c->value, typed->value);
            EXPECT_EQ(c->busy, 0);
        }
    }
}

TEST(ConnectedCtrl, APairConnectedTwiceIsListedOnceAndANullPartnerIsIgnored)
{
    ValueCtrl a, b;
    IConnectedCtrl::Connect(&a, &b, true);
    IConnectedCtrl::Connect(&a, &b, true);
    IConnectedCtrl::Connect(&b, &a, false);
    IConnectedCtrl::Connect(&a, nullptr, true);
    IConnectedCtrl::Connect(nullptr, &a, true);
    EXPECT_EQ(a.links, std::vector<IConnectedCtrl*>{&b});
    EXPECT_EQ(b.links, std::vector<IConnectedCtrl*>{&a});

    ValueCtrl one, other;
    IConnectedCtrl::Connect(&one, &other, false);
    EXPECT_EQ(one.links.size(), 1u);
    EXPECT_TRUE(other.links.empty());
}

TEST(ConnectedCtrl, TheHighlightRedrawsOnlyWhenItChanges)
{
    ValueCtrl c;
    for (bool on : {false, true, true, false, false})
        c.SetHighlight(on);
    EXPECT_EQ(c.redraws, 2);
    EXPECT_EQ(c.highlight, 0);
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        pixels_.assign(kSize * kSize * 4, 0);
        platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->CreateBitmapRenderTarget({pixels_.data(), kSize, kSize, kSize * 4}, target_), S_OK);
        brush_ = std::make_shared<platform::gfx::SolidColorBrush>(ColorF{1, 1, 1, 1});
    }
    std::uint8_t Green(int x, int y) const { return pixels_[(y * kSize + x) * 4 + 1]; }
    static constexpr std::uint32_t kSize = 20;
    std::vector<std::uint8_t> pixels_;
    std::shared_ptr<platform::gfx::RenderTarget> target_;
    std::shared_ptr<platform::gfx::SolidColorBrush> brush_;
};

TEST_F(Drawing, TrianglesPointTheirTipTheWayAsked)
{
    struct Case {
        int direction;
        int tipX, tipY;   // filled, near the tip
        int emptyX, emptyY; // the corner beside the tip stays empty
    };
    const Case cases[] = {{0, 2, 10, 2, 2}, {1, 17, 10, 17, 2}, {2, 10, 3, 2, 2}, {3, 10, 17, 2, 17}};
    for (const Case& c : cases) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        target_->BeginDraw();
        FillTriangle(target_.get(), *brush_, RectF{0, 0, 20, 20}, c.direction);
        ASSERT_EQ(target_->EndDraw(), S_OK);
        EXPECT_EQ(Green(c.tipX, c.tipY), 255) << c.direction;
        EXPECT_EQ(Green(c.emptyX, c.emptyY), 0) << c.direction;
        EXPECT_EQ(Green(10, 10), 255) << c.direction;
    }
}

TEST_F(Drawing, AnEmptyRectangleOrAnUnknownDirectionDrawsNothingAndKeepsTheAntialiasMode)
{
    const struct {
        RectF rect;
        int direction;
    } cases[] = {{{5, 0, 5, 20}, 0}, {{0, 5, 20, 5}, 3}, {{10, 0, 0, 20}, 1}, {{0, 0, 20, 20}, 4}, {{0, 0, 20, 20}, -1}};
    for (const auto& c : cases) {
        target_->BeginDraw();
        target_->SetAntialiasMode(AntialiasMode::Aliased);
        FillTriangle(target_.get(), *brush_, c.rect, c.direction);
        EXPECT_EQ(target_->GetAntialiasMode(), AntialiasMode::Aliased);
        ASSERT_EQ(target_->EndDraw(), S_OK);
    }
    for (std::uint8_t p : pixels_)
        ASSERT_EQ(p, 0);
    // A drawn triangle puts the mode back too.
    target_->BeginDraw();
    target_->SetAntialiasMode(AntialiasMode::Aliased);
    FillTriangle(target_.get(), *brush_, RectF{0, 0, 20, 20}, 2);
    EXPECT_EQ(target_->GetAntialiasMode(), AntialiasMode::Aliased);
    ASSERT_EQ(target_->EndDraw(), S_OK);
}

TEST_F(Drawing, ATransformScopeAppliesAfterTheTargetsOwnAndRestoresIt)
{
    target_->SetTransform(Matrix3x2F::Scale(2, 2));
    D2DTransformScope scope(target_.get(), Matrix3x2F::Translation(3, 4));
    EXPECT_TRUE(scope.active);
    const Matrix3x2F now = target_->GetTransform();
    EXPECT_EQ(now.m11, 2.0f);
    EXPECT_EQ(now.dx, 3.0f); // the offset is in target pixels, not scaled
    EXPECT_EQ(now.dy, 4.0f);
    scope.Restore();
    EXPECT_FALSE(scope.active);
    EXPECT_EQ(target_->GetTransform().dx, 0.0f);
    target_->SetTransform(Matrix3x2F::Translation(1, 1));
    scope.Restore(); // no longer active: leaves the transform alone
    EXPECT_EQ(target_->GetTransform().dx, 1.0f);
}

TEST(ColorWords, ToARGBFillsTheWordAndReturnsIt)
{
    std::uint32_t word = 0;
    EXPECT_EQ(ToARGB(ColorF{1.0f, 0.5f, 0.0f, 0.2f}, &word), &word);
    EXPECT_EQ(word, 0x33FF8000u);
}

TEST(ScaledPixels, OneUpTo143DpiThenTheDpiOver96)
{
    const std::pair<unsigned, int> cases[] = {{96, 1}, {120, 1}, {143, 1}, {144, 2}, {192, 2}, {240, 3}, {288, 3}};
    for (auto [dpi, pixel] : cases)
        EXPECT_EQ(ScaledPixel(dpi), pixel) << dpi;
}

class VeilTest : public windowtest::FrameworkWindowTest {};

TEST_F(VeilTest, ADisabledChildChainIsVeiledButADisabledTopLevelWindowIsNot)
{
    CBaseWnd top;
    top.colorIndex = 0;
    ASSERT_TRUE(top.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "top", 0, 0));
    CBaseWnd panel;
    panel.colorIndex = 2;
    ASSERT_TRUE(panel.CreateWnd(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, "panel", top.m_hWnd, 1));
    CBaseWnd control;
    ASSERT_TRUE(control.CreateWnd(WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, "control", panel.m_hWnd, 2));

    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    ASSERT_EQ(ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget({pixels.data(), 4, 4, 16}, target), S_OK);
    auto veiled = [&] {
        std::fill(pixels.begin(), pixels.end(), 0);
        target->BeginDraw();
        DrawDisabledVeil(&control, target.get(), RectF{0, 0, 4, 4}, ColorF{1, 1, 1, 1});
        EXPECT_EQ(target->EndDraw(), S_OK);
        return pixels[3] != 0;
    };
    EXPECT_FALSE(veiled());
    platform::EnableWindow(top.m_hWnd, false);
    EXPECT_FALSE(veiled());
    platform::EnableWindow(top.m_hWnd, true);
    for (HWND disabled : {control.m_hWnd, panel.m_hWnd}) {
        platform::EnableWindow(disabled, false);
        EXPECT_TRUE(veiled());
        platform::EnableWindow(disabled, true);
    }
}

TEST_F(VeilTest, SectionFramesGiveTheContentInsideTheFrame)
{
    CBaseWnd w;
    ASSERT_TRUE(w.CreateWnd(WS_VISIBLE, {10, 10, 210, 110}, "w", 0, 0));
    std::vector<std::uint8_t> pixels(40 * 40 * 4);
    std::shared_ptr<platform::gfx::RenderTarget> target;
    ASSERT_EQ(ImageProcess::D2D::CreateD2DFactory()->CreateBitmapRenderTarget({pixels.data(), 40, 40, 160}, target), S_OK);
    for (bool flat : {false, true}) {
        RECT out{};
        target->BeginDraw();
        EXPECT_EQ(DrawSectionFrame(&out, &w, target.get(), RECT{0, 0, 40, 30}, flat), &out);
        EXPECT_EQ(target->EndDraw(), S_OK);
        EXPECT_EQ(out, (RECT{1, 1, 38, 28}));
    }
    target->BeginDraw();
    FillFrameRects(&w, target.get(), 40, 40, ColorF{1, 0, 0, 1}, ColorF{0, 0, 1, 1});
    EXPECT_EQ(target->EndDraw(), S_OK);
    EXPECT_EQ(pixels[(20 * 40 + 20) * 4 + 0], 255); // blue inside (BGRA)
    EXPECT_EQ(pixels[(0 * 40 + 20) * 4 + 2], 255);  // red outside
}

} // namespace
