/*
 * Turns a font face into glyph textures on demand and lays out text with them. The constructor
 * reads an XML description, loads the face's bytes and creates the textures. Glyphs are rasterised
 * through FreeType on first request, packed in rows and uploaded, with a second texture for
 * outlines when the font has a border. Measuring, caret placement and mesh building share nextWord
 * and nextLine, so they break lines alike. mutex_ guards the glyph maps, the packing state and the
 * face shared within one operation.
 */
#include "engine/internals/engine/font.h"

#include "engine/internals/engine/font_exception.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr wchar_t kNewline = 10;
constexpr wchar_t kSpace = 32;
constexpr int kGlyphSpacing = 2;
// A glyph larger than this cannot be packed; it is not rasterised at all.
constexpr long kLargestGlyph = Font::TextureSize + 8;

int nextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

// Sizes from the description are clamped before they reach FreeType's
// integer arithmetic.
long clampedPixels(float value)
{
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    return value >= 4096.0f ? 4096 : long(value);
}

// An 8-bit coverage copy of any FreeType bitmap, rows of `width` bytes.
bool copyCoverage(FT_Library library, const FT_Bitmap& source, std::vector<std::uint8_t>& out, int rowBytes)
{
    const int width = int(source.width);
    const int rows = int(source.rows);
    // Rows lie rowBytes apart, which the callers set to the power of two at or above the width. A
    // glyph 10 wide gets 16 bytes a row, and the last 6 stay zero.
    out.assign(std::size_t(rowBytes) * rows, 0);
    if (width == 0 || rows == 0)
        return true;
    const FT_Bitmap* bitmap = &source;
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    int maxValue = 255;
    // FT_Bitmap_Convert writes one byte per pixel but keeps the source's value range. A 1-bit
    // bitmap comes out as 0 and 1 with num_grays 2, so maxValue is 1 and the loop below stretches
    // 1 to 255.
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (FT_Bitmap_Convert(library, &source, &converted, 1) != 0)
        {
            FT_Bitmap_Done(library, &converted);
            return false;
        }
        bitmap = &converted;
        maxValue = converted.num_grays > 1 ? converted.num_grays - 1 : 1;
    }
    const int pitch = bitmap->pitch;
    const int copyWidth = std::min({width, int(bitmap->width), std::abs(pitch)});
    for (int row = 0; row < rows && row < int(bitmap->rows); ++row)
    {
        // A negative pitch means rows are stored bottom up, so the top row is last in memory: with
        // 3 rows, row 0 reads source row 2.
        const int sourceRow = pitch >= 0 ? row : int(bitmap->rows) - 1 - row;
        const std::uint8_t* from = bitmap->buffer + std::ptrdiff_t(sourceRow) * std::abs(pitch);
        std::uint8_t* to = &out[std::size_t(row) * rowBytes];
        if (maxValue == 255)
            std::memcpy(to, from, std::size_t(copyWidth));
        else
            for (int x = 0; x < copyWidth; ++x)
                to[x] = std::uint8_t(std::min(255, from[x] * 255 / maxValue));
    }
    FT_Bitmap_Done(library, &converted);
    return true;
}

// A glyph FreeType made, freed with its holder. FreeType's calls that
// transform a glyph replace it in place.
class OwnedGlyph
{
public:
    OwnedGlyph() = default;
    ~OwnedGlyph()
    {
        if (glyph_)
            FT_Done_Glyph(glyph_);
    }
    OwnedGlyph(const OwnedGlyph&) = delete;
    OwnedGlyph& operator=(const OwnedGlyph&) = delete;

    FT_Glyph get() const { return glyph_; }
    // FreeType writes the new handle through this address. When a transforming call is told to
    // destroy its input, it also frees the old glyph, so the holder still owns just one.
    FT_Glyph* replaceable() { return &glyph_; }

private:
    FT_Glyph glyph_ = nullptr;
};

float roundHalfAway(float value)
{
    return std::round(value);
}
} // namespace

