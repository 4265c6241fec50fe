#include "platform/gapi/GapiDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gapi/BlitLoops.h"

namespace {

constexpr std::size_t kPixels =
    static_cast<std::size_t>(CGapiDisplay::kWidth) * CGapiDisplay::kHeight;

}  // namespace

CGapiDisplay::CGapiDisplay() : back_(kPixels, 0), front_(kPixels, 0) {}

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return E_FAIL;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888,
                                             SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return E_FAIL;
    }
    window_ = window;
    renderer_ = renderer;
    texture_ = texture;
    suspended_ = false;
    frameWaiting_ = true;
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
    return S_OK;
}

HRESULT CGapiDisplay::Flip() {
    if (suspended_) return S_OK;
    {
        std::lock_guard<std::mutex> guard(frontLock_);
        blit::CopyRows(front_.data(), 0, back_.data(), 0, static_cast<int>(kPixels), 1);
    }
    frameWaiting_ = true;
    if (flipListener_) flipListener_();
    return S_OK;
}

HRESULT CGapiDisplay::SuspendDisplay() {
    suspended_ = true;
    return S_OK;
}

HRESULT CGapiDisplay::ResumeDisplay() {
    suspended_ = false;
    frameWaiting_ = true;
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
    frameWaiting_ = true;
}

void CGapiDisplay::Present() {
    if (!renderer_ || suspended_ || !frameWaiting_.exchange(false)) return;
    {
        std::lock_guard<std::mutex> guard(frontLock_);
        SDL_UpdateTexture(texture_, nullptr, front_.data(),
                          kWidth * static_cast<int>(sizeof(std::uint32_t)));
    }
    Measure();
    const Placement p = PlaceInWindow(CurrentGeometry());
    const SDL_Rect target{p.offsetX, p.offsetY, kWidth * p.scale, kHeight * p.scale};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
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
