/*
 * Tests parts of the root that work without a running game: reading the cursor file, judging the
 * machine's memory, choosing the profile store and filling in default player settings. Each gets
 * its input straight from the test, as text, figures or files in a temporary folder. Results are
 * checked by what is returned and, for the cursor file and the memory check, also by the lines
 * caught in a log capture.
 */
#include "game/src/fsm/cursor_file.h"
#include "game/src/fsm/player_settings.h"
#include "game/src/fsm/profile_store.h"
#include "game/src/fsm/system_requirements.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
namespace fs = std::filesystem;
using FsmStates::CursorDesc;
using FsmStates::CursorFile;

std::vector<std::string> ids(const std::vector<CursorDesc>& cursors)
{
    std::vector<std::string> names;
    names.reserve(cursors.size());
    for (const CursorDesc& cursor : cursors)
        names.push_back(cursor.id.text);
    return names;
}

// These tests share one log capture that lives on between them, so it is cleared before each test.
class CursorFileTest : public testing::Test
{
protected:
    void SetUp() override { LogCapture::instance().clear(); }
    static std::vector<CursorDesc> parse(const std::string& text)
    {
        // The text is passed in, so no file is read here. The path serves as the base for relative
        // names and, like the first argument, appears in the error message.
        return CursorFile::parse("FsmStates::Root", "/cursors/cursors.xml", text);
    }
    static const LogCapture& log() { return LogCapture::instance(); }
};

TEST_F(CursorFileTest, ReadsEveryFieldWithPathsBesideTheFile)
{
    const auto cursors = parse(R"(<cursors>
        <cursor id="a" src="a.png" src_pressed="../pics/a_down.png" hotspot_x="1" hotspot_y="2"
                hotspot_pressed_x="3" hotspot_pressed_y="4" picked_item_effect="fx/glow.animset">
          <particles src="one.psysl"/><particles src="/particles/two.psysl"/>
        </cursor>
        <cursor id="b" src="b.png" hotspot_x="5" hotspot_y="6" hotspot_pressed_x="7"/>
      </cursors>)");
    ASSERT_EQ(cursors.size(), 2u);
    const CursorDesc& a = cursors[0];
    EXPECT_EQ(a.id, CrcString("a"));
    // A relative name is taken from the folder of the cursor file and ".." is resolved, so
    // "../pics/a_down.png" becomes "/pics/a_down.png". A name that starts with a slash is kept, as
    // the second particle file shows.
    EXPECT_EQ(a.src, "/cursors/a.png");
    EXPECT_EQ(a.srcPressed, "/pics/a_down.png");
    EXPECT_EQ(a.hotspot.x, 1.0f);
    EXPECT_EQ(a.hotspot.y, 2.0f);
    ASSERT_TRUE(a.hotspotPressed);
    EXPECT_EQ(a.hotspotPressed->x, 3.0f);
    EXPECT_EQ(a.hotspotPressed->y, 4.0f);
    EXPECT_EQ(a.pickedItemEffect, "/cursors/fx/glow.animset");
    EXPECT_EQ(a.particles, (std::vector<std::string>{"/cursors/one.psysl", "/particles/two.psysl"}));
    // One pressed coordinate alone is no pressed hotspot.
    EXPECT_FALSE(cursors[1].hotspotPressed);
    EXPECT_FALSE(cursors[1].srcPressed);
    EXPECT_FALSE(cursors[1].pickedItemEffect);
    EXPECT_TRUE(log().messagesAtLevel(LogLevel::Error).empty());
}

