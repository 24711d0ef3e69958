// Fonts without a device: the manager, descriptions, glyph packing and text
// layout. Expected metrics come from FreeType itself.
#include "engine/internals/engine/font.h"
#include "engine/internals/engine/font_aliases.h"
#include "engine/internals/engine/font_exception.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/shared_file_bytes.h"
#include "engine/internals/engine/tests/freetype_reference.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace
{
// Pixel size of both the tested font and the FreeType reference; their metrics can be compared
// only while the two agree.
constexpr int kSystemSize = 16;

// The data folder and a scratch folder under "/test", and the font manager
// with the system font as its default.
class FontTestWorld : public ::testing::Environment
{
public:
    // The order matters: the folders are mounted before the manager is made, because it reads the
    // alias file at that moment, and the system font is then loaded from the mounted data folder.
    void SetUp() override
    {
        LogCapture::instance();
        PHYSFS_init(nullptr);
        // A null mount point is the root, and the final 1 appends the folder to the search path. A
        // folder mounted later with 0 is therefore searched before this one.
        PHYSFS_mount(ORB_TEST_DATA_DIR "/../../../data/resources", nullptr, 1);
        // Faces made by tools/make-bitmap-font.
        PHYSFS_mount(ORB_TEST_DATA_DIR "/tests/fonts", "/fixtures", 1);
        scratch_ = std::make_unique<TemporaryFolder>();
        PHYSFS_mount(scratch_->path().c_str(), "/test", 1);
        FontMan::initialize();
        FontMan::instance()->setDefaultFont(FontMan::instance()->getFont("/engine/fonts/system"));
    }

    void TearDown() override
    {
        // The reverse of the setup: the manager goes while the file system is still up, and the
        // scratch folder is removed only after PhysFS has closed its mounts.
        FontMan::shutdown();
        PHYSFS_deinit();
        scratch_.reset();
    }

    static std::string scratchPath() { return scratch_->path().string(); }

    static void writeFile(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is written out and closed when the statement ends
        // and can be read straight after. An existing file is replaced; a folder within the name
        // must already exist.
        std::ofstream(scratch_->path() / name) << text;
    }

private:
    // Null before SetUp and after TearDown, so the static helpers work only while tests are
    // running.
    static inline std::unique_ptr<TemporaryFolder> scratch_;
};

// Initialising this variable registers the environment before the tests are run. GoogleTest takes
// ownership of the object and deletes it.
const ::testing::Environment* const world = ::testing::AddGlobalTestEnvironment(new FontTestWorld);

// The extra text is placed after the ttf tag, inside the font tag, as the interval multipliers
// need.
std::string description(int size, float border = 0.0f, const std::string& extra = "")
{
    return "<font><ttf src=\"/engine/fonts/dejavusans.ttf\" size=\"" + std::to_string(size) + "\" border=\"" +
           std::to_string(border) + "\"/>" + extra + "</font>";
}

// Makes a font directly, past the manager, so two calls with the same text give two separate
// fonts. The name still counts: a relative ttf source is looked for in its folder, so
// "missing.ttf" becomes "/test/missing.ttf".
FontPtr makeFont(const std::string& xml, const std::string& name = "/test/font")
{
    return new Font(name, xml.data(), xml.size());
}

// Gives each test a plain font of its own, so glyphs registered by one test are not there in the
// next, and a FreeType reference of the same size to take the expected numbers from.
class FontTest : public ::testing::Test
{
protected:
    // The body runs after the members below are made, so anything logged while loading the font is
    // dropped too.
    FontTest() { LogCapture::instance().clear(); }

    FontPtr font_ = makeFont(description(kSystemSize));
    FreeTypeReference reference_{kSystemSize};

    float advance(wchar_t c) const { return float(reference_.glyph(c).advance); }
    // The blank space between a glyph's picture and the next pen position. A line's last character
    // counts by its picture, so expected widths take this off: an advance of 10 with a width of 8
    // gives 2, and a picture wider than its advance gives 0.
    float gap(wchar_t c) const { return std::max(0.0f, advance(c) - float(reference_.glyph(c).width)); }
    // Measured heights and caret rows go by this whole number of pixels, while the quads of
    // fillMesh are placed by the unrounded line height.
    float roundedLine() const { return std::round(reference_.lineHeight()); }
};

TEST(FontAliasesTest, ReadsAliasesExactlyFirstWinsAndKeepsWhatWasReadBeforeAFault)
{
    // An empty path in the expected list means that the alias must not be found, and a null
    // message that nothing may be logged as an error.
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::string>> expected; // alias, font path
        const char* message;
    };
    // A path without a leading slash gets one, so "fonts/big" becomes "/fonts/big". In the third
    // case the alias b has no font, which ends the reading there: a was read before and stays, c
    // is not reached. In the last case the root tag is never closed, so the text fails as a whole
    // and not even a is kept.
    const Case cases[] = {
        {R"(<font_aliases><alias name="caption" font="fonts/big"/><alias name="abs" font="/x/y"/></font_aliases>)",
         {{"caption", "/fonts/big"}, {"abs", "/x/y"}, {"Caption", ""}},
         nullptr},
        {R"(<font_aliases><alias name="a" font="first"/><alias name="a" font="second"/></font_aliases>)",
         {{"a", "/first"}},
         "Duplicate aliases 'a'"},
        {R"(<font_aliases><alias name="a" font="one"/><alias name="b"/><alias name="c" font="three"/></font_aliases>)",
         {{"a", "/one"}, {"b", ""}, {"c", ""}},
         "Error while parsing xml"},
        {R"(<aliases><alias name="a" font="one"/></aliases>)", {{"a", ""}}, "Error while parsing xml"},
        {R"(<font_aliases><alias name="a" font="one"/>)", {{"a", ""}}, "Error while parsing xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture::instance().clear();
        FontAliases aliases;
        aliases.read(c.text, "/font_aliases.xml");
        for (const auto& [name, font] : c.expected)
        {
            const std::string* found = aliases.find(name);
            EXPECT_EQ(found ? *found : "", font) << name;
        }
        if (c.message)
            EXPECT_EQ(LogCapture::instance().count(c.message), 1u);
        else
            EXPECT_TRUE(LogCapture::instance().messagesAtLevel(3).empty());
    }
}

TEST(FontManTest, AliasesFromTheAliasFileAndMissingFontsFallBackToTheDefault)
{
    std::filesystem::create_directory(FontTestWorld::scratchPath() + "/root");
    FontTestWorld::writeFile("root/font_aliases.xml",
                             R"(<font_aliases><alias name="caption" font="test/big"/></font_aliases>)");
    FontTestWorld::writeFile("big.font", description(40));
    // The manager reads the alias file once, when it is made.
    const FontPtr system = FontMan::instance()->getDefaultResource();
    // The default font is held across the shutdown, so the new manager is given the very same
    // object back and the later comparisons with it stay valid.
    FontMan::shutdown();
    // In front of the data folder, so its alias file is the one read.
    PHYSFS_mount((FontTestWorld::scratchPath() + "/root").c_str(), "/", 0);
    FontMan::initialize();
    FontMan::instance()->setDefaultFont(system);
    LogCapture::instance().clear();

    const FontPtr caption = FontMan::instance()->getFont("caption");
    EXPECT_EQ(caption->getSize(), 40.0f);
    // The alias leads to "/test/big", so both names must give one font object and not two loads of
    // the same file.
    EXPECT_EQ(caption, FontMan::instance()->getFont("/test/big"));
    EXPECT_FALSE(LogCapture::instance().contains("load failed"));

    // Aliases are case-sensitive; an unknown font is the default one.
    EXPECT_EQ(FontMan::instance()->getFont("Caption"), system);
    EXPECT_TRUE(LogCapture::instance().contains("FontMan: resource \"Caption\" load failed. Replacing with default"));
    EXPECT_EQ(FontMan::instance()->getFont("/test/nothing_here"), system);

    // Left mounted, this folder would go on hiding the data folder's alias file. The manager made
    // above stays in use for later tests, with the aliases it has read.
    PHYSFS_unmount((FontTestWorld::scratchPath() + "/root").c_str());
}

TEST(FontManTest, EachThreadHasItsOwnLibrary)
{
    FT_Library first = nullptr;
    FT_Library second = nullptr;
    FT_Library* firstAddress = nullptr;
    // Keeps the address as well as the handle, to show that a thread asking twice is given the
    // same library both times.
    std::thread a([&] {
        firstAddress = &FontMan::instance()->getLibrary();
        first = *firstAddress;
        EXPECT_EQ(&FontMan::instance()->getLibrary(), firstAddress);
    });
    std::thread b([&] { second = FontMan::instance()->getLibrary(); });
    // Both threads have ended before their results are read, so the plain variables need no lock.
    a.join();
    b.join();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The main thread asks too, and must not be given the first thread's library.
    EXPECT_NE(FontMan::instance()->getLibrary(), first);
}

TEST(FontManTest, ReloadingAChangedDescriptionChangesTheFontEveryHolderHas)
{
    FontTestWorld::writeFile("reload.font", description(kSystemSize));
    const FontPtr font = FontMan::instance()->getFont("/test/reload");
    const float before = font->measureText(L"abc", false).x;
    // The font starts without borders, so finding them below shows that the new description was
    // really read.
    ASSERT_FALSE(font->supportsBorders());

    const std::string changed = description(kSystemSize, 2.0f, R"(<interval_muls char="2" line="3"/>)");
    FontTestWorld::writeFile("reload.font", changed);
    // Takes the path of the file with its extension, where getFont takes the name without it.
    FontMan::instance()->resourceChanged("/test/reload.font");

    // The font has to be refilled in place: the manager still returns the same object, and the
    // pointer taken before the change shows the new values without being fetched again.
    EXPECT_EQ(FontMan::instance()->getFont("/test/reload"), font);
    EXPECT_TRUE(font->supportsBorders());
    EXPECT_EQ(font->getCharIntervalMul(), 2.0f);
    EXPECT_EQ(font->getLineIntervalMul(), 3.0f);
    // Compared with a font made afresh from the new text, so a glyph or advance left over from
    // before the reload would show as a different width.
    EXPECT_EQ(font->measureText(L"abc", false).x, makeFont(changed)->measureText(L"abc", false).x);
    EXPECT_GT(font->measureText(L"abc", false).x, before);
    EXPECT_NE(font->getBorderGlyphDesc(L'x'), nullptr);
}

// A loader thread building a text node takes and drops references to a font
// while the main thread's labels do the same, and each loads fonts new to the
// manager meanwhile: no reference is lost and every font is found again.
TEST(FontManTest, ThreadsShareFontsAndLoadNewOnesAtOnce)
{
    constexpr int kFontsPerThread = 4;
    constexpr int kRounds = 20000;
    for (int i = 0; i < 2 * kFontsPerThread; ++i)
        FontTestWorld::writeFile("shared" + std::to_string(i) + ".font", description(10 + i));
    const FontPtr shared = FontMan::instance()->getFont("/engine/fonts/system");
    // Taken while this function and the manager hold the font. The count has to return to exactly
    // this number; a lost increment or decrement would leave it off.
    const int before = shared->referenceCount();

    // The argument is the first file number, so the threads load different files: 0 to 3 here and
    // 4 to 7 in the loader. With 20000 rounds and 4 fonts, a load falls on rounds 0, 5000, 10000
    // and 15000, in between the reference changes.
    auto work = [&](int first) {
        for (int round = 0; round < kRounds; ++round)
        {
            if (round % (kRounds / kFontsPerThread) == 0)
                FontMan::instance()->getFont("/test/shared" +
                                             std::to_string(first + round / (kRounds / kFontsPerThread)));
            // Raises the count by one and drops it again. The two threads do this 40000 times in
            // all on one counter, which comes out right only if each change is atomic.
            FontPtr held = shared;
            held.reset();
        }
    };
    std::thread loader(work, kFontsPerThread);
    // Runs on the main thread beside the loader, before the join, since the two must overlap.
    work(0);
    loader.join();

    EXPECT_EQ(shared->referenceCount(), before);
    // File i was written with size 10 + i, so a font stored under the wrong name would give itself
    // away.
    for (int i = 0; i < 2 * kFontsPerThread; ++i)
        EXPECT_EQ(FontMan::instance()->getFont("/test/shared" + std::to_string(i))->getSize(), float(10 + i)) << i;
}

TEST(FontDescriptionTest, BadDescriptionsAndFacesThrowAfterTheirMessage)
{
    // Too short for any face, and long enough to be told apart from every format.
    FontTestWorld::writeFile("damaged.ttf", "this is no TrueType file");
    std::string words;
    for (int i = 0; i < 100; ++i)
        words += "hello world ";
    FontTestWorld::writeFile("words.ttf", words);
    struct Case
    {
        std::string xml;
        const char* message;
    };
    // The rows go from the description itself to the font file and then to the size. A NaN has to
    // be refused with the sizes of 0 and below, though every ordering comparison with it is false:
    // a test for "size <= 0" would let it pass, one for "not size > 0" does not.
    const Case cases[] = {
        {"<font/>", "absent tag \"ttf\""},
        {"<font><ttf src=\"/engine/fonts/dejavusans.ttf\"/></font>", "absent attribute \"size\""},
        {"<font><ttf size=\"12\"/></font>", "absent attribute \"src\""},
        {"<font><ttf size=\"big\" src=\"/engine/fonts/dejavusans.ttf\"/></font>", "Bad lexical cast"},
        {"not xml at all <", "Font '/test/font'"},
        {"<font><ttf size=\"12\" src=\"missing.ttf\"/></font>", "Can't find ttf file '/test/missing.ttf'"},
        {"<font><ttf size=\"12\" src=\"words.ttf\"/></font>", "FontMan: unknown font file format"},
        {"<font><ttf size=\"12\" src=\"damaged.ttf\"/></font>", "FontMan: some error occured while loading font"},
        {"<font><ttf size=\"0\" src=\"/engine/fonts/dejavusans.ttf\"/></font>",
         "Font '/test/font': size 0 is not above 0"},
        {"<font><ttf size=\"-5\" src=\"/engine/fonts/dejavusans.ttf\"/></font>",
         "Font '/test/font': size -5 is not above 0"},
        {"<font><ttf size=\"nan\" src=\"/engine/fonts/dejavusans.ttf\"/></font>",
         "Font '/test/font': size nan is not above 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // Cleared for each case, so a message found below cannot come from the row before.
        LogCapture::instance().clear();
        EXPECT_THROW(makeFont(c.xml), FontException);
        EXPECT_TRUE(LogCapture::instance().contains(c.message));
    }
}

// A face of one 14 px strike and no outlines: its ascender 11 and line height
// 15 are the strike's, and it has no other size.
TEST(FontBitmapFaceTest, MetricsComeFromTheStrikeAndOtherSizesAreRefusedWithTheSizesThereAre)
{
    const std::string face = "/fixtures/strike14.otb";
    const auto strikeFont = [&](int size) {
        return "<font><ttf src=\"" + face + "\" size=\"" + std::to_string(size) + "\"/></font>";
    };
    LogCapture::instance().clear();
    const FontPtr font = makeFont(strikeFont(14));
    EXPECT_FLOAT_EQ(font->getAscender(), 11.0f);
    EXPECT_FLOAT_EQ(font->getLineHeight(), 15.0f);
    // Three lines of 15 pixels each.
    EXPECT_EQ(font->measureText(L"a\na\na", false).y, 45.0f) << "lines do not overlap";
    const Font::GlyphDesc* glyph = font->getGlyphDesc(L'a');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->width, 6);
    EXPECT_EQ(glyph->rows, 7);
    // The offset of the picture's top from the baseline, with y growing downwards: 7 rows starting
    // at -7 stand exactly on the baseline.
    EXPECT_EQ(glyph->negTop, -7);
    EXPECT_TRUE(LogCapture::instance().errors().empty());

    // One size below the strike's 14 and one above it; neither may be replaced by the nearest
    // strike.
    for (const int size : {13, 16})
    {
        SCOPED_TRACE(size);
        LogCapture::instance().clear();
        EXPECT_THROW(makeFont(strikeFont(size)), FontException);
        const std::vector<std::string> lines = LogCapture::instance().errors();
        // A single line has to name the cause, the file and the sizes that would work.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("FontMan: error occured while setting pixel size"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("'" + face + "'"), std::string::npos) << lines[0];
        // The closing bracket is part of the search, so the list must end after 14 and name no
        // further size.
        EXPECT_NE(lines[0].find("its pixel sizes: 14)"), std::string::npos) << lines[0];
    }
}

TEST_F(FontTest, MetricsAndGlyphsAreFreeTypes)
{
    EXPECT_FLOAT_EQ(font_->getAscender(), reference_.ascender());
    EXPECT_FLOAT_EQ(font_->getLineHeight(), reference_.lineHeight());
    // Covers letters that go below the baseline, a space, punctuation, and two characters outside
    // ASCII.
    for (const wchar_t c : std::wstring(L"AbgjW .,|\u00e9\u0416"))
    {
        SCOPED_TRACE(int(c));
        const Font::GlyphDesc* glyph = font_->getGlyphDesc(c);
        ASSERT_NE(glyph, nullptr);
        const FreeTypeReference::Glyph expected = reference_.glyph(c);
        EXPECT_EQ(int(glyph->advance), expected.advance);
        EXPECT_EQ(glyph->left, expected.left);
        // FreeType counts the top upwards from the baseline and negTop counts downwards, hence the
        // sign.
        EXPECT_EQ(glyph->negTop, -expected.top);
        EXPECT_EQ(glyph->width, expected.width);
        EXPECT_EQ(glyph->rows, expected.rows);
        // A second request must return the same address, not register the glyph again.
        EXPECT_EQ(font_->getGlyphDesc(c), glyph) << "registered once";
    }
}

TEST_F(FontTest, OutlinedGlyphsKeepThePlainPlacement)
{
    const float border = 2.0f;
    const FontPtr outlined = makeFont(description(kSystemSize, border));
    ASSERT_TRUE(outlined->supportsBorders());
    EXPECT_FALSE(font_->supportsBorders());
    // A font without borders answers with null and does not fall back to the plain glyph.
    EXPECT_EQ(font_->getBorderGlyphDesc(L'a'), nullptr);
    for (const wchar_t c : std::wstring(L"aQ"))
    {
        const Font::GlyphDesc* glyph = outlined->getBorderGlyphDesc(c);
        ASSERT_NE(glyph, nullptr);
        const FreeTypeReference::Glyph plain = reference_.glyph(c);
        const FreeTypeReference::Glyph stroked = reference_.borderGlyph(c, border);
        // Only the size of the picture comes from the stroked glyph. Advance, left and top have to
        // be those of the plain one, although the stroked picture is larger.
        EXPECT_EQ(glyph->width, stroked.width);
        EXPECT_EQ(glyph->rows, stroked.rows);
        EXPECT_EQ(int(glyph->advance), plain.advance);
        EXPECT_EQ(glyph->left, plain.left);
        EXPECT_EQ(glyph->negTop, -plain.top);
    }
}

TEST_F(FontTest, GlyphsArePackedApartUntilTheTextureIsFull)
{
    // Large outlined glyphs take much room, so the textures fill after fewer characters and the
    // comparison of all pairs stays short.
    const FontPtr big = makeFont(description(48, 3.0f));
    std::vector<const Font::GlyphDesc*> glyphs;
    std::vector<const Font::GlyphDesc*> borders;
    wchar_t c = 0x21;
    // Goes on until the first refusal. The upper bound only ends the loop if that never comes, and
    // the assertion after it then fails.
    for (; c < 0x800 && !LogCapture::instance().contains("Font texture is full"); ++c)
        if (const Font::GlyphDesc* glyph = big->getGlyphDesc(c))
        {
            glyphs.push_back(glyph);
            if (const Font::GlyphDesc* border = big->getBorderGlyphDesc(c))
                borders.push_back(border);
        }
    ASSERT_TRUE(LogCapture::instance().contains("Font texture is full"));
    EXPECT_TRUE(LogCapture::instance().contains("Font borders texture is full"));
    ASSERT_GT(glyphs.size(), 20u);

    // Plain and border glyphs are checked separately, as each kind is packed in a texture of its
    // own.
    for (const auto* set : {&glyphs, &borders})
        for (std::size_t i = 0; i < set->size(); ++i)
        {
            const Font::GlyphDesc& a = *(*set)[i];
            EXPECT_LE(a.x + a.width, Font::TextureSize);
            EXPECT_LT(a.y + a.rows, Font::TextureSize);
            // Each glyph is compared only with those before it, which covers every pair once.
            for (std::size_t j = 0; j < i; ++j)
            {
                const Font::GlyphDesc& b = *(*set)[j];
                // Two glyphs are apart when, along at least one axis, one begins two pixels or
                // more after the other ends. If b starts at x = 0 and is 10 wide, a has to start
                // at 12 or later, or else be clear of it on the left, above or below.
                const bool apart = a.x >= b.x + b.width + 2 || b.x >= a.x + a.width + 2 || a.y >= b.y + b.rows + 2 ||
                                   b.y >= a.y + a.rows + 2;
                EXPECT_TRUE(apart) << i << " overlaps " << j;
            }
        }

    // Every later character is refused again, with its message each time.
    LogCapture::instance().clear();
    // The loop has already stepped past its last character, so c + 1 is one that was never
    // requested before. Asking twice must fail twice.
    EXPECT_EQ(big->getGlyphDesc(c + 1), nullptr);
    EXPECT_EQ(big->getGlyphDesc(c + 1), nullptr);
    EXPECT_EQ(LogCapture::instance().count("Font texture is full"), 2u);
    // A character refused for lack of room takes no width, so text made of it alone measures 0.
    EXPECT_EQ(big->measureText(std::wstring(1, wchar_t(c + 1)), false).x, 0.0f);
}

TEST_F(FontTest, LinesWrapAtWordsAndCentredLinesAreTrimmed)
{
    const float ab = advance(L'a') + advance(L'b');
    const float space = advance(L' ');
    struct Case
    {
        const wchar_t* text;
        std::optional<float> maxWidth;
        bool trim;
        std::vector<std::pair<unsigned, unsigned>> lines; // first, count
        float width;                                      // of the first line
    };
    // The first box holds "ab " and one pixel more, so "cd" moves to a second line; the space
    // belongs to the first, giving 3 characters, or 2 when trimmed. A word is not split, so all 8
    // characters of "abababab" stay on one line in a box for 2. A newline is counted in no line:
    // "a\n\nb" gives a line at 0, an empty one at 2 and one at 3. One at the very end opens no
    // further line.
    const Case cases[] = {
        {L"ab cd", ab + space + 1.0f, false, {{0, 3}, {3, 2}}, ab + space},
        {L"ab cd", ab + space + 1.0f, true, {{0, 2}, {3, 2}}, ab},
        {L"  ab  ", std::nullopt, true, {{2, 2}}, ab},
        {L"abababab", ab, false, {{0, 8}}, 4.0f * ab - gap(L'b')},
        {L"a\n", std::nullopt, false, {{0, 1}}, advance(L'a') - gap(L'a')},
        {L"a\n\nb", std::nullopt, false, {{0, 1}, {2, 0}, {3, 1}}, advance(L'a') - gap(L'a')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::vector<LineInfo> lines;
        const Vector2 size = font_->measureText(c.text, c.trim, &lines, c.maxWidth);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].first, c.lines[i].first);
            EXPECT_EQ(lines[i].count, c.lines[i].second);
        }
        EXPECT_FLOAT_EQ(lines[0].width, c.width);
        // Each line adds the same height, an empty one included, so "a\n\nb" is three lines high.
        EXPECT_EQ(size.y, float(lines.size()) * roundedLine());
        // The box width is a lower bound: shorter text is reported as wide as its box.
        EXPECT_GE(size.x, c.maxWidth.value_or(0.0f));
    }
    // An over-long word is wider than the box.
    EXPECT_EQ(font_->measureText(L"abababab", false, nullptr, ab).x, std::round(4.0f * ab - gap(L'b')));
    // Even empty text takes the full width of its box.
    EXPECT_EQ(font_->measureText(L"", false, nullptr, 50.0f).x, 50.0f);
    // A box height, when given, is what comes back, rounded from 7.6 to 8, although a line at this
    // size is taller.
    EXPECT_EQ(font_->measureText(L"a", false, nullptr, std::nullopt, 7.6f).y, 8.0f);
}

