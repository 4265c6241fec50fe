#include "platform/gapi/GapiSurface.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gapi/AlphaRuns.h"
#include "platform/gapi/BlitLoops.h"
#include "platform/gapi/BuiltinFont.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/resources/ResourceModule.h"

namespace {

constexpr std::uint32_t kColorMask = 0x00FFFFFF;

Rect WholeOf(const CGapiSurface& s) {
    return {0, 0, s.GetWidth(), s.GetHeight()};
}

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

// An SDL stream that appends what is written to a byte vector.
size_t AppendBytes(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    return count;
}

Sint64 NoSeek(SDL_RWops*, Sint64, int) {
    return -1;
}

int FreeStream(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = NoSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = AppendBytes;
    rw->close = FreeStream;
    rw->hidden.unknown.data1 = &bytes;
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !bytes.empty();
}

}  // namespace

CGapiSurface::CGapiSurface() = default;
CGapiSurface::~CGapiSurface() = default;

HRESULT CGapiSurface::CreateSurface(std::uint32_t /*flags*/, int width, int height) {
    if (width <= 0 || height <= 0) return E_FAIL;
    owned_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    pixels_ = owned_.data();
    width_ = width;
    height_ = height;
    colorKey_ = 0;
    writtenOutside_ = false;
    alphaRuns_.reset();
    return S_OK;
}

HRESULT CGapiSurface::CreateSurface(const void* pictureBytes, std::size_t size) {
    if (!pictureBytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return E_FAIL;
    SDL_RWops* rw = SDL_RWFromConstMem(pictureBytes, static_cast<int>(size));
    if (!rw) return E_FAIL;
    SdlSurfacePtr decoded(IMG_Load_RW(rw, 1));
    if (!decoded) return E_FAIL;
    SdlSurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_XBGR8888, 0));
    if (!converted || CreateSurface(1, converted->w, converted->h) != S_OK) return E_FAIL;

    SDL_LockSurface(converted.get());
    const auto* bytes = static_cast<const std::uint8_t*>(converted->pixels);
    for (int y = 0; y < height_; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(bytes + y * converted->pitch);
        std::uint32_t* dst = Row(y);
        for (int x = 0; x < width_; ++x)
            dst[x] = src[x] & kColorMask;
    }
    SDL_UnlockSurface(converted.get());
    return S_OK;
}

HRESULT CGapiSurface::CreateSurface(const CResourceModule* instance, int id, const char16_t* type) {
    if (!instance || !type) return E_FAIL;
    std::string name;
    for (const char16_t* p = type; *p; ++p)
        name += static_cast<char>(*p);
    const CResourceModule::Bytes bytes = instance->Find(name, id);
    return bytes ? CreateSurface(bytes.data, bytes.size) : E_FAIL;
}

void CGapiSurface::Attach(std::uint32_t* pixels, int width, int height) {
    owned_.clear();
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    writtenOutside_ = true;
    alphaRuns_.reset();
}

std::uint32_t* CGapiSurface::Pixels() {
    writtenOutside_ = true;
    alphaRuns_.reset();
    return pixels_;
}

std::uint32_t* CGapiSurface::Row(int y) {
    alphaRuns_.reset();
    return pixels_ + static_cast<std::ptrdiff_t>(y) * width_;
}

CAlphaRuns* CGapiSurface::AlphaRuns() const {
    if (writtenOutside_ || !pixels_) return nullptr;
    if (!alphaRuns_) alphaRuns_ = std::make_unique<CAlphaRuns>(width_, height_);
    return alphaRuns_.get();
}

COLORREF CGapiSurface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Row(y)[x];
}

HRESULT CGapiSurface::SetColorKey(COLORREF key) {
    colorKey_ = key & kColorMask;
    return S_OK;
}

