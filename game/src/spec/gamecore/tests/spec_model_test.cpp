// The product model's additions: the map attributes of location files, and
// the record after the base's, with Velto's queue, in both archive forms.
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/tests/ether_world.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/maps/map_config.h"

#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Gamecore::MapId;

// Makes loadSpecXml public, so the tests can hand it an element directly and load one object
// twice.
struct ExposedLocation : Gamecore::Location
{
    using Gamecore::Location::loadSpecXml;
    using Gamecore::Location::Location;
};

// One top element with the answers it must lead to. An empty optional is an expected answer too:
// the getter must then hold nothing.
struct MapCase
{
    const char* top;
    std::optional<MapId> map;
    std::optional<std::string> mapLocation;
    const char* logged; // the one line logged, or none
};

class MapAttributes : public testing::TestWithParam<MapCase>
{
};

// Loads two elements into one location: first one that sets both values, then the case's own.
// Afterwards the two getters must match the case, and the log must hold exactly the expected line
// or nothing.
TEST_P(MapAttributes, TheTopElementPlacesTheLocationOnAMap)
{
    // Declared before the model, so it is destroyed after it.
    EtherTest::FixtureFolder folder(EtherTest::configText());
    Gamecore::SpecModel model("/etherfix", 0);
    ExposedLocation location("/etherfix/place.loc", model);
    TiXmlDocument document;
    document.Parse(GetParam().top);
    // A first read that set both must not leak into the next.
    TiXmlDocument earlier;
    earlier.Parse("<location map=\"grand_hotel\" map_location=\"lobby\"/>");
    location.loadSpecXml(*earlier.RootElement());

    LogCapture& log = LogCapture::instance();
    // Emptied after the first load, so that only lines from the case's own element are counted.
    log.clear();
    location.loadSpecXml(*document.RootElement());
    EXPECT_EQ(location.getMapId(), GetParam().map);
    EXPECT_EQ(location.getMapLocation(), GetParam().mapLocation);
    std::vector<std::string> lines = loggedErrors(log);
    for (const std::string& line : log.messagesAtLevel(LogLevel::Warning))
        lines.push_back(line);
    if (GetParam().logged)
    {
        // An assertion, not an expectation, as the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(GetParam().logged), std::string::npos) << lines[0];
    }
    else
    {
        EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    }
}

// The cases cover the ways through loadSpecXml. A map of none and a place of none are silent; a
// missing place still leaves the map id set; a missing map or an unknown name ends the read before
// the place, so gate is never stored. City_Lab shows that capitals in a name are accepted.
INSTANTIATE_TEST_SUITE_P(
    TopElements, MapAttributes,
    testing::Values(MapCase{"<location map=\"none\" map_location=\"yard\"/>", std::nullopt, std::nullopt, nullptr},
                    MapCase{"<location map=\"present_days\" map_location=\"none\"/>", Gamecore::MID_PresentDays,
                            std::nullopt, nullptr},
                    MapCase{"<location map=\"City_Lab\" map_location=\"ether_hall\"/>", Gamecore::MID_CityLab,
                            std::string("ether_hall"), nullptr},
                    MapCase{"<location map=\"grand_hotel\"/>", Gamecore::MID_GrandHotel, std::nullopt,
                            "map location name not specified! use map_location=\"none\" if appropriate"},
                    MapCase{"<location/>", std::nullopt, std::nullopt,
                            "map id not specified! use map=\"none\" if appropriate"},
                    MapCase{"<location map=\"atlantis\" map_location=\"gate\"/>", std::nullopt, std::nullopt,
                            "unrecognized name 'atlantis'"}));

// Runs the game's own location files through the same read. Each must load without a warning or an
// error, lie on the map its folder calls for, and name a place that this map's config knows.
TEST(SampleLocations, EveryLocationFileNamesItsMapWithoutAWarning)
{
    EtherTest::FixtureFolder folder(EtherTest::configText());
    Gamecore::SpecModel model("/etherfix", 0);
    std::vector<std::string> files = GamecoreTest::findLocationFiles();
    files.emplace_back("/game_mainmenu/menu.loc");
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        LogCapture& log = LogCapture::instance();
        log.clear();
        ExposedLocation location(file, model);
        const std::unique_ptr<TiXmlDocument> document = Gamecore::LocationBase::loadLocationXml(file, 0);
        ASSERT_TRUE(document);
        location.loadSpecXml(*document->RootElement());
        EXPECT_TRUE(log.messagesAtLevel(LogLevel::Warning).empty());
        EXPECT_TRUE(loggedErrors(log).empty());
        // Decided by the path's beginning: the menu has no map, /scenes/ether_world lies on the
        // city lab's, and everything else on the present days map.
        const std::optional<MapId> expected = file.starts_with("/game_mainmenu") ? std::nullopt
                                              : file.starts_with("/scenes/ether_world")
                                                  ? std::optional(Gamecore::MID_CityLab)
                                                  : std::optional(Gamecore::MID_PresentDays);
        EXPECT_EQ(location.getMapId(), expected);
        // A place must be named exactly when a map is expected, so the menu must have neither.
        EXPECT_EQ(location.getMapLocation().has_value(), expected.has_value());
        // The journal's map marks the player's place by this name.
        if (location.getMapId() && location.getMapLocation())
        {
            log.clear();
            const Gamecore::MapConfig map(*location.getMapId());
            EXPECT_TRUE(map.findLocation(*location.getMapLocation()))
                << "no location '" << *location.getMapLocation() << "' in " << map.getPath();
            EXPECT_TRUE(loggedErrors(log).empty());
        }
    }
}

