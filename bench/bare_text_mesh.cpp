/*
 * Breaks text into lines between words and turns its characters into textured quads held in two
 * OpenGL buffers. Measuring walks the text word by word and records each line as a start, a count
 * and a width. Filling measures first, then walks those lines with a pen, looking up each
 * character's glyph in the font. The font's own upload comes last, once these lookups are done.
 * Construction, filling and destruction need a current OpenGL context.
 */
#include "bench/bare_text_mesh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kAtlasScale = 1.0f / float(BareGlyphAtlas::Size);

// (advance, blank space the glyph image leaves at its right)
std::pair<float, float> advanceOf(BareFont& font, wchar_t c)
{
    // A character without a glyph takes no room here, and fill draws no quad for it.
    const BareFont::Glyph* glyph = font.glyph(c);
    if (!glyph)
        return {0.0f, 0.0f};
    return {float(glyph->advance), std::max(0.0f, float(glyph->advance - glyph->width))};
}

void upload(GLuint buffer, const void* data, std::size_t bytes)
{
    // This target is not part of vertex array state, so the index buffer bound there stays as it
    // was.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
}
} // namespace

BareTextMesh::BareTextMesh()
{
    glGenBuffers(2, buffers_);
}

BareTextMesh::~BareTextMesh()
{
    glDeleteBuffers(2, buffers_);
}

std::pair<float, float> BareTextMesh::measure(BareFont& font, const std::wstring& text, float boxWidth,
                                              std::vector<Line>& lines)
{
    lines.clear();
    lines.emplace_back();
    float widest = 0.0f;
    unsigned i = 0;
    const unsigned length = unsigned(text.size());
    while (i < length)
    {
        // The next word, its width without the blank of its last glyph.
        const unsigned start = i;
        float width = 0.0f;
        float lastGap = 0.0f;
        bool newline = false;
        for (; i < length; ++i)
        {
            const wchar_t c = text[i];
            if (c == L'\n')
            {
                newline = true;
                break;
            }
            const auto [advance, gap] = advanceOf(font, c);
            width += advance;
            // A space keeps its whole advance, so only a word ended by a newline or the end of the
            // text is trimmed: advances 10 and 8 with a last glyph 6 wide give 18 - 2 = 16.
            lastGap = c == L' ' ? 0.0f : gap;
            if (c == L' ')
            {
                ++i;
                break;
            }
        }
        width -= lastGap;
        Line* line = &lines.back();
        // An empty line takes any word, however wide. Otherwise, with 80 of 100 used, a word of 30
        // would reach 110 and starts a new line.
        if (line->count > 0 && (line->width >= boxWidth || line->width + width > boxWidth))
        {
            widest = std::max(widest, line->width);
            line = &lines.emplace_back();
            line->first = start;
        }
        line->width += width;
        line->count += i - start;
        if (newline)
        {
            widest = std::max(widest, line->width);
            lines.push_back({++i, 0, 0.0f});
        }
    }
    // A final newline has opened a line that nothing follows; one letter and a newline count as
    // one line, not two.
    if (!text.empty() && text.back() == L'\n')
        lines.pop_back();
    widest = std::max(widest, lines.back().width);
    return {std::max(boxWidth, std::round(widest)), float(lines.size()) * std::round(font.lineHeight())};
}

unsigned BareTextMesh::fill(BareFont& font, const std::wstring& text, float boxWidth, std::uint32_t colour,
                            bool outlines)
{
    measure(font, text, boxWidth, lines_);
    vertices_.clear();
    indices_.clear();
    // A border of 2.5 moves the outline quads 2 pixels left and up.
    const float shift = outlines ? -std::floor(font.border()) : 0.0f;
    for (std::size_t lineIndex = 0; lineIndex < lines_.size(); ++lineIndex)
    {
        const Line& line = lines_[lineIndex];
        const float penY = float(lineIndex) * font.lineHeight();
        float penX = 0.0f;
        for (unsigned i = line.first; i < line.first + line.count; ++i)
        {
            const BareFont::Glyph* glyph = outlines ? font.outline(text[i]) : font.glyph(text[i]);
            if (!glyph)
                continue;
            const float left = std::floor(penX + float(glyph->left) + shift) - 0.5f;
            const float top = std::floor(penY + float(glyph->negTop) + shift) - 0.5f;
            const float right = left + float(glyph->width);
            const float bottom = top + float(glyph->rows);
            const float u0 = float(glyph->x) * kAtlasScale;
            const float v0 = float(glyph->y) * kAtlasScale;
            const float u1 = float(glyph->x + glyph->width) * kAtlasScale;
            const float v1 = float(glyph->y + glyph->rows) * kAtlasScale;
            const auto n = std::uint16_t(vertices_.size());
            vertices_.push_back({left, top, 0.0f, colour, u0, v0});
            vertices_.push_back({left, bottom, 0.0f, colour, u0, v1});
            vertices_.push_back({right, top, 0.0f, colour, u1, v0});
            vertices_.push_back({right, bottom, 0.0f, colour, u1, v1});
            // Two triangles sharing the diagonal from bottom left to top right.
            for (const std::uint16_t k : {0, 2, 1, 1, 2, 3})
                indices_.push_back(std::uint16_t(n + k));
            penX += float(glyph->advance);
        }
    }
    upload(buffers_[0], vertices_.data(), vertices_.size() * sizeof(Vertex));
    upload(buffers_[1], indices_.data(), indices_.size() * sizeof(std::uint16_t));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    font.upload();
    return unsigned(vertices_.size() / 4);
}
