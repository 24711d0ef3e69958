/*
 * Starts the particle effects that end a hint's flight, directly on the flight's node or on a
 * child node when an effect needs its own depth or the scene's origin.
 */
#include "game/src/spec/hud/fly_vfx_final_effects.h"

#include "game/src/fx/particles_start_stop.h"
#include "game/src/spec/spec_config_records.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"

namespace FsmStates::HudStates
{
int startFlyVfxFinalEffects(Scene& scene, SceneNode& node, const FlyVfxConfig& config, float extraTime)
{
    for (const FlyVfxParticle& effect : config.finalVfx)
    {
        const float runTime = effect.runTime + extraTime;
        if (!effect.zeroPos && effect.z == 0.0f)
        {
            new Fx::ParticlesStartStop(effect.path, node, runTime, false);
            continue;
        }
        // A child of its own: at the scene's origin when zero_pos, else on the node.
        SceneNode& child = *scene.createNode(CrcString(""));
        node.attachChild(child);
        // Child positions are relative: on a node at (300, 200) a zeroPos child is put at (-300,
        // -200), which cancels to (0, 0).
        const Vector3 at = effect.zeroPos ? -node.getPosition() : Vector3(0.0f, 0.0f, 0.0f);
        child.setPosition(Vector3(at.x, at.y, effect.z));
        new Fx::ParticlesStartStop(effect.path, child, runTime, false);
    }
    return int(config.finalVfx.size());
}
}
