/*
 * Draws each key as a box and a label and finds out what was tapped from the tag: less tagBase_,
 * it is a character code or one of the constants from kBackspace to kSpace. Both character sets
 * are built at the start with one hidden, so switching sets only changes visibility. Taps arrive
 * through Press and physical keys through Type and TypeBackspace, and all three act on the edit
 * field that has the focus.
 */
#include "screens/OnScreenKeyboard.h"

#include "engine/EditField.h"
#include "engine/FrameHost.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/Scene.h"
#include "engine/TextSprite.h"
#include "sound/SoundEffect.h"

namespace {

COnScreenKeyboard* gKeyboard = nullptr;

struct KeyRow {
    const char* lower;
    const char* upper;
    int offset;
    const char* special;
    int specialTag;
};

// A row's offset is where its character keys begin, and its special key fills the space before
// them. The two strings of a row are equally long, so both sets cover the same places.
const KeyRow kRows[] = {
    {"\\1234567890-=", "\\!@#$%^&*()_+", 0, nullptr, 0},
    {"qwertyuiop[]", "QWERTYUIOP{}", 30, "Caps", COnScreenKeyboard::kCaps},
    {"asdfghjkl;'", "ASDFGHJKL:\"", 40, "Shift", COnScreenKeyboard::kShift},
    {"zxcvbnm,./", "ZXCVBNM<>?", 50, "Space", COnScreenKeyboard::kSpace},
};

constexpr int kFlashMs = 70;

// The letters of ISO 8859-1 beyond ASCII, which a physical keyboard types and every font draws:
// U+00C0 to U+00FF without the multiplication and division signs.
bool IsLatin1Letter(char32_t c) {
    return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

}  // namespace

COnScreenKeyboard* COnScreenKeyboard::Current() {
    return gKeyboard;
}

COnScreenKeyboard::COnScreenKeyboard(int labelFont, COLORREF fill, COLORREF border, int opacity,
                                     int tagBase, int x0, int y0, int layer)
    : scene_(CurrentScene()),
      tagBase_(tagBase),
      labelFont_(labelFont),
      fill_(fill),
      border_(border),
      opacity_(opacity),
      layer_(layer) {
    for (int set = 0; set < 2; ++set) {
        for (int r = 0; r < 4; ++r) {
            const KeyRow& row = kRows[r];
            const int top = y0 + 14 * r - 6;
            if (set == 0 && row.special)
                AddKey(special_, x0 - 6, top, row.offset - 1, tagBase + row.specialTag,
                       CStr(row.special), true, true);
            const char* keys = set == 0 ? row.lower : row.upper;
            for (int k = 0; keys[k]; ++k) {
                const char one[2] = {keys[k], 0};
                AddKey(sets_[set], x0 - 6 + row.offset + 14 * k, top, 13,
                       tagBase + static_cast<unsigned char>(keys[k]), CStr(one), false, set == 0);
            }
            // The first row's thirteenth key starts at x0 - 6 + 14 * 12 = x0 + 162 and is 13 wide,
            // so BS at x0 + 176 keeps the gap of 1 found between the other keys.
            if (set == 0 && r == 0)
                AddKey(special_, x0 + 176, y0 - 6, 19, tagBase + kBackspace, CStr("BS"), false,
                       true);
        }
    }
    gKeyboard = this;
    if (CFrameHost* frame = CFrameHost::Current()) frame->SetTextInput(true);
}

COnScreenKeyboard::~COnScreenKeyboard() {
    // The focus is dropped while the fields still exist, before their references are let go.
    if (CEditField::Focused()) CEditField::SetFocused(nullptr);
    for (CRefPtr<CEditField>& field : fields_) {
        if (scene_) scene_->RemoveSprite(field.Get());
        field.Reset();
    }
    for (CGrowArray<CRefPtr<CSprite>>* list : {&special_, &sets_[0], &sets_[1]})
        for (CRefPtr<CSprite>& sprite : *list) {
            if (scene_) scene_->RemoveSprite(sprite.Get());
            sprite.Reset();
        }
    if (gKeyboard == this) gKeyboard = nullptr;
    if (CFrameHost* frame = CFrameHost::Current()) frame->SetTextInput(false);
}

// The box and its label share a tag and a list, so either one leads Press to the same key and
// ShowSet switches them together. The list holds a reference to each.
void COnScreenKeyboard::AddKey(CGrowArray<CRefPtr<CSprite>>& list, int left, int top, int width,
                               int tag, const CStr& label, bool labelLeft, bool visible) {
    auto* box = new CRectSprite(left, top, layer_, width, 13, fill_, visible, true);
    box->SetAlpha(opacity_);
    box->SetFrame(true, border_);
    box->SetTag(tag);
    auto* text = new CTextSprite(label, labelLeft ? left + 3 : left + width / 2 + 1, top + 6,
                                 layer_ + 1, visible, false, 0);
    text->SetFont(GetFont(labelFont_, u"GIF", 0));
    text->SetAnchor(labelLeft ? kAnchorStart : kAnchorCentre, kAnchorCentre);
    text->SetTag(tag);
    for (CSprite* sprite : {static_cast<CSprite*>(box), static_cast<CSprite*>(text)}) {
        list.Add(sprite);
        if (scene_) scene_->AddSprite(sprite);
    }
}

// The keyboard keeps a reference to the field, and its destructor takes the field off the scene.
// The caller has to give it the focus, as keys and typing do nothing without a focused field.
CEditField* COnScreenKeyboard::AddField(int font, int x, int y, int layer, int width, int height,
                                        const CStr& text, int maxLength) {
    auto* field = new CEditField(text, x, y, layer + 1, width, height, 0);
    field->SetMaxLength(maxLength);
    fields_.Add(field);
    if (scene_) scene_->AddSprite(field);
    field->SetFont(GetFont(font, u"GIF", 0));
    return field;
}

void COnScreenKeyboard::ShowSet(int set, bool visible) {
    for (const CRefPtr<CSprite>& sprite : sets_[set])
        sprite->SetVisible(visible);
}

void COnScreenKeyboard::SwitchSets() {
    ShowSet(currentSet_, false);
    currentSet_ = 1 - currentSet_;
    ShowSet(currentSet_, true);
}

void COnScreenKeyboard::Sound() const {
    if (keySound_) keySound_->Play(false);
}

bool COnScreenKeyboard::Type(char32_t character) {
    CEditField* field = CEditField::Focused();
    if (!field) return false;
    // The rows lack the vertical bar, the backquote and the tilde, so those are refused from a
    // physical keyboard too.
    bool offered = character == u' ' || IsLatin1Letter(character);
    for (const KeyRow& row : kRows)
        for (const char* keys : {row.lower, row.upper})
            for (int k = 0; keys[k] && !offered; ++k)
                offered = static_cast<unsigned char>(keys[k]) == character;
    if (!offered || !field->AppendChar(static_cast<char16_t>(character))) return false;
    Sound();
    return true;
}

bool COnScreenKeyboard::TypeBackspace() {
    CEditField* field = CEditField::Focused();
    if (!field || !field->Backspace()) return false;
    Sound();
    return true;
}

bool COnScreenKeyboard::Press(CSprite* sprite) {
    CEditField* field = CEditField::Focused();
    if (!field || !sprite) return false;
    const int key = sprite->Tag() - tagBase_;
    const bool character = key >= 0 && key <= 499;
    // This range test relies on the four command codes being consecutive.
    if (!character && (key < kBackspace || key > kSpace)) return false;

    sprite->SetAlpha(255);
    if (scene_) scene_->Wait(kFlashMs, WaitOptions().KeepTyping());
    sprite->SetAlpha(120);

    switch (key) {
        case kBackspace:
            if (field->Backspace()) Sound();
            return true;
        case kCaps:
            Sound();
            // A pending Shift has already brought up the upper set, so Caps only drops the mark
            // and the set stays: Shift, then Caps, locks the capitals.
            if (shiftPending_) {
                shiftPending_ = false;
            } else {
                SwitchSets();
            }
            return true;
        case kShift:
            Sound();
            // With Caps on, Shift leaves the upper set up for one more character. From the lower
            // set it raises the upper one for a single character, and a second Shift takes that
            // back.
            if (currentSet_ == 1 && !shiftPending_) {
                shiftPending_ = true;
            } else {
                SwitchSets();
                shiftPending_ = !shiftPending_;
            }
            return true;
        case kSpace:
            if (field->AppendChar(u' ')) Sound();
            return true;
        default:
            // The character comes from the tag, so switching first does not alter what is typed.
            // The pending Shift is used up even when the field refuses the character.
            if (shiftPending_) {
                SwitchSets();
                shiftPending_ = false;
            }
            if (field->AppendChar(static_cast<char16_t>(key))) Sound();
            return true;
    }
}
