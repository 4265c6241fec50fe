/*
 * Works out the time left at each tick and sets both the number and the mug's frame from it.
 */
#include "engine/actions/TimerAction.h"

#include "engine/ImageSprite.h"
#include "engine/NumberSprite.h"
#include "platform/gapi/GapiSurface.h"

// Shows the full time before the first tick: 60000 ms reads 600.
CTimerAction::CTimerAction(CScene* scene, CImageSprite* mug, CNumberSprite* timer, int duration)
    : scene_(scene), mug_(mug), timer_(timer), duration_(duration), tenthsLeft_(duration / 100) {
    timer_->SetValue(tenthsLeft_);
}

// One frame when there is no picture or no width, which avoids dividing by zero.
int CTimerAction::MugFrames() const {
    const int width = mug_->Width();
    return width > 0 && mug_->Surface() ? mug_->Surface()->GetWidth() / width : 1;
}

void CTimerAction::ShowMugFrame(int frame) {
    mug_->SetSourceRect(mug_->Width() * frame, 0, mug_->Width(), mug_->Height());
}

void CTimerAction::Stop() {
    SetFinished(true);
    ShowMugFrame(MugFrames() - 1);
    tenthsLeft_ = 0;
    timer_->SetValue(0);
}

void CTimerAction::Advance(std::int32_t now) {
    if (IsPaused()) return;
    const std::int32_t elapsed = now - StartTime();
    const int remaining = duration_ - elapsed;
    tenthsLeft_ = remaining / 100;
    timer_->SetValue(tenthsLeft_);
    if (remaining < 1) {
        SetFinished(true);
        Stop();
        return;
    }
    const int frames = MugFrames();
    // With 5 frames over 60000 ms, each of the first 4 lasts 15000 ms; the last, empty one belongs
    // to the end.
    const int perFrame = frames > 1 ? duration_ / (frames - 1) : 0;
    ShowMugFrame(perFrame > 0 ? elapsed / perFrame : 0);
}
