/*
 * Brings up the render world, then the sound, animation and font managers on top of it, and takes
 * them down in reverse order.
 */
#include "game/src/helpers/tests/data_test_world.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include <cstdlib>

void DataTestWorld::SetUp()
{
    // Machines that run tests have no sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    RenderTestWorld::SetUp();
    SoundSystemAL::initialize();
    SoundMan::instance()->setAsyncLoading(false);
    AnimationSetMan::setPreloading(false);
    AnimationMan::initialize();
    AnimationSetMan::initialize();
    FontMan::initialize();
    // The font is fetched through the manager's instance, so this has to follow
    // FontMan::initialize().
    FontMan::instance()->setDefaultFont(FontMan::instance()->getFont("/engine/fonts/system"));
}

void DataTestWorld::TearDown()
{
    FontMan::shutdown();
    AnimationSetMan::shutdown();
    AnimationMan::shutdown();
    SoundSystemAL::shutdown();
    RenderTestWorld::TearDown();
}

namespace
{
// googletest owns the environment and deletes it. The static initializer registers it before main
// runs the tests.
const auto* const world = ::testing::AddGlobalTestEnvironment(new DataTestWorld);
}
