#pragma once

// The video manager's life as the render system drives it. The manager
// lives in a library above the renderer, which installs these steps.
struct VideoHook
{
    void (*initialize)() = nullptr;
    void (*update)(float dt) = nullptr; // at the start of every frame
    void (*shutdown)() = nullptr;
};
