#pragma once

#include "bench/bare_font.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

// Text laid out left-aligned in a box of a given width, broken between words
// (a word ends after a space; a word wider than the box gets a line of its
// own; a newline ends the line), one quad per character written into a
// vertex and an index buffer: what a bare program does to draw a page.
class BareTextMesh
{
public:
    struct Vertex
    {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };

    struct Line
    {
        unsigned first = 0;
        unsigned count = 0;
        float width = 0.0f;
    };

    BareTextMesh();
    ~BareTextMesh();
    BareTextMesh(const BareTextMesh&) = delete;
    BareTextMesh& operator=(const BareTextMesh&) = delete;

    // (width, height) of the text in the box; the lines stay in `lines`.
    static std::pair<float, float> measure(BareFont& font, const std::wstring& text, float boxWidth,
                                           std::vector<Line>& lines);
    // The quads of the plain glyphs or of their outlines, at half-pixel
    // centres, and the device buffers filled from them; returns the quad count.
    unsigned fill(BareFont& font, const std::wstring& text, float boxWidth, std::uint32_t colour, bool outlines);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& indices() const { return indices_; }

private:
    std::vector<Line> lines_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
    GLuint buffers_[2] = {0, 0};
};
