#include "platform/gapi/GapiDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gapi/BlitLoops.h"

namespace {

constexpr std::size_t kPixels =
    static_cast<std::size_t>(CGapiDisplay::kWidth) * CGapiDisplay::kHeight;

// The renderer the player named in SDL_RENDER_DRIVER, if any; otherwise SDL's software
// renderer, which copies the screen, scaled up by us, and hands the window its pixels directly
// (through shared memory on X11). A GL renderer costs a tenth of a second to set up
// where the GL driver itself works in software, and more per frame there than the copy.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Else SDL would draw the software renderer's window through GL after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen)
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC))
            return renderer;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

// Unchanged rows between two changed runs that are still uploaded with them, since each
// upload call has a cost of its own.
constexpr int kRowsWorthBridging = 8;

CGapiDisplay::CGapiDisplay()
    : back_(kPixels, 0), front_(kPixels, 0), flippedRows_(kHeight, 0), shown_(kPixels, 0) {}

CGapiDisplay::~CGapiDisplay() {
    CloseDisplay();
}

HRESULT CGapiDisplay::SetDisplayMode(std::uint32_t mode) {
    mode_ = mode;
    return S_OK;
}

HRESULT CGapiDisplay::GetDisplayMode(std::uint32_t& mode) const {
    mode = mode_;
    return S_OK;
}

HRESULT CGapiDisplay::OpenDisplay(WindowHandle window, std::uint32_t /*flags*/) {
    if (!window) return E_FAIL;
    CloseDisplay();
    SDL_Renderer* renderer = CreateRenderer(window);
    if (!renderer) return E_FAIL;
    // The texture keeps the window's own order of the colours where it can, so that the
    // renderer's copy into the window is a plain copy.
    const bool blueLowest = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888;
    const Uint32 format = blueLowest ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_XBGR8888;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return E_FAIL;
    }
    window_ = window;
    renderer_ = renderer;
    texture_ = texture;
    textureFormat_ = format;
    textureScale_ = 1;
    swapRedBlue_ = blueLowest;
    suspended_ = false;
    frameWaiting_ = true;
    redrawWanted_ = true;
    textureStale_ = true;
    presents_ = 0;
    Measure();
    return S_OK;
}

HRESULT CGapiDisplay::CloseDisplay() {
    {
        std::lock_guard<std::mutex> guard(geometryLock_);
        geometry_ = Geometry();
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    return S_OK;
}

void CGapiDisplay::Measure() {
    if (!window_ || !renderer_) return;
    Geometry g;
    g.open = true;
    SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
    if (SDL_GetRendererOutputSize(renderer_, &g.outputW, &g.outputH) != 0) {
        g.outputW = g.windowW;
        g.outputH = g.windowH;
    }
    std::lock_guard<std::mutex> guard(geometryLock_);
    geometry_ = g;
}

CGapiDisplay::Geometry CGapiDisplay::CurrentGeometry() const {
    std::lock_guard<std::mutex> guard(geometryLock_);
    return geometry_;
}

HRESULT CGapiDisplay::GetBackBuffer(CGapiSurface& surface) {
    surface.Attach(back_.data(), kWidth, kHeight);
    surface.TrackChanges(&drawn_);
    return S_OK;
}

HRESULT CGapiDisplay::Flip() {
    if (suspended_) return S_OK;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(frontLock_);
        // The first frame goes out whatever it holds: the window has shown nothing yet.
        if (!flipped_.exchange(true)) {
            std::fill(flippedRows_.begin(), flippedRows_.end(), 1);
            changed = true;
        }
        // Nothing drawn since the last flip: nothing to look at.
        if (!drawn_.IsEmpty()) {
            ++comparedFrames_;
            for (const Rect& r : drawn_.Rects())
                changed = CopyDrawnRect(r) || changed;
            drawn_.Clear();
        }
    }
    if (!changed) return S_OK;
    frameWaiting_ = true;
    if (flipListener_) flipListener_();
    return S_OK;
}

bool CGapiDisplay::CopyDrawnRect(const Rect& r) {
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * sizeof(std::uint32_t);
    bool changed = false;
    // Only changed rows are written, and a frame like the last wakes nobody.
    for (int y = r.top; y < r.bottom; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kWidth + r.left;
        if (std::memcmp(&front_[at], &back_[at], bytes) == 0) continue;
        std::memcpy(&front_[at], &back_[at], bytes);
        flippedRows_[y] = 1;
        changed = true;
    }
    return changed;
}

HRESULT CGapiDisplay::SuspendDisplay() {
    suspended_ = true;
    return S_OK;
}

HRESULT CGapiDisplay::ResumeDisplay() {
    suspended_ = false;
    frameWaiting_ = true;
    redrawWanted_ = true;
    return S_OK;
}

CGapiDisplay::Placement CGapiDisplay::PlaceInWindow(const Geometry& g) {
    const int w = g.outputW, h = g.outputH;
    const int scale = std::max(1, std::min(w / kWidth, h / kHeight));
    return {scale, (w - kWidth * scale) / 2, (h - kHeight * scale) / 2};
}

