// One frame of the ether world's two rounds, each in a generated location of
// its own with the view built: the symbol hunt (Ether::update) with 30
// symbols of two "animated" nodes each on two threads, and the drifting round
// (EtherHob::update) with 20 objects of three states. The baselines take the
// same scene nodes once, bare, and per frame do the same arithmetic and node
// writes in a plain loop: the threads' opacity; each symbol's step, its
// centre fade evaluated and its path animation set on both nodes; each
// object's cursor box and step, and its picture placed, scaled and faded in
// all three states with the locator following.
//
// Pairs (the last lines give the ratio of the medians):
//   ratio ether_update / ether_hob_update wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/particle/scene_utils.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Both sides of each ratio step by this same time: the engine rounds get it as their update
// argument and the baselines multiply by it, so a change here keeps them comparable.
constexpr float frameTime = 1.0f / 60.0f;
// Also sets the quantity, the visible count and the hide slots in the configuration, and how many
// smb_ and smb_slot_ objects the hall gets, so these cannot drift apart.
constexpr unsigned symbolCount = 30;
constexpr unsigned searchableCount = 12;
constexpr unsigned garbageCount = 8;
// Slow enough that nothing leaves its path or rail while the benchmarks run.
constexpr float symbolCycleTime = 1.0e6f;
constexpr float objectSpeed = 1.0e-5f;

