#pragma once
// The caret's pulse: fades an edit field's caret from opaque to almost clear every 765 ms, for
// ever. It runs on while the scene is paused. The field holds the action; the action only
// points at the field.

#include "engine/Action.h"

class CEditField;

class CPulseAction : public CAction {
public:
    explicit CPulseAction(CEditField* target) : target_(target) {}
    void Stop() override { SetFinished(true); }
    void Advance(std::int32_t now) override;

private:
    CEditField* target_;
};
