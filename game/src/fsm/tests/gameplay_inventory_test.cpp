// The gameplay state's inventory reactions on the sample catalogue, its
// questions answered at once, and the hint refill, in the running game.
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/gameplay_probes.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/tutorial.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"

#include "fini/fsm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using GameplayTest::Recorder;
using Strings = std::vector<std::string>;

// Each test starts inside a running game with an empty inventory and empty recordings. The fixture
// owns only the harness; gameplay_ and model_ point into that running game and are valid only
// while it lives. The recorder's lists are static and outlive every game, so they have to be
// cleared here.
class GameplayState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from that helper alone, so the wrapper is what
        // stops SetUp before the pointers below are fetched. The clearing comes last, so that
        // nothing recorded while entering the game counts towards a test.
        ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game_));
        gameplay_ = Harness::active<FsmStates::Gameplay>(game_);
        ASSERT_NE(gameplay_, nullptr);
        model_ = &Harness::gameState(game_).getModel();
        inventory().removeAllItems();
        Recorder::seen().clear();
        Recorder::refusedQueries().clear();
        game_.log().clear();
    }

    // The set is static, so a refusal left behind by a test that ended early would otherwise still
    // be answered while the next test enters its game.
    void TearDown() override { Recorder::refusedQueries().clear(); }

    Gamecore::Inventory& inventory() const { return model_->getInventory(); }

    // Describes the inventory in slot order as plain text, which lets one comparison check names,
    // positions and counts. A slot with a count gets a suffix, as in "lens_shard x2"; a slot
    // without one is just its name, as in "key".
    Strings slots() const
    {
        Strings names;
        for (std::size_t slot = 0; slot < inventory().getSlotCount(); ++slot)
        {
            const auto& count = inventory().getActiveItemCount(slot);
            names.push_back(inventory().getActiveItemName(slot) + (count ? " x" + std::to_string(*count) : ""));
        }
        return names;
    }

    // Posts the event as a script would and runs the frame that handles it.
    template <class E>
    void post(const E& event)
    {
        Harness::post(game_, event);
        game_.step(Harness::frame);
    }

    // What the recorder saw, hint refills and the item pictures' question of
    // every frame left out; the refreshes the pictures ask for besides the
    // gameplay's own count as one.
    Strings sent() const
    {
        Strings lines;
        // rfind with position 0 is a starts-with test. A refresh is compared with the last line
        // kept, not the last one seen, so "refresh", "asked inventory", "refresh", "picked" comes
        // out as "refresh", "picked". Two refreshes with another kept line between them both stay.
        for (const std::string& line : Recorder::seen())
            if (line.rfind("hint ", 0) != 0 && line != "asked inventory" &&
                !(line == "refresh" && !lines.empty() && lines.back() == line))
                lines.push_back(line);
        return lines;
    }

    GameHarness game_;
    FsmStates::Gameplay* gameplay_ = nullptr;
    Gamecore::Model* model_ = nullptr;
};

