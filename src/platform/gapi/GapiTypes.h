#pragma once
// Result codes, colours, rectangles and effect records of the drawing layer.

#include <cstdint>

using HRESULT = std::int32_t;
using COLORREF = std::uint32_t;  // red in the lowest byte, then green, then blue

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kGdBusy = static_cast<HRESULT>(0xC86600C0u);  // blit not carried out yet
constexpr HRESULT kGdBackBufferLost = static_cast<HRESULT>(0xC86600F0u);
constexpr HRESULT kGdUnsuitableDevice = static_cast<HRESULT>(0xC8660120u);
constexpr HRESULT kGdMissingGameLibrary = static_cast<HRESULT>(0xC8660130u);
constexpr HRESULT kGdFrameLate = 0x48660100;  // success: the frame time had already passed

constexpr COLORREF RGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr std::uint32_t GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr std::uint32_t GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr std::uint32_t GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// left and top inclusive, right and bottom exclusive, in pixels of the surface concerned.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// BltFast flags.
constexpr std::uint32_t kBltKeySrc = 1;   // leave out source pixels equal to its colour key
constexpr std::uint32_t kBltOpacity = 4;  // blend with GDBLTFASTFX::opacity
// FillRect flags.
constexpr std::uint32_t kFillOpacity = 1;  // blend with GDFILLRECTFX::opacity
// DrawTextW flags.
constexpr std::uint32_t kTextMeasure = 16;  // only report the width
constexpr std::uint32_t kTextDraw = 256;

struct GDBLTFASTFX {
    std::uint32_t opacity = 255;  // 0 transparent to 255 opaque
};

struct GDFILLRECTFX {
    std::uint32_t opacity = 255;
};

// The hardware keys as the stand-in maps them onto the keyboard (key codes of the window).
struct GDKEYLIST {
    std::uint32_t up = 0;
    std::uint32_t down = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t start = 0;
};
