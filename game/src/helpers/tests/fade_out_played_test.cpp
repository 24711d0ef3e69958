// The render world comes from data_test_world.cpp in the same program: a 2D
// object needs the device for its quad.
#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_object2d.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
TEST(LinearFadeOutPlayed, FadesA2dObject)
{
    Scene scene("fade");
    SceneObject2d* object = scene.createObject2d(CrcString("object"));
    scene.getWorld().attachChild(*object);
    SceneNodeAnimationSetPtr set = new SceneNodeAnimationSet(CrcString("fade"));
    // The track falls from 0.8 to 0 over 2 s, with no delay.
    Helpers::addLinearFadeOutAnimation(*set, 2.0f, 0.8f, 0.0f, 0);
    object->getAnimationController().addAnimationSet(set->createInst(*object, nullptr), 1.0f);
    // Playback finds the set by its name, so the instance has to be added first.
    object->getAnimationController().playAnimationSet(CrcString("fade"), std::nullopt);

    object->getAnimationController().update(1.0f);
    // Halfway through the fade: 0.8 * (1 - 1.0 / 2.0) = 0.4.
    EXPECT_NEAR(object->getAlphaBase(), 0.4f, 2e-3f);
    // 1.0 + 1.5 = 2.5 s runs past the 2 s track, so the alpha must rest at its end value.
    object->getAnimationController().update(1.5f);
    EXPECT_NEAR(object->getAlphaBase(), 0.0f, 1e-6f);
}

}
