// Item pictures outside the inventory bar.
//
// picked_items_frame: frames of the running game, its location and HUD regions
// holding empty states, with 20 pictures flying to their slots (sent off anew
// every 10 frames), beside the same frames with a bare Scene2d in which a
// state moves 20 quads of the same pictures on a plain spring and draws them.
// BM_Engine_PickedItemsFrame / BM_Bare_PickedItemsFrame; one frame each.
//
// picked_item_springs: 20 three-component springs stepped through the game's
// damper and settle test beside a plain loop doing the same arithmetic.
// BM_Engine_PickedItemSprings / BM_Bare_PickedItemSprings; 1,000 frames of
// 1/60 s each.
//
// Prints "ratio <name> wall <x> cpu <y>" per pair (see baseline_ratio.h).
// Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/gamecore/damper.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/game.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/topmost_bubbles/topmost_bubbles.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kItems = 20;
// Used by both sides: runFrames() counts it for the game's pictures and BareQuads::react for its
// own quads.
constexpr int kRelaunchFrames = 10;
const std::array<const char*, 4> kPictures = {"rope_use.png", "hook_use.png", "key_use.png", "grapple_use.png"};

// The same name goes into the catalogue, the inventory and pickItem(), and BarStandIn compares
// against it, so it has to be built in this one place.
std::string itemName(int i)
{
    return "bench_item_" + std::to_string(i);
}

// Scatters the starts without a random source, so every run flies the same paths. Item 0 starts at
// (40, 30) and item 10 at (70, 60), as 970 % 940 and 530 % 500 both leave 30.
Vector3 startOf(int i)
{
    return Vector3(float(40 + (i * 97) % 940), float(30 + (i * 53) % 500), 0.0f);
}

// A row with 45 pixels between neighbours: item 0 at x = 60, item 19 at x = 915.
Vector3 slotOf(int i)
{
    return Vector3(float(60 + 45 * i), 700.0f, 0.0f);
}

// The sample data with 20 more items in the catalogue, copied to a folder of its own.
fs::path dataFolder()
{
    // The process id keeps runs at the same time apart, and it lets main find the folder again
    // without storing the path.
    return fs::temp_directory_path() / ("orb_picked_items_" + std::to_string(getpid()));
}

fs::path writeData()
{
    const fs::path sample = ORB_SAMPLE_DATA_DIR;
    fs::path folder = dataFolder();
    // Clears what an earlier process with the same id may have left, so the copy starts from
    // nothing.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(sample / "resources", folder / "resources", fs::copy_options::recursive);
    const fs::path catalogue = folder / "resources/inventory/inventory.xml";
    std::ostringstream text;
    text << std::ifstream(catalogue).rdbuf();
    std::string xml = text.str();
    std::string items;
    // The pictures repeat after four items, so item 5 shows hook_use.png. BareQuads picks its
    // textures with the same remainder.
    for (int i = 0; i < kItems; ++i)
        items += "  <item name=\"" + itemName(i) + "\">\n    <inventory_image src=\"rope.png\"/>\n" +
                 "    <usage_image src=\"" + kPictures[i % kPictures.size()] +
                 "\"/>\n    <usage_pivot x=\"24\" y=\"24\"/>\n    <tooltip_text id=\"items/rope\"/>\n  </item>\n";
    // The new items go in just before the last closing tag. The catalogue must contain that tag,
    // since insert() throws when rfind() finds nothing.
    xml.insert(xml.rfind("</inventory>"), items);
    // Replaces the copy, not the sample itself. The temporary stream closes with this statement,
    // so the file is complete when the program loads it.
    std::ofstream(catalogue) << xml;
    return folder;
}

// The location's and the HUD's regions hold these while the benchmark runs.
class EmptyLocation : public Fini::State<FsmStates::Gameplay, EmptyLocation, FsmStates::Gameplay::LocationRegion>
{
};

// Answers the bar's questions: slot i at slotOf(i); never fully open, so
// the pictures stay once they arrived.
class BarStandIn : public Fini::State<FsmStates::Gameplay, BarStandIn, FsmStates::Gameplay::HudRegion>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<BarStandIn, HudEvents::PreparePosForInventoryItem, HudEvents::IsInventoryFullyOpen>(desc);
    }

    Fini::Result react(const HudEvents::PreparePosForInventoryItem& event)
    {
        const Gamecore::Inventory& inventory =
            Fini::requireAncestor<FsmStates::GameBase>(*this).getModel().getInventory();
        // Looks the item up by name, so the order of the slots does not matter. A name that is in
        // no slot leaves the caller's position untouched.
        for (std::size_t i = 0; i < inventory.getSlotCount(); ++i)
            if (inventory.getActiveItemName(i) == event.itemName)
            {
                const Vector3 at = slotOf(int(i));
                *event.position = std::array<float, 3>{at.x, at.y, at.z};
            }
        return Fini::Result::handled();
    }

    Fini::Result react(const HudEvents::IsInventoryFullyOpen& event)
    {
        *event.answer = false;
        return Fini::Result::handled();
    }
};

