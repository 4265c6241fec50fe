/*
 * Launched flights are held in a list as well as added to the scene. Advance looks for finished
 * ones, counts their labels' values and drops them, while Stop and LandAll count those still
 * flying. Pause and Resume pass on to the flights, so they freeze along with the adder.
 */
#include "engine/actions/ScoreAdderAction.h"

#include <utility>

#include "engine/NumberImageSprite.h"
#include "engine/NumberSprite.h"
#include "engine/Scene.h"
#include "engine/actions/ScoreFlightAction.h"

CScoreAdderAction::CScoreAdderAction(CScene* scene, CNumberSprite* score,
                                     std::function<void(int)> onLand)
    : scene_(scene), score_(score), onLand_(std::move(onLand)) {}

CScoreAdderAction::~CScoreAdderAction() = default;

void CScoreAdderAction::Land(CScoreFlightAction* flight) {
    const int value = flight->Label()->GetValue();
    // The hook replaces the whole update, hi-score included.
    if (onLand_) {
        onLand_(value);
        return;
    }
    score_->SetValue(score_->GetValue() + value);
    // The hi-score only rises: 90 plus 20 lifts a hi-score of 100 to 110.
    if (hiScore_ && score_->GetValue() > hiScore_->GetValue())
        hiScore_->SetValue(score_->GetValue());
}

void CScoreAdderAction::Advance(std::int32_t /*now*/) {
    if (IsPaused()) return;
    for (int i = 0; i < flights_.Count();) {
        CScoreFlightAction* flight = flights_[i].Get();
        if (!flight->IsFinished()) {
            ++i;
            continue;
        }
        Land(flight);
        // The next flight moves into this index, so i stays.
        flights_.RemoveAt(i);  // lets go of the flight
    }
}

void CScoreAdderAction::Stop() {
    SetFinished(true);
    // Every value still on its way counts, landed or not, so no points are lost.
    LandAll();
}

void CScoreAdderAction::LandAll() {
    while (!flights_.IsEmpty()) {
        // The local reference keeps the flight alive once it is off the list. Removing it before
        // landing means a hook that calls LandAll again cannot count it twice.
        const CRefPtr<CScoreFlightAction> flight = flights_[0];
        flights_.RemoveAt(0);
        Land(flight.Get());
        if (!flight->IsFinished()) flight->Stop();
    }
}

void CScoreAdderAction::Pause(std::int32_t now) {
    CPausableAction::Pause(now);
    for (const auto& flight : flights_)
        flight->Pause(now);
}

void CScoreAdderAction::Resume(std::int32_t now) {
    CPausableAction::Resume(now);
    for (const auto& flight : flights_)
        flight->Resume(now);
}

void CScoreAdderAction::LaunchFlight(CNumberImageSprite* label, FlightPoint from,
                                     const FlightPoint* to, int duration) {
    Rect r;
    score_->GetRect(r);
    const FlightPoint target = to ? *to : FlightPoint{r.left, r.top};
    auto* flight = new CScoreFlightAction(scene_, label, from, target, duration);
    flights_.Add(flight);
    scene_->AddAction(flight);
    flight->StartNow();
    // Pausing at the flight's own start time records 0 elapsed, so its full duration remains after
    // Resume.
    if (IsPaused()) flight->Pause(flight->StartTime());
}
