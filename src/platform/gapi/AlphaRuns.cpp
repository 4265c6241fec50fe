/*
 * Turns the alpha channel of a picture, the low 8 bits of each pixel, into plans for drawing
 * rectangles of it. PlanFor has RowAt code each row it needs into runs of visible pixels,
 * AddPieces clips those runs to the rectangle, and AddAlphas gathers the alphas of the pieces that
 * need blending. Coded rows and finished plans are kept and found again by position alone, so the
 * pixels must stay the same for the life of the object.
 */
#include "platform/gapi/AlphaRuns.h"

#include <algorithm>

CAlphaRuns::CAlphaRuns(int width, int height)
    : width_(width), rows_(static_cast<std::size_t>(height), Row{kUncoded, kUncoded}) {}

std::size_t CAlphaRuns::RectangleHash::operator()(const Rectangle& r) const {
    std::uint64_t h = static_cast<std::uint32_t>(r.x);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(r.y);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(r.w);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(r.h);
    // Folds the high bits into the low ones, which also matter where size_t has 32 bits and the
    // upper half is cut off.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Codes a row on first use, over the full width whatever rectangle asked for it; pixels points at
// its column 0. A Row holds indices into runs_, not pointers, so it survives the vector's growth.
CAlphaRuns::Row CAlphaRuns::RowAt(int y, const std::uint32_t* pixels) {
    const std::size_t at = static_cast<std::size_t>(y);
    if (rows_[at].first != kUncoded) return rows_[at];
    const std::size_t first = runs_.size();
    for (int x = 0; x < width_;) {
        const std::uint32_t alpha = pixels[x] & 0xFF;
        int end = x + 1;
        if (alpha == 0) {
            while (end < width_ && (pixels[end] & 0xFF) == 0)
                ++end;
        } else {
            const bool opaque = alpha == 255;
            // A run ends at a transparent pixel or where opaque meets partly transparent: alphas
            // 0, 255, 255, 128, 90 give the runs 1 to 3, opaque, and 3 to 5, not opaque.
            for (; end < width_; ++end) {
                const std::uint32_t next = pixels[end] & 0xFF;
                if (next == 0 || (next == 255) != opaque) break;
            }
            runs_.push_back({x, end, opaque});
        }
        x = end;
    }
    Row coded{first, runs_.size()};
    if (at > 0 && rows_[at - 1].first != kUncoded) {
        const Row above = rows_[at - 1];
        const auto same = [](const Run& a, const Run& b) {
            return a.start == b.start && a.end == b.end && a.opaque == b.opaque;
        };
        if (above.last - above.first == coded.last - coded.first &&
            std::equal(runs_.begin() + static_cast<std::ptrdiff_t>(above.first),
                       runs_.begin() + static_cast<std::ptrdiff_t>(above.last),
                       runs_.begin() + static_cast<std::ptrdiff_t>(coded.first), same)) {
            // A row like the one above drops its own runs and takes over that range, so PlanFor
            // can tell equal neighbours by their indices.
            runs_.resize(first);
            coded = above;
        }
    }
    rows_[at] = coded;
    return coded;
}

void CAlphaRuns::AddPieces(const Row& row, int x, int w, Plan& plan) const {
    const auto begin = runs_.begin() + static_cast<std::ptrdiff_t>(row.first);
    const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(row.last);
    const int stop = x + w;
    // Runs are in column order and do not overlap, so a binary search finds the first one reaching
    // past x. With x 12 and w 5, a run from 10 to 20 becomes a piece at 0 of 5 pixels.
    for (auto run = std::partition_point(begin, end, [x](const Run& r) { return r.end <= x; });
         run != end && run->start < stop; ++run) {
        const int from = std::max(run->start, x);
        plan.pieces.push_back({from - x, std::min(run->end, stop) - from, run->opaque});
    }
}

// Appends row by row, and piece by piece within a row. A reader must take the alphas in that same
// order, skipping opaque pieces, which store none.
void CAlphaRuns::AddAlphas(const std::uint32_t* rows, int pitch, int x, int first, int end,
                           const Band& band, Plan& plan) {
    const auto begin = plan.pieces.begin() + static_cast<std::ptrdiff_t>(band.first);
    const auto stop = begin + static_cast<std::ptrdiff_t>(band.count);
    if (std::all_of(begin, stop, [](const Piece& p) { return p.opaque; })) return;
    for (int r = first; r < end; ++r) {
        const std::uint32_t* row = rows + static_cast<std::ptrdiff_t>(r) * pitch + x;
        for (auto p = begin; p != stop; ++p)
            if (!p->opaque)
                for (int k = p->at; k < p->at + p->count; ++k)
                    plan.alphas.push_back(static_cast<std::uint8_t>(row[k] & 0xFF));
    }
}

// rows points at column 0 of row y, and y to y + h must lie within the height, as it indexes
// rows_. The returned reference holds only until a later call empties the full cache.
const CAlphaRuns::Plan& CAlphaRuns::PlanFor(const std::uint32_t* rows, int pitch, int x, int y,
                                            int w, int h) {
    const Rectangle key{x, y, w, h};
    const auto found = plans_.find(key);
    if (found != plans_.end()) return found->second;
    if (plans_.size() >= kMostPlans) plans_.clear();
    Plan& plan = plans_[key];
    const auto samePiece = [](const Piece& a, const Piece& b) {
        return a.at == b.at && a.count == b.count && a.opaque == b.opaque;
    };
    for (int r = 0; r < h;) {
        const auto rowPixels = [&](int k) { return rows + static_cast<std::ptrdiff_t>(k) * pitch; };
        const Row row = RowAt(y + r, rowPixels(r));
        int end = r + 1;
        for (; end < h; ++end) {
            const Row next = RowAt(y + end, rowPixels(end));
            if (next.first != row.first || next.last != row.last) break;
        }
        Band band{end - r, plan.pieces.size(), 0};
        AddPieces(row, x, w, plan);
        band.count = plan.pieces.size() - band.first;
        // Rows whose runs differ only outside the rectangle join the band above.
        if (!plan.bands.empty()) {
            Band& above = plan.bands.back();
            const auto pieces = plan.pieces.begin();
            if (above.count == band.count &&
                std::equal(pieces + static_cast<std::ptrdiff_t>(above.first),
                           pieces + static_cast<std::ptrdiff_t>(above.first + above.count),
                           pieces + static_cast<std::ptrdiff_t>(band.first), samePiece)) {
                // The band above is the last one, so its alphas end the list and those of the
                // added rows follow on without a gap.
                above.rows += band.rows;
                plan.pieces.resize(band.first);
                AddAlphas(rows, pitch, x, r, end, above, plan);
                r = end;
                continue;
            }
        }
        plan.bands.push_back(band);
        AddAlphas(rows, pitch, x, r, end, band, plan);
        r = end;
    }
    return plan;
}
