/*
 * Holds a picture as packed rows of 32-bit pixels and draws into it: plain, blended and masked
 * copies, fills, outlines and text. The pixels are owned after CreateSurface and borrowed after
 * Attach. A drawing call first clips to clip_, then gives Drawing a key and the rectangle it will
 * touch; Drawing either records the call and stops it, or notes the change and lets it write.
 * Writes go through Row or Pixels, which drop the cached alpha runs and make the next Version call
 * give a new number, so code that writes in another way would leave both stale.
 */
#include "platform/gapi/GapiSurface.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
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
#include "platform/gapi/GifPicture.h"
#include "platform/gapi/ImageLibrary.h"
#include "platform/resources/ResourceModule.h"

namespace {

// Cuts the top byte from colours, keys and decoded pixels alike, so that a key and a pixel of the
// same colour compare equal.
constexpr std::uint32_t kColorMask = 0x00FFFFFF;

Rect WholeOf(const CGapiSurface& s) {
    return {0, 0, s.GetWidth(), s.GetHeight()};
}

// One counter serves all surfaces, so a number is not handed out twice, even when a new surface
// takes the address of a destroyed one.
std::atomic<std::uint64_t> gNextVersion{1};

// Clips a copy at (x, y) to the clip rectangle of the destination.
bool ClipTo(const Rect& clip, int x, int y, const Rect& sourceRect, const Rect& sourceLimit,
            blit::Span& s) {
    // The position is made relative to the clip rectangle's corner and shifted back afterwards.
    // With clip.left 10 and x 15 the clipping sees 5, and an uncut span ends up at 15 again.
    if (!blit::Clip(x - clip.left, y - clip.top, sourceRect, sourceLimit, clip.right - clip.left,
                    clip.bottom - clip.top, s))
        return false;
    s.dx += clip.left;
    s.dy += clip.top;
    return true;
}

Rect SpanRect(const blit::Span& s) {
    return {s.dx, s.dy, s.dx + s.w, s.dy + s.h};
}

// The key of a drawing call: every value that decides what it writes, mixed.
class CDrawKey {
public:
    explicit CDrawKey(std::uint64_t kind) { Add(kind); }
    CDrawKey& Add(std::uint64_t v) {
        // The multiplication carries changes only towards the high bits; the shift below brings
        // them back down. The order of the values counts, so swapping two of them gives another
        // key.
        h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
        return *this;
    }
    CDrawKey& Add(const void* p) {
        return Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
    CDrawKey& Add(const Rect& r) {
        return Add(static_cast<std::uint32_t>(r.left))
            .Add(static_cast<std::uint32_t>(r.top))
            .Add(static_cast<std::uint32_t>(r.right))
            .Add(static_cast<std::uint32_t>(r.bottom));
    }
    CDrawKey& Add(const char16_t* text) {
        for (const char16_t* p = text; *p; ++p)
            Add(static_cast<std::uint64_t>(*p));
        // An end mark outside the range of char16_t, so that the end of the text cannot be taken
        // for one more character.
        return Add(std::uint64_t{0x10000});
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// The kind goes into the key first, so that two sorts of call with the same values still differ.
enum DrawKind : std::uint64_t {
    kDrawBlt = 1,
    kDrawMasked,
    kDrawFill,
    kDrawFontText,
    kDrawPlainText
};

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

// An SDL stream that appends what is written to a byte vector.
size_t AppendBytes(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    // EncodePng put the address of its vector here. The vector must outlive the stream, and the
    // return value counts items, not bytes, as SDL expects.
    auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    return count;
}

Sint64 NoSeek(SDL_RWops*, Sint64, int) {
    // Tells SDL that the stream cannot seek: bytes can only be appended.
    return -1;
}

int FreeStream(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& bytes) {
    const CImageLibrary* images = CImageLibrary::Get();
    if (!images) return false;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = NoSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = AppendBytes;
    rw->close = FreeStream;
    rw->hidden.unknown.data1 = &bytes;
    // The 1 asks for the stream to be closed, which runs FreeStream, so rw must not be used or
    // freed after this. An empty result counts as a failure too.
    return images->savePngRw(surface, rw, 1) == 0 && !bytes.empty();
}

}  // namespace

// Constructor and destructor are defined here, where CAlphaRuns is a complete type, as the
// unique_ptr holding it requires.
CGapiSurface::CGapiSurface() = default;
CGapiSurface::~CGapiSurface() = default;

HRESULT CGapiSurface::CreateSurface(std::uint32_t /*flags*/, int width, int height) {
    if (width <= 0 || height <= 0) return E_FAIL;
    // The factors are widened first so that the product is not computed in int. The new picture
    // starts black, and pointers into the old pixels become invalid.
    owned_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    pixels_ = owned_.data();
    width_ = width;
    height_ = height;
    colorKey_ = 0;
    writtenOutside_ = false;
    alphaRuns_.reset();
    // Has to follow the new width and height, from which it takes the clip rectangle.
    ResetTracking();
    return S_OK;
}

// Each E_FAIL here is returned before the surface is changed, so an earlier picture stays as it
// was. The size limit comes from SDL, which takes the length as an int.
HRESULT CGapiSurface::CreateSurface(const void* pictureBytes, std::size_t size) {
    if (!pictureBytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return E_FAIL;
    if (CGifPicture::IsGif(pictureBytes, size)) {
        CGifPicture picture;
        std::string reason;
        if (!picture.Read(pictureBytes, size, reason) ||
            CreateSurface(1, picture.Width(), picture.Height()) != S_OK)
            return E_FAIL;
        // Relies on the picture holding no more than width times height pixels, the size owned_
        // was just given.
        std::copy(picture.Pixels().begin(), picture.Pixels().end(), owned_.begin());
        return S_OK;
    }
    const CImageLibrary* images = CImageLibrary::Get();
    SDL_RWops* rw = images ? SDL_RWFromConstMem(pictureBytes, static_cast<int>(size)) : nullptr;
    if (!rw) return E_FAIL;
    // The 1 leaves closing the stream to the loader, so it is not freed here even when decoding
    // fails.
    SdlSurfacePtr decoded(images->loadRw(rw, 1));
    if (!decoded) return E_FAIL;
    // This format has red in the lowest byte, the same order as a COLORREF, so pixels can be
    // compared with colours directly.
    SdlSurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_XBGR8888, 0));
    if (!converted || CreateSurface(1, converted->w, converted->h) != S_OK) return E_FAIL;

    SDL_LockSurface(converted.get());
    const auto* bytes = static_cast<const std::uint8_t*>(converted->pixels);
    for (int y = 0; y < height_; ++y) {
        // The pitch is in bytes and may include padding, so the row is found from a byte pointer,
        // while our own rows are packed.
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
    // The type name is looked up as a char string: only the low byte of each character takes part.
    for (const char16_t* p = type; *p; ++p)
        name += static_cast<char>(*p);
    const CResourceModule::Bytes bytes = instance->Find(name, id);
    return bytes ? CreateSurface(bytes.data, bytes.size) : E_FAIL;
}

// Borrows the pixels: the caller keeps them alive, with rows exactly width apart. Their owner can
// write to them unseen, hence writtenOutside_, which turns the alpha runs off. Unlike
// CreateSurface, this leaves the colour key as it was.
void CGapiSurface::Attach(std::uint32_t* pixels, int width, int height) {
    owned_.clear();
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    writtenOutside_ = true;
    alphaRuns_.reset();
    ResetTracking();
}

// Forgets the recorder and the change region as well as the clip, so tracking has to be set up
// after Attach or CreateSurface, as CGapiDisplay::GetBackBuffer does.
void CGapiSurface::ResetTracking() {
    clip_ = WholeOf(*this);
    recording_ = nullptr;
    changes_ = nullptr;
    changed_ = true;
}

void CGapiSurface::SetClip(const Rect* clip) {
    const Rect whole = WholeOf(*this);
    if (!clip) {
        clip_ = whole;
        return;
    }
    clip_ = {std::max(clip->left, 0), std::max(clip->top, 0), std::min(clip->right, width_),
             std::min(clip->bottom, height_)};
    // A clip beside the surface comes out inverted: 120 to 150 on a width of 100 gives 120 to 100.
    // It is stored as a plain empty rectangle, so that widths computed from it are never negative.
    if (CDrawRegion::IsEmpty(clip_)) clip_ = {0, 0, 0, 0};
}

// A new number is taken only if something was written since the last call, so a hundred writes
// between two calls use up one number and an unchanged picture keeps its own.
std::uint64_t CGapiSurface::Version() const {
    if (changed_) {
        version_ = gNextVersion.fetch_add(1, std::memory_order_relaxed);
        changed_ = false;
    }
    return version_;
}

// Callers must have clipped rect already, must ask before they write, and must not write when the
// answer is false. They then return S_OK, so a recorded call looks like a drawn one. The key has
// to contain all that decides the pixels, or two different drawings would look the same in the
// recording.
bool CGapiSurface::Drawing(std::uint64_t key, const Rect& rect) {
    if (recording_) {
        recording_->push_back({key, rect});
        return false;
    }
    if (changes_) changes_->Add(rect);
    return true;
}

// The pointer lets the caller write at any later time, so alpha runs stay off until CreateSurface
// makes new pixels, and the whole picture is reported as changed now.
std::uint32_t* CGapiSurface::Pixels() {
    writtenOutside_ = true;
    alphaRuns_.reset();
    changed_ = true;
    if (changes_) changes_->Add(WholeOf(*this));
    return pixels_;
}

// Does not check y and does not report to changes_; the drawing methods have done that through
// Drawing. Reading should go through a const surface, which selects the other overload.
std::uint32_t* CGapiSurface::Row(int y) {
    alphaRuns_.reset();
    changed_ = true;
    return pixels_ + static_cast<std::ptrdiff_t>(y) * width_;
}

// Made at the first request and kept until the next write. Null means that the mask could change
// unnoticed and has to be read pixel by pixel.
CAlphaRuns* CGapiSurface::AlphaRuns() const {
    if (writtenOutside_ || !pixels_) return nullptr;
    if (!alphaRuns_) alphaRuns_ = std::make_unique<CAlphaRuns>(width_, height_);
    return alphaRuns_.get();
}

// A point outside gives 0, which cannot be told from a black pixel.
COLORREF CGapiSurface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Row(y)[x];
}

// Does not count as a change of the picture, so the version stays the same; drawing calls that use
// a colour key therefore add it to their own key.
HRESULT CGapiSurface::SetColorKey(COLORREF key) {
    colorKey_ = key & kColorMask;
    return S_OK;
}

HRESULT CGapiSurface::BltFast(int x, int y, const CGapiSurface* source, const Rect* sourceRect,
                              std::uint32_t flags, const GDBLTFASTFX* fx) {
    if (!source || !source->pixels_ || !pixels_) return E_FAIL;
    blit::Span s;
    // A copy that is clipped away entirely is a success and is not recorded.
    if (!ClipTo(clip_, x, y, sourceRect ? *sourceRect : WholeOf(*source), WholeOf(*source), s))
        return S_OK;
    const bool keyed = (flags & kBltKeySrc) != 0;
    // Opacity counts only when both the flag and fx are given; otherwise the copy is opaque.
    // Values above 255 are capped.
    const std::uint32_t alpha =
        (flags & kBltOpacity) && fx ? std::min<std::uint32_t>(fx->opacity, 255) : 255;
    if (alpha == 0) return S_OK;
    // Bit 32 marks a keyed copy, so that a colour key of 0, black, differs from no colour key at
    // all.
    if (!Drawing(CDrawKey(kDrawBlt)
                     .Add(SpanRect(s))
                     .Add(static_cast<std::uint64_t>(s.sx) << 32 | static_cast<std::uint32_t>(s.sy))
                     .Add(source)
                     .Add(source->Version())
                     .Add(alpha)
                     .Add(keyed ? std::uint64_t{source->colorKey_} | (std::uint64_t{1} << 32) : 0)
                     .Value(),
                 SpanRect(s)))
        return S_OK;

    // A copy within one surface reads from a snapshot, so overlapping rows stay intact.
    std::vector<std::uint32_t> snapshot;
    const std::uint32_t* src = source->Row(s.sy) + s.sx;
    int srcPitch = source->width_;
    if (source == this) {
        snapshot.resize(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
        blit::CopyRows(snapshot.data(), s.w, src, srcPitch, s.w, s.h);
        src = snapshot.data();
        // The snapshot holds just the clipped span, so its rows are s.w apart, not width_.
        srcPitch = s.w;
    }

    std::uint32_t* dst = Row(s.dy) + s.dx;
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
    // Adding ox and oy to a source position gives its mask position. With from.left 10 and
    // mask.left 0, ox is -10 and source column 12 is paired with mask column 2. The sums are done
    // in 64 bits, as the difference of two int edges may not fit an int.
    const std::int64_t oy = std::int64_t{mask.top} - from.top;
    // A narrower mask cuts the source: columns 10 to 30 with a mask 8 wide become 10 to 18.
    from.right = static_cast<int>(
        std::min<std::int64_t>(from.right, from.left + (std::int64_t{mask.right} - mask.left)));
    from.bottom = static_cast<int>(
        std::min<std::int64_t>(from.bottom, from.top + (std::int64_t{mask.bottom} - mask.top)));
    // The part of the source for which the mask picture has pixels too. For a source 64 wide, a
    // mask picture 16 wide and ox -10, columns 10 to 26 remain.
    Rect limit = WholeOf(*source);
    limit.left = static_cast<int>(std::max<std::int64_t>(limit.left, -ox));
    limit.top = static_cast<int>(std::max<std::int64_t>(limit.top, -oy));
    limit.right = static_cast<int>(std::min<std::int64_t>(limit.right, alphaSource->width_ - ox));
    limit.bottom =
        static_cast<int>(std::min<std::int64_t>(limit.bottom, alphaSource->height_ - oy));

    blit::Span s;
    if (!ClipTo(clip_, x, y, from, limit, s)) return S_OK;
    // Taken from the clipped span, not from the mask rectangle: if clipping cuts three columns on
    // the left, the mask must start three columns later as well.
    const int maskX = static_cast<int>(s.sx + ox), maskY = static_cast<int>(s.sy + oy);
    if (!Drawing(
            CDrawKey(kDrawMasked)
                .Add(SpanRect(s))
                .Add(static_cast<std::uint64_t>(s.sx) << 32 | static_cast<std::uint32_t>(s.sy))
                .Add(static_cast<std::uint64_t>(maskX) << 32 | static_cast<std::uint32_t>(maskY))
                .Add(source)
                .Add(source->Version())
                .Add(alphaSource)
                .Add(alphaSource->Version())
                .Value(),
            SpanRect(s)))
        return S_OK;
    const std::uint32_t* maskRow = alphaSource->Row(maskY);
    std::uint32_t* dst = Row(s.dy) + s.dx;
    const std::uint32_t* src = source->Row(s.sy) + s.sx;
    // Runs stand only for a mask that this very copy does not change, read from a source
    // that it does not overwrite.
    CAlphaRuns* runs = source != this && alphaSource != this ? alphaSource->AlphaRuns() : nullptr;
    if (runs) {
        // The plan gets the start of the mask row with maskX apart, while MaskRows below gets a
        // pointer already moved to the first mask pixel.
        const CAlphaRuns::Plan& plan =
            runs->PlanFor(maskRow, alphaSource->width_, maskX, maskY, s.w, s.h);
        blit::MaskPlanRows(dst, width_, src, source->width_, plan);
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
    // clip_ lies within the surface, so this can only shrink r; the two may not meet at all, which
    // the next check catches.
    r = {std::max(r.left, clip_.left), std::max(r.top, clip_.top), std::min(r.right, clip_.right),
         std::min(r.bottom, clip_.bottom)};
    if (CDrawRegion::IsEmpty(r)) return S_OK;
    const std::uint32_t alpha =
        (flags & kFillOpacity) && fx ? std::min<std::uint32_t>(fx->opacity, 255) : 255;
    if (alpha == 0) return S_OK;
    // The colour is masked in the key as it is in the fill, so a difference in the top byte alone
    // does not make another key.
    if (!Drawing(CDrawKey(kDrawFill).Add(r).Add(color & kColorMask).Add(alpha).Value(), r))
        return S_OK;
    std::uint32_t* dst = Row(r.top) + r.left;
    if (alpha == 255) {
        blit::FillRows(dst, width_, r.right - r.left, r.bottom - r.top, color & kColorMask);
    } else if (alpha > 0) {
        blit::BlendFillRows(dst, width_, r.right - r.left, r.bottom - r.top, color & kColorMask,
                            alpha);
    }
    return S_OK;
}

// Draws through FillRect, so each edge is clipped, recorded and reported on its own.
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
    // One row high, the top edge is everything. One column wide, the right side would repeat the
    // left and blend it twice: a 1 by 5 outline is top, bottom and three pixels of the left side.
    // At height 2 the sides are empty and FillRect drops them.
    const int count = (r.bottom - r.top == 1) ? 1 : (r.right - r.left == 1 ? 3 : 4);
    for (int i = 0; i < count; ++i)
        FillRect(&edges[i], color, flags, fx);
    return S_OK;
}

// Without kTextDraw this only measures. The width is set before anything can stop the drawing, so
// it is right for clipped and recorded text too.
HRESULT CGapiSurface::DrawTextW(int x, int y, const char16_t* text, const CGapiBitmapFont* font,
                                std::uint32_t flags, int* width) {
    if (!text || !font) {
        if (width) *width = 0;
        return E_FAIL;
    }
    const bool draw = (flags & kTextDraw) != 0 && pixels_;
    // The glyphs' places first: what the text covers, and its width.
    int advance = 0;
    // Empty until the first visible glyph, whose rectangle is taken as it is; a union with the
    // zero rectangle could stretch it to the corner of the surface.
    Rect touched{0, 0, 0, 0};
    for (const char16_t* p = text; *p; ++p) {
        Rect glyph;
        if (font->GlyphRect(*p, glyph)) {
            blit::Span s;
            if (draw && ClipTo(clip_, x + advance, y, glyph, WholeOf(*font), s))
                touched = CDrawRegion::IsEmpty(touched) ? SpanRect(s)
                                                        : CDrawRegion::Union(touched, SpanRect(s));
            advance += glyph.right - glyph.left;
        } else {
            advance += font->SpaceWidth();
        }
    }
    if (width) *width = advance;
    // Text of spaces alone has a width but touches nothing and is not recorded. The touched
    // rectangle is part of the key because another clip would show another part of the same text.
    if (CDrawRegion::IsEmpty(touched) ||
        !Drawing(CDrawKey(kDrawFontText)
                     .Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                          static_cast<std::uint32_t>(y))
                     .Add(text)
                     .Add(font)
                     .Add(font->Version())
                     .Add(font->GetColorKey())
                     .Add(touched)
                     .Value(),
                 touched))
        return S_OK;
    // The second pass must advance exactly as the first did, or glyphs would land outside the
    // rectangle given to Drawing.
    int at = 0;
    for (const char16_t* p = text; *p; ++p) {
        Rect glyph;
        if (font->GlyphRect(*p, glyph)) {
            blit::Span s;
            if (ClipTo(clip_, x + at, y, glyph, WholeOf(*font), s))
                blit::CopyRowsKeyed(Row(s.dy) + s.dx, width_, font->Row(s.sy) + s.sx,
                                    font->GetWidth(), s.w, s.h, font->GetColorKey());
            at += glyph.right - glyph.left;
        } else {
            at += font->SpaceWidth();
        }
    }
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
    // Spaces count like other characters here, and the last one keeps its gap: three characters
    // give 18, though the last glyph ends after 17 columns.
    for (const char16_t* p = text; *p; ++p)
        advance += kBuiltinAdvance;
    if (width) *width = advance;
    if (!draw || advance == 0) return S_OK;
    // Comes out inverted when the text lies beside the clip, which the check below treats as
    // empty.
    const Rect box{std::max(x, clip_.left), std::max(y, clip_.top),
                   std::min(x + advance, clip_.right), std::min(y + kBuiltinHeight, clip_.bottom)};
    if (CDrawRegion::IsEmpty(box) ||
        !Drawing(CDrawKey(kDrawPlainText)
                     .Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                          static_cast<std::uint32_t>(y))
                     .Add(text)
                     .Add(color & kColorMask)
                     .Add(box)
                     .Value(),
                 box))
        return S_OK;
    int at = 0;
    for (const char16_t* p = text; *p; ++p, at += kBuiltinAdvance)
        DrawBuiltinGlyph(x + at, y, *p, color & kColorMask);
    return S_OK;
}

// Clips pixel by pixel and writes only the set bits, so the background shows through between the
// strokes.
void CGapiSurface::DrawBuiltinGlyph(int x, int y, char16_t c, COLORREF color) {
    const std::uint8_t* rows = BuiltinGlyphRows(c);
    for (int gy = 0; gy < kBuiltinHeight; ++gy) {
        const int py = y + gy;
        if (py < clip_.top || py >= clip_.bottom) continue;
        for (int gx = 0; gx < kBuiltinWidth; ++gx) {
            const int px = x + gx;
            // The mask runs from bit 4 down to bit 0 as gx grows: a row of 0x11 paints columns 0
            // and 4.
            if (px >= clip_.left && px < clip_.right && (rows[gy] & (0x10 >> gx)))
                Row(py)[px] = color;
        }
    }
}

HRESULT CGapiSurface::SavePng(const char* path, std::string* reason) const {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return E_FAIL;
    };
    if (!pixels_ || !path) return fail("no picture");
    // SDL wraps the pixels without copying them and does not free them with the surface, so they
    // must stay in place until the encoding is done.
    SdlSurfacePtr out(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels_), width_, height_, 32,
        width_ * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_XBGR8888));
    std::vector<unsigned char> bytes;
    // Encoding finishes in memory before the file is opened, so a failure here leaves an existing
    // file untouched.
    if (!out || !EncodePng(out.get(), bytes)) return fail("the picture could not be encoded");
    // Written and closed by hand, so that a full disk or a failed close is an error too.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return fail(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved before fclose, which may set errno itself. The file is closed even after a short
    // write, and the write error is the one reported.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return fail(std::strerror(written ? errno : writeError));
    return S_OK;
}
