/*
 * Builds the XML text of a journal map and writes it into a mounted folder under four map file
 * names, so that tests can construct a journal on markers they know. mapFile() puts the text
 * together and the folder writes it while it is being constructed. A test has to create the folder
 * before the journal that reads it.
 */
#pragma once

#include "engine/internals/physfs_ext/tests/mounted_folder.h"

#include <string>
#include <string_view>

namespace JournalTesting
{
// Two locations; goals "goal_a" and "goal_c", story notes "story_b" and
// "story_d".
inline constexpr std::string_view sampleLocations =
    R"(<location name="lab" tip="maps/lab" x="10" y="20"/><location name="hall" tip="maps/hall" x="30" y="40"/>)";
// Attributes are spread unevenly: only goal_a has a zoom page, only story_b a subtype and details.
inline constexpr std::string_view sampleMarkers =
    R"(<marker name="goal_a" tip="maps/goal_a" location="lab" x="1" y="2" type="goal" zoom="pages/goal_a.gui"/>)"
    R"(<marker name="story_b" tip="maps/story_b" location="hall" x="3" y="4" type="story" subtype="2")"
    R"( details="../shared/story_b.gui"/>)"
    R"(<marker name="goal_c" tip="maps/goal_c" location="hall" x="5" y="6" type="goal"/>)"
    R"(<marker name="story_d" tip="maps/story_d" location="lab" x="7" y="8" type="story"/>)";

// Both arguments go in unescaped between their tags, so they must be XML elements.
inline std::string mapFile(std::string_view locations = sampleLocations, std::string_view markers = sampleMarkers)
{
    std::string text = R"(<map><background src="picture.png" x="12" y="-3"/><mask src="/masks/mask.png"/>)";
    text.append("<locations>").append(locations).append("</locations><markers>").append(markers);
    return text.append("</markers></map>");
}

// The position is the map id.
inline const char* const mapFiles[] = {"maps/01_present_days.xml", "maps/02_city_lab.xml", "maps/03_grand_hotel.xml",
                                       "maps/04_brackenmoore_tower.xml"};

// A file-system root holding the same map file for all four maps.
class JournalMapsFolder
{
public:
    explicit JournalMapsFolder(const std::string& text = mapFile()) { writeAll(text); }

    void writeAll(const std::string& text) const
    {
        for (const char* file : mapFiles)
            folder_.write(file, text);
    }

private:
    MountedFolder folder_;
};
}
