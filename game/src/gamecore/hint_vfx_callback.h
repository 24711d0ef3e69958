#pragma once

// What a hint effect flies to, when that is more than a point on the screen.
class HintVfxCallback
{
public:
    virtual ~HintVfxCallback() = default;
};
