// The spare-parts box played by clicks in a fixture section over the sample
// box's configuration and scene, and skipped through the HUD in the sample
// workshop.
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/snd/sound_player.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/minigames/01_spare_parts_box/fsm/fsm_pz01.h"
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using Strings = std::vector<std::string>;
namespace Box = FsmStates::LocationStates::Puzzles::SparePartsBox;

const std::string firstClick = "ShowReactiveTooltip game/minigames/spare_parts_box/reactives/first_right_click";
const std::string busyPart = "ShowReactiveTooltip game/minigames/spare_parts_box/reactives/busy_part";
const std::string soundFolder = "/sound/sfx/minigames/pz01_spare_parts_box/";

// A point on each part where nothing lies over it, and on the box's floor.
const std::map<std::string, std::pair<int, int>> points{
    {"gear_a", {330, 380}}, {"gear_b", {640, 400}}, {"spring_a", {360, 440}}, {"spring_b", {700, 320}},
    {"bolt_a", {620, 470}}, {"bolt_b", {470, 465}}, {"floor", {180, 160}},
};
const Strings partNames{"gear_a", "gear_b", "spring_a", "spring_b", "bolt_a", "bolt_b"};

std::string sampleFile(const std::string& name)
{
    std::ifstream file(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources/minigames/pz01_spare_parts_box" / name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The sample box with a pause long enough that the fixture never leaves for
// the inset, which only the workshop has.
const MinigameTest::FixtureMinigameData& fixtureData()
{
    static const MinigameTest::FixtureMinigameData data({"spare_parts_box",
                                                         [] {
                                                             std::string text = sampleFile("config.xml");
                                                             const std::string pause = "value=\"1.5\"";
                                                             return text.replace(text.find(pause), pause.size(),
                                                                                 "value=\"30\"");
                                                         }(),
                                                         sampleFile("box.scn"),
                                                         {}});
    return data;
}

Gamecore::Puzzles::SparePartsBox::Model& box(GameHarness& game)
{
    return static_cast<Gamecore::Puzzles::SparePartsBox::Model&>(MinigameTest::fixtureModel(game));
}

Gamecore::Section& section(GameHarness& game, const char* name)
{
    return *LocationPlay::location(game).getLocation()->getSection(name);
}

SceneObject2d& object(Gamecore::Section& shown, const std::string& name)
{
    return *shown.getScene()->getWorld().findNode(CrcString(name))->asObject2d();
}

// The parts and chosen looks shown, in scene order.
Strings shownObjects(Gamecore::Section& shown)
{
    const std::lock_guard lock(shown.getViewLock());
    Strings names;
    for (const std::string& part : partNames)
        for (const std::string& name : {part, part + "_chosen"})
            if (object(shown, name).isVisible())
                names.push_back(name);
    return names;
}

Strings without(const Strings& names, const Strings& gone)
{
    Strings left;
    std::copy_if(names.begin(), names.end(), std::back_inserter(left),
                 [&](const std::string& name) { return std::find(gone.begin(), gone.end(), name) == gone.end(); });
    return left;
}

class SparePartsBoxTest : public ::testing::Test
{
protected:
    void enter(const std::function<void(Gamecore::PuzzleModel&)>& setUp = {})
    {
        // One game at a time: the previous case's ends first.
        game_.reset();
        game_ = std::make_unique<GameHarness>(fixtureData().options());
        MinigameTest::enterFixtureMinigame(*game_, setUp);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Box::Active>(game()) != nullptr; }));
        HudProbe::seen().clear();
        heardIds_.clear();
        heard_.clear();
        for (const int id : game().root().getSfxIds())
            heardIds_.insert(id);
    }

    // Steps frames, noting the box's sounds as they start.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            game().step(frame);
            const SoundPlayer& player = game().root();
            for (const int id : player.getSfxIds())
                if (heardIds_.insert(id).second)
                    if (const std::optional<std::string> name = player.getSfxName(id);
                        name && name->rfind(soundFolder, 0) == 0)
                        heard_.push_back(name->substr(soundFolder.size()));
        }
    }

    // The model reset: the puzzle starts again from its first state.
    void reinit()
    {
        Harness::post(game(), GameEvents::ReinitMinigame());
        step();
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return active<Box::Active>(game()) != nullptr; }));
    }

    void click(const std::string& name)
    {
        const auto [x, y] = points.at(name);
        game().pushButton(true, SDL_BUTTON_LEFT, x, y);
        step();
        game().pushButton(false, SDL_BUTTON_LEFT, x, y);
        step(2);
    }

    std::string cursorOver(const std::string& name)
    {
        const auto [x, y] = points.at(name);
        return MinigameTest::cursorShownAt(game(), x, y);
    }

    // The box's sounds started since entry, in order.
    const Strings& newSounds() const { return heard_; }

    // What the HUD was asked for a hint.
    static Strings hintRequests()
    {
        Strings seen;
        for (const std::string& line : HudProbe::seen())
            if (line.rfind("PlayHintVfx", 0) == 0 || line.rfind("NotifyHint", 0) == 0)
                seen.push_back(line);
        return seen;
    }

    Strings reactives() const
    {
        Strings seen;
        for (const std::string& line : HudProbe::seen())
            if (line.rfind("ShowReactiveTooltip", 0) == 0)
                seen.push_back(line);
        return seen;
    }

    Gamecore::Section& fixture() { return section(game(), "fixture"); }
    GameHarness& game() const { return *game_; }

    std::unique_ptr<GameHarness> game_;
    std::set<int> heardIds_;
    Strings heard_;
};

