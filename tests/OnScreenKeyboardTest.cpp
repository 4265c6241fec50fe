// Typing on the physical keyboard into the on-screen keyboard's field: only the characters its
// keys offer, within the field's length, with the key sound for every accepted one.
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "app/Resources.h"
#include "engine/EditField.h"
#include "platform/os/Clock.h"
#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/SoundOutput.h"
#include "screens/OnScreenKeyboard.h"
#include "screens/Screen.h"
#include "sound/Sound.h"
#include "sound/SoundEffect.h"

namespace {

// Gives each test a keyboard with one focused field on an entered screen, and a key sound whose
// playing can be counted.
class OnScreenKeyboardTest : public testing::Test {
protected:
    void SetUp() override {
        CClock::UseVirtualTime(1000000000);
        SetModuleInstance(&CResourceModule::Program());  // the keys' font
        SoundStartup();
        ASSERT_TRUE(CSoundOutput::IsOpen());
        // The effect below plays from this module, so sounds_ has to outlive click_; as a member
        // it is destroyed only after TearDown has released the effect.
        sounds_.Add("WAVE", 7, MakeWave(8000, 5000));  // long enough to be still playing
        click_ = new CSoundEffect(&sounds_, 7, CStr(u"WAVE"));
        screen_ = new CScreen(0);
        RegisterScene(screen_);
        ASSERT_TRUE(EnterScene(0));
        // Made once scene 0 is entered. The screen is not passed to it, yet the last test relies
        // on the screen handing its queued typing to this keyboard.
        keyboard_ = std::make_unique<COnScreenKeyboard>(4, RGB(0, 200, 8), RGB(0, 200, 8), 120,
                                                        1000, 92, 113, 101);
        keyboard_->SetKeySound(click_);
        // Starts with one character and holds five; the expected texts below count on both.
        field_ = keyboard_->AddField(4, 85, 79, 101, 159, 20, CStr("a"), 5);
        CEditField::SetFocused(field_);
    }
    // Goes backwards through SetUp: the keyboard goes before the effect it was given, and the
    // effect before the sound output is shut down.
    void TearDown() override {
        keyboard_.reset();
        DestroyAllScenes();
        click_->Release();
        ReleaseAllResources();
        SoundShutdown();
        SetModuleInstance(nullptr);
    }
    // Whether the character went in, and the key sound played for it.
    bool TypedWithSound(char32_t c, bool& sounded) {
        // Silences earlier sounds, so that the one voice counted below can only come from this
        // character.
        StopAllEffects();
        const bool typed = keyboard_->Type(c);
        sounded = CSoundOutput::PlayingVoices() == 1;
        return typed;
    }

    CResourceModule sounds_;
    CSoundEffect* click_ = nullptr;
    CScreen* screen_ = nullptr;
    std::unique_ptr<COnScreenKeyboard> keyboard_;
    CEditField* field_ = nullptr;
};

TEST_F(OnScreenKeyboardTest, TypedCharactersAreTheKeysOnlyAndStopAtTheFieldsLength) {
    struct Case {
        const char* name;
        char32_t character;
        bool typed;
        const char16_t* text;
    };
    // The rows share one field and build on each other, so their order matters: a, B, space, quote
    // and backslash make five, and the x after them is refused for length alone.
    const Case cases[] = {
        {"a capital from the upper set", U'B', true, u"aB"},
        {"a letter beyond Latin-1", U'\u0101', false, u"aB"},
        {"a bar, on no key", U'|', false, u"aB"},
        {"a tilde, on no key", U'~', false, u"aB"},
        {"a space, as the Space key", U' ', true, u"aB "},
        {"a double quote, the last key of row 2", U'"', true, u"aB \""},
        {"a grave accent, on no key", U'`', false, u"aB \""},
        {"a backslash, the first key of row 0", U'\\', true, u"aB \"\\"},
        {"a sixth character in a field of five", U'x', false, u"aB \"\\"},
        {"a character beyond 16 bits", U'\U0001F600', false, u"aB \"\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool sounded = false;
        EXPECT_EQ(TypedWithSound(c.character, sounded), c.typed);
        EXPECT_EQ(sounded, c.typed) << "the key sound for an accepted character only";
        EXPECT_TRUE(field_->GetText() == c.text) << field_->GetText().ToUtf8();
    }
    // The capital B was typed without switching the keys to the upper set.
    EXPECT_FALSE(keyboard_->UpperShown()) << "typing leaves the keys as they are";
    EXPECT_FALSE(keyboard_->ShiftPending());
}

// A physical keyboard also types the Latin-1 letters, which no key offers; the signs of Latin-1
// stay out.
TEST_F(OnScreenKeyboardTest, APhysicalKeyboardTypesTheLatin1Letters) {
    // Emptied because the five characters accepted below fill the field exactly; with the initial
    // a left in, the last one would be refused.
    field_->SetText(CStr());
    struct Case {
        char32_t character;
        bool typed;
    };
    // The signs U+00D7 and U+00F7 lie among the letters from U+00C0 to U+00FF, so a plain range
    // check would let them in. U+0178 is a letter, but beyond Latin-1.
    const Case cases[] = {
        {U'Z', true},       {U'\u00f8', true},  {U'\u00d7', false}, {U'\u00f7', false},
        {U'\u00a0', false}, {U'\u00a1', false}, {U'\u00b5', false}, {U'\u00c5', true},
        {U'\u00df', true},  {U'\u00ff', true},  {U'\u0178', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.character));
        bool sounded = false;
        EXPECT_EQ(TypedWithSound(c.character, sounded), c.typed);
    }
    EXPECT_TRUE(field_->GetText() == u"Z\u00f8\u00c5\u00df\u00ff") << field_->GetText().ToUtf8();
}

TEST_F(OnScreenKeyboardTest, BackspaceIsBSAndNothingGoesWithoutAFocusedField) {
    StopAllEffects();
    // Removes the initial a, so the second call meets an empty field.
    EXPECT_TRUE(keyboard_->TypeBackspace());
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 1);
    StopAllEffects();
    EXPECT_FALSE(keyboard_->TypeBackspace()) << "the field is empty";
    EXPECT_EQ(CSoundOutput::PlayingVoices(), 0) << "silently";

    CEditField::SetFocused(nullptr);
    EXPECT_FALSE(keyboard_->Type(U'q'));
    // Focusing the field again shows that the q was dropped, not held back for the next focus.
    CEditField::SetFocused(field_);
    EXPECT_TRUE(field_->GetText().IsEmpty());
}

// The window thread queues what is typed; the screen hands it to its keyboard in the frame.
TEST_F(OnScreenKeyboardTest, TheScreenTypesQueuedTextIntoItsKeyboardsField) {
    // Text and Backspace must keep their common order: a, x, y, Backspace, z gives axz, while a
    // Backspace handled after all the text would give axy.
    QueueTyping(kInputText, 'x');
    QueueTyping(kInputText, 'y');
    QueueTyping(kInputBackspace, 0);
    QueueTyping(kInputText, 'z');
    EXPECT_TRUE(field_->GetText() == u"a") << "nothing before the frame";
    // A single call works off all four queued entries.
    screen_->RunActions(true);
    EXPECT_TRUE(field_->GetText() == u"axz") << field_->GetText().ToUtf8();
}

}  // namespace
