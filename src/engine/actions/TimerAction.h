#pragma once
// The level timer: shows the time left in tenths of a second and drains the mug, one frame of
// its picture at a time from full to empty; it finishes when the time is up.

#include "engine/actions/PausableAction.h"

class CScene;
class CImageSprite;
class CNumberSprite;

class CTimerAction : public CPausableAction {
public:
    CTimerAction(CScene* scene, CImageSprite* mug, CNumberSprite* timer, int duration);

    void Stop() override;
    void Advance(std::int32_t now) override;
    int TenthsLeft() const { return tenthsLeft_; }  // what the timer number shows

private:
    void ShowMugFrame(int frame);
    int MugFrames() const;

    CScene* scene_;
    CImageSprite* mug_;
    CNumberSprite* timer_;
    int duration_;
    int tenthsLeft_;
};