HRESULT CGapiDisplay::DeviceToLogical(int& x, int& y) const {
    const Geometry g = CurrentGeometry();
    if (!g.open) return S_OK;
    const int px = g.windowW > 0 ? x * g.outputW / g.windowW : x;
    const int py = g.windowH > 0 ? y * g.outputH / g.windowH : y;
    const Placement p = PlaceInWindow(g);
    x = std::clamp((px - p.offsetX) / p.scale, 0, kWidth - 1);
    y = std::clamp((py - p.offsetY) / p.scale, 0, kHeight - 1);
    return S_OK;
}

HRESULT CGapiDisplay::LogicalToDevice(int& x, int& y) const {
    const Geometry g = CurrentGeometry();
    if (!g.open) return S_OK;
    const Placement p = PlaceInWindow(g);
    // The centre of the screen pixel, so that the way back lands on the same pixel.
    const int px = p.offsetX + x * p.scale + p.scale / 2;
    const int py = p.offsetY + y * p.scale + p.scale / 2;
    x = g.outputW > 0 ? px * g.windowW / g.outputW : px;
    y = g.outputH > 0 ? py * g.windowH / g.outputH : py;
    return S_OK;
}

void CGapiDisplay::Invalidate() {
    Measure();
    redrawWanted_ = true;
}

bool CGapiDisplay::FitTexture(int scale) {
    if (scale == textureScale_) return true;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING,
                                             kWidth * scale, kHeight * scale);
    if (!texture) return false;
    SDL_DestroyTexture(texture_);
    texture_ = texture;
    textureScale_ = scale;
    textureStale_ = true;
    return true;
}

void CGapiDisplay::UploadRows(int first, int count) {
    const int s = textureScale_;
    const SDL_Rect rows{0, first * s, kWidth * s, count * s};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return;
    blit::ScaleRows(
        static_cast<std::uint32_t*>(pixels), pitch / static_cast<int>(sizeof(std::uint32_t)),
        &shown_[static_cast<std::size_t>(first) * kWidth], kWidth, kWidth, count, s, swapRedBlue_);
    SDL_UnlockTexture(texture_);
}

bool CGapiDisplay::UploadChangedRows() {
    constexpr int kPitch = kWidth * static_cast<int>(sizeof(std::uint32_t));
    if (textureStale_) {
        shown_ = front_;
        std::fill(flippedRows_.begin(), flippedRows_.end(), 0);
        textureStale_ = false;
        UploadRows(0, kHeight);
        return true;
    }
    const auto rowDiffers = [this](int y) {
        if (!flippedRows_[y]) return false;
        flippedRows_[y] = 0;
        const std::size_t at = static_cast<std::size_t>(y) * kWidth;
        return std::memcmp(&front_[at], &shown_[at], kPitch) != 0;
    };
    bool any = false;
    int y = 0;
    while (y < kHeight) {
        if (!rowDiffers(y)) {
            ++y;
            continue;
        }
        // A run of changed rows, bridging short gaps of unchanged ones.
        const int first = y;
        int last = y;
        for (++y; y < kHeight && y - last <= kRowsWorthBridging; ++y)
            if (rowDiffers(y)) last = y;
        y = last + 1;
        const std::size_t at = static_cast<std::size_t>(first) * kWidth;
        const std::size_t count = static_cast<std::size_t>(last - first + 1) * kWidth;
        std::memcpy(&shown_[at], &front_[at], count * sizeof(std::uint32_t));
        UploadRows(first, last - first + 1);
        any = true;
    }
    return any;
}

void CGapiDisplay::Present() {
    // Before the first flip there is no picture, only the buffer's blank start.
    if (!renderer_ || suspended_ || !flipped_) return;
    const bool newFrame = frameWaiting_.exchange(false);
    const bool redraw = redrawWanted_.exchange(false);
    if (!newFrame && !redraw) return;
    Measure();
    const Geometry g = CurrentGeometry();
    const Placement p = PlaceInWindow(g);
    // Scaled here, into a texture of the window's size, the renderer only copies.
    if (!FitTexture(p.scale)) return;
    bool changed = false;
    if (newFrame || textureStale_) {
        std::lock_guard<std::mutex> guard(frontLock_);
        changed = UploadChangedRows();
    }
    // The window already shows this picture: the same again would only cost the renderer.
    if (!changed && !redraw) return;
    const SDL_Rect target{p.offsetX, p.offsetY, kWidth * p.scale, kHeight * p.scale};
    // Black borders only where the screen leaves some; a second fill of the window costs.
    if (target.w != g.outputW || target.h != g.outputH) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    ++presents_;
}

void CGapiDisplay::SetFlipListener(std::function<void()> listener) {
    flipListener_ = std::move(listener);
}

HRESULT CGapiDisplay::CopyFrontBuffer(CGapiSurface& out) const {
    if (out.GetWidth() != kWidth || out.GetHeight() != kHeight)
        if (out.CreateSurface(1, kWidth, kHeight) != S_OK) return E_FAIL;
    std::lock_guard<std::mutex> guard(frontLock_);
    std::memcpy(out.Pixels(), front_.data(), kPixels * sizeof(std::uint32_t));
    return S_OK;
}
