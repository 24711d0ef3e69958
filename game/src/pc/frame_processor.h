#pragma once

// What the main loop runs once a frame after the update handlers: the root
// state's frame step.
class FrameProcessor
{
public:
    virtual ~FrameProcessor() = default;
    virtual void processFrame(float dt) = 0;
};
