#pragma once
// A surface's pixels read as an alpha mask (the red channel) and kept as runs: per row, the
// stretches of pixels that show, each wholly opaque or wholly partly clear, in order; clear
// pixels belong to no run. A masked copy then copies opaque runs, blends the partial ones and
// skips the rest without looking at every mask pixel. Rows are coded on first use; a row coded
// just below one with the same runs shares that row's runs. For each rectangle of the mask
// that a copy uses, a plan says what to do row by row, so that a copy made again (a card drawn
// every frame) goes straight to the pixels. Owned by the surface it describes, which drops it
// whenever its pixels change (and its plans with it, alphas and all); one thread at a time,
// like the surface.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CAlphaRuns {
public:
    // One stretch of a row of the rectangle, in pixels from its left edge.
    struct Piece {
        int at, count;
        bool opaque;  // alpha 255 throughout; otherwise 1 to 254 throughout
    };
    // Rows of the rectangle, one after another, that have the same pieces.
    struct Band {
        int rows;
        std::size_t first, count;  // its pieces in Plan::pieces
    };
    struct Plan {
        std::vector<Band> bands;
        std::vector<Piece> pieces;
        // The alpha of every partly clear pixel, in the order a copy meets them: band by band,
        // row by row, piece by piece. A copy reads them here rather than from the mask, whose
        // rows would otherwise be brought in for a few corner pixels each.
        std::vector<std::uint8_t> alphas;
    };

    CAlphaRuns(int width, int height);

    // The plan for the rectangle of w by h pixels at (x, y), which must lie inside the mask;
    // rows points at the first pixel of row y, and pitch steps from one row to the next. It
    // stays valid until the next call.
    const Plan& PlanFor(const std::uint32_t* rows, int pitch, int x, int y, int w, int h);

private:
    struct Run {
        std::int32_t start, end;  // pixels [start, end) of the row
        bool opaque;
    };
    // Where a row's runs lie in runs_; two rows with the same range share their runs.
    struct Row {
        std::size_t first, last;
    };
    struct Rectangle {
        int x, y, w, h;
        bool operator==(const Rectangle& o) const {
            return x == o.x && y == o.y && w == o.w && h == o.h;
        }
    };
    struct RectangleHash {
        std::size_t operator()(const Rectangle& r) const;
    };
    static constexpr std::size_t kUncoded = SIZE_MAX;
    // Plans kept at most; past that they are all made anew as they are needed.
    static constexpr std::size_t kMostPlans = 512;

    Row RowAt(int y, const std::uint32_t* pixels);  // coded on first use
    void AddPieces(const Row& row, int x, int w, Plan& plan) const;
    // The alphas of rows [first, end) of the rectangle for the partly clear pieces of band.
    static void AddAlphas(const std::uint32_t* rows, int pitch, int x, int first, int end,
                          const Band& band, Plan& plan);

    int width_;
    std::vector<Run> runs_;
    std::vector<Row> rows_;  // first == kUncoded until coded
    std::unordered_map<Rectangle, Plan, RectangleHash> plans_;
};
