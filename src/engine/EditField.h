#pragma once
// A text box for names and login data: a framed, translucent box with a pulsing caret, filled
// by the on-screen keyboard through the one focused field. The inherited width and height are
// the box; maxWidth is the room for the text, whose end stays in view when it is longer.
// Primary thread.

#include "base/RefPtr.h"
#include "engine/TextSprite.h"

class CPulseAction;

class CEditField : public CTextSprite {
public:
    CEditField(const CStr& text, int anchorX, int anchorY, int layer, int boxWidth, int boxHeight,
               int spacing);
    ~CEditField() override;

    void Draw(CGapiSurface& surface) override;
    bool IsHit(int x, int y) override;  // a tap flashes the box and takes the focus
    void TakeFocus();                   // flashes the box and becomes the focused field
    void GetRect(Rect& rect) const override;
    void Measure() override;  // measures the text, not the box

    void SetCaret(bool on, COLORREF color, int width, int height);
    void SetCaretOpacity(int opacity) { caretOpacity_ = opacity; }
    void SetBackground(bool on, COLORREF color);
    void SetBackgroundAlpha(int alpha) { backgroundAlpha_ = alpha; }
    bool Backspace();
    bool AppendChar(char16_t c);
    bool AppendText(const CStr& text);  // refused beyond maxLength
    void SetMasked(bool masked);
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    int MaxLength() const { return maxLength_; }
    int TextWidth() const { return textWidth_; }
    int BackgroundAlpha() const { return backgroundAlpha_; }
    bool HasCaret() const { return static_cast<bool>(caret_); }

    // The field the keyboard types into; null when none.
    static CEditField* Focused();
    static void SetFocused(CEditField* field);

private:
    CStr ShownText() const;  // the text, or as many mask characters

    int boxWidth_;
    int boxHeight_;
    int maxLength_ = 20;
    int textWidth_ = 0;
    int textHeight_ = 0;
    bool background_ = true;
    COLORREF backgroundColor_ = RGB(0, 255, 255);
    int backgroundAlpha_ = 128;
    COLORREF caretColor_ = RGB(0, 255, 255);
    int caretWidth_ = 6;
    int caretHeight_ = 2;
    int caretOpacity_ = 255;
    bool masked_ = false;
    CRefPtr<CPulseAction> caret_;
};