// In the topmost bubbles' region for the baseline: 20 quads on a plain spring
// with the detach spring's values, drawn after clearing the depth as the
// pictures are.
class BareQuads : public Fini::State<FsmStates::Gameplay, BareQuads, FsmStates::Gameplay::TopmostBubblesRegion>
{
public:
    // Finds the configuration through the state's ancestors, so the state must be entered inside
    // the running program. The detach spring is copied, and relaunch() gives the quads their start
    // before the first update.
    BareQuads() : scene_("bare quads", 1024, 768)
    {
        const FsmConfigValues::PickedItems& config =
            Fini::requireAncestor<FsmStates::RootBase>(*this).getConfig().locations_.pickedItems;
        spring_ = config.detach;
        for (int i = 0; i < kItems; ++i)
        {
            SceneObject2d* quad = scene_.createObject2d(CrcString("bare"));
            scene_.getWorld().attachChild(*quad);
            quad->setTexture(TextureMan::instance()
                                 ->loadResource(std::string("/inventory/") + kPictures[i % kPictures.size()])
                                 ->createInst()
                                 .get());
            // The same pivot that writeData() gives the items. The target in the update is shifted
            // by it too, so quad 0 heads for (84, 724) rather than (60, 700).
            quad->setPivot(Vector2(24.0f, 24.0f));
            quads_.push_back(quad);
        }
        relaunch();
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<BareQuads, FsmEvents::Update, FsmEvents::Render>(desc);
    }

    Fini::Result react(const FsmEvents::Update& event)
    {
        // The counter is raised before the test, so the quads restart on the 10th, 20th and later
        // updates; the constructor has already launched them once.
        if (++frames_ % kRelaunchFrames == 0)
            relaunch();
        // A long frame is cut to 0.1 s before scaling, so a stall does not throw the quads far
        // ahead.
        float dt = std::min(event.dt, 0.1f) * spring_.timeMul;
        // Splits the time into steps of at most 0.033 s to keep the spring stable: 0.05 is walked
        // as 0.033 and then 0.017. The last step equals what is left, so dt ends at exactly zero.
        while (dt > 0.0f)
        {
            const float step = std::min(dt, 0.033f);
            dt -= step;
            for (int i = 0; i < kItems; ++i)
            {
                const Vector3 target = slotOf(i) + Vector3(24.0f, 24.0f, 0.0f);
                // The velocity changes first and the position then uses the new velocity. The
                // order is part of the integration; swapping the two lines would give another
                // motion.
                velocity_[i] += ((target - position_[i]) * spring_.stiffness - velocity_[i] * spring_.damping) * step /
                                spring_.mass;
                position_[i] += velocity_[i] * step;
            }
        }
        for (int i = 0; i < kItems; ++i)
            quads_[i]->setPosition(position_[i]);
        scene_.update(event.dt);
        return Fini::Result::unhandled();
    }

    Fini::Result react(const FsmEvents::Render&)
    {
        RenderSystem::instance()->clear(2, 0, 1.0f, std::nullopt);
        if (SceneCamera* camera = scene_.getCamera())
            camera->render(1.0f);
        return Fini::Result::unhandled();
    }

private:
    void relaunch()
    {
        for (int i = 0; i < kItems; ++i)
        {
            position_[i] = startOf(i);
            // Without this a quad would begin its next flight with the speed left over from the
            // last one.
            velocity_[i] = Vector3();
        }
    }

    Scene2d scene_;
    FsmConfigValues::Spring spring_;
    std::vector<SceneObject2d*> quads_;
    std::array<Vector3, kItems> position_{};
    std::array<Vector3, kItems> velocity_{};
    int frames_ = 0;
};

// Objects at namespace scope, so the three states are registered before main starts the program
// and Game asks for transitions to them.
const Fini::StateRegistration<EmptyLocation> emptyLocationRegistration;
const Fini::StateRegistration<BarStandIn> barStandInRegistration;
const Fini::StateRegistration<BareQuads> bareQuadsRegistration;

