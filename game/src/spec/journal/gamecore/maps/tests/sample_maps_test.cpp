// The sample game's four map files as the journal reads them: each is read
// without a logged error, and every picture the map mode draws from it, the
// ones named in the file and the zone pictures derived from its location
// names, is a real picture and not the texture manager's stand-in; and the
// house and the ether have every layout their places and markers name.
#include "game/src/spec/journal/gamecore/maps/map_config.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/gamecore/maps/map_location_config.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_config.h"

#include "engine/internals/engine/texture_man.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
class SampleMaps : public testing::TestWithParam<Gamecore::MapId>
{
};

TEST_P(SampleMaps, ReadWithoutAnErrorAndEveryPictureLoads)
{
    LogCapture& log = LogCapture::instance();
    log.clear();
    const Gamecore::MapConfig map(GetParam());
    EXPECT_EQ(loggedErrors(log), std::vector<std::string>{}) << map.getPath();

    std::set<std::string> pictures{map.getBackground(), map.getMask()};
    std::size_t locations = 0;
    map.forEachLocation([&](const Gamecore::MapLocationConfig& location) {
        ++locations;
        pictures.insert({location.disabledImage_, location.normalImage_, location.hoverImage_, location.clickedImage_,
                         location.currentImage_, location.maskImage_});
    });
    std::size_t markers = 0;
    map.forEachMarker([&](const Gamecore::MapMarkerConfig&) { ++markers; });
    EXPECT_GE(locations, 1u) << map.getPath();
    EXPECT_GE(markers, 1u) << map.getPath();

    for (const std::string& picture : pictures)
        EXPECT_TRUE(TextureMan::instance()->loadResource(picture)->getCore())
            << map.getPath() << " draws " << picture << ", which did not load";
}

class PlayedMaps : public SampleMaps
{
};

TEST_P(PlayedMaps, NameTheDetailsAndPagesOfEveryPlaceAndMarker)
{
    const Gamecore::MapConfig map(GetParam());
    std::vector<std::string> layouts;
    map.forEachLocation(
        [&](const Gamecore::MapLocationConfig& location) { layouts.push_back(location.detailsLayout_); });
    map.forEachMarker([&](const Gamecore::MapMarkerConfig& marker) {
        EXPECT_TRUE(marker.details_ && marker.zoom_) << marker.name_;
        layouts.push_back(marker.details_.value_or(""));
        layouts.push_back(marker.zoom_.value_or(""));
    });
    for (const std::string& layout : layouts)
        EXPECT_TRUE(PhysFsExt::stringFromFile(layout.c_str())) << map.getPath() << " names " << layout;
}

INSTANTIATE_TEST_SUITE_P(HouseAndEther, PlayedMaps, testing::Values(Gamecore::MID_PresentDays, Gamecore::MID_CityLab),
                         [](const testing::TestParamInfo<Gamecore::MapId>& info) {
                             return std::string(Gamecore::getMapNameById(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(AllFour, SampleMaps,
                         testing::Values(Gamecore::MID_PresentDays, Gamecore::MID_CityLab, Gamecore::MID_GrandHotel,
                                         Gamecore::MID_Brackenmoore),
                         [](const testing::TestParamInfo<Gamecore::MapId>& info) {
                             return std::string(Gamecore::getMapNameById(info.param));
                         });
}
