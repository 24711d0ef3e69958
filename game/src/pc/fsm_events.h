#pragma once

#include "fini/event.h"

// The events of the frame that the root sends through the state machine.
namespace FsmEvents
{
// Once a frame, before drawing; dt in seconds.
struct Update : Fini::EventTyped<Update>
{
    explicit Update(float dt) : dt(dt) {}
    float dt;
};

// Draw into the window (sent by the window's render stage).
struct Render : Fini::EventTyped<Render>
{
};

// Draw into textures (sent before any window draws).
struct RenderToTexture : Fini::EventTyped<RenderToTexture>
{
};

// The user asked to end the game.
struct Quit : Fini::EventTyped<Quit>
{
};
}
