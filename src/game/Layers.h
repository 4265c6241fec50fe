#pragma once
// The drawing order the screens and the game share: a sprite on a higher layer draws over one
// on a lower layer (on one layer, in the order they were added). A screen's own furniture sits
// on the small layers above its backdrop (0 to 999); these are the layers that must stay over
// all of it, whatever the screen.

enum Layer : int {
    kLayerBackdrop = 0,          // a screen's own picture
    kLayerDialog = 1000,         // a dialog over its screen: its cover, its frame, texts, fields
    kLayerHud = 9999,            // the game's numbers and buttons, over the cards
    kLayerOverlay = 10000,       // the menu's entries, the synchronisation's status box
    kLayerCounters = 10002,      // the game's mug and its numbers
    kLayerNotice = 10050,        // the menu's notice, over its entries
    kLayerBanner = 10099,        // the game's banners and its paused text
    kLayerFlyingBonus = 20000,   // a level's clear bonus on its way to the score
    kLayerFlyingCard = 100000,   // added to a card's layer: its flying copy goes over everything
};
