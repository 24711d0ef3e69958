#pragma once

#include "engine/internals/engine/view.h"

// A view that draws nothing, for applying materials by hand.
class MaterialTestView : public View
{
public:
    MaterialTestView() : View(nullptr) {}
    void render() override {}
    View* clone(SceneCamera*) const override { return nullptr; }
};
