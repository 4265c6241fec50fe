#pragma once
// Creates every screen of the game once and registers it, in the order the program keeps them.

void RegisterGameScreens();