// Clicks from a fresh box of three pairs (gears under the springs, springs
// under the bolts): what is shown, heard and said, and how far the box is.
TEST_F(SparePartsBoxTest, TheClickRule)
{
    const struct
    {
        const char* name;
        Strings clicks;
        Strings chosen;    // chosen looks shown once shakes are over: a blocked pair is let go
        Strings completed; // parts of completed pairs, hidden
        Strings sounds;
        Strings said;
        std::int32_t lastOpenPair;
    } cases[] = {
        {"a free part", {"bolt_a"}, {"bolt_a"}, {}, {"sfx_item_highlight"}, {firstClick}, 2},
        {"both parts of the top pair",
         {"bolt_a", "bolt_b"},
         {},
         {"bolt_a", "bolt_b"},
         {"sfx_item_highlight", "sfx_item_correct"},
         {firstClick},
         1},
        {"a part of another pair takes the choice",
         {"bolt_a", "spring_b"},
         {"spring_b"},
         {},
         {"sfx_item_highlight", "sfx_item_highlight"},
         {firstClick},
         2},
        {"the chosen part again", {"bolt_a", "bolt_a"}, {}, {}, {"sfx_item_highlight"}, {firstClick}, 2},
        {"a part under an open pair", {"spring_a"}, {}, {}, {"sfx_item_highlight", "sfx_item_fail"}, {busyPart}, 2},
        {"a covered part beside its chosen other part",
         {"spring_b", "spring_a"},
         {},
         {},
         {"sfx_item_highlight", "sfx_item_fail"},
         {firstClick, busyPart},
         2},
        {"the box's floor", {"floor"}, {}, {}, {}, {firstClick}, 2},
        {"two pairs in their order",
         {"bolt_b", "bolt_a", "spring_a", "spring_b"},
         {},
         {"spring_a", "spring_b", "bolt_a", "bolt_b"},
         {"sfx_item_highlight", "sfx_item_correct", "sfx_item_highlight", "sfx_item_correct"},
         {firstClick},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        enter();
        ASSERT_FALSE(HasFatalFailure());
        for (const std::string& name : c.clicks)
            click(name);
        // Past every fade and shake.
        step(12);
        Strings expected = without(partNames, c.completed);
        expected = without(expected, c.chosen);
        for (const std::string& name : c.chosen)
            expected.push_back(name + "_chosen");
        Strings shown = shownObjects(fixture());
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(newSounds(), c.sounds);
        EXPECT_EQ(reactives(), c.said);
        EXPECT_EQ(box(game()).getLastOpenPair(), c.lastOpenPair);
        EXPECT_EQ(Harness::errors(game()), "");
    }
}

// Only a part nothing lies on takes a click; a covered part shows none.
TEST_F(SparePartsBoxTest, TheCursorShowsThePartsThatCanBeTaken)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::string, std::string> cursors{
        {"bolt_a", "interact"}, {"bolt_b", "interact"}, {"spring_b", "interact"},
        {"spring_a", "idle"},   {"floor", "idle"},
    };
    for (const auto& [part, cursor] : cursors)
        EXPECT_EQ(cursorOver(part), cursor) << part;
    // What the rules keep a part under is drawn over it: the spring under the
    // bolts shows the free bolt's cursor at its middle, not its own.
    EXPECT_EQ(MinigameTest::cursorShownAt(game(), 420, 440), "interact") << "the middle of the covered spring";
    click("bolt_a");
    click("bolt_b");
    step(12);
    EXPECT_EQ(cursorOver("spring_a"), "interact") << "the bolts taken off it";
    EXPECT_EQ(cursorOver("bolt_a"), "idle") << "a completed pair is gone";
}

