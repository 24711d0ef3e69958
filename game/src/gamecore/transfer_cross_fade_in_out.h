#pragma once

#include "game/src/gamecore/transfer_cross_fade.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// The to view fades in over the from view in the first half, then the from
// view fades out.
class CrossFadeInOut : public CrossFade
{
public:
    explicit CrossFadeInOut(float duration);
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;

protected:
    void doUpdate(float dt) override;

private:
    bool fadingIn_ = true;
};
}
