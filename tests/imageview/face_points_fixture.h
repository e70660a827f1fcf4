// Shared by the point tool tests: synthetic frontal and profile faces, a plain grey picture to
// draw them on, headless views at 96 and 192 DPI shown one to one, and back-buffer reads.
#pragma once

#include <cmath>
#include <string>

#include "face/face_landmarks.h"
#include "imageview/face_point_tool.h"
#include "platform/window/window_buffer.h"
#include "uiframework/dpi_aware_image.h"
#include "view_fixture.h"

namespace viewtest {

// An upright frontal face in a 400 × 400 picture: the face axis is x = 200, the eye line
// y = 140, the chin at (200, 330), the mouth open. Every point stands at least 8 pixels from the others.
inline void SyntheticFrontal(LandmarkPoint* p)
{
    for (int i = 0; i < 19; ++i) {
        const double a = M_PI - i * M_PI / 18.0;
        // Even x, so that the contour rule's ratios 0.5 and 1.5 land on whole pixels.
        p[FRONTAL_CONTOUR + i] = {2 * static_cast<int>(std::lround(100 + 50 * std::cos(a))),
                                  static_cast<int>(std::lround(170 + 160 * std::sin(a)))};
    }
    const LandmarkPoint brow[8] = {{175, 110}, {165, 100}, {150, 96}, {135, 100},
                                   {125, 110}, {135, 116}, {150, 118}, {165, 116}};
    const LandmarkPoint eye[6] = {{120, 140}, {178, 140}, {138, 128}, {160, 128}, {138, 152}, {160, 152}};
    const LandmarkPoint iris[3] = {{150, 140}, {158, 140}, {150, 128}};
    for (int i = 0; i < 8; ++i) {
        p[FRONTAL_LEFT_BROW + i] = brow[i];
        p[FRONTAL_RIGHT_BROW + i] = {400 - brow[i].x, brow[i].y};
    }
    for (int i = 0; i < 6; ++i) {
        p[FRONTAL_LEFT_EYE + i] = eye[i];
        p[FRONTAL_RIGHT_EYE + i] = {400 - eye[i].x, eye[i].y};
    }
    for (int i = 0; i < 3; ++i) {
        p[FRONTAL_LEFT_IRIS + i] = iris[i];
        p[FRONTAL_RIGHT_IRIS + i] = {400 - iris[i].x, iris[i].y};
    }
    p[FRONTAL_LEFT_IRIS + 2] = {150, 124}; // the left iris's ring radii are 8 and 16
    const LandmarkPoint nose[8] = {{200, 210}, {185, 180}, {178, 205}, {186, 222},
                                   {200, 228}, {214, 222}, {222, 205}, {215, 180}};
    for (int i = 0; i < 8; ++i)
        p[FRONTAL_NOSE + i] = nose[i];
    p[FRONTAL_MOUTH + 0] = {150, 270};
    p[FRONTAL_MOUTH + 1] = {250, 270};
    const int rows[4] = {250, 262, 278, 290};
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 5; ++i)
            p[FRONTAL_MOUTH + 2 + 5 * line + i] = {164 + 18 * i, rows[line]};
}

// A profile face whose 48 points sit on a grid 40 pixels apart (row by row from (40, 40)).
inline void SyntheticProfile(LandmarkPoint* p)
{
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i)
        p[i] = {40 + 40 * (i % 8), 40 + 40 * (i / 8)};
}

class PointToolView : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        platform::MonitorDescription primary{"PRIMARY", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, 96, ""};
        platform::MonitorDescription twice{"TWICE", {1024, 0, 2048, 768}, {1024, 0, 2048, 740}, false, 192, ""};
        platform::SetMonitors({primary, twice});
        // The skin pictures the build draws beside the test program, cached for the process.
        static CVCTRL::CImageCache skins, icons;
        CVCTRL::SetImageCaches(&skins, &icons);
    }
    void TearDown() override
    {
        if (view)
            view->RemoveAllTools();
        ViewTest::TearDown();
    }
    // A uniform grey picture of the size.
    CImageDataInfo* Grey(int width, int height, int level = 90)
    {
        auto image = std::make_unique<CImageDataInfo>();
        EXPECT_TRUE(image->New(width, height, 3, 1));
        for (int y = 0; y < height; ++y)
            std::fill_n(image->GetPixelPtr(0, y), width * 3, static_cast<unsigned char>(level));
        images.push_back(std::move(image));
        return images.back().get();
    }
    // A view of the size at the DPI showing the picture one to one, the tool attached.
    void ShowOneToOne(CVCTRL::IImageWndTool& tool, CImageDataInfo* picture, int width, int height, unsigned dpi)
    {
        MakeView(width, height, dpi);
        ASSERT_EQ(view->GetMetrics()->dpiX, dpi);
        tool.m_notifyWnd = host.m_hWnd;
        view->AddTool(&tool);
        ASSERT_TRUE(view->SetImage(picture, nullptr, nullptr, nullptr));
        view->SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr);
        Settle();
        ASSERT_DOUBLE_EQ(view->m_scale, 1.0);
    }
    void Paint()
    {
        view->Redraw(true, false);
        Pump();
    }
    // The view's client pixel as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t bgra = 0;
        EXPECT_TRUE(platform::ReadBackBufferPixel(host.m_hWnd, 20 + x, 20 + y, bgra)) << x << "," << y;
        return bgra & 0xFFFFFF;
    }
    POINT Client(LandmarkPoint image) const { return {view->m_originX + image.x, view->m_originY + image.y}; }
};

// Colours as read back, with a little room for the display conversion.
inline bool Near(std::uint32_t rgb, int r, int g, int b, int tolerance = 3)
{
    return std::abs(static_cast<int>((rgb >> 16) & 0xFF) - r) <= tolerance &&
           std::abs(static_cast<int>((rgb >> 8) & 0xFF) - g) <= tolerance &&
           std::abs(static_cast<int>(rgb & 0xFF) - b) <= tolerance;
}
inline bool IsWhite(std::uint32_t rgb) { return Near(rgb, 255, 255, 255); }
inline bool IsBlack(std::uint32_t rgb) { return Near(rgb, 0, 0, 0); }
inline bool IsDarkGreen(std::uint32_t rgb) { return Near(rgb, 0, 128, 0, 4); }
inline bool IsAzure(std::uint32_t rgb) { return Near(rgb, 0, 128, 255, 4); }
inline bool IsOrange(std::uint32_t rgb) { return Near(rgb, 255, 128, 0, 24); }
inline std::string Hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

} // namespace viewtest
