#pragma once

// A texture drawn over a rectangle of the bound framebuffer with OpenGL 3.3
// alone, for the bare baselines: optionally scaled about the rectangle's
// middle, given an alpha, and a share of its colours turned to their gray by
// luminance. Made and used with the same context current.
#include <epoxy/gl.h>

#include <string>

class BarePictureQuad
{
public:
    struct Placement
    {
        // Pixels from the top left of a target of targetWidth x targetHeight.
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float targetWidth = 0.0f;
        float targetHeight = 0.0f;
        float scale = 1.0f;
    };

    BarePictureQuad();
    ~BarePictureQuad();
    BarePictureQuad(const BarePictureQuad&) = delete;
    BarePictureQuad& operator=(const BarePictureQuad&) = delete;

    // Empty once the program is ready.
    const std::string& error() const { return error_; }

    // Draws the texture (its rows from the top) with the blending that is set.
    void draw(GLuint texture, const Placement& placement, float alpha, float grayShare) const;

private:
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint sampler_ = 0;
    GLint rect_ = -1;
    GLint target_ = -1;
    GLint scale_ = -1;
    GLint alpha_ = -1;
    GLint grayShare_ = -1;
    std::string error_;
};