HRESULT CGapiSurface::BltFast(int x, int y, const CGapiSurface* source, const Rect* sourceRect,
                              std::uint32_t flags, const GDBLTFASTFX* fx) {
    if (!source || !source->pixels_ || !pixels_) return E_FAIL;
    blit::Span s;
    if (!blit::Clip(x, y, sourceRect ? *sourceRect : WholeOf(*source), WholeOf(*source), width_,
                    height_, s))
        return S_OK;

    // A copy within one surface reads from a snapshot, so overlapping rows stay intact.
    std::vector<std::uint32_t> snapshot;
    const std::uint32_t* src = source->Row(s.sy) + s.sx;
    int srcPitch = source->width_;
    if (source == this) {
        snapshot.resize(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
        blit::CopyRows(snapshot.data(), s.w, src, srcPitch, s.w, s.h);
        src = snapshot.data();
        srcPitch = s.w;
    }

    std::uint32_t* dst = Row(s.dy) + s.dx;
    const bool keyed = (flags & kBltKeySrc) != 0;
    const std::uint32_t alpha =
        (flags & kBltOpacity) && fx ? std::min<std::uint32_t>(fx->opacity, 255) : 255;
    if (alpha == 0) return S_OK;
    if (alpha < 255) {
        blit::BlendRows(dst, width_, src, srcPitch, s.w, s.h, alpha, keyed, source->colorKey_);
    } else if (keyed) {
        blit::CopyRowsKeyed(dst, width_, src, srcPitch, s.w, s.h, source->colorKey_);
    } else {
        blit::CopyRows(dst, width_, src, srcPitch, s.w, s.h);
    }
    return S_OK;
}

HRESULT CGapiSurface::AlphaBltFast(int x, int y, const CGapiSurface* source, const Rect* sourceRect,
                                   const CGapiSurface* alphaSource, const Rect* alphaRect,
                                   std::uint32_t /*flags*/, const void* /*fx*/) {
    if (!source || !alphaSource || !source->pixels_ || !alphaSource->pixels_ || !pixels_)
        return E_FAIL;
    Rect from = sourceRect ? *sourceRect : WholeOf(*source);
    Rect mask = alphaRect ? *alphaRect : WholeOf(*alphaSource);
    // The mask moves with the source: clip the source to where both pictures exist.
    const std::int64_t ox = std::int64_t{mask.left} - from.left;
    const std::int64_t oy = std::int64_t{mask.top} - from.top;
    from.right = static_cast<int>(
        std::min<std::int64_t>(from.right, from.left + (std::int64_t{mask.right} - mask.left)));
    from.bottom = static_cast<int>(
        std::min<std::int64_t>(from.bottom, from.top + (std::int64_t{mask.bottom} - mask.top)));
    Rect limit = WholeOf(*source);
    limit.left = static_cast<int>(std::max<std::int64_t>(limit.left, -ox));
    limit.top = static_cast<int>(std::max<std::int64_t>(limit.top, -oy));
    limit.right = static_cast<int>(std::min<std::int64_t>(limit.right, alphaSource->width_ - ox));
    limit.bottom =
        static_cast<int>(std::min<std::int64_t>(limit.bottom, alphaSource->height_ - oy));

    blit::Span s;
    if (!blit::Clip(x, y, from, limit, width_, height_, s)) return S_OK;
    const int maskX = static_cast<int>(s.sx + ox), maskY = static_cast<int>(s.sy + oy);
    const std::uint32_t* maskRow = alphaSource->Row(maskY);
    std::uint32_t* dst = Row(s.dy) + s.dx;
    const std::uint32_t* src = source->Row(s.sy) + s.sx;
    // Runs stand only for a mask that this very copy does not change, read from a source
    // that it does not overwrite.
    CAlphaRuns* runs = source != this && alphaSource != this ? alphaSource->AlphaRuns() : nullptr;
    if (runs) {
        const CAlphaRuns::Plan& plan =
            runs->PlanFor(maskRow, alphaSource->width_, maskX, maskY, s.w, s.h);
        blit::MaskPlanRows(dst, width_, src, source->width_, maskRow + maskX, alphaSource->width_,
                           plan);
    } else {
        blit::MaskRows(dst, width_, src, source->width_, maskRow + maskX, alphaSource->width_, s.w,
                       s.h);
    }
    return S_OK;
}

HRESULT CGapiSurface::FillRect(const Rect* rect, COLORREF color, std::uint32_t flags,
                               const GDFILLRECTFX* fx) {
    if (!pixels_) return E_FAIL;
    Rect r;
    if (!blit::ClipRect(rect ? *rect : WholeOf(*this), width_, height_, r)) return S_OK;
    const std::uint32_t alpha =
        (flags & kFillOpacity) && fx ? std::min<std::uint32_t>(fx->opacity, 255) : 255;
    std::uint32_t* dst = Row(r.top) + r.left;
    if (alpha == 255) {
        blit::FillRows(dst, width_, r.right - r.left, r.bottom - r.top, color & kColorMask);
    } else if (alpha > 0) {
        blit::BlendFillRows(dst, width_, r.right - r.left, r.bottom - r.top, color & kColorMask,
                            alpha);
    }
    return S_OK;
}

HRESULT CGapiSurface::DrawRect(const Rect* rect, COLORREF color, std::uint32_t flags,
                               const GDFILLRECTFX* fx) {
    if (!pixels_) return E_FAIL;
    const Rect r = rect ? *rect : WholeOf(*this);
    if (r.right <= r.left || r.bottom <= r.top) return S_OK;
    // Top and bottom rows span the width; the sides fill in between, so no pixel is hit twice.
    const Rect edges[] = {
        {r.left, r.top, r.right, r.top + 1},
        {r.left, r.bottom - 1, r.right, r.bottom},
        {r.left, r.top + 1, r.left + 1, r.bottom - 1},
        {r.right - 1, r.top + 1, r.right, r.bottom - 1},
    };
    const int count = (r.bottom - r.top == 1) ? 1 : (r.right - r.left == 1 ? 3 : 4);
    for (int i = 0; i < count; ++i)
        FillRect(&edges[i], color, flags, fx);
    return S_OK;
}

HRESULT CGapiSurface::DrawTextW(int x, int y, const char16_t* text, const CGapiBitmapFont* font,
                                std::uint32_t flags, int* width) {
    if (!text || !font) {
        if (width) *width = 0;
        return E_FAIL;
    }
    const bool draw = (flags & kTextDraw) != 0 && pixels_;
    int advance = 0;
    for (const char16_t* p = text; *p; ++p) {
        Rect glyph;
        if (font->GlyphRect(*p, glyph)) {
            if (draw) {
                blit::Span s;
                if (blit::Clip(x + advance, y, glyph, WholeOf(*font), width_, height_, s))
                    blit::CopyRowsKeyed(Row(s.dy) + s.dx, width_, font->Row(s.sy) + s.sx,
                                        font->GetWidth(), s.w, s.h, font->GetColorKey());
            }
            advance += glyph.right - glyph.left;
        } else {
            advance += font->SpaceWidth();
        }
    }
    if (width) *width = advance;
    return S_OK;
}

HRESULT CGapiSurface::DrawTextW(int x, int y, const char16_t* text, COLORREF color,
                                std::uint32_t flags, int* width) {
    if (!text) {
        if (width) *width = 0;
        return E_FAIL;
    }
    const bool draw = (flags & kTextDraw) != 0 && pixels_;
    int advance = 0;
    for (const char16_t* p = text; *p; ++p, advance += kBuiltinAdvance)
        if (draw) DrawBuiltinGlyph(x + advance, y, *p, color & kColorMask);
    if (width) *width = advance;
    return S_OK;
}

void CGapiSurface::DrawBuiltinGlyph(int x, int y, char16_t c, COLORREF color) {
    const std::uint8_t* rows = BuiltinGlyphRows(c);
    for (int gy = 0; gy < kBuiltinHeight; ++gy) {
        const int py = y + gy;
        if (py < 0 || py >= height_) continue;
        for (int gx = 0; gx < kBuiltinWidth; ++gx) {
            const int px = x + gx;
            if (px >= 0 && px < width_ && (rows[gy] & (0x10 >> gx))) Row(py)[px] = color;
        }
    }
}

HRESULT CGapiSurface::SavePng(const char* path, std::string* reason) const {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return E_FAIL;
    };
    if (!pixels_ || !path) return fail("no picture");
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels_), width_, height_, 32,
        width_ * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_XBGR8888));
    std::vector<unsigned char> bytes;
    if (!out || !EncodePng(out.get(), bytes)) return fail("the picture could not be encoded");
    // Written and closed by hand, so that a full disk or a failed close is an error too.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return fail(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return fail(std::strerror(written ? errno : writeError));
    return S_OK;
}