// A blocked part shakes with its look shown and takes no click meanwhile.
TEST_F(SparePartsBoxTest, ABlockedPartIgnoresClicksWhileItShakes)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    click("spring_a");
    const Strings chosen = shownObjects(fixture());
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "spring_a_chosen"), 1);
    click("spring_b");
    const Strings shaking = shownObjects(fixture());
    EXPECT_EQ(std::count(shaking.begin(), shaking.end(), "spring_b_chosen"), 0) << "the pair ignores the click";
    step(6);
    EXPECT_EQ(shownObjects(fixture()), partNames);
}

TEST_F(SparePartsBoxTest, ACompletedPairFadesOutOverOneSecond)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    click("bolt_a");
    click("bolt_b");
    const auto opacity = [&](const char* name) {
        const std::lock_guard lock(fixture().getViewLock());
        return object(fixture(), name).getAlphaBase();
    };
    const float start = opacity("bolt_a_chosen");
    step(3);
    const float later = opacity("bolt_a_chosen");
    EXPECT_NEAR(start - later, 3 * frame, 0.001f) << "one second from opaque to gone";
    EXPECT_EQ(opacity("bolt_b_chosen"), later);
    Strings shown = shownObjects(fixture());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "bolt_a_chosen"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "bolt_a"), 0);
    step(10);
    EXPECT_EQ(shownObjects(fixture()), without(partNames, {"bolt_a", "bolt_b"}));
}

// The hint points at both parts of the last open pair, by its configuration index.
TEST_F(SparePartsBoxTest, TheHintShowsBothPartsOfTheLastOpenPair)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game(), HudEvents::HintRequested());
    step();
    EXPECT_EQ(hintRequests(), (Strings{"PlayHintVfx 0 at 620,470", "PlayHintVfx 0 at 470,458", "NotifyHintUsed"}));
    click("bolt_a");
    click("bolt_b");
    HudProbe::seen().clear();
    Harness::post(game(), HudEvents::HintRequested());
    step();
    EXPECT_EQ(hintRequests(), (Strings{"PlayHintVfx 0 at 420,440", "PlayHintVfx 0 at 700,320", "NotifyHintUsed"}));
}

TEST_F(SparePartsBoxTest, ASkipFadesEveryOpenPairAtOnceAndGoesOnToThePause)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    click("spring_b");
    // The other spring lies under a bolt: it shakes and raises dust.
    click("spring_a");
    const auto dusty = [&] {
        const std::lock_guard lock(fixture().getViewLock());
        std::vector<SceneNode*> nodes;
        fixture().getScene()->getWorld().findAllNodes(CrcString("wrong_particles_node1"), nodes);
        fixture().getScene()->getWorld().findAllNodes(CrcString("wrong_particles_node2"), nodes);
        return std::count_if(nodes.begin(), nodes.end(), [](const SceneNode* node) {
            return !node->isMarkedForDestruction() && ParticleMesh::isEmittingRecursive(*node);
        });
    };
    ASSERT_EQ(dusty(), 1);
    Harness::post(game(), GameEvents::SkipMinigame());
    step(2);
    EXPECT_EQ(box(game()).getLastOpenPair(), -1);
    EXPECT_NE(active<Box::SolvedIdle>(game()), nullptr);
    EXPECT_EQ(shownObjects(fixture()), (Strings{"gear_a_chosen", "gear_b_chosen", "spring_a_chosen", "spring_b_chosen",
                                                "bolt_a_chosen", "bolt_b_chosen"}));
    EXPECT_EQ(newSounds().back(), "sfx_reward_appears");
    EXPECT_EQ(dusty(), 0) << "no dust at a vanished part";
    step(10);
    EXPECT_EQ(shownObjects(fixture()), Strings{});
    EXPECT_EQ(Harness::errors(game()), "");
}