// The program in the yard, then with its location and HUD out of the way.
struct Game
{
    Game() : home("orb_picked_items_home"), data(writeData())
    {
        // A constructor cannot return an error, so the reason is kept in failure. gameplay stays
        // null on this path, which is why runFrames() must test failure before anything else.
        if (const auto refusal = program.startNewGame(data))
        {
            failure = *refusal;
            return;
        }
        Fini::Fsm& fsm = program.root().getFsm();
        // Both states must be active here, as the pointers are followed unchecked; a new game that
        // started without a refusal is relied on for that. The result of the two transitions is
        // tested just below.
        fsm.transit(*program.active<FsmStates::Location>(), &EmptyLocation::getStateDescriptor());
        fsm.transit(*program.active<FsmStates::Hud>(), &BarStandIn::getStateDescriptor());
        gameplay = program.active<FsmStates::Gameplay>();
        if (!gameplay || !program.active<EmptyLocation>() || !program.active<BarStandIn>())
        {
            failure = "the regions did not change";
            return;
        }
        Gamecore::Inventory& inventory =
            Fini::requireAncestor<FsmStates::GameBase>(*gameplay).getModel().getInventory();
        // Empties the inventory first, so that the slots hold the benchmark's items and not those
        // of the new game.
        inventory.removeAllItems();
        for (int i = 0; i < kItems; ++i)
            inventory.addItem(itemName(i));
    }

    // Sends every picture off again from its start.
    void launch()
    {
        FsmStates::PickedInventoryItems& picked = gameplay->getPickedItems();
        // Clears the pictures of the previous flight first, so the number in the air stays at 20
        // instead of growing with every launch.
        picked.dropItems(true);
        for (int i = 0; i < kItems; ++i)
            picked.pickItem(itemName(i), startOf(i), std::nullopt,
                            FsmStates::PickedInventoryItem::PIS_FlyingToInventory,
                            FsmStates::PickedInventoryItem::PIM_Found);
    }

    // Puts the bare quads, or the bubbles' empty state, into region 5.
    bool setBare(bool bare)
    {
        Fini::Fsm& fsm = program.root().getFsm();
        // Transits only when the wanted state is not already there, because the random order can
        // run the same side twice in a row. One of the two states must be active, as the other is
        // then followed without a check.
        if (bare && !program.active<BareQuads>())
            fsm.transit(*program.active<FsmStates::TopmostBubbles>(), &BareQuads::getStateDescriptor());
        else if (!bare && !program.active<FsmStates::TopmostBubbles>())
            fsm.transit(*program.active<BareQuads>(), &FsmStates::TopmostBubbles::getStateDescriptor());
        // Otherwise the game's pictures from an earlier engine repetition would be drawn in the
        // baseline's frames as well.
        gameplay->getPickedItems().dropItems(true);
        return bare ? program.active<BareQuads>() != nullptr : program.active<FsmStates::TopmostBubbles>() != nullptr;
    }

    // Members are built in this order and destroyed in reverse: the user folders and the data
    // exist before the program does, and the program goes while home still stands.
    ScopedUserFolders home;
    fs::path data;
    ProgramRun program;
    FsmStates::Gameplay* gameplay = nullptr;
    std::optional<std::string> failure;
};

// Stopped in main, before the program's services go.
std::unique_ptr<Game> game;

// Shared body of both frame benchmarks. Starting the game is slow, so it happens once, outside the
// timed loop. A failed start is remembered, and later repetitions are skipped with the same
// message.
void runFrames(benchmark::State& state, bool bare)
{
    if (!game)
        game = std::make_unique<Game>();
    if (game->failure)
    {
        state.SkipWithError(game->failure->c_str());
        return;
    }
    if (!game->setBare(bare))
    {
        state.SkipWithError("region 5 did not change");
        return;
    }
    int frames = 0;
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        // Frames 0, 10, 20 and so on launch, so the first timed frame already has pictures in the
        // air. The launch is timed, just as the baseline's relaunch is timed within its update.
        if (!bare && frames++ % kRelaunchFrames == 0)
            game->launch();
        // Both sides pay for the whole program frame, so the ratio compares complete frames and
        // not the pictures alone.
        game->program.frame();
    }
}

void BM_Engine_PickedItemsFrame(benchmark::State& state)
{
    runFrames(state, false);
}

