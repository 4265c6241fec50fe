#pragma once
// A 32-bit picture in memory and the drawing calls onto it: copies with colour key and opacity,
// alpha-masked copies, fills, frames and text. Every call clips to both surfaces, whatever
// rectangle it is handed: nothing is written outside this surface or read outside a source, and
// an empty or inverted rectangle draws nothing. Pixels hold colours as COLORREF (red lowest).
// A surface is used by one thread at a time, even to read from it (a picture read as a mask
// keeps what it learnt about its pixels); the display's back buffer by the drawing thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gapi/DrawRegion.h"
#include "platform/gapi/GapiTypes.h"

class CAlphaRuns;
class CGapiBitmapFont;
class CResourceModule;

// One drawing call as a recording sees it: a key that differs whenever the pixels the call
// writes would differ, and the rectangle it would write.
struct DrawOp {
    std::uint64_t key;
    Rect touched;
};

class CGapiSurface {
public:
    CGapiSurface();
    virtual ~CGapiSurface();
    CGapiSurface(const CGapiSurface&) = delete;
    CGapiSurface& operator=(const CGapiSurface&) = delete;

    HRESULT CreateSurface(std::uint32_t flags, int width, int height);  // blank, black
    HRESULT CreateSurface(const void* pictureBytes, std::size_t size);  // GIF (or PNG) decoded
    // The picture resource of that id and type ("GIF") of the program's resources.
    HRESULT CreateSurface(const CResourceModule* instance, int id, const char16_t* type);
    // Makes this surface a view of pixels owned elsewhere (the display's back buffer).
    void Attach(std::uint32_t* pixels, int width, int height);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    COLORREF GetPixel(int x, int y) const;  // 0 outside the surface
    HRESULT SetColorKey(COLORREF key);
    COLORREF GetColorKey() const { return colorKey_; }

    HRESULT BltFast(int x, int y, const CGapiSurface* source, const Rect* sourceRect,
                    std::uint32_t flags, const GDBLTFASTFX* fx);
    // The alpha of each pixel is the red channel of the matching pixel of alphaRect.
    HRESULT AlphaBltFast(int x, int y, const CGapiSurface* source, const Rect* sourceRect,
                         const CGapiSurface* alphaSource, const Rect* alphaRect,
                         std::uint32_t flags, const void* fx);
    HRESULT FillRect(const Rect* rect, COLORREF color, std::uint32_t flags, const GDFILLRECTFX* fx);
    HRESULT DrawRect(const Rect* rect, COLORREF color, std::uint32_t flags, const GDFILLRECTFX* fx);
    // With a bitmap font, or with the built-in 5 by 7 font in one colour. kTextMeasure only
    // reports the width; width, when given, receives the advance of the whole text.
    HRESULT DrawTextW(int x, int y, const char16_t* text, const CGapiBitmapFont* font,
                      std::uint32_t flags, int* width);
    HRESULT DrawTextW(int x, int y, const char16_t* text, COLORREF color, std::uint32_t flags,
                      int* width);

    // While a recording is set, the drawing calls onto this surface write nothing: each one
    // that would write a pixel appends what it would do. Measuring text works as always.
    void StartRecording(std::vector<DrawOp>* ops) { recording_ = ops; }
    void StopRecording() { recording_ = nullptr; }
    // Drawing writes only inside this rectangle (within the surface); null: the whole surface.
    void SetClip(const Rect* clip);
    // A number that changes whenever the pixels may have changed, drawn or written by hand, and
    // that no other picture has had (one counter serves all surfaces).
    std::uint64_t Version() const;
    // Every pixel drawn from now on is added to the region, until it is set to null (the
    // display's back buffer tells so what a flip has to hand over).
    void TrackChanges(CDrawRegion* region) { changes_ = region; }

    // Writes the surface as a PNG file; on failure reason, when given, says why.
    HRESULT SavePng(const char* path, std::string* reason = nullptr) const;

    // For writing pixels by hand. The surface cannot tell when they change, so from then on
    // until it is created anew it serves as a mask the slower way, reading every mask pixel.
    // Each call counts as a change of the whole surface: call it again for each change.
    std::uint32_t* Pixels();
    const std::uint32_t* Pixels() const { return pixels_; }
    int Pitch() const { return width_; }  // in pixels

protected:
    const std::uint32_t* Row(int y) const {
        return pixels_ + static_cast<std::ptrdiff_t>(y) * width_;
    }
    std::uint32_t* Row(int y);  // for writing: the surface's pixels are about to change

private:
    void DrawBuiltinGlyph(int x, int y, char16_t c, COLORREF color);
    // For a drawing call that writes rect: true when it is to draw, false when it was only
    // recorded.
    bool Drawing(std::uint64_t key, const Rect& rect);
    void ResetTracking();
    // This surface's pixels as a mask coded in runs, made on first use; null when its pixels
    // may change behind its back.
    CAlphaRuns* AlphaRuns() const;

    std::vector<std::uint32_t> owned_;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    COLORREF colorKey_ = 0;
    bool writtenOutside_ = false;  // pixels owned elsewhere or handed out by Pixels()
    mutable std::unique_ptr<CAlphaRuns> alphaRuns_;  // dropped whenever the pixels change
    Rect clip_;
    std::vector<DrawOp>* recording_ = nullptr;
    CDrawRegion* changes_ = nullptr;
    mutable bool changed_ = true;  // since version_ was given out
    mutable std::uint64_t version_ = 0;
};
