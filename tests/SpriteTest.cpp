/*
 * Builds small surfaces in memory, draws or taps sprites on them, and reads back pixels,
 * rectangles and flags, so no picture files or window are involved. Card and pile tests share a
 * synthetic sheet in which a pixel's colour tells which cell it came from. The pile tests add
 * cards that count how often they are drawn, which shows when a pile skips a hidden card. Taps go
 * through a scene or straight to a pile's hit test, and the text tests run on a fixture font
 * created before each of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FontFixture.h"
#include "SoundFixtures.h"
#include "engine/CardSprite.h"
#include "engine/ImageSprite.h"
#include "engine/NumberImageSprite.h"
#include "engine/NumberSprite.h"
#include "engine/PileSprite.h"
#include "engine/RectSprite.h"
#include "engine/Scene.h"
#include "engine/TextImageSprite.h"
#include "engine/TextSprite.h"
#include "engine/ToggleButton.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/SoundOutput.h"
#include "sound/Sound.h"
#include "sound/SoundEffect.h"

namespace {

// Cells this small keep the whole sheet at 52 by 36 pixels and still give a card an inner pixel
// and distinct corners.
constexpr int kCellW = 4, kCellH = 3;

// Column 5 of sheet row 4 gives RGB(60, 60, 99). The largest values, at column 12 and row 11, are
// 130, so no channel overflows, and the fixed blue keeps each cell apart from both black and the
// white mask.
COLORREF CellColor(int sheetRow, int column) {
    return RGB(10 + column * 10, 20 + sheetRow * 10, 99);
}

// A masked sheet like the card sheet, with 4 by 3 cells: each face cell in a colour of its own,
// each mask row opaque.
void MakeCardSheet(CGapiSurface& sheet) {
    // Twelve rows are six pairs: an even row holds pictures and the odd row below it their masks.
    sheet.CreateSurface(1, 13 * kCellW, 12 * kCellH);
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 13; ++column) {
            const Rect cell{column * kCellW, row * kCellH, (column + 1) * kCellW,
                            (row + 1) * kCellH};
            sheet.FillRect(&cell, row % 2 ? RGB(255, 255, 255) : CellColor(row, column), 0,
                           nullptr);
        }
}

TEST(ImageSprite, AnchorsPlaceTheSpriteAroundItsPoint) {
    CGapiSurface picture;
    picture.CreateSurface(1, 11, 9);
    struct Case {
        int horizontal, vertical, left, top;
    };
    // The picture is 11 by 9. Centring takes off the halves rounded down, 100 - 5 = 95 and 50 - 4
    // = 46; the far anchor takes off the whole size, 100 - 11 = 89 and 50 - 9 = 41.
    for (const Case& c : {Case{0, 0, 100, 50}, Case{1, 1, 95, 46}, Case{2, 2, 89, 41}}) {
        CImageSprite sprite(0, 0, 1, &picture, 0, 0, -1, -1, true, false, false);
        sprite.SetPosition(100, 50);
        sprite.SetAnchor(c.horizontal, c.vertical);
        EXPECT_EQ(sprite.Left(), c.left);
        EXPECT_EQ(sprite.Top(), c.top);
        // The anchor point stays where it was set; only the left and top edges derived from it
        // move.
        EXPECT_EQ(sprite.AnchorX(), 100);
    }
}

TEST(ImageSprite, ClipsAtTheLeftEdgeAndBlendsWithItsOpacity) {
    CGapiSurface picture, back;
    picture.CreateSurface(1, 30, 1);
    // Red equals the column number, so a picture shifted by even one pixel shows up in the
    // comparison.
    for (int x = 0; x < 30; ++x) {
        const Rect p{x, 0, x + 1, 1};
        picture.FillRect(&p, RGB(x, 100, 0), 0, nullptr);
    }
    back.CreateSurface(1, 40, 1);
    // Ten columns fall off the left edge, so target column x must show picture column x + 10.
    CImageSprite sprite(-10, 0, 1, &picture, 0, 0, -1, -1, true, false, false);
    sprite.Draw(back);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(back.GetPixel(x, 0), RGB(10 + x, 100, 0)) << x;
    // Of 30 columns 20 remain visible, 0 to 19, and column 20 must still be untouched.
    EXPECT_EQ(back.GetPixel(20, 0), 0u);

    sprite.SetAlpha(128);
    EXPECT_EQ(sprite.Opacity(), 128);
    EXPECT_TRUE(sprite.BlitFlags() & kBltOpacity);
    // Blending mixes with what is already there, so the first drawing has to be wiped to black
    // first.
    back.FillRect(nullptr, RGB(0, 0, 0), 0, nullptr);
    sprite.Draw(back);
    // The source pixel is RGB(10, 100, 0); about half of it over black is 5 and 50.
    EXPECT_EQ(back.GetPixel(0, 0), RGB(5, 50, 0));
    sprite.SetAlpha(255);
    EXPECT_FALSE(sprite.BlitFlags() & kBltOpacity);
}

TEST(CardSprite, FacesAndBackOnAMaskedSheet) {
    CGapiSurface sheet, back;
    MakeCardSheet(sheet);
    back.CreateSurface(1, 10, 10);
    // Suit 2 and rank 5 select sheet column 5 and row 2 * 2 = 4, so the source starts at (20, 12).
    CCardSprite card(2, 5, 1, 1, 3, &sheet, kCellW, kCellH, true, false, true, 5);
    EXPECT_EQ(card.SourceX(), 5 * kCellW);
    EXPECT_EQ(card.SourceY(), 4 * kCellH) << "face rows count double on a masked sheet";
    card.Draw(back);
    EXPECT_EQ(back.GetPixel(1, 1), CellColor(4, 5));
    card.SetFaceDown(true);
    // Face down, suit and rank no longer matter: the source moves to column 0 of sheet row 10,
    // which is y = 30.
    EXPECT_EQ(card.SourceX(), 0);
    EXPECT_EQ(card.SourceY(), 10 * kCellH);
    card.Draw(back);
    // The card stands at (1, 1) and is 4 by 3, so (4, 3) is its last pixel.
    EXPECT_EQ(back.GetPixel(4, 3), CellColor(10, 0));
    card.SetFaceDown(false);
    EXPECT_EQ(card.SourceY(), 4 * kCellH);
}

// Counts its own drawing.
class CCountedCard : public CCardSprite {
public:
    // Suit, position and order are the same for each card; only the rank differs, and tests tell
    // cards apart by address.
    CCountedCard(CGapiSurface* sheet, int rank)
        : CCardSprite(0, rank, 0, 0, 1, sheet, kCellW, kCellH, true, false, true, 5) {}
    void Draw(CGapiSurface& surface) override {
        ++draws;
        CCardSprite::Draw(surface);
    }
    int draws = 0;
};

// The fixture owns the cards, while lists and piles are handed raw pointers. Piles are locals of a
// test body, so the cards outlive them.
class PileTest : public testing::Test {
protected:
    void SetUp() override {
        MakeCardSheet(sheet_);
        back_.CreateSurface(1, 100, 100);
        for (int i = 0; i < 12; ++i)
            cards_.push_back(std::make_unique<CCountedCard>(&sheet_, i));
    }
    // Lists cards by ascending index, which makes the last one the top once added. There is no
    // bounds check: from + count must not exceed 12.
    CardList Cards(int from, int count) {
        CardList list;
        for (int i = from; i < from + count; ++i)
            list.Add(cards_[static_cast<std::size_t>(i)].get());
        return list;
    }
    // Declared before the cards, so the sheet they draw from is destroyed after them.
    CGapiSurface sheet_, back_;
    std::vector<std::unique_ptr<CCountedCard>> cards_;
};

TEST_F(PileTest, TenCardsWithTwoOpenFanOutAsTheRulesSay) {
    CPileSprite pile(0, 0, 1, true, true);
    pile.SetCounts(8, 2, 52);
    EXPECT_EQ(pile.AddCards(Cards(0, 10)), 10);
    pile.Draw(back_);
    struct Expect {
        int left, top, draws;
        bool faceDown;
    };
    // Closed cards step one pixel up and left until the offset reaches -5. Cards 5 to 7 share that
    // place with card 8, which covers them, so they are placed but not drawn. The last open card
    // lies ten pixels further right and down.
    const Expect expected[] = {
        {0, 0, 1, true},    {-1, -1, 1, true}, {-2, -2, 1, true}, {-3, -3, 1, true},
        {-4, -4, 1, true},  {-5, -5, 0, true}, {-5, -5, 0, true}, {-5, -5, 0, true},
        {-5, -5, 1, false}, {5, 5, 1, false},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CCountedCard& c = *cards_[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.Left(), expected[i].left);
        EXPECT_EQ(c.Top(), expected[i].top);
        EXPECT_EQ(c.draws, expected[i].draws);
        EXPECT_EQ(c.IsFaceDown(), expected[i].faceDown);
    }
    EXPECT_EQ(pile.Left(), -5);
    EXPECT_EQ(pile.Top(), -5);
    // The fan reaches from -5 to 5 + 4 = 9 across and to 5 + 3 = 8 down, hence 14 by 13.
    EXPECT_EQ(pile.Width(), kCellW + 10);
    EXPECT_EQ(pile.Height(), kCellH + 10);
    EXPECT_TRUE(pile.IsHit(0, 0));
    EXPECT_FALSE(pile.IsHit(-1, -1)) << "tapped through its base card only";

    // The whole fan moves along, so its left edge is 20 - 5 = 15. Hits still follow the base card,
    // whose right edge is exclusive: 23 hits and 24 misses.
    pile.SetPosition(20, 30);
    EXPECT_EQ(pile.Left(), 15);
    EXPECT_TRUE(pile.IsHit(20 + kCellW - 1, 30 + kCellH - 1));
    EXPECT_FALSE(pile.IsHit(20 + kCellW, 30));
}

TEST_F(PileTest, EmptyAndFullPiles) {
    CPileSprite pile(10, 10, 1, true, true);
    // Even without cards a layout gives the pile a rectangle of 50 by 67, though a tap inside it
    // does not count as a hit.
    pile.Relayout();
    Rect r;
    pile.GetRect(r);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 67);
    EXPECT_FALSE(pile.IsHit(10, 10));
    // With room for two cards, three offered give 2 accepted and the next gives 0. Removing is
    // limited in the same way: 5 asked, 2 removed.
    pile.SetCounts(0, 1, 2);
    EXPECT_EQ(pile.AddCards(Cards(0, 3)), 2);
    EXPECT_EQ(pile.AddCards(Cards(3, 1)), 0);
    EXPECT_EQ(pile.RemoveTop(5), 2);
    EXPECT_EQ(pile.RemoveTop(1), 0);
    EXPECT_EQ(pile.TopCard(), nullptr);
    EXPECT_EQ(pile.CardAt(0), nullptr);
}

TEST_F(PileTest, MovingThreeCardsReversesThem) {
    CPileSprite from(0, 0, 1, true, true), to(50, 0, 1, true, true);
    from.AddCards(Cards(0, 3));  // P, Q, R with R on top
    // Cards come off top first, R, Q, P, and are added in that order, so the old top ends up at
    // the bottom.
    const CardList moved = from.TakeTop(3);
    EXPECT_EQ(moved[0], cards_[2].get());
    EXPECT_EQ(to.AddCards(moved), 3);
    EXPECT_TRUE(from.IsEmpty());
    EXPECT_EQ(to.CardAt(0), cards_[2].get());
    EXPECT_EQ(to.CardAt(1), cards_[1].get());
    EXPECT_EQ(to.TopCard(), cards_[0].get());
}

TEST(ToggleButton, HitMarginsSoundStateAndCallbackOncePerTap) {
    CResourceModule module;
    module.Add("WAVE", 103, MakeWave(8000, 1000));
    // The inner block ends the scene and its buttons before the sound system is shut down.
    SoundStartup();
    {
        CGapiSurface picture;
        picture.CreateSurface(1, 22, 11);  // two cells of 11 by 11
        auto* sound = new CSoundEffect(&module, 103, CStr(u"WAVE"));
        // The button's callback captures only a raw pointer, so the test holds a reference of its
        // own until the last tap is done.
        sound->AddRef();
        int calls = 0;
        CScene scene(5);
        auto* wide = new CToggleButton([&](CScene*, CToggleButton*) { ++calls; }, 100, 50, 1,
                                       &picture, false, 40, [sound] { sound->Play(false); });
        auto* narrow = new CToggleButton(nullptr, 10, 10, 1, &picture, false, -5, nullptr);
        scene.AddSprite(wide);
        scene.AddSprite(narrow);
        EXPECT_EQ(wide->Width(), 11);

        // The picture ends at 111, and a margin of 40 stretches the tap area to 150: 141 hits and
        // 151 misses.
        EXPECT_EQ(scene.HitTest(100 + 11 + 30, 55), wide) << "30 pixels right of the picture";
        EXPECT_TRUE(wide->GetState());
        EXPECT_EQ(wide->SourceX(), 11);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(CSoundOutput::PlayingVoices(), 1);
        EXPECT_EQ(scene.HitTest(100 + 11 + 40, 55), nullptr);
        EXPECT_EQ(calls, 1);
        // A negative margin widens the other side: the area starts at 10 - 5 = 5, so 6 hits and 4
        // misses. This button has neither callback nor sound and must still toggle.
        EXPECT_EQ(scene.HitTest(6, 12), narrow) << "4 pixels left of the picture";
        EXPECT_EQ(scene.HitTest(4, 12), nullptr);
        EXPECT_TRUE(narrow->GetState());
        scene.HitTest(6, 12);
        EXPECT_FALSE(narrow->GetState());
        sound->Release();
    }
    SoundShutdown();
}

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        MakeFixtureFont(font_);
        ASSERT_EQ(font_.CreateFont(0, nullptr), S_OK);
    }
    CGapiBitmapFont font_;
};

TEST_F(TextTest, SpacingCountsInTheMeasure) {
    int plain = 0;
    CGapiSurface scratch;
    scratch.CreateSurface(1, 1, 1);
    // Only measures, so a surface of one pixel is enough; the width comes back in plain.
    scratch.DrawTextW(0, 0, u"ABCDE", &font_, kTextMeasure, &plain);
    CTextSprite text(CStr("ABCDE"), 0, 0, 1, true, false, 2);
    text.SetFont(&font_);
    // The text sprite counts the spacing after each of the five letters, 5 * 2 = 10, while the
    // image sprite counts only the four gaps between them, 8.
    EXPECT_EQ(text.Width(), plain + 10);
    EXPECT_EQ(text.Height(), kFixtureHeight);
    CTextImageSprite image(CStr("ABCDE"), &font_, 0, 0, 1, true, false, false, 2);
    EXPECT_EQ(image.Width(), plain + 8);
    EXPECT_EQ(image.Surface()->GetPixel(0, 0), CTextImageSprite::kBackground);

    CTextSprite builtin(CStr("abc"), 0, 0, 1, true, false, 0);
    EXPECT_EQ(builtin.Height(), 7);
}

TEST_F(TextTest, ALongTextShowsItsEnd) {
    CTextSprite text(CStr("ABCDEFGHIJKLMNOPQRST"), 0, 0, 1, true, false, 0);
    text.SetFont(&font_);
    const int full = text.Width();
    ASSERT_GT(full, 60);
    CGapiSurface whole, cut;
    whole.CreateSurface(1, full, kFixtureHeight);
    cut.CreateSurface(1, full, kFixtureHeight);
    text.Draw(whole);
    // Limited to 50 pixels, the sprite drops the beginning: column x shows column full - 50 + x of
    // the whole text. The last of the 50 columns stays black, hence the comparison with 49.
    text.SetMaxSize(50, 10000);
    text.Draw(cut);
    for (int x = 0; x < full; ++x)
        for (int y = 0; y < kFixtureHeight; ++y) {
            const COLORREF expected = x < 49 ? whole.GetPixel(full - 50 + x, y) : 0u;
            ASSERT_EQ(cut.GetPixel(x, y), expected) << x << "," << y;
        }
    Rect r;
    text.GetRect(r);
    EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(TextTest, ColourOnlyMattersWithoutAFont) {
    CGapiSurface a, b;
    a.CreateSurface(1, 60, 12);
    b.CreateSurface(1, 60, 12);
    CTextSprite text(CStr("QQ"), 0, 0, 1, true, false, 0);
    text.SetFont(&font_);
    text.Draw(a);
    text.SetColor(RGB(1, 2, 3));
    text.Draw(b);
    for (int x = 0; x < 60; ++x)
        ASSERT_EQ(a.GetPixel(x, 3), b.GetPixel(x, 3));

    text.SetFont(nullptr);
    // The surface still holds the text drawn with the font, which must go before looking for the
    // new colour.
    b.FillRect(nullptr, 0, 0, nullptr);
    text.Draw(b);
    bool coloured = false;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 7; ++y)
            coloured |= b.GetPixel(x, y) == RGB(1, 2, 3);
    EXPECT_TRUE(coloured);
}

TEST_F(TextTest, CentredTextStaysCentredAndNumbersReadRight) {
    CNumberSprite number(0, 100, 20, 1, true, false, 0);
    number.SetFont(&font_);
    number.SetAnchor(kAnchorCentre, kAnchorStart);
    EXPECT_TRUE(number.GetText() == u"0");
    number.SetValue(-12);
    EXPECT_TRUE(number.GetText() == u"-12");
    // The width changed with the value after the anchor was set, so the left edge must be worked
    // out from the new width.
    EXPECT_EQ(number.Left(), 100 - number.Width() / 2);
    CNumberImageSprite label(1500, &font_, 0, 0, 1, true, false, false, 0);
    EXPECT_EQ(label.GetValue(), 1500);
    EXPECT_TRUE(label.GetText() == u"1500");
}

TEST(RectSprite, OpaqueTranslucentAndInvisibleTapAreas) {
    CGapiSurface back;
    back.CreateSurface(1, 10, 10);
    back.FillRect(nullptr, RGB(0, 0, 200), 0, nullptr);
    // The box covers 2 to 5 both ways: (2, 2) lies on the frame, (3, 3) inside it and (6, 6) just
    // outside.
    CRectSprite box(2, 2, 1, 4, 4, RGB(200, 0, 0), true, true);
    box.SetAlpha(255);
    box.SetFrame(true, RGB(0, 255, 0));
    box.Draw(back);
    EXPECT_EQ(back.GetPixel(3, 3), RGB(200, 0, 0));
    EXPECT_EQ(back.GetPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(back.GetPixel(6, 6), RGB(0, 0, 200));

    CRectSprite area(0, 0, 9999, 10, 10, RGB(255, 255, 255), true, true);
    // With opacity 0 nothing is painted, but the area must go on taking taps.
    area.SetAlpha(0);
    area.Draw(back);
    EXPECT_EQ(back.GetPixel(8, 8), RGB(0, 0, 200));
    CScene scene(3);
    // The sprite lives on the stack, so the extra reference keeps the scene's reference counting
    // from deleting it.
    area.AddRef();
    scene.AddSprite(&area);
    EXPECT_EQ(scene.HitTest(8, 8), &area);
    scene.RemoveSprite(&area);
}

}  // namespace
