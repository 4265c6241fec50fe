#include "engine/actions/PulseAction.h"

#include "engine/EditField.h"

void CPulseAction::Advance(std::int32_t now) {
    const std::uint32_t t = static_cast<std::uint32_t>(now);
    target_->SetCaretOpacity(static_cast<int>(255 - (t % 765) / 3));
}
