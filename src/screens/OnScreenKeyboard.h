#pragma once
// A four-row keyboard drawn on the current scene, typing into the focused edit field: a lower
// and an upper set of keys at the same places, Shift for one capital, Caps to lock them, BS
// and Space. At most one exists at a time. Screens pass every tapped sprite to Press first.
// While it exists the window takes typed text, which Type hands to the same field: what the
// keys offer, and the Latin-1 letters a physical keyboard types beside them.
// Primary thread.

#include "base/GrowArray.h"
#include "base/RefPtr.h"
#include "base/Str.h"
#include "platform/gapi/GapiTypes.h"

class CEditField;
class CRectSprite;
class CScene;
class CSoundEffect;
class CSprite;

class COnScreenKeyboard {
public:
    static constexpr int kBackspace = 10001;
    static constexpr int kShift = 10002;
    static constexpr int kCaps = 10003;
    static constexpr int kSpace = 10004;

    COnScreenKeyboard(int labelFont, COLORREF fill, COLORREF border, int opacity, int tagBase,
                      int x0, int y0, int layer);
    ~COnScreenKeyboard();  // takes every key and field off the scene and drops the focus
    COnScreenKeyboard(const COnScreenKeyboard&) = delete;
    COnScreenKeyboard& operator=(const COnScreenKeyboard&) = delete;

    static COnScreenKeyboard* Current();

    CEditField* AddField(int font, int x, int y, int layer, int width, int height, const CStr& text,
                         int maxLength);
    bool Press(CSprite* sprite);  // true when it was one of the keys
    // The physical keyboard: a character the keys offer (either set, or a space) is appended to
    // the focused field, with the key sound when the field takes it; the key state stays.
    bool Type(char32_t character);
    bool TypeBackspace();  // as BS
    CScene* Scene() const { return scene_; }
    void SetKeySound(CSoundEffect* sound) { keySound_ = sound; }
    bool UpperShown() const { return currentSet_ == 1; }
    bool ShiftPending() const { return shiftPending_; }

private:
    void AddKey(CGrowArray<CRefPtr<CSprite>>& list, int left, int top, int width, int tag,
                const CStr& label, bool labelLeft, bool visible);
    void ShowSet(int set, bool visible);
    void SwitchSets();
    void Sound() const;

    CScene* scene_;
    CGrowArray<CRefPtr<CEditField>> fields_;
    CGrowArray<CRefPtr<CSprite>> special_;
    CGrowArray<CRefPtr<CSprite>> sets_[2];
    int tagBase_;
    int currentSet_ = 0;
    bool shiftPending_ = false;
    CSoundEffect* keySound_ = nullptr;
    int labelFont_;
    COLORREF fill_;
    COLORREF border_;
    int opacity_;
    int layer_;
};
