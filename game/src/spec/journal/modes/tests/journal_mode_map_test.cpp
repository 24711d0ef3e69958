// The map screen on maps of its own: which map shows, its picture and the
// buttons of its locations and markers, the details of what is pointed at,
// the rebuild between the two events around it, and a map file that failed.
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/journal/modes/tests/journal_modes_world.h"

#include "game/src/fsm/journal_events.h"
#include "game/src/spec/journal/gamecore/maps/map.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/renderable_resource.h"
#include "engine/internals/engine/texture.h"

#include <typeinfo>

namespace
{
using namespace JournalModesTest;
using FsmStates::JournalModeMap;

// The name the texture of a button's view was loaded under.
std::string viewName(const Gui::Button& button, Gui::Button::State state)
{
    // A state without a view gives "-", so a comparison fails with a readable name instead of a
    // null dereference.
    const Gui::RenderableResourcePtr view = button.getStateView(state);
    return view ? view->getTexture().getName().text : "-";
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The length is checked first because the sizes are unsigned: with a shorter text the
    // subtraction would wrap around and compare() would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ActiveMapCase
{
    // Used as the suffix of the generated test name, so it must be unique within the suite and
    // made of letters, digits or underscores.
    const char* name;
    std::vector<int> enabled;
    // The player's map and map location; none for no location at all.
    std::optional<std::pair<const char*, const char*>> player;
    // Empty means that setActiveMap() is not called at all and the constructor's choice is
    // checked.
    std::optional<int> asked;
    std::optional<int> shown;
    // The player's location, expected only where the map shown is the one the player is on.
    std::optional<std::string> currentPlace;
    // Part of the one error expected; null means that no error may be logged.
    const char* logged = nullptr;
};

class ActiveMapTest : public JournalTest, public testing::WithParamInterface<ActiveMapCase>
{
};

TEST_P(ActiveMapTest, TheMapShownFollowsTheAskAndThePlayersPlace)
{
    const ActiveMapCase& c = GetParam();
    // Maps and the player's place are set before the screen exists, since its constructor already
    // picks a map from them.
    for (int id : c.enabled)
        map(id).setEnabled(true);
    if (c.player)
        host_->placePlayer(c.player->first, c.player->second);
    JournalModeMap screen(*host_);
    if (c.asked)
    {
        // The ask is followed by an update on an enabled screen, because that is where a new
        // choice is built into the gui.
        screen.setActiveMap(*c.asked);
        screen.setEnabled(true);
        screen.update(0.0f);
    }
    // Ids are compared and not pointers, so that "no map" can be written as an empty optional in
    // the table.
    EXPECT_EQ(screen.getActiveMap() ? std::optional<int>(screen.getActiveMap()->getId()) : std::nullopt, c.shown);
    EXPECT_EQ(screen.getCurrentMapLocation(), c.currentPlace);
    for (int id = 0; id < 4; ++id)
    {
        const bool enabled = map(id).isEnabled();
        // The switch to the map already shown is hidden. When no map is shown, the comparison with
        // the empty optional is true for any id, so the enabled maps keep their switches.
        EXPECT_EQ(screen.getSwitchButton(id)->isVisible(), enabled && c.shown != id) << "switch to " << id;
    }
    EXPECT_EQ(screen.getLocations().empty(), !c.shown);
    EXPECT_EQ(screen.getLocationsGui()->getRootWidget().getNumChildren() == 0, !c.shown) << "picture and buttons";
    if (c.logged)
    {
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].find(c.logged), std::string::npos) << errors()[0];
    }
    else
    {
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

// The choice falls through in this order: the asked map if enabled, the player's map if enabled,
// the house if enabled, then none. With maps 0 and 1 enabled, the player on map 0 and map 2 asked
// for, map 2 is refused and map 0 shows with "yard". With just map 2 enabled and the player on map
// 1 nothing shows, since an enabled map that is neither asked for, the player's nor the house is
// not picked.
INSTANTIATE_TEST_SUITE_P(
    Choices, ActiveMapTest,
    testing::Values(
        ActiveMapCase{"NoPlaceShowsTheHouse", {0}, std::nullopt, std::nullopt, 0, std::nullopt},
        ActiveMapCase{
            "NoMapEnabledShowsNone", {}, std::pair("present_days", "yard"), std::nullopt, std::nullopt, std::nullopt},
        ActiveMapCase{"ThePlayersMap", {0, 1}, std::pair("city_lab", "hall"), std::nullopt, 1, "hall"},
        ActiveMapCase{
            "ThePlayersMapDisabledFallsToTheHouse", {0}, std::pair("city_lab", "hall"), std::nullopt, 0, std::nullopt},
        ActiveMapCase{"ThePlayersMapAndTheHouseDisabled",
                      {2},
                      std::pair("city_lab", "hall"),
                      std::nullopt,
                      std::nullopt,
                      std::nullopt},
        ActiveMapCase{"APlaceOnNoMapCountsAsTheHouse", {0}, std::pair("none", "yard"), std::nullopt, 0, std::nullopt},
        ActiveMapCase{"AnAskedMapWithoutThePlace", {0, 1}, std::pair("present_days", "yard"), 1, 1, std::nullopt},
        ActiveMapCase{"AnAskedDisabledMapGivesThePlayers", {0, 1}, std::pair("present_days", "yard"), 2, 0, "yard"},
        ActiveMapCase{"AnAskedMapWithThePlace", {0, 1}, std::pair("city_lab", "drift"), 1, 1, "drift"},
        ActiveMapCase{"AMapOutsideTheFourIsLoggedLikeADisabledOne",
                      {1},
                      std::pair("city_lab", "hall"),
                      7,
                      1,
                      "hall",
                      "setActiveMap(): no map 7"}),
    [](const testing::TestParamInfo<ActiveMapCase>& info) { return info.param.name; });

class MapTest : public JournalTest
{
protected:
    // The starting state of the map tests: the yard is known and the attic is not. The three goals
    // are active, but goal_b lies in the attic, so it serves as the active marker that must stay
    // hidden.
    MapTest()
    {
        map().setEnabled(true);
        map().addKnownLocation("yard");
        for (const char* marker : {"goal_a", "goal_b", "goal_c"})
            map().addMarker(marker);
        host_->placePlayer("present_days", "yard");
    }

    // The result refers into the screen's own records, which a rebuild replaces. Call this again
    // after an update or initGui() instead of keeping the reference. An unknown name throws, which
    // fails the test with that name.
    static const JournalModeMap::LocationRecord& location(const JournalModeMap& screen, const std::string& name)
    {
        for (const JournalModeMap::LocationRecord& record : screen.getLocations())
            if (record.location->name_ == name)
                return record;
        throw std::runtime_error("no location " + name);
    }
    // Works for hidden markers too, since the screen keeps records for them as well; the same
    // limit on keeping the reference applies.
    static const JournalModeMap::MarkerRecord& marker(const JournalModeMap& screen, const std::string& name)
    {
        for (const JournalModeMap::MarkerRecord& record : screen.getMarkers())
            if (record.marker->name_ == name)
                return record;
        throw std::runtime_error("no marker " + name);
    }
};

TEST_F(MapTest, LocationButtonsLookByThePlayersPlaceAndReactWhereKnown)
{
    JournalModeMap screen(*host_);
    ASSERT_EQ(screen.getLocations().size(), 2u);
    EXPECT_EQ(screen.getLocations()[0].location->name_, "attic") << "in name order";

    const Gui::Button& yard = *location(screen, "yard").button_;
    EXPECT_EQ(yard.getId()->text, "loc_btn_yard");
    EXPECT_TRUE(yard.isEnabled());
    // The player's own place has the same picture in these three states, so it stays marked
    // whether or not the mouse is on it.
    for (Gui::Button::State state : {Gui::Button::BS_Normal, Gui::Button::BS_Hover, Gui::Button::BS_Clicked})
        EXPECT_TRUE(endsWith(viewName(yard, state), "zones/yard_s")) << viewName(yard, state);
    EXPECT_TRUE(endsWith(viewName(yard, Gui::Button::BS_Disabled), "common/transparent"));
    EXPECT_EQ(yard.getX(), 242);
    EXPECT_EQ(yard.getY(), 290);

    const Gui::Button& attic = *location(screen, "attic").button_;
    // An unknown place still gets its button and pictures but is disabled, and that alone keeps it
    // from reacting. Its normal look is transparent, so a place other than the player's appears
    // just when pointed at.
    EXPECT_FALSE(attic.isEnabled()) << "not known";
    EXPECT_TRUE(endsWith(viewName(attic, Gui::Button::BS_Normal), "common/transparent"));
    EXPECT_TRUE(endsWith(viewName(attic, Gui::Button::BS_Hover), "zones/attic_o"));
    EXPECT_TRUE(endsWith(viewName(attic, Gui::Button::BS_Clicked), "zones/attic_o"));

    // Elsewhere on the map, the yard is a place like any other.
    host_->placePlayer("present_days", "attic");
    // setActiveMap() takes in the player's new place, and initGui() then builds the buttons
    // directly, without waiting for an update. The records are looked up afresh afterwards.
    screen.setActiveMap(0);
    screen.initGui();
    EXPECT_TRUE(endsWith(viewName(*location(screen, "yard").button_, Gui::Button::BS_Hover), "zones/yard_o"));
    EXPECT_TRUE(endsWith(viewName(*location(screen, "yard").button_, Gui::Button::BS_Normal), "common/transparent"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(MapTest, ThePlayersNewPlaceOnTheSameMapTakesTheLookAtTheNextUpdate)
{
    map().addKnownLocation("attic");
    JournalModeMap screen(*host_);
    screen.setEnabled(true);
    host_->placePlayer("present_days", "attic");
    // An empty ask leaves the choice to the player's place. The map stays the same one, so the
    // changed location alone must cause the rebuild.
    screen.setActiveMap(std::nullopt);
    screen.update(0.0f);
    // One rebuild sends two events, one before and one after it, so two events mean exactly one
    // rebuild.
    EXPECT_EQ(host_->processed.size(), 2u) << "rebuilt";
    EXPECT_TRUE(endsWith(viewName(*location(screen, "attic").button_, Gui::Button::BS_Normal), "zones/attic_s"));
    EXPECT_TRUE(endsWith(viewName(*location(screen, "yard").button_, Gui::Button::BS_Normal), "common/transparent"));
}

TEST_F(MapTest, MarkerButtonsShowActiveMarkersOfKnownPlacesInTheLookOfTheirSubtype)
{
    JournalModeMap screen(*host_);
    // The records include markers that are not shown: three goals were activated, yet there are
    // seven. Visibility is decided per button, so a marker that becomes active needs no new kind
    // of record.
    ASSERT_EQ(screen.getMarkers().size(), 7u);
    const Gui::Button& a = *marker(screen, "goal_a").button_;
    EXPECT_EQ(a.getId()->text, "marker_btn_goal_a");
    EXPECT_TRUE(a.isVisible());
    EXPECT_FLOAT_EQ(a.getZ(), -0.1f);
    // The pivot goes with the picture of the subtype: the pin's lies 29 down, the star's below 16.
    // A wrong subtype would therefore also shift the marker on the map.
    EXPECT_EQ(a.getPivotX(), 16);
    EXPECT_EQ(a.getPivotY(), 29);
    EXPECT_TRUE(endsWith(viewName(a, Gui::Button::BS_Hover), "goal_pin_hover"));
    EXPECT_FALSE(marker(screen, "goal_b").button_->isVisible()) << "in the attic, not known";
    EXPECT_FALSE(marker(screen, "story_a").button_->isVisible()) << "not active";

    const Gui::Button& c = *marker(screen, "goal_c").button_;
    EXPECT_TRUE(endsWith(viewName(c, Gui::Button::BS_Normal), "goal_star_normal"));
    EXPECT_EQ(c.getPivotY(), 16);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The house map's usual markers with one more added. The last piece starts with a space because
// the pieces are joined as they stand, and the attributes must stay apart.
const std::string oddSubtype = std::string(houseMarkers) +
                               R"(<marker name="goal_e" tip="journal_map/present_days/goal_lens" type="goal")"
                               R"( location="yard" x="380" y="300" subtype="5"/>)";

class OddSubtypeTest : public JournalTest
{
protected:
    // The marker text goes to the base constructor, so the house map of this fixture has the odd
    // marker from the start.
    OddSubtypeTest() : JournalTest(oddSubtype) {}
};

TEST_F(OddSubtypeTest, AMarkerOfAnUndefinedSubtypeLooksLikeSubtypeZero)
{
    map().setEnabled(true);
    map().addKnownLocation("yard");
    map().addMarker("goal_e");
    FsmStates::JournalModeMap screen(*host_);
    const Gui::Button* e = nullptr;
    for (const JournalModeMap::MarkerRecord& record : screen.getMarkers())
        if (record.marker->name_ == "goal_e")
            e = record.button_;
    ASSERT_TRUE(e);
    // The unknown subtype affects the look and nothing else; the marker is still shown, with the
    // picture and the pivot of subtype 0.
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(endsWith(viewName(*e, Gui::Button::BS_Normal), "goal_pin_normal"));
    EXPECT_EQ(e->getPivotY(), 29);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("initGui() : map marker \"goal_e\": undefined subtype 5 for type 1! using subtype 0"),
              std::string::npos)
        << errors()[0];
}

TEST_F(MapTest, ButtonsAreFoundUnderThePointOnlyWhereTheyReact)
{
    JournalModeMap screen(*host_);
    // The yard's button is at 242, 290, so this point lies 100 to the right and 55 below that
    // position.
    const Gamecore::MapLocationConfig* yard = screen.findLocationButtonAt(342, 345);
    ASSERT_TRUE(yard);
    EXPECT_EQ(yard->name_, "yard");
    EXPECT_FALSE(screen.findLocationButtonAt(612, 240)) << "the attic is not known";
    EXPECT_FALSE(screen.findLocationButtonAt(20, 20)) << "off the map";
    // The marker search is separate from the location search, and a hidden button does not count
    // as a hit even though its record exists.
    const Gamecore::MapMarkerConfig* goal = screen.findMarkerButtonAt(300, 340);
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->name_, "goal_a");
    EXPECT_FALSE(screen.findMarkerButtonAt(500, 190)) << "goal_b is hidden";
}

TEST_F(MapTest, DetailsShowWhatIsPointedAtAndTheMarkersStampWhenDone)
{
    JournalModeMap screen(*host_);
    // The marker is remembered as pointed at although there is nothing to show for it. The return
    // value speaks of the details, not of the hover.
    EXPECT_FALSE(screen.showMarkerDetails("goal_b")) << "no details layout";
    EXPECT_EQ(screen.getHoveredMarker(), "goal_b");
    EXPECT_FALSE(screen.getDetails());

    ASSERT_TRUE(screen.showMarkerDetails("goal_a"));
    EXPECT_EQ(screen.getDetails()->getSourcePath(), "/maps/01_present_days/markers/goal_gate.gui");
    EXPECT_FALSE(find<Gui::Widget>(*screen.getDetails(), "completed")->isVisible());
    map().removeMarker("goal_a");
    // The details are asked for again after the goal is finished, and this second call is the one
    // whose stamp is checked.
    ASSERT_TRUE(screen.showMarkerDetails("goal_a"));
    EXPECT_TRUE(find<Gui::Widget>(*screen.getDetails(), "completed")->isVisible());

    screen.showLocationDetails("yard");
    // Pointing at a location ends the hover of the marker, so the two cannot both be current.
    EXPECT_EQ(screen.getHoveredMarker(), std::nullopt);
    EXPECT_EQ(screen.getDetails()->getSourcePath(), "maps/01_present_days/locations/yard.gui");
    // The player's place on another map is not named under this one.
    screen.showCurrentLocation("drift", 1);
    // The call names a place on map 1 while map 0 is active. It does not just do nothing: the
    // yard's details from before are gone too.
    EXPECT_FALSE(screen.getDetails());
    map(1).setEnabled(true);
    screen.setActiveMap(1);
    screen.showCurrentLocation("drift", 1);
    ASSERT_TRUE(screen.getDetails());
    EXPECT_EQ(screen.getDetails()->getSourcePath(), "maps/02_city_lab/locations/drift.gui");
    int count = 0;
    screen.forEachGui([&](Gui::GuiManager&) { ++count; });
    // Counted while the details are open.
    EXPECT_EQ(count, 4);
    screen.clearCurrentLocation();
    EXPECT_FALSE(screen.getDetails());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(MapTest, NamesNoMapFileHasAreLoggedAndLeftOut)
{
    JournalModeMap screen(*host_);
    EXPECT_FALSE(screen.showMarkerDetails("goal_gone"));
    // No name is passed here: the call works on the hovered marker, which the failed call above
    // has left as goal_gone. That makes the second of the three messages; the unknown location
    // gives the third.
    screen.loadHoveredMarkerDetails();
    screen.showCurrentLocation("cellar_gone", 0);
    EXPECT_FALSE(screen.getDetails());
    EXPECT_EQ(log_.count("is left out"), 3u);
}

TEST_F(MapTest, AChangeRebuildsTheButtonsAtTheNextUpdateBetweenTheTwoEvents)
{
    JournalModeMap screen(*host_);
    screen.setEnabled(true);
    // The constructor has already built the buttons, so a first update without a change must not
    // build them again.
    screen.update(0.0f);
    EXPECT_EQ(host_->processed, std::vector<std::string>{}) << "nothing changed";

    std::vector<std::string> seen;
    // The callback looks up the attic's button at the moment of the event. The first event must
    // still find the old buttons and the second the new ones, which proves that the rebuild
    // happens between them.
    host_->onProcessed = [&](const std::string& event) {
        const bool known = location(screen, "attic").button_->isEnabled();
        seen.push_back(event + (known ? " attic known" : " attic unknown"));
    };
    map().addKnownLocation("attic");
    EXPECT_FALSE(location(screen, "attic").button_->isEnabled()) << "not before the update";
    screen.update(0.0f);
    const std::vector<std::string> expected = {
        typeid(JournalEvents::BeforeRefreshMapGui).name() + std::string(" attic unknown"),
        typeid(JournalEvents::AfterRefreshMapGui).name() + std::string(" attic known")};
    EXPECT_EQ(seen, expected);
    // goal_b was active from the start; it shows now because its place, the attic, has become
    // known.
    EXPECT_TRUE(marker(screen, "goal_b").button_->isVisible());

    host_->processed.clear();
    // A refresh asks for a rebuild even when nothing on the map changed, and the update carries it
    // out.
    screen.refresh();
    screen.update(0.0f);
    EXPECT_EQ(host_->processed.size(), 2u);
}

TEST_F(MapTest, ALayoutWithoutTheSwitchesIsLoggedAndTheMapStillBuilt)
{
    overlay_.write("maps/_map_common.gui", "<gui/>");
    JournalModeMap screen(*host_);
    // In the order of the map ids, so the index serves both as the id and as the position of the
    // error.
    const char* names[] = {"present_days", "city_lab", "grand_hotel", "brackenmoore_tower"};
    ASSERT_EQ(errors().size(), 4u) << testing::PrintToString(errors());
    for (int id = 0; id < 4; ++id)
    {
        EXPECT_NE(errors()[id].find("initGui() : could not find button \"switch_to_" + std::string(names[id]) + "\""),
                  std::string::npos)
            << errors()[id];
        // A switch missing from the layout is null here, so callers have to check it.
        EXPECT_FALSE(screen.getSwitchButton(id));
    }
    EXPECT_EQ(screen.getLocations().size(), 2u);
}

class FailedMapFileTest : public JournalTest
{
protected:
    // The text breaks off inside a tag, so the markers of the house map cannot be parsed.
    FailedMapFileTest() : JournalTest("<marker") {}
};

TEST_F(FailedMapFileTest, ShowsAnEmptyMapWithoutButtons)
{
    map().setEnabled(true);
    // What was logged up to here is dropped, so the last check covers just the screen.
    log_.clear();
    JournalModeMap screen(*host_);
    // An enabled map is chosen even when its file failed. The screen then works with a map without
    // locations or markers, and the update and the point search below must cope with empty lists.
    ASSERT_EQ(screen.getActiveMap(), &map());
    EXPECT_TRUE(screen.getLocations().empty());
    EXPECT_TRUE(screen.getMarkers().empty());
    EXPECT_EQ(screen.getLocationsGui()->getRootWidget().getNumChildren(), 0u);
    screen.setEnabled(true);
    screen.update(0.1f);
    EXPECT_FALSE(screen.findLocationButtonAt(342, 345));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}
}
