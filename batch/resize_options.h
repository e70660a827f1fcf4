// The resize rule of the batch's basic edits: to a width and height, to a length of the long
// or the short edge, or to a number of megapixels, in pixels, inches, centimetres or percent,
// optionally with a new resolution, keeping the aspect ratio and never enlarging. Pixel sizes
// are rounded half to even and are at least 1.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

namespace CVCTRL {

struct RESIZE_OPTIONS {
    enum Mode : std::int32_t { WidthHeight = 0, LongEdge = 1, ShortEdge = 2, MegaPixels = 3 };
    enum Unit : std::int32_t { Pixels = 0, Inches = 1, Centimetres = 2, Percent = 3 };

    // The defaults, with value 1 and 2 the primary screen's width and height.
    RESIZE_OPTIONS();
    void SetDefaults();

    // Appends the elements (the value elements of the current mode only).
    void ToXml(TiXmlElement* node) const;
    // The defaults, then the elements; both values, a default one too, clamped to the range
    // of the unit read. A null node changes nothing and gives false.
    bool FromXml(const TiXmlElement* node);
    // The one-line summary the batch dialog shows.
    std::string Describe() const;

    std::int32_t mode = LongEdge;
    std::int32_t unit = Pixels;
    bool setResolution = false;
    double resolution = 96.0;
    std::int32_t resolutionUnit = 8; // 8 per inch, 4 per centimetre
    double value1 = 0.0;             // width, edge length or megapixels
    double value2 = 0.0;             // height (width-and-height mode)
    bool keepAspect = true;
    bool dontEnlarge = false;
};

// The range of a value in a unit (pixels 1..65000, inches and centimetres 0.001..999.999,
// percent 1..9999).
void GetResizeValueRange(std::int32_t unit, double& min, double& max);

// The target size of a width × height photo whose own resolution is given in its unit
// (8 per inch, 4 per centimetre).
void ComputeResizeTarget(const RESIZE_OPTIONS& options, std::int32_t width, std::int32_t height,
                         double resolution, std::int32_t resolutionUnit, std::int32_t& targetWidth,
                         std::int32_t& targetHeight);

} // namespace CVCTRL
