#pragma once

#include "engine/internals/engine/text_layout.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/vector2.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class Mesh;
class Texture;
class TextureFramePlain;

// One TrueType face at one pixel size, optionally outlined. Glyphs are
// rasterised the first time a character is measured or drawn, into a 512 by
// 512 alpha texture (and a second one for the outlines); they are never
// moved, so meshes built earlier stay valid. Any thread may lay out text:
// every operation on the glyph tables holds the font lock.
class Font : public virtual IntrusivePtrBase
{
public:
    static constexpr int TextureSize = 512;

    struct GlyphDesc
    {
        std::uint16_t x = 0; // top-left pixel in its texture
        std::uint16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t rows = 0;
        std::uint32_t advance = 0; // whole pixels, of the plain glyph
        std::int32_t left = 0;     // bearings of the plain glyph
        std::int32_t negTop = 0;
    };

    // (resource name, description bytes); throws FontException after logging.
    Font(const std::string& name, const char* data, std::size_t size);
    Font(const Font&) = delete;
    ~Font() override;

    // The reload: takes over the freshly loaded font's content, so holders of
    // this object see the new file. Locks and line buffers stay.
    Font& operator=(const Font& other);

    // Registers the character first when needed; null when it cannot be.
    const GlyphDesc* getGlyphDesc(wchar_t character);
    const GlyphDesc* getBorderGlyphDesc(wchar_t character);

    bool supportsBorders() const { return border_ > 0.0f; }

    // (width, height); with a maximum width the width is never below it.
    Vector2 measureText(const std::wstring& text, bool trim, std::vector<LineInfo>* lines = nullptr,
                        std::optional<float> maxWidth = std::nullopt, std::optional<float> lineHeight = std::nullopt);
    // Where the caret stands after the first `index` characters.
    Vector2 getCharPosition(const std::wstring& text, unsigned index, TextAlignHor horAlign,
                            std::optional<float> maxWidth = std::nullopt,
                            std::optional<float> lineHeight = std::nullopt);
    // Writes one quad per drawn character (none: only the box is computed)
    // and returns the box of all quads.
    Aabb fillMesh(Mesh* mesh, const std::wstring& text, std::uint32_t colour, TextAlignHor horAlign,
                  TextAlignVert vertAlign, bool borders, std::optional<float> maxWidth, std::optional<float> boxHeight,
                  std::optional<float> lineHeight, const Vector2& pivot);
    void synchronizeTextures();

    float getSize() const { return size_; }
    float getAscender() const { return ascender_; }
    float getLineHeight() const { return lineHeight_; }
    float getCharIntervalMul() const { return charIntervalMul_; }
    float getLineIntervalMul() const { return lineIntervalMul_; }
    // Null without a render system.
    Texture* getCharsTexture() const { return charsTexture_.get(); }
    Texture* getBordersTexture() const { return bordersTexture_.get(); }

private:
    class FTFaceRegistrant;
    class FaceScope;

    // Next free place in a texture.
    struct PackState
    {
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        // Rows above this hold glyphs or zeros on the device.
        int clearedRows = 0;
    };

    struct WordResult
    {
        unsigned end = 0;
        unsigned count = 0;
        float width = 0.0f;
        bool newline = false;
    };

    struct LineResult
    {
        LineInfo line;
        unsigned end = 0;
        bool more = false;
    };

    void readDescription(const std::string& name, const char* data, std::size_t size);
    void createTextures(const std::string& name);
    // The caller holds the font lock.
    const GlyphDesc* glyphOf(wchar_t character) { return findOrRegister(charGlyphs_, charCache_, character); }
    const GlyphDesc* borderGlyphOf(wchar_t character) { return findOrRegister(borderGlyphs_, borderCache_, character); }
    const GlyphDesc* findOrRegister(std::map<wchar_t, GlyphDesc>& glyphs, std::array<const GlyphDesc*, 256>& cache,
                                    wchar_t character);
    bool registerCharacter(wchar_t character);
    bool registerCharacterInner(FTFaceRegistrant& face, wchar_t character);
    // Reserves a place for a p2 by rows image; false when it does not fit.
    bool placeGlyph(PackState& pack, int p2, int rows, const char* fullMessage);
    void uploadGlyph(TextureFramePlain* frame, PackState& pack, int p2, const std::vector<std::uint8_t>& pixels,
                     int rows);
    static void clearRows(TextureFramePlain* frame, int top, int bottom);
    // (advance × factor, gap after the glyph image); 0 for no glyph.
    std::pair<float, float> charAdvance(wchar_t character);
    WordResult nextWord(const std::wstring& text, unsigned start);
    LineResult nextLine(const std::wstring& text, unsigned start, std::optional<float> maxWidth);
    void trimLine(const std::wstring& text, LineInfo& line);
    std::vector<LineInfo>& threadLines();
    Aabb fillMeshImpl(Mesh* mesh, const std::wstring& text, std::optional<std::uint32_t> colour,
                      std::optional<TextAlignHor> horAlign, std::optional<TextAlignVert> vertAlign, bool borders,
                      std::optional<float> maxWidth, std::optional<float> boxHeight, std::optional<float> lineHeight,
                      const Vector2& pivot);
    static float lineStart(std::optional<TextAlignHor> horAlign, std::optional<float> maxWidth, float lineWidth);

    std::recursive_mutex mutex_;
    float size_ = 0.0f;
    float ascender_ = 10.0f;
    float lineHeight_ = 10.0f;
    boost::intrusive_ptr<TextureFramePlain> charsFrame_;
    boost::intrusive_ptr<TextureFramePlain> bordersFrame_;
    boost::intrusive_ptr<Texture> charsTexture_;
    boost::intrusive_ptr<Texture> bordersTexture_;
    // Read once; a reloaded font shares its new bytes with the one it was loaded into.
    std::shared_ptr<const std::uint8_t[]> faceData_;
    std::size_t faceSize_ = 0;
    std::string facePath_; // for the log
    bool textureChanged_ = false;
    std::map<wchar_t, GlyphDesc> charGlyphs_;
    std::map<wchar_t, GlyphDesc> borderGlyphs_;
    // Registered glyphs of the first 256 characters, found without a search.
    std::array<const GlyphDesc*, 256> charCache_{};
    std::array<const GlyphDesc*, 256> borderCache_{};
    PackState charsPack_;
    PackState bordersPack_;
    std::map<std::thread::id, std::vector<LineInfo>> linesPerThread_;
    std::mutex linesMutex_;
    float border_ = 0.0f;
    float charIntervalMul_ = 1.0f;
    float lineIntervalMul_ = 1.0f;
    // The face of the operation running under the font lock, opened on its
    // first new glyph and shared by the rest of them.
    std::optional<FTFaceRegistrant>* operationFace_ = nullptr;
};

using FontPtr = boost::intrusive_ptr<Font>;
