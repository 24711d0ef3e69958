/*
 * Registers the shared render world with GoogleTest before main() runs.
 */
#include "engine/internals/engine/tests/render_test_world.h"

namespace
{
const auto* const renderTestWorld = ::testing::AddGlobalTestEnvironment(new RenderTestWorld);
}