Gamecore::VeltoMessage message(const char* emotion, const char* text, const char* sound, const char* script)
{
    Gamecore::VeltoMessage made;
    made.emotion = emotion;
    made.textId = CrcString(text);
    made.sound = sound;
    made.script = script;
    return made;
}

// Compares field by field and in order. The sizes are asserted first, since the loop indexes both
// queues by the length of a.
void expectSameQueue(const std::deque<Gamecore::VeltoMessage>& a, const std::deque<Gamecore::VeltoMessage>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].emotion, b[i].emotion);
        // The id's text and its crc are compared apart, so a load that restored just one of them
        // fails.
        EXPECT_EQ(a[i].textId.text, b[i].textId.text);
        EXPECT_EQ(a[i].textId.crc, b[i].textId.crc);
        EXPECT_EQ(a[i].sound, b[i].sound);
        EXPECT_EQ(a[i].script, b[i].script);
    }
}

// Sets up two models: saved_ with values unlike the defaults, and loaded_ fresh but for one old
// message. Each test brings a record into loaded_ in its own way and has expectLoaded compare the
// two.
class SpecModelRecord : public testing::Test
{
protected:
    SpecModelRecord() : folder_(EtherTest::configText()), saved_("/etherfix", 0), loaded_("/etherfix", 0)
    {
        saved_.setHudSidesEnabled(true);
        saved_.setHintBottleInterference(true);
        saved_.getVeltoMessages() = {
            message("/hud/common/anims/veltophone/emotions/joy", "velto/one", "v1", "a.lua"),
            message("/hud/common/anims/veltophone/emotions/calm", "velto/two", "", ""),
            message("/hud/common/anims/veltophone/emotions/fear", "velto/three", "v3", "b.lua#f")};
        saved_.getEther().skip();
        // Loading replaces what the model held.
        loaded_.getVeltoMessages() = {message("old", "velto/old", "", "")};
    }

    void expectLoaded()
    {
        EXPECT_EQ(loaded_.isHudSidesEnabled(), saved_.isHudSidesEnabled());
        EXPECT_EQ(loaded_.isHintBottleInterference(), saved_.isHintBottleInterference());
        expectSameQueue(loaded_.getVeltoMessages(), saved_.getVeltoMessages());
        // Tested against true and not against saved_, so two unsolved hunts can't pass as equal.
        EXPECT_TRUE(loaded_.getEther().isSolved());
        EXPECT_EQ(loaded_.getEther().getOnFinishDelay(), saved_.getEther().getOnFinishDelay());
    }

    // Members are built in this order, so the folder exists before both models and outlives them.
    EtherTest::FixtureFolder folder_;
    Gamecore::SpecModel saved_;
    Gamecore::SpecModel loaded_;
};

// Saves and loads through memory. The position comes back from saving as the length of the record
// and is given to the loading archive as its size.
TEST_F(SpecModelRecord, TheBinaryRecordRoundTrips)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving arc(bytes, 256, position);
        saved_.serialize(arc);
    }
    SerializeArchiveBinVecLoading arc(bytes.data(), position);
    loaded_.serialize(arc);
    expectLoaded();
}

// The binary layout as the game wrote it, with the two switches apart, read
// field by field and written again byte for byte.
TEST_F(SpecModelRecord, AWrittenRecordReadsFieldByFieldAndIsWrittenIdentically)
{
    // With one switch on and the other off, a swap of the two in the record would show.
    saved_.setHintBottleInterference(false);
    std::ifstream file(ORB_TEST_DATA_DIR "/../spec/gamecore/tests/golden/spec_model_record.bin", std::ios::binary);
    const SerializeUtils::Bytes written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that can't be opened reads as empty and stops the test here.
    ASSERT_FALSE(written.empty());
    {
        SerializeArchiveBinVecLoading arc(written);
        loaded_.serialize(arc);
    }
    expectLoaded();

    SerializeUtils::Bytes again;
    std::uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving arc(again, 256, position);
        loaded_.serialize(arc);
    }
    // Cut to the bytes written before the comparison, as the vector may be longer.
    again.resize(position);
    EXPECT_EQ(again, written);
}

// Saves a plain base model as a yardstick: its element count tells where the product's own values
// begin in the other archive. If the base writes 10 elements, 15 are expected, with the switches
// at 10 and 13.
TEST_F(SpecModelRecord, TheXmlRecordFollowsTheBaseInItsOrder)
{
    TiXmlElement base("archive");
    {
        Gamecore::Model plain("/etherfix", 0);
        SerializeArchiveXmlSaving arc(&base);
        plain.serialize(arc);
    }
    TiXmlElement archive("archive");
    {
        SerializeArchiveXmlSaving arc(&archive);
        saved_.serialize(arc);
    }
    std::vector<std::string> types;
    for (const TiXmlElement* value = archive.FirstChildElement(); value; value = value->NextSiblingElement())
        types.emplace_back(value->Value());
    std::size_t baseCount = 0;
    for (const TiXmlElement* value = base.FirstChildElement(); value; value = value->NextSiblingElement())
        ++baseCount;
    ASSERT_EQ(types.size(), baseCount + 5);
    // The switch, the symbol hunt, the drifting round, the other switch, the queue.
    EXPECT_EQ(types[baseCount], "bool");
    EXPECT_EQ(types[baseCount + 3], "bool");

    SerializeArchiveXmlLoading arc(&archive);
    loaded_.serialize(arc);
    expectLoaded();
}
}
