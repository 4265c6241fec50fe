#pragma once
// After a local game whose result reached the six shown rows: tells the place, score and date
// and lets the player type the name for that row on the on-screen keyboard. OK stores it, as
// the row's name and as the local tournament's player, and goes on to the hall of fame. The
// physical keyboard types too, and Enter is OK. Closing the window stores the typed name as OK
// would.

#include <memory>

#include "screens/Screen.h"

class CEditField;
class COnScreenKeyboard;
class CTournamentList;
class CTournamentTable;
struct CScoreEntry;

class CNameEntryScene : public CScreen {
public:
    CNameEntryScene();
    ~CNameEntryScene() override;
    void Enter() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
    void OnEnterKey() override;
    void Leave() override;

private:
    void Ok();
    void Commit();

    std::unique_ptr<CTournamentList> list_;
    std::unique_ptr<CTournamentTable> table_;
    CScoreEntry* row_ = nullptr;
    std::unique_ptr<COnScreenKeyboard> keyboard_;
    CEditField* field_ = nullptr;
};
