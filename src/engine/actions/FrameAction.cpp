/*
 * Picks the frame from the elapsed time and shows it by moving the sprite's source rectangle along
 * the picture.
 */
#include "engine/actions/FrameAction.h"

#include "engine/ImageSprite.h"
#include "platform/gapi/GapiSurface.h"

CFrameAction::CFrameAction(CImageSprite* target, int duration, bool loop, int layout, bool pingPong)
    : target_(target), duration_(duration), loop_(loop), pingPong_(pingPong), layout_(layout) {
    const CGapiSurface* s = target_->Surface();
    const int frame = layout_ == kFramesStacked ? target_->Height() : target_->Width();
    const int whole = !s ? 0 : layout_ == kFramesStacked ? s->GetHeight() : s->GetWidth();
    // A picture 240 wide with a sprite 60 wide has 4 frames. The minimum of 1 keeps the remainder
    // in Advance from dividing by zero.
    frameCount_ = frame > 0 && whole / frame > 0 ? whole / frame : 1;
}

CFrameAction::~CFrameAction() = default;

void CFrameAction::Advance(std::int32_t now) {
    if (duration_ <= 0) return;
    // With 4 frames over 1000 ms, 600 ms gives frame 2 and 1200 ms wraps to 0. The product is
    // 64-bit to avoid overflow.
    const int frame = static_cast<int>(
        (static_cast<std::int64_t>(frameCount_) * (now - StartTime()) / duration_) % frameCount_);
    // Without this return, the direction would flip again on every tick spent on an end frame.
    if (frame == lastShown_) return;
    lastShown_ = frame;
    const int shown = forward_ ? frame : frameCount_ - frame - 1;
    if (layout_ == kFramesStacked) {
        target_->SetSourceRect(target_->SourceX(), shown * target_->Height(), target_->Width(),
                               target_->Height());
    } else {
        target_->SetSourceRect(shown * target_->Width(), target_->SourceY(), target_->Width(),
                               target_->Height());
    }
    if (loop_ && pingPong_) {
        if (forward_ && shown >= frameCount_ - 1)
            forward_ = false;
        else if (!forward_ && shown < 1)
            forward_ = true;
    } else if (!loop_ && shown >= frameCount_ - 1) {
        Stop();
    }
}
