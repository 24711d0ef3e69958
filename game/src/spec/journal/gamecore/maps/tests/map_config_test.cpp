// Reading a map file: every fault with the line it logs and what stays read,
// and the fields of a sound file with their defaults and derived paths.
#include "game/src/spec/journal/gamecore/maps/map_config.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/physfs_ext/tests/mounted_folder.h"
#include "game/src/spec/journal/gamecore/tests/journal_maps_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using JournalTesting::mapFile;
using JournalTesting::sampleLocations;
using JournalTesting::sampleMarkers;

// Collects the names in the order the config visits them. The tests compare that order as it
// comes, without sorting, so they check the ordering along with the contents.
std::vector<std::string> locationNames(const Gamecore::MapConfig& config)
{
    std::vector<std::string> names;
    config.forEachLocation([&names](const Gamecore::MapLocationConfig& location) { names.push_back(location.name_); });
    return names;
}

std::vector<std::string> markerNames(const Gamecore::MapConfig& config)
{
    std::vector<std::string> names;
    config.forEachMarker([&names](const Gamecore::MapMarkerConfig& marker) { names.push_back(marker.name_); });
    return names;
}

// Builds one marker element with a fixed tip and position, so a case spells out just what it
// varies. The type is written as given: marker("task", "lab", "Goal") yields type="Goal", which
// the reader refuses because the words are matched with their case.
std::string marker(const std::string& name, const std::string& location, const std::string& type = "goal",
                   const std::string& more = "")
{
    return "<marker name=\"" + name + "\" tip=\"t\" location=\"" + location + "\" x=\"1\" y=\"2\" type=\"" + type +
           "\" " + more + "/>";
}

// The inner quotes belong to the text, because the logged messages put them round the path. Id 0
// appears as 01 in the file name.
const std::string path = "\"/maps/01_present_days.xml\"";
// In name order, as the config visits its entries, whatever order the file has them in.
const std::vector<std::string> allLocations{"hall", "lab"};
const std::vector<std::string> allMarkers{"goal_a", "goal_c", "story_b", "story_d"};
}

