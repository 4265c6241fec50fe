// A program with one small scene of the tests' own, driven by the integration tests through
// the real entry: a box that turns green when tapped, a mark where the stylus went down, a
// stripe that a key press turns red.
#include "app/Entry.h"
#include "engine/Scene.h"
#include "platform/gapi/GapiSurface.h"

namespace {

class CBoxSprite : public CSprite {
public:
    CBoxSprite(int x, int y, int layer, int w, int h, COLORREF color, bool tappable)
        : CSprite(x, y, layer, true, tappable), w_(w), h_(h), color_(color) {}
    void Draw(CGapiSurface& surface) override {
        const Rect r{Left(), Top(), Left() + w_, Top() + h_};
        surface.FillRect(&r, color_, 0, nullptr);
    }
    void GetRect(Rect& r) const override { r = {Left(), Top(), Left() + w_, Top() + h_}; }
    void SetPosition(int x, int y) override { PlaceBox(x, y, w_, h_); }
    void SetColor(COLORREF c) { color_ = c; }

private:
    int w_, h_;
    COLORREF color_;
};

class CTestScene : public CScene {
public:
    CTestScene() : CScene(0) {}
    void Enter() override {
        background_ = new CBoxSprite(0, 0, 0, 320, 240, RGB(20, 30, 80), false);
        box_ = new CBoxSprite(100, 80, 10, 60, 60, RGB(255, 140, 0), true);
        mark_ = new CBoxSprite(-10, -10, 20, 4, 4, RGB(255, 255, 255), false);
        stripe_ = new CBoxSprite(0, 230, 5, 320, 10, RGB(0, 0, 0), false);
        mark_->SetAnchor(kAnchorCentre, kAnchorCentre);
        for (CSprite* s : {static_cast<CSprite*>(background_), static_cast<CSprite*>(box_),
                           static_cast<CSprite*>(mark_), static_cast<CSprite*>(stripe_)})
            AddSprite(s);
    }
    void OnStylusDown(int x, int y) override { mark_->SetPosition(x, y); }
    void OnSpriteTapped(CSprite* sprite, int, int) override {
        if (sprite == box_) box_->SetColor(RGB(0, 200, 0));
    }
    void OnKeyDown(std::uint32_t, const GDKEYLIST&) override { stripe_->SetColor(RGB(200, 0, 0)); }

private:
    CBoxSprite* background_ = nullptr;
    CBoxSprite* box_ = nullptr;
    CBoxSprite* mark_ = nullptr;
    CBoxSprite* stripe_ = nullptr;
};

void RegisterTestScenes() {
    RegisterScene(new CTestScene());
}

}  // namespace

int main(int argc, char** argv) {
    return ProgramMain(argc, argv, RegisterTestScenes);
}
