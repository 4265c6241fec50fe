#pragma once
// The table of the current tournament: for the local one the hall of fame, the ten best local
// results of which six are shown, with the player's row highlighted and the last result on
// the bottom line. The local table can be cleared.

#include "screens/Screen.h"

struct CScoreEntry;
struct CTournament;

class CHallOfFameScene : public CScreen {
public:
    CHallOfFameScene() : CScreen(kHallOfFameScreen) {}
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;

private:
    void Build();
    void TearDown();
    void ClearTable();
    void AddRowText(const CStr& text, int x, int y, int horizontal);
    void AddRowNumber(int value, int x, int y);
    void AddRow(const CScoreEntry& row, const CTournament& t, int place, int y, bool result);
};
