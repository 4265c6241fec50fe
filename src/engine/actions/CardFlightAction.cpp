/*
 * Ties the flying copy's visibility to the pause of its flight, leaving the timing to the base
 * class.
 */
#include "engine/actions/CardFlightAction.h"

#include "engine/ImageSprite.h"
#include "engine/Sprite.h"

CCardFlightAction::CCardFlightAction(CScene* scene, CImageSprite* target, FlightPoint from,
                                     FlightPoint to, int duration)
    : CFlightAction(scene, target, from, to, duration) {}

void CCardFlightAction::Pause(std::int32_t now) {
    Target()->SetVisible(false);
    CFlightAction::Pause(now);
}

void CCardFlightAction::Resume(std::int32_t now) {
    // Tested before the base call clears the paused state, so a stray resume changes nothing.
    if (IsPaused()) Target()->SetVisible(true);
    CFlightAction::Resume(now);
}
