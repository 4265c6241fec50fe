#pragma once
// The numbers of the screens: the scenes' ids, shared by the game screen and the others, which
// request each other by them.

enum ScreenId {
    kIntroScreen = 0,
    kMenuScreen = 1,
    kGameScreen = 2,
    kHelpScreen = 3,
    kHallOfFameScreen = 4,
    kOptionsScreen = 5,
    kTournamentScreen = 9,
    kNameEntryScreen = 100,
};