using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// The format must take exactly one number: "smb_slot_%02d" with 7 gives "smb_slot_07". snprintf
// cuts the text at 31 characters, which the short names used here do not reach.
std::string numbered(const char* format, unsigned number)
{
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The generated files, mounted in front of the sample data: the two
// configurations where the rounds read them, the locations under "/bench".
class Files
{
public:
    // The process id in the folder name keeps two benchmark processes running at once out of each
    // other's files.
    Files() : folder_(std::filesystem::temp_directory_path() / ("orb_bench_ether_" + std::to_string(::getpid())))
    {
        put("scenes/ether_world/config.xml", etherConfig());
        put("scenes/ether_world/config_hob.xml", hobConfig());
        put("bench/symbol.scn", symbolScene());
        put("bench/hall.loc", hallLocation());
        put("bench/drift.loc", driftLocation());
        // Zero as the last argument puts the folder at the head of the PhysFS search path, so a
        // generated configuration wins over one of the same path mounted earlier. PhysFS must
        // already be initialised by then.
        PHYSFS_mount(folder_.c_str(), "/", 0);
    }
    ~Files() { std::filesystem::remove_all(folder_); }

private:
    void put(const std::string& name, const std::string& text) const
    {
        // An ofstream does not create directories, so the parents come first. The stream below is
        // a temporary that closes at the end of its statement, which leaves each file complete
        // before the folder is mounted.
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    // Every symbol on the path at once; the active one stays so.
    static std::string etherConfig()
    {
        // With 30 symbols the ids run from 0 to 29, while the hall names its objects one higher,
        // smb_01 to smb_30. The centre limits 0.4, 0.5 and 0.6 must stay in rising order and
        // apart, because the baseline divides by their differences.
        return "<ether><symbol_locations><location name=\"/bench/hall.loc\" symbol_id_min=\"0\" symbol_id_max=\"" +
               std::to_string(symbolCount - 1) + "\" num_symbol_hide_slots=\"" + std::to_string(symbolCount) +
               "\"/></symbol_locations><symbols quantity=\"" + std::to_string(symbolCount) +
               "\" animation_full_cycle_time=\"" + std::to_string(symbolCycleTime) + "\" num_visible=\"" +
               std::to_string(symbolCount) +
               "\" min_distance_from_each_other=\"0\" min_reappear_time=\"1\" active_time=\"1e9\""
               " max_deactivation_delay=\"1\" active_animset=\"\" start_center_progress=\"0.4\""
               " end_center_progress=\"0.6\" active_progress=\"0.5\" center_fade_min_alpha=\"0.3\""
               " found_fade_out_speed=\"1\"/><path num_threads=\"2\" min_alpha=\"0.25\" strength_flash_speed=\"2\""
               " strength_fade_back_speed=\"1\" strength_flash_addition=\"0.3\"/><hurry interval=\"1e9\""
               " delay_after_active_symbol=\"5\" script=\"\"/><almost_solved symbols_threshold=\"1\" delay=\"2\""
               " script=\"\"/><on_finish script=\"\" delay=\"1\"/></ether>";
    }

    // Every object on a rail at once, at one speed; the cursor stays away.
    static std::string hobConfig()
    {
        // std::to_string writes six decimals, so 1.0e-5 becomes "0.000010". A speed below about
        // 5.0e-7 would be written as zero and the objects would stand still.
        const std::string speed = std::to_string(objectSpeed);
        // The visible count is the sum of both quantities, 12 + 8 = 20. The baseline divides by
        // max_z - min_z and by 1 - fade_out_start, so the two depths must differ and the fade must
        // start before 1.
        return "<ether_hob><hob_location name=\"/bench/drift.loc\"/><rails offscreen_length=\"60\""
               " start_scale=\"1.1\" end_scale=\"0.8\" fade_out_start=\"0.85\"><left start_y=\"250\" start_x=\"0\""
               " end_y=\"120\" end_x=\"1000\"/><right start_y=\"650\" start_x=\"0\" end_y=\"560\" end_x=\"1000\"/>"
               "</rails><objects num_visible=\"" +
               std::to_string(searchableCount + garbageCount) +
               "\" min_visible_searchable=\"1\" min_distance_from_each_other=\"0\" min_reappear_time=\"1\""
               " new_object_delay_min=\"0\" new_object_delay_max=\"0\" min_z=\"-3\" max_z=\"-2\""
               " far_scale_mul=\"0.7\" speed_min=\"" +
               speed + "\" speed_max=\"" + speed +
               "\" final_speed_mul=\"1\" speed_mul_speed=\"0.5\" min_mouse_distance_for_slowdown=\"40\""
               " slowdown_mul=\"0.3\" slowdown_mul_speed=\"2\"><searchable quantity=\"" +
               std::to_string(searchableCount) + "\"/><garbage quantity=\"" + std::to_string(garbageCount) +
               "\"/></objects><hint extra_time=\"0.5\"><zone bottom=\"576\" right=\"768\" top=\"192\""
               " left=\"256\"/></hint></ether_hob>";
    }

    // Both nodes carry the same name on purpose: the baseline collects them with one search for
    // "animated" and refuses to run unless it finds exactly two.
    static std::string symbolScene()
    {
        std::string scene = "<scene>";
        for (const char* picture : {"symbol_1", "symbol_2"})
            scene += std::string("<object2d name=\"animated\"><texture src=\"/scenes/ether_world/hall/") + picture +
                     ".png\"/><animation src=\"/scenes/ether_world/hall/thread_1.animset\" autoplay=\"0\"/></object2d>";
        return scene + "</scene>";
    }

    static std::string hallLocation()
    {
        std::string objects;
        // Two threads, numbered from 1, to agree with num_threads in the configuration and with
        // the two names the baseline looks up.
        for (unsigned thread = 1; thread <= 2; ++thread)
            objects += "<object name=\"symbols_path_" + std::to_string(thread) +
                       "\"><state name=\"glow\" cursor=\"idle\"><texture src=\"/scenes/ether_world/hall/thread_" +
                       std::to_string(thread) + ".png\"/></state></object>";
        for (unsigned id = 1; id <= symbolCount; ++id)
        {
            objects +=
                "<object name=\"" + numbered("smb_%02d", id) +
                "\"><state name=\"drifting\" cursor=\"idle\"><scene src=\"/bench/symbol.scn\"/></state></object>";
            std::string slotStates = "<state name=\"invisible\" cursor=\"idle\"/>";
            // Each slot gets a visible and an active state for each symbol besides "invisible": 1
            // + 2 * 30 = 61 states, or 1830 over the 30 slots. The count grows with the square of
            // symbolCount.
            for (unsigned shown = 1; shown <= symbolCount; ++shown)
                slotStates += "<state name=\"" + numbered("visible_%02d", shown) + "\"/><state name=\"" +
                              numbered("active_%02d", shown) + "\"/>";
            objects += "<object name=\"" + numbered("smb_slot_%02d", id) + "\">" + slotStates + "</object>";
        }
        objects += "<object name=\"to_other_side\"><state name=\"active\"/><state name=\"active_with_hint\"/></object>";
        return "<location><sections><main_explore name=\"hall\">" + objects + "</main_explore></sections></location>";
    }

    static std::string driftLocation()
    {
        // The escaped name reads as "<hob_obj>" once the XML is parsed. The baseline searches for
        // EtherHob::hobNodeName, so the two have to agree or its picture lists stay empty.
        const auto picture = [](const char* file) {
            return std::string("<object2d name=\"&lt;hob_obj&gt;\"><texture src=\"/scenes/ether_world/drift/") + file +
                   ".png\"/><pivot auto_center=\"1\"/></object2d>";
        };
        std::string objects;
        const auto add = [&](const std::string& name, const char* file) {
            objects += "<object name=\"" + name + "\">";
            // Each state holds a picture node of its own, so the 20 objects give the baseline 60
            // nodes to place in a frame, not 20.
            for (const char* state : {"drifting", "glowing", "found"})
                objects += std::string("<state name=\"") + state + "\">" + picture(file) + "</state>";
            objects += "</object>";
        };
        // Numbering starts at 0 here, unlike the symbols: searchable-00 to searchable-11, with the
        // key on even numbers and the lamp on odd ones.
        for (unsigned i = 0; i < searchableCount; ++i)
            add(numbered("searchable-%02u", i), i % 2 ? "lamp" : "key");
        for (unsigned i = 0; i < garbageCount; ++i)
            add(numbered("garbage-%02u", i), i % 2 ? "pebble" : "leaf");
        return "<location><sections><main_explore name=\"drift\">" + objects + "</main_explore></sections></location>";
    }

    std::filesystem::path folder_;
};

// A generated location as the current one of a model of its own, its main
// view built.
struct Place
{
    explicit Place(const std::string& path) : world(path)
    {
        // Keeps the last section the loop yields; a generated location has just one main_explore,
        // so there is no choice to make.
        for (Explore* explore : GamecoreTest::addSectionsFromLocationFile(*world.location))
            section = explore;
        // Leaves ready false, which makes the benchmarks of this place skip with an error.
        if (!section)
            return;
        world.location->updateSectionPriority(*section, 0);
        // The view is built while the loop is pumped, so the result tells whether both conditions
        // came to hold. Only then does the section get its first update, with no time passing.
        ready = GamecoreTest::pumpUntil([this] { return section->isViewInited() && section->isLoaded(); });
        if (ready)
            section->updateSection(0.0f);
        // The rounds are constructed from this model after the place is complete, so they find the
        // current location already set.
        world.model.setCurrentLocationName(path);
    }

    GamecoreTest::TestModel world;
    // Points at a section of the location in world and does not own it; null when the location
    // gave none.
    Explore* section = nullptr;
    bool ready = false;
};

// The headless device, the data, the generated files and both places, made
// once for the whole run.
struct World
{
    // The order matters: the systems come up first, the files must be mounted before the places
    // load from "/bench", and each round takes the model of a finished place.
    World()
    {
        startHeadlessExploreSystems(L"ether bench");
        files = std::make_unique<Files>();
        hall = std::make_unique<Place>("/bench/hall.loc");
        drift = std::make_unique<Place>("/bench/drift.loc");
        ether = std::make_unique<Gamecore::Ether>(hall->world.model);
        round = std::make_unique<Gamecore::EtherHob>(drift->world.model);
        // The first frames spread the symbols and fill the rails.
        for (int frame = 0; frame < 4; ++frame)
        {
            ether->update(frameTime);
            round->update(frameTime);
        }
        const auto& objects = round->getObjects();
        // The bare hunt dereferences the progress of each symbol, so one symbol without a value is
        // enough to keep both hunt benchmarks from running.
        etherReady = hall->ready && ether->getSymbols().size() == symbolCount &&
                     std::all_of(ether->getSymbols().begin(), ether->getSymbols().end(),
                                 [](const Gamecore::EtherSymbol& symbol) { return symbol.animProgress_.has_value(); });
        // In the same way the bare round reads a progress from each object, which therefore has to
        // be on a rail before anything is measured.
        hobReady = drift->ready && objects.size() == searchableCount + garbageCount &&
                   std::all_of(objects.begin(), objects.end(), [](const auto& object) { return object->isOnRail(); });
    }

    std::unique_ptr<Files> files;
    std::unique_ptr<Place> hall;
    std::unique_ptr<Place> drift;
    std::unique_ptr<Gamecore::Ether> ether;
    std::unique_ptr<Gamecore::EtherHob> round;
    // One flag for each round, so a hall that did not fill still lets the drift benchmarks run,
    // and the other way round.
    bool etherReady = false;
    bool hobReady = false;
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so the set-up is
// not measured. All four share the instance, and a baseline starts from wherever the earlier
// updates left the round.
World& world()
{
    // Left to the process's end: the device goes with the process.
    static World* const instance = new World;
    return *instance;
}

// The object, its current state and that state's root must exist, as none is checked here. The
// callers ask for names the hall generates, and only after etherReady was found true.
SceneNode& shownRoot(Explore& section, const std::string& object)
{
    return *section.getObject(object)->getCurrentState()->getRoot();
}

// The hunt is not reset between iterations. A million of them pass about 16,667 simulated seconds,
// a sixtieth of symbolCycleTime.
void BM_Engine_EtherUpdate(benchmark::State& state)
{
    World& shared = world();
    if (!shared.etherReady)
    {
        state.SkipWithError("the hall did not fill");
        return;
    }
    for (auto _ : state)
        shared.ether->update(frameTime);
}
BENCHMARK(BM_Engine_EtherUpdate)->Unit(benchmark::kMicrosecond);

// A symbol of the baseline: its step's values and its two nodes.
struct BareSymbol
{
    // The progress and the two flags are copies, so the baseline leaves the hunt's own symbols
    // alone. The node pointers are not: they lead to the same scene nodes the engine moves.
    float progress;
    bool canActivate;
    bool wasActive;
    SceneNode* nodes[2];
};

void BM_Bare_EtherUpdate(benchmark::State& state)
{
    World& shared = world();
    if (!shared.etherReady)
    {
        state.SkipWithError("the hall did not fill");
        return;
    }
    Gamecore::Ether& ether = *shared.ether;
    const Gamecore::EtherConfig& cfg = ether.getConfig();
    Explore& hall = *shared.hall->section;
    SceneNode* threads[2] = {&shownRoot(hall, "symbols_path_1"), &shownRoot(hall, "symbols_path_2")};
    std::vector<BareSymbol> symbols;
    std::vector<SceneNode*> found;
    for (const Gamecore::EtherSymbol& symbol : ether.getSymbols())
    {
        // The list is reused for each symbol and must start empty, or the count below would
        // include nodes of the one before.
        found.clear();
        // Ids start at 0 and object names at 01, so id 0 is looked up as "smb_01".
        shownRoot(hall, numbered("smb_%02d", symbol.id_ + 1)).findAllNodes(CrcString("animated"), found);
        if (found.size() != 2)
        {
            state.SkipWithError("a symbol lacks its two nodes");
            return;
        }
        symbols.push_back({*symbol.animProgress_, symbol.canActivate_, symbol.wasActive_, {found[0], found[1]}});
    }
    // The centre fade the hunt gave every node, by its name.
    const AnimationSet<SceneNode>* fade = nullptr;
    // One node is enough to find the set, but the timed loop tells the fade from the path
    // animation by this address, so it relies on all symbols sharing one set object. A slot can be
    // empty and is tested first.
    for (SceneNode::Controller::Slot& slot : symbols[0].nodes[0]->getAnimationController().getSlots())
        if (slot && slot->instance->getSet().getName() == CrcString("_ether_symbol_center_fade"))
            fade = &slot->instance->getSet();
    if (!fade)
    {
        state.SkipWithError("no centre fade on the symbols");
        return;
    }
    const float fadeLength = fade->getLength();
    const float speed = cfg.progressSpeed_;
    // The index fits both lists because symbols was filled in the order of getSymbols(). It stays
    // empty when no symbol is active, and then equals no index below.
    std::optional<std::size_t> active;
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (ether.isSymbolActive(ether.getSymbols()[i].id_))
            active = i;
    float activeTime = ether.getActiveTime();
    const std::vector<std::uint32_t> foundCounts = ether.getThreadFoundCounts();
    // Converted to float so that the share found on a thread is not cut to 0 or 1 by an integer
    // division.
    const float perThread = float(cfg.symbolsPerThread());
    const auto inCentre = [&](float p) { return p >= cfg.startCenterProgress_ && p <= cfg.endCenterProgress_; };

    for (auto _ : state)
    {
        for (std::uint32_t thread = 0; thread < 2; ++thread)
        {
            const float found = float(foundCounts[thread]) / perThread;
            // Runs from the configured minimum up to 1 as symbols are found: with a minimum of
            // 0.25, none found gives 0.25, half gives 0.5 + 0.5 * 0.25 = 0.625 and all give 1.
            threads[thread]->setRenderableOpacityRecursive(found + (1.0f - found) * cfg.pathMinAlpha_);
        }
        for (std::size_t i = 0; i < symbols.size(); ++i)
        {
            BareSymbol& symbol = symbols[i];
            // The active symbol skips the step and keeps its progress, but still goes through the
            // fade and the node writes below like the others.
            if (active == i)
            {
                // Its time lasts the whole run: it stays.
                activeTime -= frameTime;
                // Nothing else reads the value, so without this the compiler could drop the
                // subtraction and the baseline would do less than it claims.
                benchmark::DoNotOptimize(activeTime);
            }
            else
            {
                symbol.progress = std::clamp(symbol.progress + frameTime * speed, 0.0f, 1.0f);
                if (inCentre(symbol.progress))
                {
                    // A symbol inside the centre loses its chance while another is active, and
                    // does not get it back until it has left the centre.
                    if (active)
                        symbol.canActivate = false;
                }
                else
                {
                    // Outside the centre both flags return to their starting values, so the next
                    // crossing is judged afresh.
                    symbol.canActivate = true;
                    symbol.wasActive = false;
                }
                // Nothing reaches the active point or the path's end while the run lasts.
                const bool stops =
                    !active && symbol.canActivate && std::fabs(symbol.progress - cfg.activeProgress_) <= 0.01f;
                benchmark::DoNotOptimize(stops || symbol.progress == 1.0f);
            }
            // Zero holds outside the centre and for a symbol that can be or was active. Otherwise
            // the value rises to 1 at the active point and falls again: with 0.4, 0.5 and 0.6, a
            // progress of 0.45 gives 0.5, 0.5 gives 1 and 0.55 gives 0.5.
            float fadeTime = 0.0f;
            if (inCentre(symbol.progress) && !symbol.canActivate && !symbol.wasActive)
                fadeTime = symbol.progress <= cfg.activeProgress_
                               ? (symbol.progress - cfg.startCenterProgress_) /
                                     (cfg.activeProgress_ - cfg.startCenterProgress_)
                               : 1.0f - (symbol.progress - cfg.activeProgress_) /
                                            (cfg.endCenterProgress_ - cfg.activeProgress_);
            for (SceneNode* node : symbol.nodes)
            {
                SceneNode::Controller& controller = node->getAnimationController();
                controller.evaluateAnimation(fade, fadeLength * fadeTime);
                node->setEnabled(true);
                for (SceneNode::Controller::Slot& slot : controller.getSlots())
                {
                    // The fade was evaluated just above at a time of its own; setting it from the
                    // path progress as well would overwrite that.
                    if (!slot || &slot->instance->getSet() == fade)
                        continue;
                    const float length = slot->instance->getSet().getLength();
                    // The progress is a share of the path, so it is scaled by the length of each
                    // set: 0.25 of a set of length 4 is time 1.
                    slot->instance->setTime(std::clamp(symbol.progress * length, 0.0f, length));
                }
            }
        }
    }
}
BENCHMARK(BM_Bare_EtherUpdate)->Unit(benchmark::kMicrosecond);

void BM_Engine_EtherHobUpdate(benchmark::State& state)
{
    World& shared = world();
    if (!shared.hobReady)
    {
        state.SkipWithError("the drift did not fill");
        return;
    }
    for (auto _ : state)
        shared.round->update(frameTime);
}
BENCHMARK(BM_Engine_EtherHobUpdate)->Unit(benchmark::kMicrosecond);

// An object of the baseline: its rail, step and the pictures of its states.
struct BareObject
{
    Vector2 start;
    Vector2 end;
    float z;
    float speed;
    float progress;
    // A copy with its present value, so the baseline eases on from where the round stood without
    // changing the round.
    ValueChanger<Vector1> slowdown;
    SceneNode* shownRoot;          // the cursor's box, of the searchable ones; else none
    std::vector<SceneNode*> shown; // the pictures of the current state
    std::vector<std::pair<std::vector<SceneNode*>, SceneNode*>> states; // pictures and locator
};

void BM_Bare_EtherHobUpdate(benchmark::State& state)
{
    World& shared = world();
    if (!shared.hobReady)
    {
        state.SkipWithError("the drift did not fill");
        return;
    }
    const Gamecore::EtherHobConfig& cfg = shared.round->getConfig();
    // Built once outside the timed loop, since the searches that need it all happen during set-up.
    const CrcString hobNode(Gamecore::EtherHob::hobNodeName);
    std::vector<BareObject> objects;
    for (const auto& object : shared.round->getObjects())
    {
        ExploreObject& explore = *object->exploreObject_;
        // The values are given by position, so they must follow the order of the fields in
        // BareObject.
        BareObject bare{
            object->start_, object->end_, object->z_, object->speed_, *object->animProgress_, object->slowdown_,
            nullptr,        {},           {}};
        // The current state is looked up once here, so the baseline expects it not to change while
        // its loop runs.
        ExploreObjectState& current = *explore.getCurrentState();
        if (object->asSearchable())
            bare.shownRoot = current.getRoot();
        current.getRoot()->findAllNodes(hobNode, bare.shown);
        explore.forEachState([&](ExploreObjectState& each) {
            std::vector<SceneNode*> pictures;
            each.getRoot()->findAllNodes(hobNode, pictures);
            bare.states.emplace_back(std::move(pictures), each.getLocator());
        });
        objects.push_back(std::move(bare));
    }
    const Vector2 mouse;
    ValueChanger<Vector1> speedMul = shared.round->getSpeedMul();
    for (auto _ : state)
    {
        // The rate has to be set before the update that uses it. speedMul is a copy, so the
        // round's own multiplier stays as it was.
        speedMul.speed(cfg.speedMulSpeed_);
        speedMul.update(frameTime);
        for (BareObject& object : objects)
        {
            // The target goes back to full speed in each frame and is lowered again only if the
            // cursor is near. Both must come before slowdown.update, which moves towards whichever
            // target was set last.
            object.slowdown.setTarget(Vector1(1.0f), false);
            if (object.shownRoot)
            {
                // The previous iteration moved the pictures under this root, so its world data is
                // refreshed before the box is computed from it.
                object.shownRoot->getScene().forceRefresh(object.shownRoot);
                const Aabb box = SceneUtils::computeWorldAabb(*object.shownRoot);
                // Distance from the cursor to the box along one axis, zero inside it: for a box
                // from 100 to 200, a cursor at 80 gives 20, at 150 gives 0 and at 230 gives 30.
                // The test below compares squares, which saves the root.
                const float dx = std::max({box.min_.x - mouse.x, 0.0f, mouse.x - box.max_.x});
                const float dy = std::max({box.min_.y - mouse.y, 0.0f, mouse.y - box.max_.y});
                if (dx * dx + dy * dy <= cfg.minMouseDistanceForSlowdownSq_)
                    object.slowdown.setTarget(Vector1(cfg.slowdownMul_), false);
            }
            object.slowdown.update(frameTime);
            // With both multipliers at 1, a million frames add 1000000 / 60 * 0.00001, about 0.17
            // of the rail. The clamp keeps the progress usable as a share in the formulas below.
            object.progress = std::clamp(object.progress + frameTime * object.speed * speedMul.current_.x *
                                                               object.slowdown.current_.x,
                                         0.0f, 1.0f);
            for (SceneNode* node : object.shown)
                node->setEnabled(true);
            const float p = object.progress;
            const Vector2 lerped = Vector2::lerp(object.start, object.end, p);
            // Rounded to whole units, so at this speed the position stays the same over many
            // frames while the writes still happen.
            const Vector2 position(std::round(lerped.x), std::round(lerped.y));
            // Linear along the rail: with 1.1 and 0.8, the middle gives 0.55 + 0.4 = 0.95.
            const float scale = (1.0f - p) * cfg.startScale_ + p * cfg.endScale_;
            // Share of the depth range, 0 at the minimum and 1 at the maximum. With depths from -3
            // to -2 and a factor of 0.7, a depth of -2.5 gives 0.5 * 0.7 + 0.5 = 0.85.
            const float e = (object.z - cfg.minObjectZ_) / (cfg.maxObjectZ_ - cfg.minObjectZ_);
            const float depthFactor = e * cfg.farScaleMul_ + (1.0f - e);
            // Stays 0 up to the start of the fade and reaches 1 at the rail's end: with a start of
            // 0.85, a progress of 0.925 gives 0.075 / 0.15 = 0.5, and so half the opacity.
            const float fade =
                (std::max(cfg.fadeOutStart_, std::min(p, 1.0f)) - cfg.fadeOutStart_) / (1.0f - cfg.fadeOutStart_);
            for (auto& [pictures, locator] : object.states)
            {
                for (SceneNode* node : pictures)
                {
                    node->setPosition(Vector3(position.x, position.y, object.z));
                    node->setDirty();
                    node->setScale(scale * depthFactor);
                    // The cast is unchecked and holds because the drift location declares these
                    // nodes as object2d.
                    static_cast<SceneObject2d*>(node)->setAlphaBase(1.0f - fade);
                }
                // Needs at least one picture in each state, which the generated drift location
                // provides.
                SceneNode& first = *pictures.front();
                // The nodes were only marked dirty so far. Their transforms have to be brought up
                // to date before the world position is read, or the locator would trail a frame
                // behind.
                first.getScene().updateDirtyAncestors(first);
                // A state may come without a locator, and then only its pictures are moved.
                if (locator)
                {
                    locator->setPosition(first.getWorldPosition());
                    locator->setDirty();
                }
            }
        }
    }
}
BENCHMARK(BM_Bare_EtherHobUpdate)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Each entry gives the label of the ratio line, then the engine benchmark and its baseline.
    // Those two names must match the registered functions exactly, so renaming a function means
    // changing it here too.
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"ether_update", "BM_Engine_EtherUpdate", "BM_Bare_EtherUpdate"},
                                          {"ether_hob_update", "BM_Engine_EtherHobUpdate", "BM_Bare_EtherHobUpdate"}},
                                         5);
}
