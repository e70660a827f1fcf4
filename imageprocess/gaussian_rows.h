// A Gaussian blur made a band of rows at a time, bit for bit the rows OFGBImage gives, for
// blurs whose whole result would not fit beside the other work: between bands it keeps only the
// recursion's state at each band's edge, three doubles a sample.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/image_data_info.h"
#include "imageprocess/recursive_gaussian.h"

namespace ImageProcess {

// The blur of the rectangle `area` of `source` at `radius`, as OFGBImage would write it into
// an image of the area's size, in bands of `bandRows` rows from the area's top. Along each
// column the recursion runs forwards over every row the blur reads and then backwards, so a
// band needs the forward state above it and the backward state below it: Start runs the
// forward recursion once over every row and keeps its state at each band's top; the first
// time a band is asked for, the backward recursion comes up to it from below and keeps its
// state at each band's bottom on the way. So the bands cost least asked for from the last
// one up, and any band may come again after that.
class CGaussianRows {
public:
    CGaussianRows() = default;
    CGaussianRows(const CGaussianRows&) = delete;
    CGaussianRows& operator=(const CGaussianRows&) = delete;

    // False for a source of other than 16-bit samples of 1, 3 or 4 channels, an area not inside
    // it, a radius OFGBImage refuses, fewer than 4 rows a band, or when memory runs out. Blurs
    // that make their bands one after another may share `rowScratch`, the rows filtered along
    // their length, which they then keep in it only while a band is made; without it each
    // keeps its own.
    bool Start(const CImageDataInfo& source, const IntRect& area, float radius, std::int32_t bandRows,
               CImageDataInfo* rowScratch = nullptr);

    // Writes source rows [first, first + count) into the first rows of `rows`, an image of the
    // source's width and channels with 16-bit samples: a source kept in another form.
    using RowSource = std::function<bool(std::int32_t first, std::int32_t count, CImageDataInfo& rows)>;
    // The same for a source of width × height pixels of `channels` channels whose rows come
    // from `rows`; blurs that make their bands one after another may share `sourceScratch`,
    // where the rows are written.
    bool Start(RowSource rows, std::int32_t width, std::int32_t height, std::int32_t channels, const IntRect& area,
               float radius, std::int32_t bandRows, CImageDataInfo* rowScratch = nullptr,
               CImageDataInfo* sourceScratch = nullptr);

    std::int32_t Bands() const { return bands; }
    std::int32_t BandRows() const { return bandRows; }

    // Writes band `band`'s rows (area rows band * BandRows() on, at most BandRows() of them)
    // into the first rows of `rows`, an image of the source's format at least the area's width
    // and the band's rows. False when memory runs out or the image does not fit.
    bool Band(std::int32_t band, CImageDataInfo& rows);

private:
    struct SPAN {
        std::int32_t first, end;       // positions along a column
        const double* leading;         // the forward state before `first`
        const double* trailing;        // the backward state from `end` on; null: start from the forward values
        double* leadingOut = nullptr;  // receives the forward state at `end`
        double* trailingOut = nullptr; // receives the backward state from `first` on
        CImageDataInfo* rows = nullptr; // receives the outputs of the span's positions
    };
    bool Run(const SPAN& span);
    bool Begin(std::int32_t width, std::int32_t height, std::int32_t channels, const IntRect& area, float radius,
               std::int32_t bandRows, CImageDataInfo* rowScratch);
    bool Prepare(std::int32_t width, std::int32_t height, std::int32_t channels, const IntRect& area, float radius,
                 std::int32_t bandRows, CImageDataInfo* rowScratch);
    bool MakeBand(std::int32_t band, CImageDataInfo& rows);
    // Filters `count` source rows from `first` on into the first columns of `transposed`.
    bool FilterSourceRows(CImageDataInfo& transposed, std::int32_t first, std::int32_t count);
    // Filters the source rows of positions [first, end) along their length into `filtered`.
    bool FilterRows(std::int32_t first, std::int32_t end);
    bool NewFiltered();
    const std::uint16_t* Filtered(std::int32_t position, std::int32_t column) const;
    std::int32_t SegmentFirst(std::int32_t segment) const { return o0 + segment * bandRows; }
    std::int32_t SegmentEnd(std::int32_t segment) const
    {
        return segment + 1 == segments ? e : o0 + (segment + 1) * bandRows;
    }

    const CImageDataInfo* source = nullptr; // or:
    RowSource rowSource;
    CImageDataInfo ownSourceRows;
    CImageDataInfo* sourceRows = &ownSourceRows;
    std::int32_t sourceWidth = 0;
    IntRect area;
    float radius = 0.0f;
    GaussianCoefficients c;
    std::int32_t channels = 0, samples = 0;
    std::int32_t bandTop = 0, lines = 0; // the source rows read, positions 0 .. lines - 1
    std::int32_t o0 = 0, e = 0;          // the first output position and the end of the runs
    std::int32_t bandRows = 0, bands = 0, segments = 0;
    std::int32_t lowestDone = 0;         // the lowest segment the backward run has reached
    std::vector<std::vector<double>> forward;  // per segment: w(first - 3), w(first - 2), w(first - 1)
    std::vector<std::vector<double>> backward; // per band from 1 on: y(first), y(first + 1), y(first + 2)
    CImageDataInfo ownFiltered, lastFiltered; // rows filtered along their length, transposed
    CImageDataInfo* filtered = &ownFiltered;
    std::int32_t filteredFirst = 0, filteredEnd = 0;
};

} // namespace ImageProcess
