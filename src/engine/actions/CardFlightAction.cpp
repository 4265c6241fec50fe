/*
 * Passes its arguments to the shared flight, which does all the moving and fading.
 */
#include "engine/actions/CardFlightAction.h"

#include "engine/ImageSprite.h"

CCardFlightAction::CCardFlightAction(CScene* scene, CImageSprite* target, FlightPoint from,
                                     FlightPoint to, int duration)
    : CFlightAction(scene, target, from, to, duration) {}