TEST_F(GameplayState, KeepsTheLocationEffectTextureAtScreenSizeWhilePlaying)
{
    const TextureCore& core = *gameplay_->getLocationEffectTexture().getCore();
    EXPECT_EQ(core.getName().text, FsmStates::Gameplay::locationEffectTextureName);
    ASSERT_EQ(core.getFrameCount(), 1u);
    // The width and height are read from the plain frame type, so the base pointer has to be cast;
    // a frame of another type gives null and fails the test here.
    const auto* frame = dynamic_cast<const TextureFramePlain*>(core.getFrame(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 1024u);
    EXPECT_EQ(frame->getHeight(), 768u);
}

// The held names are added one by one before the event, so repeating a name builds up a count. An
// empty replacing means a plain addition.
struct AdditionCase
{
    const char* name;
    Strings held;
    std::string added;
    std::optional<std::string> replacing;
    Strings slotsAfter;
    // Whether the addition went through: the found sound, the HUD refresh.
    bool accepted;
    // Combining shows in the log and in slotsAfter only; the recorded announcement is the same as
    // for a plain addition.
    bool combinedInLog;
};

// GoogleTest prints the parameter of a failing case through this operator; without it the report
// would fall back to a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const AdditionCase& addition)
{
    return out << addition.name;
}

class InventoryAddition : public GameplayState, public ::testing::WithParamInterface<AdditionCase>
{
};

TEST_P(InventoryAddition, CombinesReplacesOrRefuses)
{
    const AdditionCase& addition = GetParam();
    // The held items go straight into the inventory, not through the event under test, and each
    // must be accepted or the case would start from the wrong slots.
    for (const std::string& name : addition.held)
        ASSERT_TRUE(inventory().addItem(name)) << name;
    Recorder::seen().clear();
    game_.log().clear();

    post(GameplayEvents::AddInventoryItem(addition.added, addition.replacing));

    EXPECT_EQ(slots(), addition.slotsAfter);
    // The announcement names the item that was added, even when it ends up as something else:
    // adding rope to a held hook leaves grapple in the slot but still sends "added rope". It also
    // has no " combined" suffix. A refused addition must send nothing, not even a refresh.
    const Strings announced = addition.accepted ? Strings{"added " + addition.added, "refresh"} : Strings{};
    EXPECT_EQ(sent(), announced);
    EXPECT_EQ(game_.log().contains("Combining newly found item \"" + addition.added + "\""), addition.combinedInLog);
}

// Several cases differ in one input only. With key and hook held, rope turns the hook's slot into
// grapple, but with hook named as the item to replace, rope itself takes that slot and nothing
// combines. The shard cases bracket the limit: a second one gives x2, while a fourth is refused
// and leaves x3.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, InventoryAddition,
    ::testing::Values(
        AdditionCase{"into_an_empty_inventory", {}, "rope", std::nullopt, {"rope"}, true, false},
        AdditionCase{"combines_in_the_held_items_slot",
                     {"key", "hook", "velto_note"},
                     "rope",
                     std::nullopt,
                     {"key", "grapple", "velto_note"},
                     true,
                     true},
        AdditionCase{"either_component_combines", {"rope"}, "hook", std::nullopt, {"grapple"}, true, true},
        AdditionCase{
            "naming_the_other_component_replaces_it", {"key", "hook"}, "rope", "hook", {"key", "rope"}, true, false},
        AdditionCase{
            "replaces_another_item", {"key", "hook"}, "velto_note", "key", {"velto_note", "hook"}, true, false},
        AdditionCase{"without_its_partner_it_is_added", {"key"}, "rope", std::nullopt, {"key", "rope"}, true, false},
        AdditionCase{"a_held_item_is_refused", {"rope", "key"}, "key", std::nullopt, {"rope", "key"}, false, false},
        AdditionCase{"an_unknown_item_is_refused", {"key"}, "spoon", std::nullopt, {"key"}, false, false},
        AdditionCase{"replacing_what_is_not_held_is_refused", {"key"}, "rope", "velto_note", {"key"}, false, false},
        AdditionCase{
            "a_counted_item_gains_one", {"lens_shard"}, "lens_shard", std::nullopt, {"lens_shard x2"}, true, false},
        AdditionCase{"a_counted_item_at_its_maximum_is_refused",
                     {"lens_shard", "lens_shard", "lens_shard"},
                     "lens_shard",
                     std::nullopt,
                     {"lens_shard x3"},
                     false,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayState, RemovalTakesTheWholeSlotAndTheHeldItem)
{
    // Both shards share one slot, so the inventory reads "lens_shard x2", "key". A removal that
    // took a single unit would leave a shard behind and fail the slot check below.
    ASSERT_TRUE(inventory().addItem("lens_shard"));
    ASSERT_TRUE(inventory().addItem("lens_shard"));
    ASSERT_TRUE(inventory().addItem("key"));
    post(GameplayEvents::PickInventoryItem("lens_shard"));
    ASSERT_EQ(gameplay_->getPickedItems().getActiveItemName(), "lens_shard");
    EXPECT_EQ(sent(), (Strings{"refresh", "picked"}));
    // Cleared so that the removal's own single refresh is not mixed up with the lines from
    // picking.
    Recorder::seen().clear();

    post(GameplayEvents::RemoveInventoryItem("lens_shard"));

    EXPECT_EQ(slots(), Strings{"key"});
    EXPECT_EQ(sent(), Strings{"refresh"});
    EXPECT_FALSE(gameplay_->getPickedItems().hasHeldItem());
}

TEST_F(GameplayState, DroppingEmptiesTheHandEitherWay)
{
    ASSERT_TRUE(inventory().addItem("key"));
    // The second pass picks the same key again, so it also depends on the first drop having left
    // it in the inventory.
    for (const bool immediate : {false, true})
    {
        post(GameplayEvents::PickInventoryItem("key"));
        ASSERT_TRUE(gameplay_->getPickedItems().hasHeldItem());
        post(GameplayEvents::DropInventoryItem(immediate));
        EXPECT_FALSE(gameplay_->getPickedItems().hasHeldItem()) << "immediate " << immediate;
        EXPECT_EQ(slots(), Strings{"key"}) << "a dropped item stays in the inventory";
    }
}

TEST_F(GameplayState, QueriesAnswerWhetherAStateRefused)
{
    struct Query
    {
        const char* name;
        bool (FsmStates::Gameplay::*ask)();
    };
    // Each name must match the string the recorder uses for that query: it is both the key looked
    // up in refusedQueries() and the end of the "asked " line.
    const Query queries[] = {{"exit", &FsmStates::Gameplay::queryExitCurrentSection},
                             {"inventory", &FsmStates::Gameplay::queryOpenInventory},
                             {"skip progress", &FsmStates::Gameplay::queryIncrementSkipPuzzleProgress},
                             {"skip or hint", &FsmStates::Gameplay::queryPuzzleSkipOrHint}};
    for (const Query& query : queries)
        for (const bool refuse : {false, true, false})
        {
            Recorder::refusedQueries().clear();
            if (refuse)
                Recorder::refusedQueries().insert(query.name);
            Recorder::seen().clear();
            EXPECT_EQ((gameplay_->*query.ask)(), !refuse) << query.name << ", refused " << refuse;
            // No frame is stepped between the call and this check, so the line can only come from
            // the call itself. The raw list is compared because sent() drops "asked inventory".
            EXPECT_EQ(Recorder::seen(), Strings{std::string("asked ") + query.name}) << "answered at once";
        }
    EXPECT_EQ(Harness::errors(game_), "");
}

TEST_F(GameplayState, ATutorialStepKeepsThePlayerInTheSectionWithoutAsking)
{
    model_->getTutorial().activate(10, 20, CrcString("tutorial/step"), std::nullopt, std::nullopt, false);
    EXPECT_FALSE(gameplay_->queryExitCurrentSection());
    EXPECT_TRUE(gameplay_->queryOpenInventory()) << "only leaving the section is held back";
    // Two queries were made but only one reached the recorder, so the exit query was turned down
    // before its question went out.
    EXPECT_EQ(Recorder::seen(), Strings{"asked inventory"});

    model_->getTutorial().resetActive();
    EXPECT_TRUE(gameplay_->queryExitCurrentSection());
}

enum class Refill
{
    None,
    Automatic,
    Forced,
};

// One combination of the two refill switches, the bottle's progress and a script pause, with the
// rate that should result.
struct RefillCase
{
    const char* name;
    bool autoRefill;
    bool forced;
    float progress;
    bool pausedByScript;
    // The speed the bottle fills at.
    Refill speed;
};

std::ostream& operator<<(std::ostream& out, const RefillCase& refill)
{
    return out << refill.name;
}

class HintRefill : public GameplayState, public ::testing::WithParamInterface<RefillCase>
{
};

TEST_P(HintRefill, PostsTheFramesShare)
{
    const RefillCase& refill = GetParam();
    model_->setHintAutoRefill(refill.autoRefill);
    model_->setForcedHintRefill(refill.forced);
    model_->setHintProgress(refill.progress);
    if (refill.pausedByScript)
        model_->raisePauseCount();
    Recorder::seen().clear();

    // The updates go straight to the state machine instead of through a harness step, so their
    // lengths are exactly known. Two different lengths show that the amount follows the time: the
    // first must be twice the second.
    game_.root().getFsm().processEvent(FsmEvents::Update(0.5f));
    game_.root().getFsm().processEvent(FsmEvents::Update(0.25f));

    const FsmConfig& config = game_.root().getConfig();
    const float rate = refill.speed == Refill::Automatic ? config.hintsRefillRate_ : config.hintsForceRefillRate_;
    Strings expected;
    // The amounts are compared as std::to_string text, the same formatting the recorder applies.
    // With no refill the expected list stays empty, so even a line for a zero amount would fail.
    if (refill.speed != Refill::None)
        expected = {"hint " + std::to_string(0.5f * rate), "hint " + std::to_string(0.25f * rate)};
    Strings hints;
    // Read from the raw list, since sent() leaves the hint lines out.
    for (const std::string& line : Recorder::seen())
        if (line.rfind("hint ", 0) == 0)
            hints.push_back(line);
    EXPECT_EQ(hints, expected);
}

// Forced refill decides the rate whether or not the automatic one is on. A progress of 1.0 stops
// both, even with both switches set, and a script pause stops the automatic refill.
INSTANTIATE_TEST_SUITE_P(Gameplay, HintRefill,
                         ::testing::Values(RefillCase{"automatic", true, false, 0.2f, false, Refill::Automatic},
                                           RefillCase{"forced_wins", true, true, 0.2f, false, Refill::Forced},
                                           RefillCase{"forced_alone", false, true, 0.2f, false, Refill::Forced},
                                           RefillCase{"neither", false, false, 0.2f, false, Refill::None},
                                           RefillCase{"full_bottle", true, true, 1.0f, false, Refill::None},
                                           RefillCase{"script_pause", true, false, 0.2f, true, Refill::None}),
                         [](const auto& info) { return std::string(info.param.name); });
}