TEST_F(CursorFileTest, DamageKeepsWhatWasReadBeforeIt)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<std::string> ids;
        // Null means that nothing may be logged as an error.
        const char* message;
    };
    // Reading stops at the first cursor that is damaged, and that cursor is left out as a whole.
    // In the second row "b" lacks hotspot_y, so the result is just "a": "c" is complete but comes
    // too late. Bad particles also cost their cursor, although its own attributes are fine.
    const Case cases[] = {
        {"a duplicate id is read twice; the root keeps the first",
         R"(<cursors><cursor id="a" src="1.png" hotspot_x="0" hotspot_y="0"/>
                     <cursor id="a" src="2.png" hotspot_x="0" hotspot_y="0"/></cursors>)",
         {"a", "a"},
         nullptr},
        {"a missing attribute ends the list",
         R"(<cursors><cursor id="a" src="a.png" hotspot_x="0" hotspot_y="0"/>
                     <cursor id="b" src="b.png" hotspot_x="0"/>
                     <cursor id="c" src="c.png" hotspot_x="0" hotspot_y="0"/></cursors>)",
         {"a"},
         "FsmStates::Root::initCursor(): could not parse file \"/cursors/cursors.xml\": "
         "TiXmlExt::AttributeException caught"},
        {"particles without a source",
         R"(<cursors><cursor id="a" src="a.png" hotspot_x="0" hotspot_y="0"/>
                     <cursor id="b" src="b.png" hotspot_x="0" hotspot_y="0"><particles/></cursor></cursors>)",
         {"a"},
         "TiXmlExt::AttributeException caught"},
        {"a hotspot that is no number",
         R"(<cursors><cursor id="a" src="a.png" hotspot_x="left" hotspot_y="0"/></cursors>)",
         {},
         "TiXmlExt::AttributeException caught"},
        {"another root element",
         R"(<pointers><cursor id="a" src="a.png" hotspot_x="0" hotspot_y="0"/></pointers>)",
         {},
         "TiXmlExt::ElementException caught"},
        {"no XML",
         "<cursors><cursor id=",
         {},
         "FsmStates::Root::initCursor(): could not parse file \"/cursors/cursors.xml\": "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture::instance().clear();
        EXPECT_EQ(ids(parse(c.text)), c.ids);
        if (c.message)
            EXPECT_TRUE(log().contains(c.message)) << testing::PrintToString(log().lines());
        else
            EXPECT_TRUE(log().messagesAtLevel(LogLevel::Error).empty());
    }
}

TEST(SystemRequirementsTest, EstimateRaisesTheNeighbourDepthAndDecidesTheWarning)
{
    struct Case
    {
        SystemRequirements::Figures figures;
        int estimate;
        int depth;
        bool met;
    };
    // The sample's policies: 256 MB for one step, 512 MB for two.
    const std::vector<FsmConfigValues::NeighbourPolicy> policies = {{256, 1}, {512, 2}};
    // Needs 750 MB of RAM and 600 MB of texture memory.
    const SystemRequirements product{750, 600};
    // The estimate is the mean of total and free RAM, cut to a whole number: 1024 and 512 give
    // 768, 1025 and 0 give 512. It picks the depth, where 511 misses the second policy and 200
    // reaches none. The requirement is checked against total RAM instead, which is why the third
    // row is met with an estimate of only 512. Texture memory that equals the required amount is
    // enough.
    const Case cases[] = {
        {{1024, 512, 600}, 768, 2, true},  {{1024, 512, 599}, 768, 2, false}, // texture memory short
        {{749, 749, 4096}, 749, 2, false},                                    // total RAM short
        {{1024, 0, 600}, 512, 2, true},                                       // the estimate reaches a policy exactly
        {{1023, 0, 600}, 511, 1, true},    {{300, 100, 600}, 200, 1, false},  // no policy: the depth stays
        {{1025, 0, 600}, 512, 2, true},                                       // the estimate is truncated
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.figures.totalRam << "/" << c.figures.freeRam << "/"
                                        << c.figures.textureMemory);
        // A fresh capture for each row, so a line logged for an earlier row cannot satisfy the
        // checks.
        LogCapture log;
        const SystemRequirements::Outcome outcome = product.evaluate(c.figures, policies, 1);
        EXPECT_EQ(outcome.estimatedRam, c.estimate);
        EXPECT_EQ(outcome.neighbourLoadingDepth, c.depth);
        EXPECT_EQ(outcome.met, c.met);
        EXPECT_TRUE(log.contains("Estimated available RAM: " + std::to_string(c.estimate) + " (750 required)"));
        EXPECT_TRUE(log.contains("Neighbour locations loading depth: " + std::to_string(c.depth)));
        // The warning must appear exactly when the requirements are not met.
        EXPECT_EQ(log.contains("Low RAM or texture memory!"), !c.met);
    }
    // A depth already deeper than every policy stays.
    EXPECT_EQ(product.evaluate({4096, 4096, 4096}, policies, 5).neighbourLoadingDepth, 5);
}

