/*
 * Collects changed rectangles and merges them as they arrive. Add keeps the rule that no two
 * stored rectangles overlap or touch, and replaces them all with one bounding box once there are
 * more than kMaxRects.
 */
#include "platform/gapi/DrawRegion.h"

#include <algorithm>

namespace {

// Counts shared edges and corners, unlike Intersects: [0, 10) and [10, 20) touch but do not
// intersect.
bool Touches(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

bool CDrawRegion::Intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect CDrawRegion::Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void CDrawRegion::Add(const Rect& rect) {
    if (IsEmpty(rect)) return;
    Rect grown = rect;
    // A merged rectangle may now touch others that it did not before.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (!Touches(rects_[i], grown)) continue;
            grown = Union(grown, rects_[i]);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
            merged = true;
            // Erasing shifts the indices and grown is now larger, so the search starts again from
            // the first rectangle.
            break;
        }
    }
    rects_.push_back(grown);
    if (rects_.size() <= kMaxRects) return;
    Rect all = rects_.front();
    for (const Rect& r : rects_)
        all = Union(all, r);
    rects_.assign(1, all);
}

// Here other must be a different region, since Add changes this list during the loop.
void CDrawRegion::Add(const CDrawRegion& other) {
    for (const Rect& r : other.rects_)
        Add(r);
}

bool CDrawRegion::Covers(int x, int y) const {
    for (const Rect& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}
