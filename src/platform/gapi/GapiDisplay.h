#pragma once
// The screen: a 320 by 240 back buffer in memory that the primary thread draws into, and its
// presentation in the window, scaled by a whole number with square pixels. Flip, callable from
// any thread, hands the finished back buffer over as the front buffer and wakes the window
// thread, which alone talks to the renderer (Open, Close and Present belong to it).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/gapi/GapiSurface.h"
#include "platform/os/Window.h"

struct SDL_Renderer;
struct SDL_Texture;

class CGapiDisplay {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    CGapiDisplay();
    ~CGapiDisplay();
    CGapiDisplay(const CGapiDisplay&) = delete;
    CGapiDisplay& operator=(const CGapiDisplay&) = delete;

    HRESULT SetDisplayMode(std::uint32_t mode);  // kept and reported back; the screen is fixed
    HRESULT GetDisplayMode(std::uint32_t& mode) const;
    HRESULT OpenDisplay(WindowHandle window, std::uint32_t flags);
    HRESULT CloseDisplay();
    HRESULT GetBackBuffer(CGapiSurface& surface);  // the surface becomes a view of it
    HRESULT Flip();
    HRESULT SuspendDisplay();
    HRESULT ResumeDisplay();
    // Window pixels to screen pixels, clamped to the screen.
    HRESULT DeviceToLogical(int& x, int& y) const;
    // Screen pixels to window pixels: the inverse, for input that arrives as screen points.
    HRESULT LogicalToDevice(int& x, int& y) const;

    // Window thread: shows the newest flipped frame if it differs from the one shown last,
    // uploading only its changed rows; shows it again anyway after Invalidate or a resume.
    // Nothing is shown before the first flip.
    void Present();
    // Window thread: the window was exposed, resized or restored: measure it, show it again.
    void Invalidate();
    // How many frames went to the window since it opened.
    int PresentCount() const { return presents_; }
    // How many flips found something drawn into the back buffer and so compared it with the
    // front buffer; a flip after a frame that drew nothing costs nothing and is not counted.
    int ComparedFrames() const { return comparedFrames_; }
    // Called by Flip after each hand-over that changed the front buffer; the owner wakes its
    // window thread with it.
    void SetFlipListener(std::function<void()> listener);
    // A copy of the last frame handed over by Flip.
    HRESULT CopyFrontBuffer(CGapiSurface& out) const;
    bool IsOpen() const { return window_ != nullptr; }

private:
    struct Placement {
        int scale, offsetX, offsetY;
    };
    // The window's size and the renderer's (more pixels on high-density screens). SDL answers
    // size questions only on the window's thread, which measures; any thread may read.
    struct Geometry {
        bool open = false;
        int windowW = 0, windowH = 0, outputW = kWidth, outputH = kHeight;
    };
    void Measure();  // window thread
    Geometry CurrentGeometry() const;
    static Placement PlaceInWindow(const Geometry& g);  // whole-number scale, centred
    // Copies the rows Flip changed that still differ from the shown ones into the texture;
    // false when there were none. Window thread, under frontLock_.
    bool UploadChangedRows();
    // Window thread: a texture of the screen at that scale; false when none could be made.
    bool FitTexture(int scale);
    void UploadRows(int first, int count);  // from shown_, scaled
    // Copies the rows of the drawn rectangle that differ into the front buffer; true when
    // any did. Under frontLock_.
    bool CopyDrawnRect(const Rect& r);

    WindowHandle window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::atomic<std::uint32_t> mode_{0};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> frameWaiting_{false};
    std::atomic<bool> redrawWanted_{false};
    std::atomic<bool> flipped_{false};  // a frame was handed over since the display was made
    std::atomic<int> presents_{0};
    bool textureStale_ = true;  // window thread: the texture holds nothing known yet
    int textureScale_ = 1;      // window thread: the texture is the screen at this scale
    std::uint32_t textureFormat_ = 0;
    bool swapRedBlue_ = false;  // the texture keeps blue in the lowest byte

    std::vector<std::uint32_t> back_;
    CDrawRegion drawn_;  // drawing thread: what was drawn into back_ since the last flip
    std::atomic<int> comparedFrames_{0};
    std::vector<std::uint32_t> front_;        // guarded by frontLock_
    std::vector<unsigned char> flippedRows_;  // guarded by frontLock_: changed since shown
    std::vector<std::uint32_t> shown_;        // window thread: what the texture holds
    mutable std::mutex frontLock_;
    Geometry geometry_;  // guarded by geometryLock_
    mutable std::mutex geometryLock_;
    std::function<void()> flipListener_;
};
