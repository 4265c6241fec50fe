#pragma once
// The drawing order the screens and the game share: a sprite on a higher layer draws over one
// on a lower layer (on one layer, in the order they were added). A screen's own furniture sits
// on the small layers above its backdrop (below kLayerDialog); the layers from kLayerDialog up
// must stay over all of it, whatever the screen.

enum Layer : int {
    kLayerBackdrop = 0,         // a screen's own picture
    kLayerPanel = 1,            // strips and panels on it, the title strip, the cheering crowd
    kLayerPanelText = 2,        // the texts on them
    kLayerPanelPicture = 3,     // pictures over them: the list's arrows, the intro's title
    kLayerPanelTap = 4,         // tap areas over a panel's texts: the list's arrows
    kLayerPage = 10,            // a page's own picture and texts: the rules, the way back
    kLayerPageTap = 11,         // tap areas over them
    kLayerRows = 99,            // the rows of a list, and the band it hangs from
    kLayerRowText = 100,        // the rows' texts; the toggles, the corners' tap areas, a form
    kLayerButton = 101,         // a box over them: a form's fields, its buttons; the curtain
    kLayerButtonText = 102,     // a button's label
    kLayerLogo = 105,           // the intro's logo, over its curtain
    kLayerDialog = 1000,        // a dialog over its screen: its cover, its frame, texts, fields
    kLayerHud = 9999,           // the game's numbers and buttons, over the cards
    kLayerOverlay = 10000,      // the menu's entries, the synchronisation's status box
    kLayerCounters = 10002,     // the game's mug and its numbers
    kLayerNotice = 10050,       // the menu's notice, over its entries
    kLayerBanner = 10099,       // the game's banners and its paused text
    kLayerFlyingBonus = 20000,  // a level's clear bonus on its way to the score
    kLayerFlyingCard = 100000,  // added to a card's layer: its flying copy goes over everything
};