// A face opened from the font's bytes with the calling thread's library,
// closed when the object ends.
class Font::FTFaceRegistrant
{
public:
    FTFaceRegistrant(const Font& font) : library_(FontMan::instance()->getLibrary())
    {
        const FT_Error opened = FT_New_Memory_Face(library_, font.faceData_.get(), FT_Long(font.faceSize_), 0, &face_);
        if (opened != 0)
        {
            face_ = nullptr;
            if (opened == FT_Err_Unknown_File_Format)
            {
                ORB_LOG_ERROR("FontMan: unknown font file format");
                throw FontException("unknown font file format");
            }
            ORB_LOG_ERROR("FontMan: some error occured while loading font");
            throw FontException("font face cannot be opened");
        }
        // FreeType takes 1/64 points, and at 72 dpi a point is a pixel: size 12.7 is cut to 12 and
        // passed as 768.
        if (FT_Set_Char_Size(face_, 0, clampedPixels(font.size_) * 64, 72, 72) != 0)
        {
            // A bitmap face has only its strikes' sizes.
            std::string sizes;
            for (FT_Int i = 0; i < face_->num_fixed_sizes; ++i)
                sizes += (i ? ", " : "") + std::to_string((face_->available_sizes[i].y_ppem + 32) >> 6);
            // A destructor does not run when its constructor throws, so the face is closed here,
            // after its strike sizes have been read.
            FT_Done_Face(face_);
            if (sizes.empty())
                ORB_LOG_ERROR("FontMan: error occured while setting pixel size for font '%s'", font.facePath_.c_str());
            else
                ORB_LOG_ERROR("FontMan: error occured while setting pixel size for font '%s' (its pixel sizes: %s)",
                              font.facePath_.c_str(), sizes.c_str());
            throw FontException("font size cannot be set");
        }
    }
    ~FTFaceRegistrant()
    {
        if (stroker_)
            FT_Stroker_Done(stroker_);
        FT_Done_Face(face_);
    }
    FTFaceRegistrant(const FTFaceRegistrant&) = delete;
    FTFaceRegistrant& operator=(const FTFaceRegistrant&) = delete;

    FT_Face face() const { return face_; }
    FT_Library library() const { return library_; }

