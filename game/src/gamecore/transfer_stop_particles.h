#pragma once

#include "game/src/gamecore/transfer.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// The from view's particles stop emitting; finished once the last died.
class StopParticles : public Transfer
{
public:
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;
    void doInterrupt() override;

protected:
    void doUpdate(float dt) override;

private:
    SceneNode* root_ = nullptr;
};
}
