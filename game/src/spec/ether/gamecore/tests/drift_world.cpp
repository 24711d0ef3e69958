/*
 * Sets up a playable drift for the round's tests: the sample data is mounted, the location loaded,
 * and its main section pumped until the view stands; only then can frames run. A test usually
 * passes text from objects() to configure, may script the random draws, and then calls step, whose
 * first update creates the round's objects. The section and the round share one model, and its
 * current location name decides whether the round runs.
 */
#include "game/src/spec/ether/gamecore/tests/drift_world.h"

#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <map>

namespace EtherTest
{
// The static keeps the first result, so a failed mount is reported again to each later caller.
// ASSERT_TRUE leaves just this function: a constructor that called it goes on.
void mountSampleData()
{
    static const bool mounted = PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1) != 0;
    ASSERT_TRUE(mounted) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

DriftWorld::DriftWorld()
{
    // When several sections come back, the last one is kept.
    for (Gamecore::Sections::Explore* explore : GamecoreTest::addSectionsFromLocationFile(*world.location))
        section = explore;
    // ASSERT macros cannot be used in a constructor, so the failure is recorded and the early
    // return keeps the null section from being used.
    EXPECT_NE(section, nullptr);
    if (!section)
        return;
    // The drift's first entry starts its round: the pieces to find show "active".
    EXPECT_NE(section->getHobLink(), nullptr);
    if (Gamecore::Sections::ExploreHobLink* link = section->getHobLink())
        link->initHobRound("drift", 0);
    world.location->updateSectionPriority(*section, 0);
    // The view and its resources become ready over several pumps; the first frame below needs
    // both.
    EXPECT_TRUE(GamecoreTest::pumpUntil([this] { return section->isViewInited() && section->isLoaded(); }));
    section->updateSection(0.0f);
    world.model.setCurrentLocationName("drift");
}

DriftWorld::~DriftWorld()
{
    world.location->clear();
    // The next world builds a view of the same pictures on a loader thread:
    // their unloads end first, or the main thread would free frames it reads.
    GamecoreTest::pumpUntil([] { return Rs::ResourceSystem::instance().isIdle(); });
}

void DriftWorld::configure(std::string_view objectsElement, std::string_view rails, std::string_view hint)
{
    // The pieces are joined as they are, so each argument must be a whole XML element.
    std::string text = R"(<ether_hob><hob_location name="drift.loc"/>)";
    text.append(rails).append(objectsElement).append(hint).append("</ether_hob>");
    round.getConfig().loadFromText(text);
}

void DriftWorld::scriptRandom(std::vector<int> values)
{
    // The generator is made by the first script and kept for the life of the world; a later call
    // only gives it new values.
    if (!random_)
        random_ = std::make_unique<ScriptedRandom>();
    random_->script(std::move(values));
}

void DriftWorld::step(float dt, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        section->updateSection(dt);
        round.update(dt);
    }
}

Gamecore::Sections::ExploreObject& DriftWorld::object(const std::string& name) const
{
    // The name must exist in the section, since the result is dereferenced unchecked.
    return *section->getObject(name);
}

std::string objects(std::string_view attributes, unsigned searchable, unsigned garbage)
{
    std::map<std::string, std::string> values{{"num_visible", "4"},
                                              {"min_visible_searchable", "0"},
                                              {"min_distance_from_each_other", "0"},
                                              {"min_reappear_time", "0"},
                                              {"new_object_delay_min", "0"},
                                              {"new_object_delay_max", "0"},
                                              {"min_z", "-3"},
                                              {"max_z", "-2"},
                                              {"far_scale_mul", "1"},
                                              {"speed_min", "0.1"},
                                              {"speed_max", "0.1"},
                                              {"final_speed_mul", "1"},
                                              {"speed_mul_speed", "1"},
                                              {"min_mouse_distance_for_slowdown", "0"},
                                              {"slowdown_mul", "1"},
                                              {"slowdown_mul_speed", "1"}};
    std::string given(attributes);
    // Cuts key="value" pairs by their quotes. In min_z="5" the equals sign is at 5 and the closing
    // quote at 8, so the value is the 8 - 5 - 2 = 1 character from 7. The text must not end with a
    // space, or the loop would look for another pair.
    for (std::size_t at = 0; at < given.size();)
    {
        const std::size_t equals = given.find('=', at);
        const std::size_t close = given.find('"', given.find('"', equals) + 1);
        std::string key = given.substr(at, equals - at);
        key.erase(0, key.find_first_not_of(' '));
        values[key] = given.substr(equals + 2, close - equals - 2);
        at = close + 1;
    }
    std::string text = "<objects";
    for (const auto& [key, value] : values)
        text.append(" ").append(key).append("=\"").append(value).append("\"");
    return text + "><searchable quantity=\"" + std::to_string(searchable) + "\"/><garbage quantity=\"" +
           std::to_string(garbage) + "\"/></objects>";
}
}
