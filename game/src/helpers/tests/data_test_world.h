#pragma once

#include "engine/internals/engine/tests/render_test_world.h"

// The render world on the repository's data with every manager a resource
// pack or a data file reaches: textures and materials loading at once,
// sounds on OpenAL's null device, animations, animation sets and fonts.
class DataTestWorld : public RenderTestWorld
{
public:
    void SetUp() override;
    void TearDown() override;
};