void BM_Bare_PickedItemsFrame(benchmark::State& state)
{
    runFrames(state, true);
}

// The library calls the function repeatedly while it looks for an iteration count, so runFrames()
// has to cope with being entered again with the game already up.
BENCHMARK(BM_Engine_PickedItemsFrame);
BENCHMARK(BM_Bare_PickedItemsFrame);

// ---- springs ----

constexpr int kSpringFrames = 1000;
constexpr float kSpringDt = 1.0f / 60.0f;
// Filled by position, so the values depend on the field order of FsmConfigValues::Spring. Both
// spring loops read this one constant.
const FsmConfigValues::Spring kSpring{80.0f, 12.0f, 1.0f, 0.01f, 1.2f};

void BM_Engine_PickedItemSprings(benchmark::State& state)
{
    std::vector<Gamecore::Damper<Vector3>> springs(
        kItems, Gamecore::Damper<Vector3>(kSpring.stiffness, kSpring.damping, kSpring.mass));
    for (auto _ : state)
    {
        int resting = 0;
        for (int frame = 0; frame < kSpringFrames; ++frame)
            for (int i = 0; i < kItems; ++i)
            {
                Gamecore::Damper<Vector3>& spring = springs[std::size_t(i)];
                // A new flight every 120 frames, two seconds at 1/60 s: nine within the 1,000
                // frames. Frame 0 is one of them, so an iteration does not depend on where the
                // last one ended.
                if (frame % 120 == 0)
                    spring.reset(startOf(i), slotOf(i));
                // Set on every frame although the slot never moves; the plain loop likewise works
                // out its target anew each time.
                spring.setTarget(slotOf(i));
                spring.update(kSpringDt * kSpring.timeMul);
                resting += spring.isResting(kSpring.eps);
            }
        benchmark::DoNotOptimize(resting);
    }
}

void BM_Bare_PickedItemSprings(benchmark::State& state)
{
    // Three floats per item in a row, so item 4 occupies indices 12 to 14.
    std::array<float, std::size_t(kItems) * 3> position{};
    std::array<float, std::size_t(kItems) * 3> velocity{};
    for (auto _ : state)
    {
        int resting = 0;
        for (int frame = 0; frame < kSpringFrames; ++frame)
            for (int i = 0; i < kItems; ++i)
            {
                float* p = &position[std::size_t(i) * 3];
                float* v = &velocity[std::size_t(i) * 3];
                const Vector3 slot = slotOf(i);
                const float target[3] = {slot.x, slot.y, slot.z};
                if (frame % 120 == 0)
                {
                    const Vector3 start = startOf(i);
                    p[0] = start.x, p[1] = start.y, p[2] = start.z;
                    v[0] = v[1] = v[2] = 0.0f;
                }
                float dt = kSpringDt * kSpring.timeMul;
                // Does the stepping that update() does for the engine's springs, with the same
                // 0.033 s limit as BareQuads.
                while (dt > 0.0f)
                {
                    const float step = std::min(dt, 0.033f);
                    dt -= step;
                    for (int c = 0; c < 3; ++c)
                    {
                        v[c] += ((target[c] - p[c]) * kSpring.stiffness - v[c] * kSpring.damping) * step / kSpring.mass;
                        p[c] += v[c] * step;
                    }
                }
                float speed = 0.0f;
                float distance = 0.0f;
                for (int c = 0; c < 3; ++c)
                {
                    speed += v[c] * v[c];
                    distance += (target[c] - p[c]) * (target[c] - p[c]);
                }
                // Both sums are squares and no root is taken, so eps limits the squared speed and
                // distance: a velocity of (0.03, 0.04, 0) counts as 0.0025.
                resting += speed <= kSpring.eps && distance <= kSpring.eps;
            }
        // Uses the count, so the compiler cannot drop the loops as work without a result.
        benchmark::DoNotOptimize(resting);
    }
}

BENCHMARK(BM_Engine_PickedItemSprings);
BENCHMARK(BM_Bare_PickedItemSprings);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("picked_items");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"picked_items_frame", "BM_Engine_PickedItemsFrame", "BM_Bare_PickedItemsFrame"},
         {"picked_item_springs", "BM_Engine_PickedItemSprings", "BM_Bare_PickedItemSprings"}},
        9);
    // The program must end before its data folder is removed and while runtime still exists. If a
    // filter skipped the frame benchmarks, game is null and both this and the removal do nothing.
    game.reset();
    fs::remove_all(dataFolder());
    return status;
}
