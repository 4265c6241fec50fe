#pragma once
// The caret's pulse: an opacity from opaque to almost clear every 765 ms, for ever, handed to
// whoever shows it (an edit field's caret). It runs on while the scene is paused. The field
// holds the action; the action knows only the field's setter.

#include <functional>
#include <utility>

#include "engine/Action.h"

class CPulseAction : public CAction {
public:
    using OpacitySetter = std::function<void(int opacity)>;
    explicit CPulseAction(OpacitySetter setOpacity) : setOpacity_(std::move(setOpacity)) {}
    void Stop() override { SetFinished(true); }
    void Advance(std::int32_t now) override;

private:
    OpacitySetter setOpacity_;
};
