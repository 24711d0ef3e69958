#pragma once

class TextureFramePlain;

// Draws go into a texture frame while this lives; then the target that was
// current before is current again, or the windows' own when there was none.
class ScopedRenderTarget
{
public:
    explicit ScopedRenderTarget(TextureFramePlain& target);
    ~ScopedRenderTarget();
    ScopedRenderTarget(const ScopedRenderTarget&) = delete;
    ScopedRenderTarget& operator=(const ScopedRenderTarget&) = delete;

private:
    TextureFramePlain* previous_;
};
