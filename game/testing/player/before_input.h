#pragma once

#include "engine/internals/engine/render_stage.h"

#include <functional>

namespace Player
{
// Runs an action once in the next frame, after the frame's update moved what
// moves and its picture is drawn, before the frame reads its input: input the
// action pushes meets the scene as it stands in that frame.
class BeforeInput : public RenderStage
{
public:
    void once(std::function<void()> action) { action_ = std::move(action); }
    void execute() override;

private:
    std::function<void()> action_;
};
}
