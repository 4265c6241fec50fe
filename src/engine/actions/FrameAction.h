#pragma once
// Steps an image sprite through the frames of its picture over a duration: once (ending on the
// last frame), looping, or looping back and forth. It runs on while the scene is paused.

#include "base/RefPtr.h"
#include "engine/Action.h"

class CImageSprite;

enum FrameLayout { kFramesSideBySide = 0, kFramesStacked = 1 };

class CFrameAction : public CAction {
public:
    CFrameAction(CImageSprite* target, int duration, bool loop, int layout, bool pingPong);
    ~CFrameAction() override;

    void Stop() override { SetFinished(true); }  // the last frame shown stays
    void Advance(std::int32_t now) override;
    int FrameCount() const { return frameCount_; }

private:
    CRefPtr<CImageSprite> target_;
    int duration_;
    bool loop_;
    bool pingPong_;
    int layout_;
    int frameCount_;
    int lastShown_ = -100;
    bool forward_ = true;
};
