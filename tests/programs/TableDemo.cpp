/*
 * Builds the whole scene in Enter, in one pass: fixed pictures and numbers first, then a card
 * field synced to a table shuffled and dealt from a constant seed, then animations and a clock on
 * top. The table lives only as long as Enter, while the field is kept in field_. Each action is
 * built on sprites that already exist, added to the scene and then started.
 */
#include "TableDemo.h"

#include "engine/ImageSprite.h"
#include "engine/NumberSprite.h"
#include "engine/PictureCache.h"
#include "engine/actions/FrameAction.h"
#include "engine/actions/TimerAction.h"
#include "game/CardField.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "rules/Random.h"
#include "rules/Table.h"

namespace {

CNumberSprite* Number(CScene& scene, int value, int x, int y, int h, int v, CGapiBitmapFont* font) {
    auto* n = new CNumberSprite(value, x, y, 10002, true, false, -1);
    n->SetFont(font);
    n->SetAnchor(h, v);
    scene.AddSprite(n);
    return n;
}

}  // namespace

CTableDemoScene::CTableDemoScene() : CScene(0) {}

// Defaulted here, not in the header, which only declares CCardField: unique_ptr needs the complete
// type to delete it.
CTableDemoScene::~CTableDemoScene() = default;

void CTableDemoScene::Enter() {
    CGapiBitmapFont* font = GetFont(2, u"GIF", 0);
    AddImageFromResource(610, u"GIF", 0, 0, 0, 0, 0, -1, -1, false);
    CImageSprite* cheer = AddImageFromResource(662, u"GIF", 120, 2, 1, 0, 0, 83, 61, true);
    CImageSprite* mug = AddImageFromResource(660, u"GIF", 4, 4, 10002, 0, 0, 20, 25, true);
    CNumberSprite* timer = Number(*this, 0, 27, 11, kAnchorStart, kAnchorStart, font);
    CImageSprite* quit = AddImageFromResource(663, u"GIF", 255, 7, 9999, 0, 0, -1, -1, false);
    // The key colour comes from the picture's own pixel, so the point must lie on a part that
    // should vanish: 0, 19 here, the corner for the next two.
    SetColorKeyFromPixel(quit, 0, 19);
    CImageSprite* pause = AddImageFromResource(651, u"GIF", 274, 7, 9999, 0, 0, 18, 22, false);
    SetColorKeyFromPixel(pause, 0, 0);
    CImageSprite* sound = AddImageFromResource(652, u"GIF", 297, 7, 9999, 0, 0, 16, 20, false);
    SetColorKeyFromPixel(sound, 0, 0);
    Number(*this, 18, 116, 190, kAnchorCentre, kAnchorCentre, font);
    Number(*this, 12500, 313, 217, kAnchorEnd, kAnchorCentre, font);
    Number(*this, 48000, 313, 204, kAnchorEnd, kAnchorCentre, font);
    Number(*this, 700, 313, 230, kAnchorEnd, kAnchorCentre, font);
    Number(*this, 2, 20, 211, kAnchorCentre, kAnchorCentre, font);
    Number(*this, 3, 60, 211, kAnchorCentre, kAnchorCentre, font);
    Number(*this, 1, 100, 211, kAnchorCentre, kAnchorCentre, font);

    field_.reset(CCardField::Build(this, GetSurface(1001, u"GIF", false)));
    CTable table;
    // Seeding just before the shuffle repeats the same deal on each run, so one shot can be
    // compared with another.
    SeedRandom(1000000000);
    table.Shuffle(SharedRandom());
    table.Deal();
    field_->Sync(table);
    for (int pile : {1, 15, 18}) {
        const CPileSprite* p = field_->PileAt(pile);
        // The froth is placed from the pile's own rectangle: a pile at left 100, top 80 on layer 5
        // gets it at 93, 66 on layer 6.
        CImageSprite* froth =
            AddImageFromResource(1002, u"GIF", p->BaseRect().left - 7, p->BaseRect().top - 14,
                                 p->Layer() + 1, 0, 0, 51, 69, true);
        auto* bubbling = new CFrameAction(froth, 300, true, kFramesSideBySide, false);
        AddAction(bubbling);
        bubbling->StartNow();
    }
    auto* clock = new CTimerAction(this, mug, timer, 240000);
    AddAction(clock);
    clock->StartNow();
    auto* cheering = new CFrameAction(cheer, 700, true, kFramesSideBySide, false);
    AddAction(cheering);
    cheering->StartNow();
}
