/*
 * Registers the render test world as a global test environment, so that it is set up once before
 * the first test and torn down after the last.
 */
#include "engine/internals/engine/tests/render_test_world.h"

namespace
{

// The initialiser runs before main, in time for the test run; googletest takes ownership of the
// object, so it is not deleted here.
const auto* const world = ::testing::AddGlobalTestEnvironment(new RenderTestWorld);

} // namespace
