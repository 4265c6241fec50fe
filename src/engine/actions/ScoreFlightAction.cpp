/*
 * Hands the label to the shared flight and keeps its own typed pointer for reading the value.
 */
#include "engine/actions/ScoreFlightAction.h"

#include "engine/NumberImageSprite.h"

CScoreFlightAction::CScoreFlightAction(CScene* scene, CNumberImageSprite* label, FlightPoint from,
                                       FlightPoint to, int duration)
    : CFlightAction(scene, label, from, to, duration), label_(label) {}
