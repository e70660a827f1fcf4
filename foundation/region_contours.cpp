#include "foundation/region_contours.h"

#include <cstdint>
#include <new>

namespace {

// Label values of the map one pixel larger than the mask on every side: n on the outer
// outline of the n-th area, kHoleLabel on hole outlines, kFilledLabel inside finished areas.
constexpr std::uint16_t kFilledLabel = 0x7FFF;
constexpr std::uint16_t kHoleLabel = 0xFFFF;

// Directions 0..7, counter-clockwise on the screen (y grows downwards); odd ones are axes.
constexpr int kStepX[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int kStepY[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
// The quarter-pixel nudge of a point, by the direction of the move that reached it.
constexpr double kNudgeX[8] = {0.25, 0, 0, -0.25, -0.25, 0, 0, 0.25};
constexpr double kNudgeY[8] = {0, -0.25, -0.25, 0, 0, 0.25, 0.25, 0};

class ContourTracer {
public:
    explicit ContourTracer(const CSelectedRegion& region)
        : region_(region), width_(region.mask.width), height_(region.mask.height), mapWidth_(width_ + 2),
          mapHeight_(height_ + 2),
          labels_(static_cast<std::size_t>(mapWidth_) * static_cast<std::size_t>(mapHeight_), 0)
    {
    }

    void Run(std::list<REGION_CONTOUR>& contours);

private:
    // Map coordinates: (0, 0) is image pixel (x − 1, y − 1).
    bool Foreground(int mx, int my) const
    {
        if (mx < 1 || my < 1 || mx > width_ || my > height_)
            return false;
        const auto* row = reinterpret_cast<const std::uint16_t*>(region_.mask.GetData() +
                                                                  static_cast<std::size_t>(my - 1) * region_.mask.stride);
        return row[mx - 1] != 0;
    }
    std::uint16_t Label(int mx, int my) const
    {
        if (mx < 0 || my < 0 || mx >= mapWidth_ || my >= mapHeight_)
            return 0;
        return labels_[static_cast<std::size_t>(my) * mapWidth_ + mx];
    }
    void SetLabel(int mx, int my, std::uint16_t label) { labels_[static_cast<std::size_t>(my) * mapWidth_ + mx] = label; }
    // What a trace counts as the area: foreground not inside an area already finished.
    bool Probe(int mx, int my) const { return Foreground(mx, my) && Label(mx, my) != kFilledLabel; }

    std::vector<ContourPoint> Trace(int startX, int startY, std::uint16_t label, bool outer);
    void Fill(std::uint16_t label, int fromRow);

    const CSelectedRegion& region_;
    const int width_;
    const int height_;
    const int mapWidth_;
    const int mapHeight_;
    std::vector<std::uint16_t> labels_;
};

std::vector<ContourPoint> ContourTracer::Trace(int startX, int startY, std::uint16_t label, bool outer)
{
    const double originX = static_cast<double>(region_.x) - 1.0;
    const double originY = static_cast<double>(region_.y) - 1.0;
    std::vector<ContourPoint> points;
    points.reserve(4096);
    points.push_back(ContourPoint{originX + startX, originY + startY});
    SetLabel(startX, startY, label);

    // An outline never visits a pixel more than a few times; the bound only guards the loop.
    const std::size_t maxMoves = 4 * labels_.size() + 16;
    int x = startX, y = startY;
    int first = outer ? 1 : 5;
    for (std::size_t moves = 0; moves < maxMoves; ++moves) {
        bool latest = false, beforeLatest = false;
        int moveDirection = -1;
        for (int k = 0; k < 9 && moveDirection < 0; ++k) {
            const int direction = (first + k) % 8;
            const bool found = Probe(x + kStepX[direction], y + kStepY[direction]);
            if ((direction & 1) != 0 && !found) {
                if (latest)
                    moveDirection = direction;
                else if (beforeLatest)
                    moveDirection = direction - 1;
            }
            beforeLatest = latest;
            latest = found;
        }
        if (moveDirection < 0)
            break;
        x += kStepX[moveDirection];
        y += kStepY[moveDirection];
        if (x == startX && y == startY)
            break;
        points.push_back(
            ContourPoint{originX + x + kNudgeX[moveDirection], originY + y + kNudgeY[moveDirection]});
        SetLabel(x, y, label);
        first = (moveDirection + 4) % 8;
    }
    return std::vector<ContourPoint>(points.begin(), points.end());
}

void ContourTracer::Fill(std::uint16_t label, int fromRow)
{
    for (int my = fromRow; my < mapHeight_; ++my) {
        bool inside = false, anyInside = false;
        for (int mx = 0; mx < mapWidth_; ++mx) {
            const std::uint16_t own = Label(mx, my);
            const bool foreground = Foreground(mx, my);
            if (inside) {
                if (!foreground && own == label)
                    inside = false;
                else if (own != kHoleLabel)
                    SetLabel(mx, my, kFilledLabel);
            } else if (foreground && own != label && Label(mx - 1, my) == label) {
                inside = anyInside = true;
                if (own != kHoleLabel)
                    SetLabel(mx, my, kFilledLabel);
            }
        }
        if (!anyInside)
            return;
    }
}

void ContourTracer::Run(std::list<REGION_CONTOUR>& contours)
{
    std::uint16_t area = 1; // the label of the area being searched for or traced
    std::size_t found = 0;
    bool holeSearch = false;
    bool holeTraced = false;
    int areaRow = 1;
    int row = 1;
    while (true) {
        bool restart = false;
        for (; row <= height_; ++row) {
            bool previousForeground = false, inside = false, run = false;
            restart = false;
            for (int mx = 0; mx < mapWidth_ && !restart; ++mx) {
                const bool foreground = Foreground(mx, row);
                if (!holeSearch) {
                    if (foreground && !previousForeground && Label(mx, row) == 0 && Label(mx - 1, row) < area) {
                        if (area >= kFilledLabel)
                            return; // the labels are used up
                        contours.resize(++found);
                        areaRow = row;
                        contours.back().outline = Trace(mx - 1, row, area, true);
                        holeSearch = true;
                        holeTraced = false;
                        restart = true;
                    }
                } else if (!inside) {
                    if (foreground && !previousForeground && Label(mx - 1, row) == area)
                        inside = run = true;
                } else if (!foreground && previousForeground) {
                    const std::uint16_t own = Label(mx, row);
                    if (own == area) {
                        inside = false;
                    } else if (own != kHoleLabel) {
                        contours.back().holes.push_back(Trace(mx, row, kHoleLabel, false));
                        holeTraced = true;
                        restart = true;
                    }
                }
                previousForeground = foreground;
            }
            if (restart) {
                --row; // the same row again
                continue;
            }
            if (holeSearch && !holeTraced && !run)
                break; // below the area: its hole search is over
        }
        if (!holeSearch)
            return;
        // The area and its holes are done: mark its inside, then look for the next area from
        // the row where this one was found.
        Fill(area, areaRow);
        ++area;
        holeSearch = false;
        row = areaRow;
    }
}

} // namespace

bool GetContours(const CSelectedRegion& region, std::list<REGION_CONTOUR>& contours)
{
    if (!region.IsValid())
        return false;
    try {
        ContourTracer tracer(region);
        tracer.Run(contours);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