    // Made on the first outline and kept for the rest of the face's glyphs;
    // null when FreeType cannot make one.
    FT_Stroker stroker(float border)
    {
        // The radius is set once, in 1/64 pixels, so a border of 1.5 becomes 96. Later calls
        // return the same stroker whatever border they pass.
        if (!stroker_ && FT_Stroker_New(library_, &stroker_) == 0)
            FT_Stroker_Set(stroker_, FT_Fixed(std::clamp(border, 0.0f, float(TextureSize)) * 64.0f),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        return stroker_;
    }

    // Coverage of the glyph being registered, reused by the next one.
    std::vector<std::uint8_t>& pixels() { return pixels_; }

private:
    FT_Library library_;
    FT_Face face_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

// While it lives, glyphs registered under the font lock share one face,
// closed when the operation ends.
class Font::FaceScope
{
public:
    // Gives the font the address of a still empty optional, which registerCharacter fills when a
    // glyph first needs rasterising. An operation whose glyphs are already known therefore opens
    // no face.
    explicit FaceScope(Font& font) : font_(font), outer_(font.operationFace_) { font_.operationFace_ = &face_; }
    // Restoring the outer pointer lets scopes nest. It happens before face_ is destroyed, so the
    // font is not left pointing at a closed face.
    ~FaceScope() { font_.operationFace_ = outer_; }
    FaceScope(const FaceScope&) = delete;
    FaceScope& operator=(const FaceScope&) = delete;

private:
    Font& font_;
    std::optional<FTFaceRegistrant>* outer_;
    std::optional<FTFaceRegistrant> face_;
};

Font::Font(const std::string& name, const char* data, std::size_t size)
{
    // Has to come first: opening the face needs the bytes and size it fills in.
    readDescription(name, data, size);
    {
        FTFaceRegistrant registrant(*this);
        const FT_Face face = registrant.face();
        if (FT_IS_SCALABLE(face) && face->units_per_EM > 0)
        {
            // Font units scale by size over em: an ascender of 800 in a 1000-unit em at size 20
            // gives 16 pixels.
            ascender_ = float(face->ascender) / float(face->units_per_EM) * size_;
            lineHeight_ = float(face->height) / float(face->units_per_EM) * size_;
        }
        else if (!FT_IS_SCALABLE(face))
        {
            // Bitmap and colour-bitmap faces have no em square: the strike
            // chosen for the size has the metrics.
            ascender_ = float(face->size->metrics.ascender) / 64.0f;
            lineHeight_ = float(face->size->metrics.height) / 64.0f;
        }
        createTextures(name);
        synchronizeTextures();
    }
}

Font::~Font() = default;

// Fills in the size, border, spacing multipliers and face bytes, or throws FontException. A
// missing border counts as 0, which means no outline texture.
void Font::readDescription(const std::string& name, const char* data, std::size_t size)
{
    std::string ttfPath;
    try
    {
        TiXmlDocument document;
        if (!TiXmlExt::parseDocument(document, std::string_view(data, size)))
        {
            ORB_LOG_ERROR("Font '%s': %s", name.c_str(), document.ErrorDesc());
            throw FontException("font description cannot be parsed");
        }
        const TiXmlElement* root = document.FirstChildElement("font");
        if (!root)
        {
            ORB_LOG_ERROR("%s: absent tag \"%s\"", name.c_str(), "font");
            throw FontException("font description has no root");
        }
        const TiXmlElement* ttf = TiXmlExt::getFirstChildChecked(root, "ttf");
        size_ = TiXmlExt::readAttrChecked<float>(ttf, "size");
        // No glyph has a size of 0 or below; its lines would have no height.
        if (!(size_ > 0.0f && std::isfinite(size_)))
        {
            ORB_LOG_ERROR("Font '%s': size %g is not above 0", name.c_str(), size_);
            throw FontException("font size is not above 0");
        }
        const std::string src = TiXmlExt::readAttrChecked<std::string>(ttf, "src");
        ttfPath = makeAbsoluteResourcePath(src.c_str(), name);
        border_ = TiXmlExt::readAttr<float>(ttf, "border", 0.0f);
        if (const TiXmlElement* muls = root->FirstChildElement("interval_muls"))
        {
            charIntervalMul_ = TiXmlExt::readAttr<float>(muls, "char", 1.0f);
            lineIntervalMul_ = TiXmlExt::readAttr<float>(muls, "line", 1.0f);
        }
    }
    catch (const TiXmlExt::Exception&)
    {
        throw FontException("font description is incomplete");
    }

    SharedFileBytes::Bytes face = FontMan::instance()->faceFiles().read(ttfPath);
    faceData_ = std::move(face.data);
    faceSize_ = face.size;
    facePath_ = ttfPath;
    if (!faceData_)
    {
        ORB_LOG_ERROR("Can't find ttf file '%s'", ttfPath.c_str());
        throw FontException("TrueType file is missing");
    }
}

void Font::createTextures(const std::string& name)
{
    // Without a render system (tools, fuzzing) glyphs are packed but not uploaded.
    RenderSystem* renderSystem = RenderSystem::existingInstance();
    if (!renderSystem)
        return;
    const auto create = [&](const std::string& textureName, boost::intrusive_ptr<TextureFramePlain>& frame,
                            boost::intrusive_ptr<Texture>& texture) {
        frame = renderSystem->createTextureFramePlain(textureName);
        if (!frame)
            return;
        // Rows are cleared as glyphs reach them; the last row first, as the
        // top row's neighbour for a sampler that wraps.
        frame->updateCommon(TU_Dynamic, TextureSize, TextureSize, TF_A8, nullptr, 0);
        clearRows(frame.get(), TextureSize - 1, TextureSize);
        texture = TextureMan::instance()->createTexture(textureName);
        texture->getCore()->addFrame(frame.get(), 0.0f);
    };
    create(name, charsFrame_, charsTexture_);
    if (border_ > 0.0f)
        create(name + "_BORDERS", bordersFrame_, bordersTexture_);
}

// Uploads zeros over full-width rows from top up to, but not including, bottom. One static block
// as large as the texture serves each range, and an empty range does nothing.
void Font::clearRows(TextureFramePlain* frame, int top, int bottom)
{
    static const std::vector<std::uint8_t> zeros(std::size_t(TextureSize) * TextureSize, 0);
    if (frame && top < bottom)
        frame->updateContent(zeros.data(), std::uint32_t(TextureSize * (bottom - top)),
                             Rect(0, top, TextureSize, bottom));
}

Font& Font::operator=(const Font& other)
{
    if (this == &other)
        return *this;
    // Taking both mutexes in one step avoids a deadlock when two threads assign the same fonts in
    // opposite directions.
    std::scoped_lock lock(mutex_, const_cast<Font&>(other).mutex_);
    size_ = other.size_;
    ascender_ = other.ascender_;
    lineHeight_ = other.lineHeight_;
    border_ = other.border_;
    charIntervalMul_ = other.charIntervalMul_;
    lineIntervalMul_ = other.lineIntervalMul_;
    charsFrame_ = other.charsFrame_;
    bordersFrame_ = other.bordersFrame_;
    charsTexture_ = other.charsTexture_;
    bordersTexture_ = other.bordersTexture_;
    faceData_ = other.faceData_;
    faceSize_ = other.faceSize_;
    facePath_ = other.facePath_;
    textureChanged_ = other.textureChanged_;
    charGlyphs_ = other.charGlyphs_;
    borderGlyphs_ = other.borderGlyphs_;
    charsPack_ = other.charsPack_;
    bordersPack_ = other.bordersPack_;
    // The cached pointers aim at entries of the maps that were just replaced, so they are dropped
    // and refilled by later lookups.
    charCache_.fill(nullptr);
    borderCache_.fill(nullptr);
    return *this;
}

const Font::GlyphDesc* Font::getGlyphDesc(wchar_t character)
{
    std::lock_guard lock(mutex_);
    return glyphOf(character);
}

const Font::GlyphDesc* Font::getBorderGlyphDesc(wchar_t character)
{
    std::lock_guard lock(mutex_);
    return borderGlyphOf(character);
}

// Looks in the cache, then in the map, and registers the character as a last resort. Returned
// pointers aim at map nodes, which stay put as glyphs are added, so they hold until an assignment
// replaces the maps. Null means there is no such glyph.
const Font::GlyphDesc* Font::findOrRegister(std::map<wchar_t, GlyphDesc>& glyphs,
                                            std::array<const GlyphDesc*, 256>& cache, wchar_t character)
{
    // wchar_t is signed on some platforms, hence the test against 0. Without the upper bound,
    // character 321 would share slot 65 with 'A'.
    const bool cached = character >= 0 && character < 256;
    // Only characters below 256 are cached, so a character's byte is its slot.
    const auto slot = static_cast<unsigned char>(character);
    if (cached && cache[slot])
        return cache[slot];
    auto it = glyphs.find(character);
    if (it != glyphs.end())
    {
        if (cached)
            cache[slot] = &it->second;
        return &it->second;
    }
    // A character is registered in both textures at once; when its plain
    // glyph is there already, its outline could not be made and is not
    // tried again.
    if (charGlyphs_.count(character))
        return nullptr;
    // The result is ignored because the lookup that follows shows whether the wanted glyph exists.
    // A character that fails before its plain glyph is stored leaves no entry, so the next request
    // tries again.
    registerCharacter(character);
    // The plain glyph stays even when its outline failed.
    it = glyphs.find(character);
    if (it == glyphs.end())
        return nullptr;
    textureChanged_ = true;
    if (cached)
        cache[slot] = &it->second;
    return &it->second;
}

bool Font::registerCharacter(wchar_t character)
{
    // operationFace_ is set while a FaceScope lives. The first glyph to be registered fills the
    // optional and later ones reuse it; with no scope, a face is opened and closed for this one
    // character.
    if (operationFace_)
    {
        if (!*operationFace_)
            operationFace_->emplace(*this);
        return registerCharacterInner(**operationFace_, character);
    }
    FTFaceRegistrant face(*this);
    return registerCharacterInner(face, character);
}

// Finds room for a glyph, starting a new row when p2 columns no longer fit, but does not claim it.
// The caller records the position, then raises rowHeight and moves x. A row 14 high at y = 0 puts
// the next at 16.
bool Font::placeGlyph(PackState& pack, int p2, int rows, const char* fullMessage)
{
    if (pack.x + p2 >= TextureSize)
    {
        if (pack.rowHeight == 0)
            return false;
        pack.y += pack.rowHeight + kGlyphSpacing;
        pack.x = 0;
        pack.rowHeight = 0;
        if (p2 >= TextureSize)
            return false;
    }
    // An exact fit is refused too, which keeps glyphs out of the texture's last row, the one
    // createTextures cleared for wrapping samplers.
    if (pack.y + rows >= TextureSize)
    {
        ORB_LOG_WARNING("%s", fullMessage);
        return false;
    }
    return true;
}

// Sends the padded bitmap, p2 columns wide. The padding overwrites no neighbour, because packing
// runs left to right and nothing lies further right in this row yet.
void Font::uploadGlyph(TextureFramePlain* frame, PackState& pack, int p2, const std::vector<std::uint8_t>& pixels,
                       int rows)
{
    if (!frame || p2 == 0 || rows == 0)
        return;
    // Whole rows down to the gap under the glyph, so that filtering at its
    // edges reads cleared texels.
    const int cleared = std::min(TextureSize, pack.y + rows + kGlyphSpacing);
    // Clearing has to precede the glyph's upload, and clearedRows does not shrink, so rows holding
    // glyphs are not wiped. From clearedRows 0 and y = 0, a glyph 10 high clears rows 0 to 11; a
    // neighbour 14 high adds 12 to 15.
    clearRows(frame, pack.clearedRows, cleared);
    pack.clearedRows = std::max(pack.clearedRows, cleared);
    frame->updateContent(pixels.data(), std::uint32_t(pixels.size()), Rect(pack.x, pack.y, pack.x + p2, pack.y + rows));
}

// Rasterises one character and, for a font with a border, its outline. The plain glyph is stored
// before the outline is tried, so false can mean that just the outline failed.
bool Font::registerCharacterInner(FTFaceRegistrant& registrant, wchar_t character)
{
    ORB_CHECK(charGlyphs_.find(character) == charGlyphs_.end());
    ORB_CHECK(!supportsBorders() || (borderGlyphs_.find(character) == borderGlyphs_.end()));
    const FT_Face face = registrant.face();
    // A character the face lacks gives index 0, the face's missing-glyph shape, which is then
    // registered like another glyph.
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, FT_ULong(character));
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0)
    {
        ORB_LOG_ERROR("Font: can't load glyph %d", int(glyphIndex));
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    if ((slot->metrics.width >> 6) > kLargestGlyph || (slot->metrics.height >> 6) > kLargestGlyph)
        return false;
    // Rendering replaces the slot's outline: the outline is copied first, so
    // the glyph is loaded (and hinted) once.
    OwnedGlyph glyph;
    // Without a border no copy is needed and this is true. A failed copy is reported further down,
    // once the plain glyph is in place.
    const bool extracted = border_ <= 0.0f || FT_Get_Glyph(slot, glyph.replaceable()) == 0;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    {
        ORB_LOG_ERROR("Font: can't render character with index %d", int(character));
        return false;
    }

    const int w = int(slot->bitmap.width);
    const int h = int(slot->bitmap.rows);
    // A space has w and h of 0: it uploads nothing and moves x by just the gap, yet still gets an
    // entry for its advance.
    const int p2 = nextPowerOfTwo(w);
    if (!placeGlyph(charsPack_, p2, h, "Font texture is full"))
        return false;
    const std::int32_t advance = std::int32_t(slot->advance.x >> 6);
    const std::int32_t left = slot->bitmap_left;
    // FreeType measures bitmap_top upwards from the baseline, while y runs down here, so a glyph
    // reaching 12 above the baseline is stored as -12.
    const std::int32_t negTop = -slot->bitmap_top;
    std::vector<std::uint8_t>& pixels = registrant.pixels();
    if (!copyCoverage(registrant.library(), slot->bitmap, pixels, p2))
        return false;
    charGlyphs_[character] = {std::uint16_t(charsPack_.x),
                              std::uint16_t(charsPack_.y),
                              std::uint16_t(w),
                              std::uint16_t(h),
                              std::uint32_t(advance),
                              left,
                              negTop};
    charsPack_.rowHeight = std::max(charsPack_.rowHeight, h);
    uploadGlyph(charsFrame_.get(), charsPack_, p2, pixels, h);
    // x moves by the real width plus the gap, not by p2. A glyph 10 wide at x = 0 uploads 16
    // columns, but the next starts at 12, over the spare zeros, which leaves columns 10 and 11
    // clear.
    charsPack_.x += w + kGlyphSpacing;
    if (border_ <= 0.0f)
        return true;

    if (!extracted)
    {
        ORB_LOG_ERROR("Font: can't extract glyph from character with index %d", int(glyphIndex));
        return false;
    }
    // FT_Glyph_Stroke accepts outline glyphs only, so a character from a bitmap strike fails here
    // and keeps just its plain glyph.
    const FT_Stroker stroker = registrant.stroker(border_);
    bool stroked = stroker && FT_Glyph_Stroke(glyph.replaceable(), stroker, 1) == 0;
    if (stroked)
    {
        FT_BBox box;
        // Stroking enlarges the shape beyond the metrics tested earlier, so its size is tested
        // again before a bitmap is made.
        FT_Glyph_Get_CBox(glyph.get(), FT_GLYPH_BBOX_PIXELS, &box);
        stroked = box.xMax - box.xMin <= kLargestGlyph && box.yMax - box.yMin <= kLargestGlyph &&
                  FT_Glyph_To_Bitmap(glyph.replaceable(), FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    }
    if (!stroked)
    {
        ORB_LOG_ERROR("Font: can't render border glyph of character with index %d", int(glyphIndex));
        return false;
    }

    // The cast holds because FT_Glyph_To_Bitmap has just replaced the outline with a bitmap glyph.
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph.get())->bitmap;
    const int wb = int(bitmap.width);
    const int hb = int(bitmap.rows);
    const int p2b = nextPowerOfTwo(wb);
    if (!placeGlyph(bordersPack_, p2b, hb, "Font borders texture is full") ||
        !copyCoverage(registrant.library(), bitmap, pixels, p2b))
        return false;
    // The entry keeps the plain glyph's left and negTop although the outline's bitmap starts
    // further out; fillMeshImpl makes up for that with its shift.
    borderGlyphs_[character] = {std::uint16_t(bordersPack_.x),
                                std::uint16_t(bordersPack_.y),
                                std::uint16_t(wb),
                                std::uint16_t(hb),
                                std::uint32_t(advance),
                                left,
                                negTop};
    bordersPack_.rowHeight = std::max(bordersPack_.rowHeight, hb);
    uploadGlyph(bordersFrame_.get(), bordersPack_, p2b, pixels, hb);
    bordersPack_.x += wb + kGlyphSpacing;
    return true;
}

// The second value is the blank that the advance leaves beyond the bitmap's width, or 0 if the
// bitmap is wider. With a multiplier of 1, advance 10 and width 8 give {10, 2}. A character
// without a glyph takes no room.
std::pair<float, float> Font::charAdvance(wchar_t character)
{
    const GlyphDesc* glyph = glyphOf(character);
    if (!glyph)
        return {0.0f, 0.0f};
    const float advance = float(glyph->advance) * charIntervalMul_;
    const float gap = advance - float(glyph->width);
    return {advance, gap > 0.0f ? gap : 0.0f};
}

// Measures from start through the next space, up to a newline, or to the end of the text. A space
// counts as part of the word; a newline is passed over but not counted. "ab cd" gives count 3 and
// end 3, "a\nb" gives count 1 and end 2.
Font::WordResult Font::nextWord(const std::wstring& text, unsigned start)
{
    WordResult word;
    float lastGap = 0.0f;
    unsigned i = start;
    const unsigned length = unsigned(text.size());
    for (; i < length; ++i)
    {
        const wchar_t c = text[i];
        if (c == kNewline)
        {
            word.newline = true;
            ++i;
            break;
        }
        ++word.count;
        const auto [advance, gap] = charAdvance(c);
        word.width += advance;
        lastGap = c == kSpace ? 0.0f : gap;
        if (c == kSpace)
        {
            ++i;
            break;
        }
    }
    word.end = i;
    // Drops the blank after the last glyph: two glyphs of advance 10 and width 8 measure 18, not
    // 20.
    word.width -= lastGap;
    return word;
}

// Adds whole words until the next would pass maxWidth, a newline is met or the text ends. From a
// start inside the text, end moves on by at least one character, which the callers' loops rely on
// to finish.
Font::LineResult Font::nextLine(const std::wstring& text, unsigned start, std::optional<float> maxWidth)
{
    LineResult result;
    result.line.first = start;
    unsigned index = start;
    const unsigned length = unsigned(text.size());
    for (;;)
    {
        result.end = index;
        const WordResult word = nextWord(text, index);
        const bool empty = result.line.count == 0;
        if (maxWidth && !empty && std::fabs(result.line.width) >= *maxWidth)
            break;
        // With maxWidth 40, words of 25 and 18 make 43, so the line stops after the first and end
        // stays at the second word's start.
        if (maxWidth && std::fabs(result.line.width + word.width) > *maxWidth)
        {
            if (!empty)
                break;
            // An over-long word gets a line of its own.
            result.line.width += word.width;
            result.line.count += word.count;
            result.end = word.end;
            break;
        }
        result.line.width += word.width;
        result.line.count += word.count;
        index = word.end;
        result.end = index;
        if (word.end >= length || word.newline)
            break;
    }
    // A newline at the very end leaves more false, so no empty line follows it; getCharPosition
    // allows for that.
    result.more = result.end < length;
    return result;
}

// Takes leading and trailing spaces out of the line's range and width. LineResult::end is not
// touched, so the next line still starts after the dropped spaces.
void Font::trimLine(const std::wstring& text, LineInfo& line)
{
    while (line.count > 0 && text[line.first] == kSpace)
    {
        line.width -= charAdvance(kSpace).first;
        ++line.first;
        --line.count;
    }
    while (line.count > 0 && text[line.first + line.count - 1] == kSpace)
    {
        line.width -= charAdvance(kSpace).first;
        --line.count;
    }
}

std::vector<LineInfo>& Font::threadLines()
{
    // The lock covers just the lookup. The vector belongs to the calling thread and keeps its
    // contents until that thread's next layout clears it.
    std::lock_guard lock(linesMutex_);
    return linesPerThread_[std::this_thread::get_id()];
}

// The width starts at maxWidth, or 0 without one, and grows if a line is wider. The height is one
// rounded line height per line: three lines at 18.6 give 57. Empty text has height 0.
Vector2 Font::measureText(const std::wstring& text, bool trim, std::vector<LineInfo>* lines,
                          std::optional<float> maxWidth, std::optional<float> lineHeight)
{
    std::lock_guard lock(mutex_);
    // Declared after the lock, so the shared face is closed before mutex_ is released.
    FaceScope face(*this);
    std::vector<LineInfo>& buffer = threadLines();
    buffer.clear();
    Vector2 result(maxWidth.value_or(0.0f), 0.0f);
    if (!text.empty())
    {
        const float rounded = roundHalfAway(lineHeight.value_or(lineIntervalMul_ * lineHeight_));
        unsigned start = 0;
        for (;;)
        {
            LineResult line = nextLine(text, start, maxWidth);
            if (trim)
                trimLine(text, line.line);
            buffer.push_back(line.line);
            result.y += rounded;
            if (std::fabs(line.line.width) > std::fabs(result.x))
                result.x = roundHalfAway(line.line.width);
            if (!line.more)
                break;
            start = line.end;
        }
    }
    if (lines)
        *lines = buffer;
    return result;
}

float Font::lineStart(std::optional<TextAlignHor> horAlign, std::optional<float> maxWidth, float lineWidth)
{
    if (!maxWidth)
        return 0.0f;
    ORB_CHECK(horAlign);
    if (!horAlign)
        return 0.0f;
    switch (*horAlign)
    {
    case TAH_Center:
        return (*maxWidth - lineWidth) * 0.5f;
    case TAH_Right:
        return *maxWidth - lineWidth;
    case TAH_Left:
        return 0.0f;
    }
    ORB_CHECK(*horAlign == TAH_Left);
    return 0.0f;
}

Vector2 Font::getCharPosition(const std::wstring& text, unsigned index, TextAlignHor horAlign,
                              std::optional<float> maxWidth, std::optional<float> lineHeight)
{
    std::lock_guard lock(mutex_);
    FaceScope face(*this);
    const GlyphDesc* caret = glyphOf(L'|');
    // Taking off the left offset of '|' puts the caret's bitmap on the character boundary instead
    // of beside it.
    const float shift = caret ? -float(caret->left) : 0.0f;
    const float emptyLineStart = lineStart(horAlign, maxWidth, 0.0f);
    if (text.empty() || index == 0)
        return Vector2(emptyLineStart + shift, 0.0f);

    const unsigned length = unsigned(text.size());
    const unsigned k = std::clamp(index, 1u, length);
    const float rounded = roundHalfAway(lineHeight.value_or(lineIntervalMul_ * lineHeight_));
    Vector2 position(0.0f, 0.0f);
    unsigned start = 0;
    // The <= lets an index equal to the next line's start go on to that line: with "ab cd" broken
    // after the space, index 3 lands at the start of the second line. y gains a height for each
    // line visited, hence the subtraction after the loop.
    while (start <= k)
    {
        const LineResult line = nextLine(text, start, maxWidth);
        float x = 0.0f;
        for (unsigned i = line.line.first; i < k && i < line.line.first + line.line.count; ++i)
            x += charAdvance(text[i]).first;
        position.x = x + lineStart(horAlign, maxWidth, line.line.width) + shift;
        position.y += rounded;
        if (!line.more)
            break;
        start = line.end;
    }
    if (text[k - 1] == kNewline)
    {
        position.x = emptyLineStart + shift;
        // After a newline in mid-text the loop has also visited the following line; after a final
        // newline there was none. So "a\nb" and "a\n", both at index 2, end one line height down.
        if (k != length)
            position.y -= rounded;
    }
    else
        position.y -= rounded;
    return position;
}

Aabb Font::fillMesh(Mesh* mesh, const std::wstring& text, std::uint32_t colour, TextAlignHor horAlign,
                    TextAlignVert vertAlign, bool borders, std::optional<float> maxWidth,
                    std::optional<float> boxHeight, std::optional<float> lineHeight, const Vector2& pivot)
{
    std::lock_guard lock(mutex_);
    FaceScope face(*this);
    return fillMeshImpl(mesh, text, colour, horAlign, vertAlign, borders, maxWidth, boxHeight, lineHeight, pivot);
}

// Works in two passes: the first breaks lines and counts drawable glyphs, the second writes a quad
// for each. With a null mesh it just returns the box. mutex_ has to be held, since both passes use
// the glyph maps and can add to them.
Aabb Font::fillMeshImpl(Mesh* mesh, const std::wstring& text, std::optional<std::uint32_t> colour,
                        std::optional<TextAlignHor> horAlign, std::optional<TextAlignVert> vertAlign, bool borders,
                        std::optional<float> maxWidth, std::optional<float> boxHeight, std::optional<float> lineHeight,
                        const Vector2& pivot)
{
    const float height = lineHeight.value_or(lineIntervalMul_ * lineHeight_);
    const RenderSystem* renderSystem = RenderSystem::existingInstance();
    const Vector2 texel = renderSystem ? renderSystem->getTexelOffset() : Vector2(0.0f, 0.0f);

    MeshVertexData* vertices = nullptr;
    if (mesh)
    {
        // Indices are written after the vertices are let go: uploading
        // indices reads the vertices, so the two locks never nest.
        vertices = &mesh->lockVertices();
        vertices->setFormat(MeshVertexData::VF_Colours, 1);
        vertices->setTexChannelDimensions(0, 2);
    }
    // Early ends leave the mesh empty.
    const auto unlock = [&] {
        if (!mesh)
            return;
        vertices->setNumVertices(0);
        mesh->unlockVertices();
        mesh->lockIndices().setIndices(nullptr, 0);
        mesh->unlockIndices();
    };

    Aabb box;
    if (borders && !supportsBorders())
    {
        ORB_LOG_WARNING("Font: can't generate borders mesh - font does not support borders");
        unlock();
        return box;
    }
    if (text.empty())
    {
        box.addPoint(Vector3(0.0f, 0.0f, 0.0f));
        unlock();
        return box;
    }

    std::vector<LineInfo>& lines = threadLines();
    lines.clear();
    const bool trim = horAlign && *horAlign == TAH_Center;
    unsigned quads = 0;
    for (unsigned start = 0;;)
    {
        LineResult line = nextLine(text, start, maxWidth);
        if (trim)
            trimLine(text, line.line);
        lines.push_back(line.line);
        // Registers every glyph now, so the vertex count is known.
        for (unsigned i = line.line.first; i < line.line.first + line.line.count; ++i)
            if (borders ? borderGlyphOf(text[i]) : glyphOf(text[i]))
                ++quads;
        if (!line.more)
            break;
        start = line.end;
    }
    const float total = float(lines.size()) * height;

    // A text block 60 high in a box of 100 starts at 20 when centred and at 40 at the bottom.
    float y0 = 0.0f;
    if (boxHeight)
    {
        ORB_CHECK(vertAlign);
        if (vertAlign && *vertAlign == TAV_Center)
            y0 = (*boxHeight - total) * 0.5f;
        else if (vertAlign && *vertAlign == TAV_Bottom)
            y0 = *boxHeight - total;
        else if (vertAlign)
            ORB_CHECK(*vertAlign == TAV_Top);
    }
    ORB_CHECK(!maxWidth || horAlign);
    if (mesh)
        ORB_CHECK(colour);
    const std::uint32_t vertexColour = colour.value_or(0xFFFFFFFFu);
    // Moves outlines up and left by the border's whole pixels: border 2.5 and a stored left of 1
    // give -1.
    const float shift = borders ? -std::floor(border_) : 0.0f;

    Vector3* positions = nullptr;
    std::uint32_t* colours = nullptr;
    float* uvs = nullptr;
    thread_local std::vector<std::uint32_t> indices;
    indices.clear();
    if (vertices)
    {
        vertices->setNumVertices(quads * 4);
        positions = vertices->getPositions();
        colours = vertices->getColours();
        uvs = vertices->getTexChannelCoords(0);
        indices.reserve(std::size_t(quads) * 6);
    }
    const float scale = 1.0f / float(TextureSize);
    // Quads are upright rectangles: two corners give the box.
    Vector3 lowest(Aabb::emptyLimit, Aabb::emptyLimit, 0.0f);
    Vector3 highest(-Aabb::emptyLimit, -Aabb::emptyLimit, 0.0f);
    unsigned quad = 0;
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        const LineInfo& line = lines[lineIndex];
        const float penY = y0 + float(lineIndex) * height;
        float penX = lineStart(horAlign, maxWidth, line.width);
        for (unsigned i = line.first; i < line.first + line.count; ++i)
        {
            const GlyphDesc* glyph = borders ? borderGlyphOf(text[i]) : glyphOf(text[i]);
            // A character without a glyph neither draws nor moves the pen. The quad limit keeps
            // writes inside the vertex count fixed by the first pass.
            if (!glyph || quad >= quads)
                continue;
            // The corner snaps to whole pixels while penX keeps its fraction, so rounding does not
            // add up: pens at 7.7 and 15.4 land on 7 and 15.
            const float gx = std::floor(penX + float(glyph->left) + shift);
            const float gy = std::floor(penY + float(glyph->negTop) + shift);
            const float left = gx - pivot.x - texel.x;
            const float right = gx + float(glyph->width) - pivot.x - texel.x;
            const float top = gy - pivot.y - texel.y;
            const float bottom = gy + float(glyph->rows) - pivot.y - texel.y;
            const Vector3 corners[4] = {
                {left, top, 0.0f}, {left, bottom, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
            lowest.x = std::min(lowest.x, left);
            lowest.y = std::min(lowest.y, top);
            highest.x = std::max(highest.x, right);
            highest.y = std::max(highest.y, bottom);
            if (positions)
            {
                const unsigned n = quad * 4;
                std::copy(corners, corners + 4, positions + n);
                if (colours)
                    std::fill(colours + n, colours + n + 4, vertexColour);
                // The coordinates span the glyph's own width, not the padded upload: x = 12 and
                // width 10 run from 12 to 22, divided by TextureSize.
                const float u0 = float(glyph->x) * scale;
                const float v0 = float(glyph->y) * scale;
                const float u1 = float(glyph->x + glyph->width) * scale;
                const float v1 = float(glyph->y + glyph->rows) * scale;
                const float coords[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
                std::copy(coords, coords + 8, uvs + std::size_t(n) * 2);
                // Two triangles share the edge from bottom left to top right; the second quad,
                // with n = 4, gives 4, 6, 5, 5, 6, 7.
                for (const unsigned offset : {0u, 2u, 1u, 1u, 2u, 3u})
                    indices.push_back(n + offset);
            }
            ++quad;
            penX += float(glyph->advance) * charIntervalMul_;
        }
    }
    if (quad > 0)
    {
        box.addPoint(lowest);
        box.addPoint(highest);
    }
    if (mesh)
    {
        mesh->unlockVertices();
        mesh->lockIndices().setIndices(indices.data(), std::uint32_t(indices.size()));
        mesh->unlockIndices();
    }
    // Glyphs registered by this call or by earlier measuring are synchronised together here. The
    // early returns skip this but leave the flag set for a later call.
    if (textureChanged_)
        synchronizeTextures();
    return box;
}

// fillMeshImpl calls this while fillMesh still holds mutex_, so the mutex has to be recursive. The
// frames are null without a render system, and the border frame also without a border.
void Font::synchronizeTextures()
{
    std::lock_guard lock(mutex_);
    if (charsFrame_)
        charsFrame_->synchronize();
    if (bordersFrame_)
        bordersFrame_->synchronize();
    textureChanged_ = false;
}