TEST(MapConfig, EachFaultIsLoggedAndKeepsWhatWasReadBeforeIt)
{
    // One file with what reading it must give. The lines are fragments looked for in the log, so a
    // case can name the detail and the final message apart; an empty list of lines means that no
    // error may be logged at all.
    struct Case
    {
        const char* what;
        std::optional<std::string> file; // none: no file at all
        std::vector<std::string> lines;  // every one is logged
        std::vector<std::string> locations;
        std::vector<std::string> markers;
    };
    // Complete by itself, so where a case fails the fault lies in what stands beside it.
    const std::string lab = R"(<location name="lab" tip="t" x="1" y="2"/>)";
    // The expected lists show where reading stops. Locations are read before markers, so a bad
    // location leaves no markers at all, while a bad marker leaves all the locations. Within a
    // list the entries before the fault stay and those after it are not reached: with "zoo" faulty
    // in front of "lab" nothing is kept, and with markers a, a, b just the first a is. The order
    // of the two lists in the file makes no difference, as the case with the markers written first
    // shows.
    const Case cases[] = {
        {"missing file", std::nullopt, {"could not open file " + path}, {}, {}},
        {"parse error", "<map><background", {"could not parse file " + path + ": "}, {}, {}},
        {"no root",
         "<chart/>",
         {"absent tag \"map\"", "could not parse file " + path + ": TiXmlExt::ElementException caught"},
         {},
         {}},
        {"no background",
         "<map><mask src='m.png'/><locations/><markers/></map>",
         {"absent tag \"background\"", "TiXmlExt::ElementException caught"},
         {},
         {}},
        {"background without src",
         "<map><background/><mask src='m.png'/><locations/><markers/></map>",
         {"absent attribute \"src\"", "TiXmlExt::AttributeException caught"},
         {},
         {}},
        {"no markers element",
         "<map><background src='b.png'/><mask src='m.png'/><locations>" + lab + "</locations></map>",
         {"absent tag \"markers\"", "TiXmlExt::ElementException caught"},
         {"lab"},
         {}},
        {"location without x",
         mapFile(std::string(sampleLocations) + R"(<location name="zoo" tip="t" y="2"/>)"),
         {"absent attribute \"x\"", "TiXmlExt::AttributeException caught"},
         allLocations,
         {}},
        {"location x not a number",
         mapFile(R"(<location name="zoo" tip="t" x="left" y="2"/>)" + lab),
         {"TiXmlExt::AttributeException caught"},
         {},
         {}},
        {"marker of an unknown type",
         mapFile(sampleLocations, marker("goal_a", "lab") + marker("task", "lab", "Goal")),
         {"getMapMarkerTypeFromString(): unrecognized name 'Goal'", "TiXmlExt::Exception caught"},
         allLocations,
         {"goal_a"}},
        {"duplicate location",
         mapFile(lab + R"(<location name="lab" tip="other" x="5" y="6"/>)"),
         {"duplicate location 'lab'", "could not parse file " + path + ": TiXmlExt::Exception caught"},
         {"lab"},
         {}},
        {"duplicate marker",
         mapFile(sampleLocations, marker("a", "lab") + marker("a", "hall") + marker("b", "lab")),
         {"duplicate marker 'a'", "TiXmlExt::Exception caught"},
         allLocations,
         {"a"}},
        {"marker on an unknown location",
         mapFile(sampleLocations, marker("a", "lab") + marker("b", "cellar")),
         {"invalid location 'cellar' for marker 'b'", "TiXmlExt::Exception caught"},
         allLocations,
         {"a"}},
        {"markers written before the locations they stand at",
         "<map><background src='b.png'/><mask src='m.png'/><markers>" + marker("a", "lab") + "</markers><locations>" +
             lab + "</locations></map>",
         {},
         {"lab"},
         {"a"}},
        {"unknown elements ignored",
         mapFile(std::string(sampleLocations) + "<zone name='x'/>", std::string(sampleMarkers) + "<note/>"),
         {},
         allLocations,
         allMarkers},
    };
    LogCapture& log = LogCapture::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each case, declared ahead of the config so that the config is destroyed
        // first.
        MountedFolder folder;
        // Without a file the folder stays empty, which is how the missing file is set up.
        if (c.file)
            folder.write("maps/01_present_days.xml", *c.file);
        // The constructor reads the file at once, so the log has to be emptied before it and not
        // after; what is found below then belongs to this case.
        log.clear();
        const Gamecore::MapConfig config(Gamecore::MID_PresentDays);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.contains(line)) << line;
        // A sound file must log no error. For a faulty one the prefix is that of
        // resourceChanged(), although the read was started by the constructor: both ways of
        // reading report under the same name.
        if (c.lines.empty())
            EXPECT_EQ(loggedErrors(log), std::vector<std::string>{});
        else
            EXPECT_TRUE(log.contains("Gamecore::MapConfig::resourceChanged()")) << "under the reader's prefix";
        EXPECT_EQ(locationNames(config), c.locations);
        EXPECT_EQ(markerNames(config), c.markers);
    }
}

