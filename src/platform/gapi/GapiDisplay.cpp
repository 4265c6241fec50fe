#include "platform/gapi/GapiDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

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
    return S_OK;
}

HRESULT CGapiDisplay::CloseDisplay() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    return S_OK;
}

HRESULT CGapiDisplay::GetBackBuffer(CGapiSurface& surface) {
    surface.Attach(back_.data(), kWidth, kHeight);
    return S_OK;
}

HRESULT CGapiDisplay::Flip() {
    if (suspended_) return S_OK;
    {
        std::lock_guard<std::mutex> guard(frontLock_);
        std::memcpy(front_.data(), back_.data(), kPixels * sizeof(std::uint32_t));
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

CGapiDisplay::Placement CGapiDisplay::PlaceInWindow() const {
    int w = kWidth, h = kHeight;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const int scale = std::max(1, std::min(w / kWidth, h / kHeight));
    return {scale, (w - kWidth * scale) / 2, (h - kHeight * scale) / 2};
}

HRESULT CGapiDisplay::DeviceToLogical(int& x, int& y) const {
    if (!window_) return S_OK;
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    // On high-density screens the renderer has more pixels than the window reports.
    const int px = windowW > 0 ? x * outputW / windowW : x;
    const int py = windowH > 0 ? y * outputH / windowH : y;
    const Placement p = PlaceInWindow();
    x = std::clamp((px - p.offsetX) / p.scale, 0, kWidth - 1);
    y = std::clamp((py - p.offsetY) / p.scale, 0, kHeight - 1);
    return S_OK;
}

HRESULT CGapiDisplay::LogicalToDevice(int& x, int& y) const {
    if (!window_) return S_OK;
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const Placement p = PlaceInWindow();
    // The centre of the screen pixel, so that the way back lands on the same pixel.
    const int px = p.offsetX + x * p.scale + p.scale / 2;
    const int py = p.offsetY + y * p.scale + p.scale / 2;
    x = outputW > 0 ? px * windowW / outputW : px;
    y = outputH > 0 ? py * windowH / outputH : py;
    return S_OK;
}

void CGapiDisplay::Invalidate() {
    frameWaiting_ = true;
}

void CGapiDisplay::Present() {
    if (!renderer_ || suspended_ || !frameWaiting_.exchange(false)) return;
    {
        std::lock_guard<std::mutex> guard(frontLock_);
        SDL_UpdateTexture(texture_, nullptr, front_.data(),
                          kWidth * static_cast<int>(sizeof(std::uint32_t)));
    }
    const Placement p = PlaceInWindow();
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
