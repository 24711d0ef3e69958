#pragma once

#include "game/src/gamecore/transfer.h"

#include <optional>

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// The from view fades out while the to view fades in.
class CrossFade : public Transfer
{
public:
    explicit CrossFade(float duration);
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;
    // Both views back to opacity 1 and hidden.
    void doInterrupt() override;

protected:
    void doUpdate(float dt) override;

    float duration_;
    std::optional<float> remainingTime_;
    SceneNode* fromNode_ = nullptr;
    SceneNode* toNode_ = nullptr;
};
}
