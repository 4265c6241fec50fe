/*
 * Tests a text field's length limit, caret, clipping and masking, and a slider's answer to the
 * stylus. The field tests share a fixture that enters a scene and builds a font in memory, so
 * widths and pixel positions can be worked out exactly. Drawing is checked by painting a field on
 * a surface and reading single pixels back. The slider needs no scene: it is fed input events
 * directly.
 */
#include <gtest/gtest.h>

#include "FontFixture.h"
#include "engine/EditField.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/os/Clock.h"

namespace {

class EditFieldTest : public testing::Test {
protected:
    void SetUp() override {
        CClock::UseVirtualTime(1000000000);
        MakeFixtureFont(font_);
        ASSERT_EQ(font_.CreateFont(0, nullptr), S_OK);
        scene_ = new CScene(0);
        RegisterScene(scene_);
        ASSERT_TRUE(EnterScene(0));
    }
    // The scenes go here, while font_ still exists. Fields keep being drawn with a pointer to that
    // font, so it has to outlive them.
    void TearDown() override { DestroyAllScenes(); }
    CEditField* Field(const char* text, int width) {
        auto* field = new CEditField(CStr(text), 10, 10, 5, width, 20, -1);
        scene_->AddSprite(field);
        field->SetFont(&font_);
        return field;
    }
    CGapiBitmapFont font_;
    CScene* scene_ = nullptr;
};

TEST_F(EditFieldTest, MaxLengthAndBackspace) {
    CEditField* field = Field("ab", 100);
    field->SetMaxLength(3);
    EXPECT_TRUE(field->AppendChar(u'c'));
    EXPECT_FALSE(field->AppendChar(u'd'));
    EXPECT_TRUE(field->GetText() == u"abc");
    // A full field refuses text just as it refuses a character, and keeps what it has.
    EXPECT_FALSE(field->AppendText(CStr("x")));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(field->Backspace());
    EXPECT_FALSE(field->Backspace());
    EXPECT_TRUE(field->GetText().IsEmpty());
}

TEST_F(EditFieldTest, TheCaretPulsesAndTurnsRedWhenFull) {
    CEditField* field = Field("ab", 100);
    field->SetMaxLength(3);
    CEditField::SetFocused(field);
    ASSERT_TRUE(field->HasCaret());
    EXPECT_EQ(scene_->Actions().Count(), 1) << "the pulse runs on the scene";
    // Finds a pixel of the caret on the lowest row of the centred text line, 14 below the field's
    // top: (20 - 10) / 2 + 10 - 1. The text width is read at each call, so the spot moves along
    // when a character is added.
    auto caretAt = [&](CGapiSurface& s) {
        const int x = field->Left() + 2 + field->TextWidth();
        const int y = field->Top() + (20 - kFixtureHeight) / 2 + kFixtureHeight - 1;
        return s.GetPixel(x + 1, y);
    };
    CGapiSurface surface;
    surface.CreateSurface(1, 200, 60);
    // The pulse changes the caret's opacity, so it is set to full before exact colours are
    // compared.
    field->SetCaretOpacity(255);
    field->Draw(surface);
    EXPECT_EQ(caretAt(surface), RGB(0, 255, 255));
    field->AppendChar(u'c');
    // Wipes the first drawing, so that the second check reads only what the full field paints.
    surface.FillRect(nullptr, 0, 0, nullptr);
    field->Draw(surface);
    EXPECT_EQ(caretAt(surface), RGB(255, 0, 0));
    // The focus is shared by all fields and would otherwise still name this one when its scene is
    // destroyed.
    CEditField::SetFocused(nullptr);
}

TEST_F(EditFieldTest, ALongTextShowsItsEndInTheBox) {
    CEditField* field = Field("", 100);
    Rect r;
    field->GetRect(r);
    EXPECT_EQ(r.right - r.left, 100);
    std::u16string text;
    while (CTextSprite::MeasureText(CStr(text.c_str()), &font_) < 140)
        text += u'W';
    // The limit has to be above the number of characters built here, or the append would be
    // refused.
    field->SetMaxLength(100);
    field->AppendText(CStr(text.c_str()));
    CGapiSurface surface;
    surface.CreateSurface(1, 200, 60);
    field->SetBackground(false, 0);
    field->Draw(surface);
    // Text starts 2 pixels inside the field and may fill 92 of its 100, so column Left() + 94 and
    // all to its right must stay untouched.
    for (int x = field->Left() + 2 + 92; x < 200; ++x)
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(surface.GetPixel(x, y), 0u) << "only 92 pixels of text";
}

TEST_F(EditFieldTest, AMaskedFieldShowsMasksAndKeepsItsText) {
    CEditField* field = Field("abc", 100);
    const int plain = field->TextWidth();
    field->SetMasked(true);
    EXPECT_TRUE(field->GetText() == u"abc");
    EXPECT_EQ(field->TextWidth(), CTextSprite::MeasureText(CStr("***"), &font_) - 3);
    EXPECT_NE(field->TextWidth(), plain);
}

TEST(Slider, FollowsTheStylusWithinItsTrack) {
    CGapiSurface knob;
    knob.CreateSurface(1, 10, 6);
    CSlider slider(50, 100, 1, &knob, 100, 8, true, true);
    int calls = 0;
    slider.SetCallback([&](CScene*, CSlider*) { ++calls; });
    struct Case {
        int type, x, y;
        double value;
        int calls;
    };
    // The value follows the knob's centre, which travels from 55 to 145: the track of 100 less the
    // knob's 10. So x = 100 gives (100 - 55) / 90 = 0.5, and positions beyond the ends are
    // clamped. While dragging, height no longer matters and each move calls back, even if the
    // value stays the same.
    const Case cases[] = {
        {kInputStylusDown, 55, 100, 0.0, 1},  {kInputStylusMove, 100, 140, 0.5, 2},
        {kInputStylusMove, 145, 100, 1.0, 3}, {kInputStylusMove, 400, 100, 1.0, 4},
        {kInputStylusMove, -40, 100, 0.0, 5}, {kInputStylusUp, 0, 0, 0.0, 6},
        {kInputStylusMove, 100, 100, 0.0, 6},  // not dragging any more
        {kInputStylusDown, 100, 130, 0.0, 6},  // outside the band
        {kInputStylusMove, 120, 100, 0.0, 6}, {kInputStylusDown, 100, 99, 0.5, 7},
    };
    for (const auto& c : cases) {
        slider.OnInput(c.type, c.x, c.y, 0);
        EXPECT_DOUBLE_EQ(slider.Value(), c.value) << c.type << " " << c.x;
        EXPECT_EQ(calls, c.calls) << c.type << " " << c.x;
    }
    // The point is inside the band that starts a drag, yet the slider does not report it as a hit.
    EXPECT_FALSE(slider.IsHit(100, 100));
}

}  // namespace
