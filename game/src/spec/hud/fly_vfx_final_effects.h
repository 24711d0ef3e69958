#pragma once

class Scene;
class SceneNode;
struct FlyVfxConfig;

namespace FsmStates::HudStates
{
// Starts the configured effects of a flight's end on its node, each for its
// run time plus extraTime; answers how many were started.
int startFlyVfxFinalEffects(Scene& scene, SceneNode& node, const FlyVfxConfig& config, float extraTime);
}
