#pragma once
// The tournament chooser: every tournament in the store, eight rows at a time, the current one
// in green. A tapped row becomes the current tournament and is stored at once. From here the
// player opens the current tournament's table (Hof), plays it, goes back to the menu, or logs
// in and synchronises with the game server. Primary thread, but for the synchronisation's
// flow, which runs on a worker while the primary thread waits for it.

#include <memory>

#include "screens/Screen.h"
#include "screens/Synchronization.h"

class CEditField;
class COnScreenKeyboard;

class CTournamentsScene : public CScreen {
public:
    CTournamentsScene();
    ~CTournamentsScene() override;
    void Load() override;
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
    // On the login screen Enter is Synchronize..., Escape is Cancel, and Tab (or Shift+Tab)
    // focuses the other field as a tap on it does.
    void OnEnterKey() override;
    void OnEscapeKey() override;
    void OnTabKey(bool backwards) override;

    // The login screen over the chooser: user name, masked password, keyboard, two buttons.
    void ShowLogin();
    void HideLogin();
    bool LoginShown() const { return loginShown_; }

private:
    void Build();
    void Rebuild();
    void Select(int index);
    void AddLoginSprite(CSprite* sprite);
    void Synchronize();

    int scrollOffset_ = 0;  // the first listed tournament; kept for the whole run
    bool loginShown_ = false;
    std::unique_ptr<COnScreenKeyboard> keyboard_;
    CEditField* userField_ = nullptr;      // the keyboard owns both fields
    CEditField* passwordField_ = nullptr;  // masked; its text is never stored
    CGrowArray<CSprite*> loginSprites_;
    CSynchronization sync_;
};
