/*
 * Sets up a small world in which tests can run the symbol hunt without the whole game. The
 * configuration text goes into a temporary folder mounted in front of the sample data, and the
 * model then loads the hall with those files in place. Scripts report back through a Lua context
 * that keeps the sounds they ask for and the lines they print, and the take functions hand each
 * over once. HallWorld ties this together and depends on its member order: the folder is built
 * before the model and removed after it.
 */
#include "game/src/spec/ether/gamecore/tests/ether_world.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/sample_locations.h"

#include <lua.hpp>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace EtherTest
{
// Starts from a complete set of values, so a test names only what it changes: {"quantity", "6"}
// yields quantity="6" and leaves the rest as it is. Values are inserted without XML escaping, so a
// quote or an ampersand must arrive already escaped.
std::string configText(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> values{{"symbol_id_min", "0"},
                                              {"symbol_id_max", "3"},
                                              {"num_symbol_hide_slots", "4"},
                                              {"quantity", "4"},
                                              {"animation_full_cycle_time", "10"},
                                              {"num_visible", "1"},
                                              {"min_distance_from_each_other", "0.1"},
                                              {"min_reappear_time", "1"},
                                              {"active_time", "2"},
                                              {"max_deactivation_delay", "0"},
                                              {"active_animset", ""},
                                              {"start_center_progress", "0.4"},
                                              {"end_center_progress", "0.6"},
                                              {"active_progress", "0.5"},
                                              {"center_fade_min_alpha", "0.5"},
                                              {"found_fade_out_speed", "2"},
                                              {"num_threads", "2"},
                                              {"min_alpha", "0.2"},
                                              {"strength_flash_speed", "4"},
                                              {"strength_fade_back_speed", "2"},
                                              {"strength_flash_addition", "0.2"},
                                              {"hurry_interval", "30"},
                                              {"delay_after_active_symbol", "5"},
                                              {"hurry_script", "/etherfix/hurry.lua"},
                                              {"symbols_threshold", "1"},
                                              {"almost_delay", "0.5"},
                                              {"almost_script", "/etherfix/almost.lua"},
                                              {"finish_script", "/etherfix/finish.lua"},
                                              {"finish_delay", "1"}};
    // A name that the text below does not ask for is stored here but has no effect, so a misspelt
    // override goes unnoticed.
    for (const auto& [name, value] : overrides)
        values[name] = value;
    // Throws std::out_of_range for a name without a default, so a new attribute needs an entry in
    // the table too.
    const auto v = [&](const char* name) { return "\"" + values.at(name) + "\""; };
    // Several elements share the attribute names script and delay, so their keys carry a prefix:
    // almost_delay fills the delay of almost_solved, finish_delay that of on_finish.
    return "<ether><symbol_locations><location name=\"hall.loc\" symbol_id_min=" + v("symbol_id_min") +
           " symbol_id_max=" + v("symbol_id_max") + " num_symbol_hide_slots=" + v("num_symbol_hide_slots") +
           "/></symbol_locations><symbols quantity=" + v("quantity") +
           " animation_full_cycle_time=" + v("animation_full_cycle_time") + " num_visible=" + v("num_visible") +
           " min_distance_from_each_other=" + v("min_distance_from_each_other") +
           " min_reappear_time=" + v("min_reappear_time") + " active_time=" + v("active_time") +
           " max_deactivation_delay=" + v("max_deactivation_delay") + " active_animset=" + v("active_animset") +
           " start_center_progress=" + v("start_center_progress") + " end_center_progress=" + v("end_center_progress") +
           " active_progress=" + v("active_progress") + " center_fade_min_alpha=" + v("center_fade_min_alpha") +
           " found_fade_out_speed=" + v("found_fade_out_speed") + "/><path num_threads=" + v("num_threads") +
           " min_alpha=" + v("min_alpha") + " strength_flash_speed=" + v("strength_flash_speed") +
           " strength_fade_back_speed=" + v("strength_fade_back_speed") +
           " strength_flash_addition=" + v("strength_flash_addition") + "/><hurry interval=" + v("hurry_interval") +
           " delay_after_active_symbol=" + v("delay_after_active_symbol") + " script=" + v("hurry_script") +
           "/><almost_solved symbols_threshold=" + v("symbols_threshold") + " delay=" + v("almost_delay") +
           " script=" + v("almost_script") + "/><on_finish script=" + v("finish_script") +
           " delay=" + v("finish_delay") + "/></ether>";
}

FixtureFolder::FixtureFolder(const std::string& config)
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array; the unique
    // name keeps test processes running at once apart.
    char pattern[] = "/tmp/orb_ether_XXXXXX";
    folder_ = mkdtemp(pattern);
    const std::filesystem::path root(folder_);
    // Opening an output stream does not create missing directories, so they come first.
    std::filesystem::create_directories(root / "scenes/ether_world");
    std::filesystem::create_directories(root / "etherfix");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // the folder is mounted.
    std::ofstream(root / "scenes/ether_world/config.xml") << config;
    std::ofstream(root / "etherfix/game_config.xml")
        << "<game_config><start_location src=\"/scenes/ether_world/hall.loc\"/></game_config>";
    // Each script prints its own name, so a run of hurry.lua shows up as "hurry" among the printed
    // lines.
    for (const char* script : {"hurry", "almost", "finish"})
        std::ofstream(root / "etherfix" / (std::string(script) + ".lua")) << "print(\"" << script << "\")\n";
    // In front of the sample data.
    PHYSFS_mount(folder_.c_str(), "/", 0);
}

