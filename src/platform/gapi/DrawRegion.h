#pragma once
// The part of a picture that changed: a few rectangles, merged as they come so that the list
// stays short. Rectangles that overlap or touch become one; past the limit all of them become
// their bounding box, which still covers every changed pixel.

#include <vector>

#include "platform/gapi/GapiTypes.h"

class CDrawRegion {
public:
    static constexpr int kMaxRects = 8;

    void Add(const Rect& rect);  // an empty or inverted rectangle adds nothing
    void Add(const CDrawRegion& other);
    void Clear() { rects_.clear(); }
    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }
    bool Covers(int x, int y) const;

    static bool Intersects(const Rect& a, const Rect& b);
    static Rect Union(const Rect& a, const Rect& b);
    static bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

private:
    std::vector<Rect> rects_;
};