TEST(SystemRequirementsTest, BytesBecomeMegabytesToTheNearest)
{
    constexpr std::uint64_t mb = 1 << 20;
    // Half a megabyte, 524288 bytes, is rounded up and one byte less is rounded down. The last
    // line shows the same just below 1024.5 MB.
    EXPECT_EQ(SystemRequirements::toMegabytes(0), 0);
    EXPECT_EQ(SystemRequirements::toMegabytes(mb / 2 - 1), 0);
    EXPECT_EQ(SystemRequirements::toMegabytes(mb / 2), 1);
    EXPECT_EQ(SystemRequirements::toMegabytes(1024 * mb + mb / 2 - 1), 1024);
}

TEST(ProfileStoreTest, TheXmlStoreWinsWhenItsFileIsThere)
{
    LogCapture log; // the stores log
    struct Case
    {
        const char* name;
        bool datPresent;
        bool binPresent;
        bool xml;
    };
    // profiles.dat decides alone: when it is there the XML store is opened, whether or not
    // profiles.bin exists. Without it the store is binary, even if there is no file to read yet.
    const Case cases[] = {
        {"both files", true, true, true},
        {"only profiles.dat", true, false, true},
        {"only profiles.bin", false, true, false},
        {"neither: a new binary store", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // Each file holds one profile of its own, so the test can tell which was read.
        if (c.datPresent)
        {
            // Closed at the end of the block, after the flush, so the file is complete before the
            // store under test opens it.
            SerializerXml store(folder / "profiles.dat", 0);
            store.addProfile("from xml");
            ASSERT_TRUE(store.flush());
        }
        if (c.binPresent)
        {
            SerializerBinary store(folder / "profiles.bin", 0);
            store.addProfile("from binary");
            ASSERT_TRUE(store.flush());
        }
        const std::unique_ptr<Serializer> store = openProfileStore(folder.path(), 3);
        EXPECT_EQ(dynamic_cast<SerializerXml*>(store.get()) != nullptr, c.xml);
        EXPECT_EQ(store->getFilePath(), folder / (c.xml ? "profiles.dat" : "profiles.bin"));
        EXPECT_EQ(store->hasProfile("from xml"), c.xml);
        // With both files present the binary profile must not show up, so the two stores are not
        // merged. In the last row neither profile exists.
        EXPECT_EQ(store->hasProfile("from binary"), !c.xml && c.binPresent);
    }
}

TEST(PlayerSettingsTest, DefaultsTakeTheConfiguredVolumes)
{
    FsmConfigValues config;
    // Three different volumes, so that a mix-up between them would fail. They are passed on
    // unchanged, which is why the floats can be compared exactly.
    config.sfxDefaultVolume_ = 0.8f;
    config.environmentDefaultVolume_ = 0.6f;
    config.musicDefaultVolume_ = 0.5f;
    const PlayerSettings settings = PlayerSettings::defaults(config);
    EXPECT_EQ(settings.sfxVolume, 0.8f);
    EXPECT_EQ(settings.environmentVolume, 0.6f);
    EXPECT_EQ(settings.musicVolume, 0.5f);
    // The values from here on are the defaults when the test sets nothing but the volumes.
    EXPECT_FALSE(settings.windowed);
    EXPECT_TRUE(settings.keepAspectRatio);
    EXPECT_TRUE(settings.customCursor);
    EXPECT_TRUE(settings.textAutoAdvance);
}
}
