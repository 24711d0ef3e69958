#pragma once

#include <cstdint>

class RenderWnd;

// One step of a window's frame, run in the window's order.
class RenderStage
{
public:
    virtual ~RenderStage() = default;
    virtual void execute() = 0;
    virtual void onWindowChanged() {}

    // The owning window, set by RenderWnd::addRenderStage.
    RenderWnd* window = nullptr;
};

// Makes each window's own target current (its back buffer, or in full
// screen its render-target texture).
class RenderStageSetWindowRenderTarget : public RenderStage
{
public:
    void execute() override;
};

// Clears the current target.
class RenderStageClear : public RenderStage
{
public:
    // flags: bit 0 colour, bit 1 depth; colour as ARGB.
    RenderStageClear(uint32_t flags, uint32_t colour, float depth) : flags(flags), colour(colour), depth(depth) {}
    void execute() override;

    uint32_t flags;
    uint32_t colour;
    float depth;
};

// A render-to-texture step the render system runs before any window draws.
class FrameRenderStage
{
public:
    virtual ~FrameRenderStage() = default;
    virtual void execute() = 0;
};
