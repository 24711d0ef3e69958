#pragma once

#include "game/src/fsm/cutscene/cutscene_core.h"

namespace FsmStates
{
// The body of a cutscene that scripts play inside the running location: it
// ends only when a script or a button ends it.
class ScriptedCutsceneCore final : public CutsceneCore
{
public:
    int update(float) override { return GoOn; }
    void render() override {}
    bool pausesLocation() const override { return false; }
    bool isVideo() const override { return false; }
    void setPaused(bool) override {}
};
}