// The first-click reactive is said once per game: not again after the
// section's record was saved and loaded, again after a reset.
TEST_F(SparePartsBoxTest, TheFirstClickReactiveIsSaidOnceAcrossASave)
{
    enter();
    ASSERT_FALSE(HasFatalFailure());
    click("floor");
    click("floor");
    EXPECT_EQ(reactives(), Strings{firstClick});

    SerializeTest::StoredArchive saved(SerializeTest::ArchiveForm::Binary);
    saved.save(fixture());
    reinit();
    EXPECT_FALSE(box(game()).isFirstClickShown());
    saved.load(fixture());
    EXPECT_TRUE(box(game()).isFirstClickShown());
    HudProbe::seen().clear();
    click("floor");
    EXPECT_EQ(reactives(), Strings{});

    reinit();
    click("floor");
    EXPECT_EQ(reactives(), Strings{firstClick});
}

// Entering a box saved with its top pair completed shows that pair gone at once.
TEST_F(SparePartsBoxTest, ReenteringHidesTheCompletedPairsAtOnce)
{
    enter([](Gamecore::PuzzleModel& model) {
        static_cast<Gamecore::Puzzles::SparePartsBox::Model&>(model).completeLastOpenPair();
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shownObjects(fixture()), without(partNames, {"bolt_a", "bolt_b"}));
    click("spring_a");
    EXPECT_EQ(newSounds(), Strings{"sfx_item_highlight"}) << "the springs are no longer covered";
}

// The sample workshop: the box is skipped through the HUD's panel, pauses
// and moves on to its inset.
TEST(SparePartsBoxInTheWorkshop, SkippedThroughThePanelItEndsInTheInset)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << Harness::errors(game);
    LocationPlay::goToLocation(game, "workshop");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Harness::post(game, LocationEvents::GotoSection("pz01_spare_parts_box", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return active<Box::Active>(game) != nullptr; }));
    // The first opening shows the box's rules; they are put away.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) != nullptr; }));
    Harness::post(game, FsmStates::IngameDialogOpen::EventClose());
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) == nullptr; }));
    // The panel slides in first.
    game.step(frame, 10);
    const FsmStates::HudStates::Puzzle& panel = *active<FsmStates::HudStates::Puzzle>(game);
    Harness::post(game, GameEvents::FillSkipProgress());
    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return panel.getSkipButton()->isEnabled(); }, 30));
    Harness::click(game, *panel.getSkipButton());
    const FsmStates::IngameDialogOpen* dialog = active<FsmStates::IngameDialogOpen>(game);
    ASSERT_NE(dialog, nullptr) << "the skip asks first";
    DialogSteps::clickButton(game, dialog->getDialog(), "button_yes");
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        const Gamecore::Section* current = LocationPlay::location(game).getCurrentSection();
        return current && current->getName() == "pz01_spare_parts_box_inset";
    })) << Harness::errors(game);
    const auto& model = static_cast<const Gamecore::Puzzles::SparePartsBox::Model&>(
        section(game, "pz01_spare_parts_box").getMinigame()->getModel());
    EXPECT_TRUE(model.isSolved());
    EXPECT_TRUE(model.isFinished());
    EXPECT_EQ(Harness::errors(game), "");

    // The player can look at the emptied box and leave it.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return LocationPlay::settled(game); })) << "the inset takes input";
    EXPECT_TRUE(section(game, "pz01_spare_parts_box_inset").isViewInited());
    EXPECT_NE(active<FsmStates::LocationStates::InsetFrame>(game), nullptr)
        << "the inset's frame with its close button";
    Harness::post(game, LocationEvents::ExitCurrentSection());
    EXPECT_TRUE(LocationPlay::stepUntil(game, [&] {
        const Gamecore::Section* current = LocationPlay::location(game).getCurrentSection();
        return current && current->getName() == "workshop" && LocationPlay::settled(game);
    })) << "back in the workshop";
}
}
