#pragma once
// A rectangle of a picture: a whole picture, or one cell of a sheet. With alphaMasked set, each
// cell's alpha mask lies directly below it on the sheet. Blit flag 1 draws with the surface's
// colour key, flag 4 with the sprite's opacity. The sprite does not own its surface; the
// resource cache (or the screen) does.

#include "engine/Sprite.h"
#include "platform/gapi/GapiTypes.h"

class CGapiSurface;

class CImageSprite : public CSprite {
public:
    // A width or height of -1 takes the surface's own.
    CImageSprite(int anchorX, int anchorY, int layer, CGapiSurface* surface, int sourceX,
                 int sourceY, int width, int height, bool visible, bool tappable, bool alphaMasked);

    void SetPosition(int x, int y) override;
    void Draw(CGapiSurface& surface) override;
    bool IsHit(int x, int y) override;
    void GetRect(Rect& rect) const override;
    void SetAlpha(int alpha) override;
    virtual void SetFrame(int column, int row);
    virtual void GetSourceRect(Rect& rect) const;

    void SetSourceRect(int x, int y, int width, int height);
    CGapiSurface* Surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int SourceX() const { return sourceX_; }
    int SourceY() const { return sourceY_; }
    bool IsAlphaMasked() const { return alphaMasked_; }
    std::uint32_t BlitFlags() const { return blitFlags_; }
    void AddBlitFlags(std::uint32_t flags) { blitFlags_ |= flags; }
    int Opacity() const { return static_cast<int>(fx_.opacity); }

protected:
    void SetSurface(CGapiSurface* surface) { surface_ = surface; }

private:
    CGapiSurface* surface_;
    int sourceX_;
    int sourceY_;
    int width_;
    int height_;
    bool alphaMasked_;
    std::uint32_t blitFlags_ = 0;
    GDBLTFASTFX fx_;
};
