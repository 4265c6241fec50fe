/*
 * Keeps a text within a box of fixed size and draws it with a background and a caret. Added
 * characters go through AppendText, which checks the length limit before it sets the text. One
 * file-wide pointer names the focused field, and a field draws its caret only while that pointer
 * is its own. The caret pulses through an action listed in the current scene, which calls back
 * into the field.
 */
#include "engine/EditField.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/actions/PulseAction.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"

namespace {

CEditField* gFocused = nullptr;
constexpr char16_t kMaskCharacter = u'*';

}  // namespace

CEditField* CEditField::Focused() {
    return gFocused;
}

void CEditField::SetFocused(CEditField* field) {
    gFocused = field;
}

CEditField::CEditField(const CStr& text, int anchorX, int anchorY, int layer, int boxWidth,
                       int boxHeight, int spacing)
    : CTextSprite(text, anchorX, anchorY, layer, true, true, spacing),
      boxWidth_(boxWidth),
      boxHeight_(boxHeight) {
    // Virtual calls made while the base class is being built do not reach this override, so the
    // text is measured here.
    Measure();
    SetCaret(true, RGB(0, 255, 255), 6, 2);
    SetBackground(true, RGB(0, 255, 255));
}

CEditField::~CEditField() {
    // The pulse calls back through a bare this pointer, so it must be stopped before the field
    // goes.
    SetCaret(false, caretColor_, caretWidth_, caretHeight_);
    if (gFocused == this) gFocused = nullptr;
}

CStr CEditField::ShownText() const {
    if (!masked_) return GetText();
    return CStr(
        std::u16string(static_cast<std::size_t>(GetText().Length()), kMaskCharacter).c_str());
}

void CEditField::Measure() {
    // The box keeps its size; only the text is measured (before the constructor has the box,
    // the base class asks too).
    textWidth_ = MeasureText(ShownText(), GetFont()) + Spacing() * GetText().Length();
    textHeight_ = GetFont() ? GetFont()->GetHeight() : 7;
}

void CEditField::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + boxWidth_, Top() + boxHeight_};
}

void CEditField::SetCaret(bool on, COLORREF color, int width, int height) {
    caretColor_ = color;
    caretWidth_ = width;
    caretHeight_ = height;
    // The text gives up the caret's width and 2 pixels more: a box of 100 with a caret of 6 leaves
    // 92.
    SetMaxSize(boxWidth_ - width - 2, boxHeight_ - 4);
    CScene* scene = CurrentScene();
    // Turning on a caret that is already on changes its colour and size; the running pulse goes
    // on.
    if (on && !caret_) {
        caret_ = new CPulseAction([this](int opacity) { SetCaretOpacity(opacity); });
        if (scene) scene->AddAction(caret_.Get());
        caret_->StartNow();
    } else if (!on && caret_) {
        caret_->Stop();
        if (scene) scene->RemoveAction(caret_.Get());
        caret_.Reset();
    }
}

void CEditField::SetBackground(bool on, COLORREF color) {
    background_ = on;
    backgroundColor_ = color;
    SetBackgroundAlpha(128);
}

bool CEditField::Backspace() {
    if (GetText().IsEmpty()) return false;
    SetText(GetText().Left(GetText().Length() - 1));
    return true;
}

bool CEditField::AppendChar(char16_t c) {
    const char16_t one[2] = {c, 0};
    return AppendText(CStr(one));
}

bool CEditField::AppendText(const CStr& text) {
    const CStr joined = GetText() + text;
    // Text that does not fit is refused whole, not cut: at 18 characters of 20, adding three
    // changes nothing.
    if (joined.Length() > maxLength_) return false;
    SetText(joined);
    return true;
}

void CEditField::SetMasked(bool masked) {
    masked_ = masked;
    Measure();
}

// A hit test with a side effect: a point inside the box takes the focus, and so runs a short wait,
// before this returns.
bool CEditField::IsHit(int x, int y) {
    Rect r;
    GetRect(r);
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    TakeFocus();
    return true;
}

void CEditField::TakeFocus() {
    SetBackgroundAlpha(200);
    if (CScene* scene = CurrentScene()) scene->Wait(25, WaitOptions().StopOnTap().KeepTyping());
    SetBackgroundAlpha(128);
    gFocused = this;
}

void CEditField::Draw(CGapiSurface& surface) {
    const Rect box{Left(), Top(), Left() + boxWidth_, Top() + boxHeight_};
    if (background_) {
        GDFILLRECTFX fx;
        fx.opacity = static_cast<std::uint32_t>(std::clamp(backgroundAlpha_, 0, 255));
        surface.FillRect(&box, backgroundColor_, backgroundAlpha_ != 255 ? kFillOpacity : 0, &fx);
        surface.DrawRect(&box, backgroundColor_, 0, nullptr);
    }
    const int textX = Left() + 2;
    // A box 20 high with text 7 high leaves (20 - 7) / 2 = 6 pixels above the text.
    const int textY = Top() + (boxHeight_ - textHeight_) / 2;
    const CStr shown = ShownText();
    const int maxWidth = boxWidth_ - caretWidth_ - 2;
    if (textWidth_ <= maxWidth) {
        if (GetFont()) DrawSpaced(surface, textX, textY, shown, GetFont(), Spacing());
    } else if (GetFont()) {
        DrawEnd(surface, textX, textY, textWidth_, textHeight_, maxWidth,
                [&](CGapiSurface& s, int x, int y) {
                    DrawSpaced(s, x, y, shown, GetFont(), Spacing());
                });
    }
    if (caret_ && gFocused == this) {
        // The caret follows the text but stops at the room's end: in a box of 100 it starts at 2 +
        // 92 = 94 at most and ends at 100.
        const int x = textX + std::min(textWidth_, maxWidth);
        const Rect caret{x, textY + textHeight_ - caretHeight_, x + caretWidth_,
                         textY + textHeight_};
        GDFILLRECTFX fx;
        fx.opacity = static_cast<std::uint32_t>(std::clamp(caretOpacity_, 0, 255));
        // The caret turns red once the text has reached its limit.
        const COLORREF color = GetText().Length() < maxLength_ ? caretColor_ : RGB(255, 0, 0);
        surface.FillRect(&caret, color, caretOpacity_ != 255 ? kFillOpacity : 0, &fx);
    }
}