TEST_F(FontTest, CaretPositionsFollowTheLines)
{
    // Part of every expected x: the left offset of the '|' glyph is taken off, so a '|' drawn at
    // the position has its picture begin exactly at the pen position between two characters.
    const float caret = -float(reference_.glyph(L'|').left);
    const float line = roundedLine();
    const float ab = advance(L'a') + advance(L'b');
    struct Case
    {
        const wchar_t* text;
        unsigned index;
        TextAlignHor align;
        std::optional<float> maxWidth;
        Vector2 expected;
    };
    // The index counts newlines, so in "ab\ncd" index 3 is the c that starts the second line, and
    // 99 means the place after the last character. After a final newline the caret goes to a new
    // line, though measuring counts none there. In the right-aligned case the line's width leaves
    // out the gap after b while the caret follows b's full advance, so it stands that gap beyond
    // 100, before its own offset.
    const Case cases[] = {
        {L"ab\ncd", 0, TAH_Left, std::nullopt, {caret, 0.0f}},
        {L"ab\ncd", 1, TAH_Left, std::nullopt, {advance(L'a') + caret, 0.0f}},
        {L"ab\ncd", 3, TAH_Left, std::nullopt, {caret, line}},
        {L"ab\ncd", 4, TAH_Left, std::nullopt, {advance(L'c') + caret, line}},
        {L"ab\ncd", 99, TAH_Left, std::nullopt, {advance(L'c') + advance(L'd') + caret, line}},
        {L"a\n", 2, TAH_Left, std::nullopt, {caret, line}},
        {L"", 0, TAH_Center, 100.0f, {50.0f + caret, 0.0f}},
        {L"ab", 2, TAH_Right, 100.0f, {100.0f - (ab - gap(L'b')) + ab + caret, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " at " + std::to_string(c.index));
        const Vector2 position = font_->getCharPosition(c.text, c.index, c.align, c.maxWidth);
        EXPECT_FLOAT_EQ(position.x, c.expected.x);
        EXPECT_FLOAT_EQ(position.y, c.expected.y);
    }
}

TEST_F(FontTest, OneQuadPerDrawnCharacterPlacedFromItsGlyph)
{
    boost::intrusive_ptr<Mesh> mesh = new DynamicMesh(nullptr, PT_TriangleList);
    const std::wstring text = L"a b\nc";
    const Vector2 pivot(3.0f, 4.0f);
    const float boxHeight = 200.0f;
    const float line = reference_.lineHeight();
    // Bottom alignment in a box of 200 makes the starting height depend on the number of lines,
    // and the pivot shifts each quad by -3 and -4.
    font_->fillMesh(mesh.get(), text, 0x80FF0000u, TAH_Left, TAV_Bottom, false, std::nullopt, boxHeight, std::nullopt,
                    pivot);

    const MeshVertexData& vertices = mesh->getVertexData();
    ASSERT_EQ(vertices.getNumVertices(), 16u) << "a, space, b and c; the newline is not drawn";
    ASSERT_EQ(mesh->getIndexData().getNumIndices(), 24u);
    const std::uint32_t* indices = mesh->getIndexData().getIndices();
    // The corners of a quad are stored as top left, bottom left, top right, bottom right, so the
    // two triangles share the edge from 1 to 2. Quad 1 owns vertices 4 to 7 and has the indices 4,
    // 6, 5, 5, 6, 7.
    const std::array<unsigned, 6> order = {0, 2, 1, 1, 2, 3};
    for (unsigned q = 0; q < 4; ++q)
        for (unsigned k = 0; k < 6; ++k)
            EXPECT_EQ(indices[q * 6 + k], q * 4 + order[k]);

    // Two lines end at the bottom of the box, so the first starts two unrounded line heights above
    // it.
    const float y0 = boxHeight - 2.0f * line;
    // The pen before the glyph's own offsets and the pivot are applied. It returns to 0 after the
    // newline and moves down by one line.
    struct Expected
    {
        wchar_t c;
        float penX;
        float penY;
    };
    const Expected quads[] = {{L'a', 0.0f, y0},
                              {L' ', advance(L'a'), y0},
                              {L'b', advance(L'a') + advance(L' '), y0},
                              {L'c', 0.0f, y0 + line}};
    for (unsigned q = 0; q < 4; ++q)
    {
        SCOPED_TRACE(q);
        const FreeTypeReference::Glyph glyph = reference_.glyph(quads[q].c);
        const Font::GlyphDesc& desc = *font_->getGlyphDesc(quads[q].c);
        // Rounding down comes before the pivot is taken off, so only the pen and the glyph offset
        // are brought to whole pixels. A pen at 10.5 with an offset of 1 and a pivot of 3 gives 11
        // - 3 = 8.
        const float left = std::floor(quads[q].penX + float(glyph.left)) - pivot.x;
        const float top = std::floor(quads[q].penY - float(glyph.top)) - pivot.y;
        const Vector3* p = vertices.getPositions() + std::size_t(q) * 4;
        EXPECT_FLOAT_EQ(p[0].x, left);
        EXPECT_FLOAT_EQ(p[0].y, top);
        EXPECT_FLOAT_EQ(p[1].y, top + float(glyph.rows));
        EXPECT_FLOAT_EQ(p[2].x, left + float(glyph.width));
        EXPECT_FLOAT_EQ(p[3].x, left + float(glyph.width));
        EXPECT_FLOAT_EQ(p[3].y, top + float(glyph.rows));
        // Two floats for each vertex make eight for a quad: uv[0] is the left edge at the first
        // corner and uv[7] the bottom edge at the last, as texel positions divided by 512.
        const float* uv = vertices.getTexChannelCoords(0) + std::size_t(q) * 8;
        EXPECT_FLOAT_EQ(uv[0], float(desc.x) / 512.0f);
        EXPECT_FLOAT_EQ(uv[7], float(desc.y + desc.rows) / 512.0f);
        for (unsigned v = 0; v < 4; ++v)
            EXPECT_EQ(vertices.getColours()[q * 4 + v], 0x80FF0000u);
    }

    // Centred in the box, and nothing for a borders fill of a plain font.
    const Aabb centred = font_->fillMesh(nullptr, L"a\nb\nc", 0, TAH_Left, TAV_Center, false, std::nullopt, boxHeight,
                                         std::nullopt, Vector2(0.0f, 0.0f));
    // With a null mesh only the bounding box is returned. Three lines centred in the box start at
    // half of the spare height, and the top of the box is that of the "a", since the taller "b"
    // stands a line lower.
    EXPECT_FLOAT_EQ(centred.min_.y, std::floor((boxHeight - 3.0f * line) * 0.5f - float(reference_.glyph(L'a').top)));
    LogCapture::instance().clear();
    const Aabb none = font_->fillMesh(mesh.get(), text, 0xFFFFFFFFu, TAH_Left, TAV_Top, true, std::nullopt,
                                      std::nullopt, std::nullopt, Vector2(0.0f, 0.0f));
    EXPECT_FALSE(none.isValid());
    // The first fill left 24 indices in this mesh, so 0 shows that a refused fill empties it and
    // does not leave the old text in place.
    EXPECT_EQ(mesh->getIndexData().getNumIndices(), 0u);
    EXPECT_TRUE(LogCapture::instance().contains("Font: can't generate borders mesh - font does not support borders"));
    const Aabb empty = font_->fillMesh(mesh.get(), L"", 0xFFFFFFFFu, TAH_Left, TAV_Top, false, std::nullopt,
                                       std::nullopt, std::nullopt, Vector2(0.0f, 0.0f));
    // Empty text is no refusal: it gives a box of zero size at the origin, not the invalid box
    // returned above.
    EXPECT_EQ(empty, Aabb(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(FontTest, ThreadsLayOutTheSameFontTogether)
{
    const FontPtr shared = makeFont(description(20, 1.0f));
    const std::wstring text = L"The quick brown fox jumps over the lazy dog 0123456789 \u00e9\u00e8\u00e0";
    // Sized before the threads start and not resized while they run, so each thread's reference to
    // its own vector stays valid.
    std::vector<std::vector<LineInfo>> results(4);
    std::vector<std::thread> threads;
    threads.reserve(results.size());
    for (std::vector<LineInfo>& lines : results)
        threads.emplace_back([&shared, &text, &lines] {
            // Each thread fills a mesh of its own, which leaves the font as the only object they
            // change together.
            boost::intrusive_ptr<Mesh> mesh = new DynamicMesh(nullptr, PT_TriangleList);
            for (int i = 0; i < 20; ++i)
            {
                shared->measureText(text, false, &lines, 150.0f);
                // Even rounds fill the plain glyphs and odd rounds the borders, so both kinds are
                // looked up and registered while other threads measure.
                shared->fillMesh(mesh.get(), text, 0xFFFFFFFFu, TAH_Center, TAV_Top, i % 2 == 1, 150.0f, std::nullopt,
                                 std::nullopt, Vector2(0.0f, 0.0f));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<LineInfo> expected;
    // Measured once more on a single thread after all have ended; the line breaks must not depend
    // on which thread registered a glyph first.
    shared->measureText(text, false, &expected, 150.0f);
    for (const std::vector<LineInfo>& lines : results)
    {
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].count, expected[i].count);
    }
}
} // namespace

TEST(SharedFileBytesTest, ReadersShareTheBytesWhileHeldUntilTheFileChanges)
{
    // The path on disk, needed for setting the file's time; PhysFS knows the same file as
    // "/test/face.bin".
    const std::filesystem::path file = FontTestWorld::scratchPath() + "/face.bin";
    FontTestWorld::writeFile("face.bin", "first");
    SharedFileBytes files;
    // Held until the end of the test, so the first content stays in memory and an outdated answer
    // would be possible.
    const SharedFileBytes::Bytes first = files.read("/test/face.bin");
    ASSERT_NE(first.data, nullptr);
    // While the bytes are held and the file is unchanged, a second read returns the same memory.
    EXPECT_EQ(files.read("/test/face.bin").data, first.data);

    struct Change
    {
        const char* what;
        std::string content;
        std::filesystem::file_time_type::duration later;
    };
    // Each row changes just one of the two signs of a new file. "second one" has 10 characters
    // against the 5 of "first", with the old time put back; "other text" has 10 as well, but a
    // time five seconds later.
    const Change changes[] = {
        {"other length, same time", "second one", {}},
        {"same length, other time", "other text", std::chrono::seconds(5)},
    };
    // The first bytes are still held throughout.
    const auto time = std::filesystem::last_write_time(file);
    for (const Change& change : changes)
    {
        FontTestWorld::writeFile("face.bin", change.content);
        // Writing stamps the file with the present time, so the time is set by hand to make sure
        // that only the intended sign differs.
        std::filesystem::last_write_time(file, time + change.later);
        const SharedFileBytes::Bytes read = files.read("/test/face.bin");
        ASSERT_NE(read.data, nullptr) << change.what;
        // The length is passed along because the data is raw bytes and need not end in a zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.data.get()), read.size), change.content)
            << change.what;
    }
}

TEST(SharedFileBytesTest, AMissingFileIsEmpty)
{
    SharedFileBytes files;
    // A missing file is reported through null data, so callers have to test for it before using
    // the bytes.
    EXPECT_EQ(files.read("/test/no_such_face.ttf").data, nullptr);
}