TEST(MapConfig, ASoundFileGivesItsFieldsDefaultsAndDerivedPaths)
{
    LogCapture& log = LogCapture::instance();
    MountedFolder folder;
    // The file name must match the id used below: id 3 gives the number 04 and the name
    // "brackenmoore_tower". Under another name the config would find no file.
    folder.write("maps/04_brackenmoore_tower.xml", mapFile());
    log.clear();
    const Gamecore::MapConfig config(Gamecore::MID_Brackenmoore);
    EXPECT_EQ(loggedErrors(log), std::vector<std::string>{});

    EXPECT_EQ(config.getPath(), "/maps/04_brackenmoore_tower.xml");
    // Background and mask come out as absolute paths with a leading slash, unlike the location
    // pictures below, which stay relative.
    EXPECT_EQ(config.getBackground(), "/maps/picture.png");
    EXPECT_EQ(config.getBackgroundX(), 12);
    EXPECT_EQ(config.getBackgroundY(), -3);
    EXPECT_EQ(config.getMask(), "/masks/mask.png");
    EXPECT_EQ(config.getMaskOffsetX(), 0) << "default";
    EXPECT_EQ(config.getMaskOffsetY(), 0) << "default";

    const Gamecore::MapLocationConfig* hall = config.findLocation("hall");
    // ASSERT and not EXPECT, because the pointer is dereferenced in the lines that follow.
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->tip_.text, "maps/hall");
    EXPECT_EQ(hall->x_, 30);
    EXPECT_EQ(hall->y_, 40);
    EXPECT_EQ(hall->disabledImage_, "common/transparent");
    EXPECT_EQ(hall->normalImage_, "common/transparent");
    // Derived from the map and the location's name: id 3 gives the folder 04_brackenmoore_tower,
    // and "hall" gets the suffix _O for the hover picture and _S for the current one.
    EXPECT_EQ(hall->hoverImage_, "maps/04_brackenmoore_tower/locations/zones/hall_O");
    EXPECT_EQ(hall->clickedImage_, hall->hoverImage_);
    EXPECT_EQ(hall->maskImage_, hall->hoverImage_);
    EXPECT_EQ(hall->currentImage_, "maps/04_brackenmoore_tower/locations/zones/hall_S");
    EXPECT_EQ(hall->detailsLayout_, "maps/04_brackenmoore_tower/locations/hall.gui");

    const Gamecore::MapMarkerConfig* goal = config.findMarker("goal_a");
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->type_, Gamecore::MMT_Goal);
    EXPECT_EQ(goal->subtype_, 0u) << "default";
    EXPECT_EQ(goal->location_, "lab");
    EXPECT_EQ(goal->tip_.text, "maps/goal_a");
    // The two layouts are independent of each other: goal_a has just the zoom page, story_b just
    // the details, and goal_c neither. One that is left out is nullopt, not an empty string.
    EXPECT_EQ(goal->details_, std::nullopt);
    EXPECT_EQ(goal->zoom_, "/maps/pages/goal_a.gui");
    const Gamecore::MapMarkerConfig* story = config.findMarker("story_b");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->type_, Gamecore::MMT_Story);
    EXPECT_EQ(story->subtype_, 2u);
    EXPECT_EQ(story->details_, "/shared/story_b.gui");
    EXPECT_EQ(story->zoom_, std::nullopt);
    const Gamecore::MapMarkerConfig* plain = config.findMarker("goal_c");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->details_, std::nullopt);
    EXPECT_EQ(plain->zoom_, std::nullopt);
}

TEST(MapConfig, CheckedLookupsLogAndThrowForUnknownNames)
{
    LogCapture& log = LogCapture::instance();
    JournalTesting::JournalMapsFolder folder;
    const Gamecore::MapConfig config(Gamecore::MID_CityLab);
    // Cleared after the config is built, so that the empty error list below speaks for the lookups
    // alone.
    log.clear();
    EXPECT_EQ(config.getMarkerChecked("story_d").location_, "lab");
    EXPECT_EQ(config.getLocationChecked("hall").x_, 30);
    // The find functions answer an unknown name with null and log nothing; the check of the error
    // list comes after both misses for that reason.
    EXPECT_EQ(config.findMarker("Story_d"), nullptr) << "names keep their case";
    EXPECT_EQ(config.findLocation("cellar"), nullptr);
    EXPECT_EQ(loggedErrors(log), std::vector<std::string>{});

    try
    {
        config.getMarkerChecked("Story_d");
        // Reached only when the call above returned, which is a failure in itself.
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        // The exception's text is general. The name and the map are found just in the log line
        // checked below.
        EXPECT_STREQ(error.what(), "marker not found on map");
    }
    // The log gives the plain id, 1 for MID_CityLab, and not the number 02 of the file name.
    EXPECT_TRUE(log.contains("Gamecore::MapConfig::getMarkerChecked(): marker 'Story_d' not found on map 1"));
    try
    {
        config.getLocationChecked("cellar");
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "location not found on map");
    }
    EXPECT_TRUE(log.contains("Gamecore::MapConfig::getLocationChecked(): location 'cellar' not found on map 1"));
}