FixtureFolder::~FixtureFolder()
{
    // Unmounted under the same path it was mounted with, and before the files disappear from disk.
    PHYSFS_unmount(folder_.c_str());
    std::filesystem::remove_all(folder_);
}

void SoundScriptContext::registerScriptInterface(lua_State* luaState)
{
    TestScriptContext::registerScriptInterface(luaState);
    // The closure takes this pointer as its upvalue, which is how the static function finds its
    // context. Lua neither owns nor tracks it, so the context must stay at its address while
    // scripts can call playSfx.
    lua_pushlightuserdata(luaState, this);
    lua_pushcclosure(luaState, &playSfx, 1);
    lua_setglobal(luaState, "playSfx");
}

int SoundScriptContext::playSfx(lua_State* luaState)
{
    auto& context = *static_cast<SoundScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
    // An argument that is neither a string nor a number raises a Lua error here, before anything
    // is added to the list.
    context.sounds_.emplace_back(luaL_checkstring(luaState, 1));
    return 0;
}

std::vector<std::string> SoundScriptContext::takeSounds()
{
    // Leaves an empty list behind, so the next call returns only sounds asked for since this one.
    return std::exchange(sounds_, {});
}

HallWorld::HallWorld(const std::string& config) : folder(config), model("/etherfix", 0)
{
    context.initDependencyParser();
    auto hallLocation = std::make_unique<Gamecore::Location>("/scenes/ether_world/hall.loc", model);
    // The model takes ownership just below; moving the unique_ptr does not move the location, so
    // this pointer stays valid.
    location = hallLocation.get();
    model.addLocation(std::move(hallLocation));
    location->setLoaded(true);
    model.setCurrentLocationName("hall");
    model.initialize(context);
    model.stopLoadLocations(false);
    GamecoreTest::addSectionsFromLocationFile(*location);
    // hall() goes through the main section, so this has to follow the adding of the sections.
    location->updateSectionPriority(hall(), 0);
    // Loading finishes on another thread; waiting for both conditions means a test never steps a
    // half-built hall.
    GamecoreTest::pumpUntil([&] { return hall().isViewInited() && hall().isLoaded(); });
}

HallWorld::~HallWorld()
{
    // Runs before any member is destroyed, so the model and the mounted folder still exist while
    // the unloads finish.
    location->clear();
    // The next world builds a view of the same pictures on a loader thread:
    // their unloads end first, or the main thread would free frames it reads.
    GamecoreTest::pumpUntil([] { return Rs::ResourceSystem::instance().isIdle(); });
}

Gamecore::Sections::Explore& HallWorld::hall() const
{
    // Dereferences without a check, so it may be called only once the location has its sections.
    return *location->getMainSection()->getExplore();
}

std::string HallWorld::stateOf(const std::string& object) const
{
    const Gamecore::Sections::ExploreObject* found = hall().getObject(object);
    // An unknown object and one without a current state both give an empty string.
    return found && found->getCurrentState() ? found->getCurrentState()->getName() : "";
}

std::vector<std::string> HallWorld::takePrinted()
{
    // Copied before the clearing, which would otherwise empty what is returned.
    std::vector<std::string> lines = context.printedHere();
    context.clearPrinted();
    return lines;
}
}
