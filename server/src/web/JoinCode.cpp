/*
 * Draws a text as a QR code in one SVG element: a white square with a single black path over it,
 * one unit of the view box for each module.
 */
#include "web/JoinCode.h"

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZone = 4;  // modules of light around the code, which readers need

struct FreeCode {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::string JoinCodeSvg(const std::string& text) {
    // Version 0 lets the library pick the size that fits the text. Without a code the result is an
    // empty string.
    std::unique_ptr<QRcode, FreeCode> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M));
    if (!code) return {};
    const int width = code->width;
    const std::string side = std::to_string(width + 2 * kQuietZone);
    std::string out =
        "<svg class=\"join-code\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side +
        " " + side + "\" shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"QR code of " +
        "the address\"><rect width=\"" + side + "\" height=\"" + side +
        "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    // One run of dark modules in a row is one rectangle.
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width;) {
            // Only the lowest bit tells dark from light; the other bits say what the module is
            // for.
            if (!(code->data[y * width + x] & 1)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < width && (code->data[y * width + x] & 1))
                ++x;
            // Seven dark modules at the start of row 0 become "M4 4h7v1h-7z", shifted by the quiet
            // zone.
            out += "M" + std::to_string(from + kQuietZone) + " " + std::to_string(y + kQuietZone) +
                   "h" + std::to_string(x - from) + "v1h-" + std::to_string(x - from) + "z";
        }
    }
    return out + "\"/></svg>";
}
