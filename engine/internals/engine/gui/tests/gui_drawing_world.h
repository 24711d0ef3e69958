#pragma once

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <physfs.h>

namespace GuiTest
{
// The render world with this repository's data mounted from the toolkit's
// folder and animation sets loaded at once.
class GuiDrawingWorld : public RenderTestWorld
{
public:
    void SetUp() override
    {
        RenderTestWorld::SetUp();
        // The world mounts the data relative to the engine's folder; this is one deeper.
        PHYSFS_mount(ORB_TEST_DATA_DIR "/../../../../data/resources", nullptr, 1);
        AnimationSetMan::setPreloading(false);
        AnimationMan::initialize();
        AnimationSetMan::initialize();
    }

    void TearDown() override
    {
        AnimationSetMan::shutdown();
        AnimationMan::shutdown();
        RenderTestWorld::TearDown();
    }
};
}
