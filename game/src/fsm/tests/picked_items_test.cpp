// The item pictures outside the inventory bar in the running game: picking,
// dropping, adding and removing, the flights and their springs, the
// combination's choreography, cursor effects, fly reactions and the scene's
// fading. A stand-in holds the HUD's region and answers the bar's questions
// as each test sets them.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_state_test_support.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_description.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/spec/hud/hud.h"

#include "engine/internals/animation/animation_controller.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/fsm.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PickedItemsTesting
{
using Item = FsmStates::PickedInventoryItem;
using Strings = std::vector<std::string>;

// What the stand-in bar answers.
struct BarAnswers
{
    // While this is false, a picture that has reached its slot waits there instead of landing,
    // which gives a test time to inspect it.
    bool fullyOpen = true;
    // Passed on with each slot position asked for, as the sign that the bar has begun to scroll
    // for that item.
    bool scrolls = false;
    // Stands for an open message box; a combination's result can be configured to wait until it
    // closes.
    bool dialogOpen = false;
    // True makes the bar refuse to open, which fades the scene of pictures out.
    bool refuseOpen = false;
};

// Holds the HUD's region: slot i of the inventory lies at (100 + 70 i, 700).
class BarStandIn : public Fini::State<FsmStates::Gameplay, BarStandIn, FsmStates::Gameplay::HudRegion>
{
public:
    // Static because the state machine creates the state itself and a test has no object to set.
    // The values outlive a game, so start() and TearDown() both reset them.
    static BarAnswers& answers()
    {
        static BarAnswers values;
        return values;
    }
    // The events noted so far, in order of arrival. Tests clear it just before the step they care
    // about, then compare the whole list.
    static Strings& seen()
    {
        static Strings lines;
        return lines;
    }
    // Slot 2, for example, lies at (240, 700). Tests use the same formula to work out where a
    // picture should land.
    static Vector3 slot(std::size_t index) { return Vector3(100.0f + 70.0f * float(index), 700.0f, 0.0f); }

    // Each event with a react overload below is named in this list, so the two must be kept in
    // step when a reaction is added.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<BarStandIn, HudEvents::PreparePosForInventoryItem, HudEvents::IsInventoryFullyOpen,
                           HudEvents::ShowInventoryIfAutoHidden, HudEvents::RefreshInventory,
                           GameEvents::IsIngameDialogOpen, GameplayEvents::QueryOpenInventory,
                           FsmEvents::Callbacks::InventoryItemAdded>(desc);
    }

    // Looks the item up in the real inventory, so the slot follows from what the model holds at
    // that moment. An item in no slot leaves the caller's position and scrolling flag untouched,
    // yet the event still counts as handled.
    Fini::Result react(const HudEvents::PreparePosForInventoryItem& event)
    {
        const Gamecore::Inventory& inventory =
            Fini::requireAncestor<FsmStates::GameBase>(*this).getModel().getInventory();
        for (std::size_t i = 0; i < inventory.getSlotCount(); ++i)
            if (inventory.getActiveItemName(i) == event.itemName)
            {
                const Vector3 at = slot(i);
                *event.position = std::array<float, 3>{at.x, at.y, at.z};
                // The caller may pass null here when it does not care about scrolling; the
                // position has no such check and must point somewhere whenever the item is held.
                if (event.startsScrolling)
                    *event.startsScrolling = answers().scrolls;
            }
        return Fini::Result::handled();
    }
    Fini::Result react(const HudEvents::IsInventoryFullyOpen& event)
    {
        *event.answer = answers().fullyOpen;
        return Fini::Result::handled();
    }
    // Noted and left unhandled, so that recording the request does not claim it.
    Fini::Result react(const HudEvents::ShowInventoryIfAutoHidden&) { return note("show"); }
    Fini::Result react(const HudEvents::RefreshInventory&) { return note("refresh"); }
    Fini::Result react(const GameEvents::IsIngameDialogOpen& event)
    {
        *event.answer = answers().dialogOpen;
        return Fini::Result::handled();
    }
    // The result itself is the answer: handled means the bar refuses to open, unhandled means
    // nobody objects.
    Fini::Result react(const GameplayEvents::QueryOpenInventory&)
    {
        return answers().refuseOpen ? Fini::Result::handled() : Fini::Result::unhandled();
    }
    // For a combined grapple this writes "added grapple combined"; without the flag the line ends
    // after the name.
    Fini::Result react(const FsmEvents::Callbacks::InventoryItemAdded& event)
    {
        return note("added " + event.itemName + (event.combined ? " combined" : ""));
    }

private:
    static Fini::Result note(std::string line)
    {
        seen().push_back(std::move(line));
        return Fini::Result::unhandled();
    }
};

// Constructed during static initialization, ahead of any start(), which moves the machine to this
// state by its descriptor.
const Fini::StateRegistration<BarStandIn> barStandInRegistration;

// A state outside the named range, such as PIS_None, becomes "None". Tests rely on that to show a
// picture whose flight has not begun.
const char* stateName(Item::State state)
{
    // Indexed by the enum's value, so the names must keep the order of Item::State. A state added
    // after PIS_WaitingForMessageBox prints "None" until the bound below is moved.
    static const char* const names[] = {
        "Attaching",           "Held", "FlyingToInventory", "Arrived", "FlyingToCombine", "WaitingForCombine",
        "WaitingForMessageBox"};
    return state >= 0 && state <= Item::PIS_WaitingForMessageBox ? names[state] : "None";
}

// Has no range check, unlike stateName(): the mode must be one of the five named here, in the
// enum's order.
const char* modeName(Item::Mode mode)
{
    static const char* const names[] = {"Picked", "Found", "CombineComponent", "Replacement", "Unknown"};
    return names[mode];
}

class PickedItems : public ::testing::Test
{
protected:
    void TearDown() override { BarStandIn::answers() = {}; }

    // Starts the game, on a changed copy of the sample data when prepare is given.
    void start(const std::function<void(const LocationTesting::DataCopy&)>& prepare = {})
    {
        // One game at a time: the one before goes first.
        game_.reset();
        // Goes after the game, which may have been started on this folder.
        data_.reset();
        LocationTesting::LocationGame::Options options;
        if (prepare)
        {
            // Kept in a member because the copied folder has to outlast this function and serve
            // the running game.
            data_ = std::make_unique<LocationTesting::DataCopy>();
            prepare(*data_);
            options.dataFolder = data_->folder();
        }
        game_ = std::make_unique<LocationTesting::LocationGame>(options);
        GameHarness& harness = game_->harness();
        auto* hud = Harness::active<FsmStates::Hud>(harness);
        // A failed assertion leaves only this function, so callers wrap start() in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(harness.root().getFsm().transit(*hud, &BarStandIn::getStateDescriptor()), nullptr);
        // With the inventory empty, the first item a test adds is expected in slot 0.
        inventory().removeAllItems();
        BarStandIn::answers() = {};
        // Startup and the change of state may have left lines here and in the log. Both are
        // emptied so that later checks see only what the test caused.
        BarStandIn::seen().clear();
        harness.log().clear();
    }

    Gamecore::Inventory& inventory() const { return game_->model().getInventory(); }
    // Valid only after start(), while the Gameplay state is active.
    FsmStates::PickedInventoryItems& picked() const
    {
        return Harness::active<FsmStates::Gameplay>(game_->harness())->getPickedItems();
    }
    // Returns null once the picture is gone. The scene owns the picture, so a kept pointer is good
    // only as long as the picture exists; code that waits for a removal must look the name up
    // again each frame.
    const Item* item(const std::string& name) const
    {
        for (const auto& each : picked().getItems())
            if (each->getItemName() == name)
                return each.get();
        return nullptr;
    }

    // Where the item's picture lands over slot i: its pivot, less its offset from the slot.
    Vector3 landingOf(const std::string& name, std::size_t slot) const
    {
        const Gamecore::InventoryItemDescription& description = inventory().getItemDescriptionOrDefault(name);
        // A pivot of (30, 40) with an offset of (10, 5) puts the picture 20 right and 35 below the
        // slot: over slot 0 it lands at (120, 735).
        const Vector2 pivot = description.getUsagePivot() - description.getUsageInventoryOffset();
        return BarStandIn::slot(slot) + Vector3(pivot.x, pivot.y, 0.0f);
    }

    // One line per picture, as "key Held Picked", in the order the scene keeps them. Expected
    // lists are compared whole, so that order matters.
    Strings describe() const
    {
        Strings lines;
        for (const auto& each : picked().getItems())
            lines.push_back(each->getItemName() + " " + stateName(each->getState()) + " " + modeName(each->getMode()));
        return lines;
    }

    // Posts the event as a script would and runs the frames after it.
    template <class E>
    void post(const E& event, int frames = 2)
    {
        // Tests that measure a flight from its beginning ask for a single frame, because each
        // further frame already moves the picture.
        game_->post(event);
        game_->step(frames);
    }

    // The extra frame lets the game take in the new position before an event that starts a flight
    // at the mouse.
    void moveMouse(int x, int y)
    {
        game_->harness().pushMouseMove(x, y);
        game_->step();
    }

    // Adds straight to the model without posting an event, so the items are held but have no
    // pictures yet.
    void hold(const Strings& names)
    {
        for (const std::string& name : names)
            ASSERT_TRUE(inventory().addItem(name)) << name;
    }

    // Declared before the game so that it is destroyed after it: members go in reverse order, the
    // same order start() keeps by hand.
    std::unique_ptr<LocationTesting::DataCopy> data_;
    std::unique_ptr<LocationTesting::LocationGame> game_;
};

// One action of a sequence, turned into its event by the parameterized test below.
struct Step
{
    enum Kind
    {
        Pick,
        // Sends the carried item flying home, whereas DropAtOnce clears every picture, flying ones
        // included. Neither reads the item's name.
        Drop,
        DropAtOnce,
        Add,
        Remove,
        // Taken from the inventory behind the pictures' back.
        Forget,
    };
    Kind kind;
    std::string item;
    // Read by Add alone. The default lets the other steps be written with two values.
    std::optional<std::string> replacing{};
};

struct SequenceCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Strings held;
    std::vector<Step> steps;
    // The expected result of describe(), in the scene's order. An empty list means no picture is
    // left.
    Strings pictures;
    // No value means that nothing is carried at the end.
    std::optional<std::string> atCursor;
    // The error the inventory logs, if any.
    std::string logged = "";
};

// Lets GoogleTest print the case by name in its messages instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const SequenceCase& sequence)
{
    return out << sequence.name;
}

class PickedItemSequence : public PickedItems, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(PickedItemSequence, LeavesThePicturesInTheirStatesAndModes)
{
    const SequenceCase& sequence = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    // Items flying home wait at their slots.
    BarStandIn::answers().fullyOpen = false;
    ASSERT_NO_FATAL_FAILURE(hold(sequence.held));
    // Each posted step also runs two frames, so a step meets the pictures as the one before has
    // left them.
    for (const Step& step : sequence.steps)
        switch (step.kind)
        {
        case Step::Pick:
            post(GameplayEvents::PickInventoryItem(step.item));
            break;
        case Step::Drop:
            post(GameplayEvents::DropInventoryItem(false));
            break;
        case Step::DropAtOnce:
            post(GameplayEvents::DropInventoryItem(true));
            break;
        case Step::Add:
            post(GameplayEvents::AddInventoryItem(step.item, step.replacing));
            break;
        case Step::Remove:
            post(GameplayEvents::RemoveInventoryItem(step.item));
            break;
        case Step::Forget:
            // No event is posted and no frame runs, so the pictures learn of the loss only during
            // the next step. That is how a second pick finds the first item no longer held and
            // drops its picture.
            inventory().removeItem(step.item, true);
            break;
        }
    EXPECT_EQ(describe(), sequence.pictures);
    EXPECT_EQ(picked().getActiveItemName(), sequence.atCursor);
    // Checked besides the name because the two queries must agree: an item is held exactly when
    // there is a name at the cursor.
    EXPECT_EQ(picked().hasHeldItem(), sequence.atCursor.has_value());
    EXPECT_EQ(game_->errors(), sequence.logged);
}

// The cases lean on the sample data: hook and rope combine into grapple. With the hook held,
// adding the rope yields three pictures, the two parts flying and the result waiting. If the hook
// was being carried, its picture already exists, so it comes first in the list and keeps the mode
// Picked.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PickedItemSequence,
    ::testing::Values(
        SequenceCase{"picking_puts_the_item_at_the_cursor", {"key"}, {{Step::Pick, "key"}}, {"key Held Picked"}, "key"},
        SequenceCase{"a_second_pick_sends_the_first_home",
                     {"key", "rope"},
                     {{Step::Pick, "key"}, {Step::Pick, "rope"}},
                     {"key FlyingToInventory Picked", "rope Held Picked"},
                     "rope"},
        SequenceCase{"a_first_item_no_longer_held_vanishes",
                     {"key", "rope"},
                     {{Step::Pick, "key"}, {Step::Forget, "key"}, {Step::Pick, "rope"}},
                     {"rope Held Picked"},
                     "rope"},
        SequenceCase{"picking_again_reuses_the_picture",
                     {"key"},
                     {{Step::Pick, "key"}, {Step::Drop, ""}, {Step::Pick, "key"}},
                     {"key Held Picked"},
                     "key"},
        SequenceCase{"a_dropped_item_waits_at_its_slot_for_the_bar",
                     {"key"},
                     {{Step::Pick, "key"}, {Step::Drop, ""}},
                     {"key FlyingToInventory Picked"},
                     std::nullopt},
        SequenceCase{"dropping_at_once_removes_every_picture",
                     {"key"},
                     {{Step::Add, "rope"}, {Step::Pick, "key"}, {Step::DropAtOnce, ""}},
                     {},
                     std::nullopt},
        SequenceCase{
            "a_found_item_flies_in", {}, {{Step::Add, "rope"}}, {"rope FlyingToInventory Found"}, std::nullopt},
        SequenceCase{"a_refused_addition_flies_nothing",
                     {"key"},
                     {{Step::Add, "key"}},
                     {},
                     std::nullopt,
                     "Gamecore::Inventory::addItem: inventory item key already present\n"},
        SequenceCase{"the_replacement_of_the_carried_item_stays_at_the_cursor",
                     {"key"},
                     {{Step::Pick, "key"}, {Step::Add, "velto_note", "key"}},
                     {"velto_note Held Picked"},
                     "velto_note"},
        SequenceCase{"the_replacement_of_an_item_not_carried",
                     {"key", "hook"},
                     {{Step::Add, "velto_note", "key"}},
                     {"velto_note FlyingToInventory Replacement"},
                     std::nullopt},
        SequenceCase{"removing_the_carried_item_takes_its_picture",
                     {"key"},
                     {{Step::Pick, "key"}, {Step::Remove, "key"}},
                     {},
                     std::nullopt},
        SequenceCase{"a_combination_flies_both_parts_and_hides_the_result",
                     {"hook"},
                     {{Step::Add, "rope"}},
                     {"rope FlyingToCombine CombineComponent", "hook FlyingToCombine CombineComponent",
                      "grapple WaitingForCombine Found"},
                     std::nullopt},
        SequenceCase{
            "a_carried_part_joins_the_combination_in_its_mode",
            {"hook"},
            {{Step::Pick, "hook"}, {Step::Add, "rope"}},
            {"hook FlyingToCombine Picked", "rope FlyingToCombine CombineComponent", "grapple WaitingForCombine Found"},
            std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

float distance(const Vector3& a, const Vector3& b)
{
    return (a - b).length();
}

// The bar starts out closed, which separates the flight from the landing: first the picture must
// come to rest and stay, then opening the bar must remove it within one frame.
TEST_F(PickedItems, AFoundItemFliesFromTheMouseToItsSlotAndLandsOnceTheBarIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    BarStandIn::answers().fullyOpen = false;
    moveMouse(300, 200);
    const Vector3 landing = landingOf("hook", 0);
    // If the two were equal, the test could not tell whether the pivot and offset are applied at
    // all.
    ASSERT_NE(landing, BarStandIn::slot(0)) << "the sample hook has a pivot and an offset";

    post(GameplayEvents::AddInventoryItem("hook", std::nullopt, GameplayEvents::ItemSource::Mouse), 1);
    const Item* hook = item("hook");
    ASSERT_NE(hook, nullptr);
    // From (300, 200) to slot 0 at (100, 700) is about 538 units, so 300 leaves room for the
    // pivot, the offset and the one frame already flown.
    EXPECT_GT(distance(hook->getQuad().getPosition(), landing), 300.0f) << "starts at the mouse, not at its slot";
    EXPECT_EQ(hook->getTarget(), landing);

    ASSERT_TRUE(game_->stepUntil([&] { return hook->getSpring().isResting(hook->getSettleEps()); }, 100));
    // Ten frames more show that a resting picture stays in place and is not removed by a timer.
    game_->step(10);
    ASSERT_EQ(describe(), Strings{"hook FlyingToInventory Found"}) << "waits while the bar is not fully open";
    EXPECT_LT(distance(hook->getQuad().getPosition(), landing), 0.5f);

    // Cleared so that the comparison below covers just the landing frame.
    BarStandIn::seen().clear();
    BarStandIn::answers().fullyOpen = true;
    game_->step();
    EXPECT_EQ(describe(), Strings{});
    EXPECT_EQ(BarStandIn::seen(), Strings{"refresh"}) << "the bar is refreshed at once when a picture goes";
}

// Both springs have a stiffness of 600 per unit of mass. With frames of 0.1 s, a single step over
// a whole frame would throw a picture about six times its distance (600 x 0.1 x 0.1) past the
// target, so this guards the way the spring's time is divided.
TEST_F(PickedItems, StiffConfiguredSpringsSettleOnTheirTargets)
{
    struct SpringCase
    {
        const char* what;
        const char* detach;
    };
    const SpringCase cases[] = {
        {"stiff", R"(<detach stiffness="600" damping="40" mass="1" eps="0.01" time_mul="1"/>)"},
        {"stiff and heavy, time doubled",
         R"(<detach stiffness="2400" damping="60" mass="4" eps="0.01" time_mul="2"/>)"},
    };
    for (const SpringCase& spring : cases)
    {
        SCOPED_TRACE(spring.what);
        // Every case gets a fresh game on its own copy of the data. The text to be replaced has to
        // match the sample's config.xml letter for letter.
        ASSERT_NO_FATAL_FAILURE(start([&](const LocationTesting::DataCopy& data) {
            data.replace("config.xml", R"(<detach stiffness="80" damping="12" mass="1" eps="0.01" time_mul="1.2"/>)",
                         spring.detach);
        }));
        BarStandIn::answers().fullyOpen = false;
        // Slot 0 is 1000 units away from here, a long flight in which a growing swing would show
        // clearly.
        moveMouse(900, 100);
        post(GameplayEvents::AddInventoryItem("rope", std::nullopt, GameplayEvents::ItemSource::Mouse), 1);
        const Item* rope = item("rope");
        ASSERT_NE(rope, nullptr);
        const Vector3 landing = landingOf("rope", 0);
        ASSERT_EQ(rope->getTarget(), landing);
        // Measured after the first frame, so the bound on the swing is relative to the distance
        // still left then.
        const float start = distance(rope->getQuad().getPosition(), landing);
        float farthest = 0.0f;
        int frames = 0;
        // The limit of 100 frames turns a spring that does not rest into a failed check instead of
        // an endless loop. The closed bar keeps the picture, and with it the pointer, alive
        // throughout.
        while (!rope->getSpring().isResting(rope->getSettleEps()) && frames < 100)
        {
            game_->step();
            ++frames;
            farthest = std::max(farthest, distance(rope->getQuad().getPosition(), landing));
        }
        EXPECT_LT(frames, 30) << "settles within three seconds";
        EXPECT_LE(farthest, start * 1.05f) << "no swing beyond the start";
        EXPECT_LT(distance(rope->getQuad().getPosition(), landing), 0.2f);
        EXPECT_EQ(game_->errors(), "");
    }
}

// Flights queue behind a scrolling bar: the key's request starts the scroll, and the rope has to
// stay without a flight until the key has landed.
TEST_F(PickedItems, AnItemAddedWhileTheBarScrollsForAnotherWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    BarStandIn::answers().fullyOpen = false;
    BarStandIn::answers().scrolls = true;
    moveMouse(500, 100);
    post(GameplayEvents::AddInventoryItem("key", std::nullopt, GameplayEvents::ItemSource::Mouse), 1);
    // The rope's own request reports no scrolling, so its wait can only come from the key's.
    BarStandIn::answers().scrolls = false;
    post(GameplayEvents::AddInventoryItem("rope", std::nullopt, GameplayEvents::ItemSource::Mouse), 1);
    ASSERT_NE(item("rope"), nullptr);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(describe(), (Strings{"key FlyingToInventory Found", "rope None Found"}));

    // The key lands; the rope starts after it.
    BarStandIn::answers().fullyOpen = true;
    ASSERT_TRUE(game_->stepUntil([&] { return item("key") == nullptr; }, 100));
    // The rope gets one frame after the key's picture is gone to begin its own flight.
    game_->step();
    ASSERT_NE(item("rope"), nullptr);
    EXPECT_NE(item("rope")->getState(), Item::PIS_None);
}

struct CombinationCase
{
    const char* name;
    // Does two things in the test: switches the option on in config.xml and keeps a dialog open
    // when the combination begins.
    bool waitsForMessageBox;
};

std::ostream& operator<<(std::ostream& out, const CombinationCase& combination)
{
    return out << combination.name;
}

class Combination : public PickedItems, public ::testing::WithParamInterface<CombinationCase>
{
};

// Frames of 1/60 s: the time of each step of the choreography, in frames
// after the rope was added.
TEST_P(Combination, PartsMeetTogetherThenTheResultFliesAfterItsDelays)
{
    const CombinationCase& combination = GetParam();
    ASSERT_NO_FATAL_FAILURE(start([&](const LocationTesting::DataCopy& data) {
        if (combination.waitsForMessageBox)
            data.replace("config.xml", R"(wait_for_message_box="no")", R"(wait_for_message_box="yes")");
    }));
    // The tolerances below are two or three of these frames, 0.03 to 0.05 s; the 0.1 s frames of
    // the other tests would be too coarse for them.
    constexpr float dt = 1.0f / 60.0f;
    ASSERT_NO_FATAL_FAILURE(hold({"hook"}));
    // The rope comes from next to the point, the hook from its slot far away.
    moveMouse(500, 370);
    BarStandIn::answers().dialogOpen = combination.waitsForMessageBox;
    // Posted directly, because post() would go on with the fixture's own, longer frames.
    game_->post(GameplayEvents::AddInventoryItem("rope", std::nullopt, GameplayEvents::ItemSource::Mouse));
    game_->harness().step(dt);
    const Item* rope = item("rope");
    const Item* hook = item("hook");
    const Item* grapple = item("grapple");
    ASSERT_TRUE(rope && hook && grapple);
    // The estimates leave out the speed factor, which is already set at this point; otherwise both
    // parts would give the same time.
    const float ropeTime = rope->estimateFlightTime();
    const float hookTime = hook->estimateFlightTime();
    // The rope starts some 18 units from the meeting point (512, 384) and the hook, in slot 0,
    // about 519. Without a clear difference the slowing checked below would prove nothing.
    ASSERT_GT(std::abs(ropeTime - hookTime), 0.1f) << "the parts need different times";
    const float shorter = std::min(ropeTime, hookTime);
    const Item* nearer = ropeTime < hookTime ? rope : hook;
    const Item* farther = ropeTime < hookTime ? hook : rope;
    // With estimates of 0.5 s and 1 s the factor is 0.5, which stretches the nearer part's flight
    // to 1 s so that both arrive together.
    EXPECT_FLOAT_EQ(nearer->getSpeedFactor(), shorter / std::max(ropeTime, hookTime)) << "the nearer part is slowed";
    EXPECT_EQ(farther->getSpeedFactor(), 1.0f) << "the farther part keeps its pace";
    // Counted while both parts and the result are present but no particles are; this is the
    // baseline for noticing them later.
    const std::size_t scenery = picked().getScene().getWorld().getChildren().size();

    // Each holds the first frame at which its event was seen, and stays empty if it did not
    // happen.
    std::optional<int> ropeGone, hookGone, particlesAt, resultFlies;
    BarStandIn::seen().clear();
    // Gives up after 600 frames, ten seconds, and the check after the loop then reports what is
    // missing.
    for (int frame = 1; frame < 600 && !resultFlies; ++frame)
    {
        game_->harness().step(dt);
        // Looked up by name each time: the pointers taken before the loop no longer hold once
        // their pictures have gone.
        if (!ropeGone && !item("rope"))
            ropeGone = frame;
        if (!hookGone && !item("hook"))
            hookGone = frame;
        // Every part that has gone lowers the expected count by one. From a baseline of 10 with
        // the rope gone, 9 children are normal and a tenth means the particles have appeared.
        if (!particlesAt &&
            picked().getScene().getWorld().getChildren().size() > scenery - (ropeGone ? 1 : 0) - (hookGone ? 1 : 0))
            particlesAt = frame;
        const Item* result = item("grapple");
        ASSERT_NE(result, nullptr);
        if (!(ropeGone && hookGone))
        {
            EXPECT_FALSE(result->getQuad().isEnabled()) << "hidden while the parts fly, frame " << frame;
        }
        if (result->getState() == Item::PIS_WaitingForMessageBox)
        {
            EXPECT_TRUE(result->getQuad().isEnabled()) << "shown while it waits";
            EXPECT_EQ(result->getQuad().getPosition(), Vector3(512.0f, 384.0f, 0.0f));
            // Five seconds is far beyond the result's own delay, so a flight that begins after
            // this can only have been held back by the dialog.
            if (frame > 300)
                BarStandIn::answers().dialogOpen = false;
        }
        if (result->getState() == Item::PIS_FlyingToInventory)
            resultFlies = frame;
    }
    ASSERT_TRUE(ropeGone && hookGone && particlesAt && resultFlies);
    EXPECT_LE(std::abs(*ropeGone - *hookGone), 2) << "both parts arrive together";
    // Uses the shorter estimate as it was before slowing, plus 0.2 s, so the particles do not wait
    // for the parts to meet at the slowed pace.
    EXPECT_NEAR(*particlesAt * dt, 0.2f + shorter, 3 * dt) << "particles follow the shorter flight";
    // Counted from the later of the two arrivals, since the result's delay begins when both parts
    // are gone.
    const int afterParts = *resultFlies - std::max(*ropeGone, *hookGone);
    if (combination.waitsForMessageBox)
    {
        EXPECT_GT(*resultFlies, 300) << "held back by the open message box";
    }
    else
    {
        EXPECT_NEAR(afterParts * dt, 0.6f, 2 * dt) << "the result waits its delay after the parts";
    }
    // The loop ends as the result sets off, so the bar must have been told of the new item by
    // then, marked as combined.
    EXPECT_EQ(BarStandIn::seen().back(), "added grapple combined");
    EXPECT_EQ(game_->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Choreography, Combination,
                         ::testing::Values(CombinationCase{"flies_after_its_delay", false},
                                           CombinationCase{"waits_for_the_message_box", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the damping changes, from 14 to 0.001. Both parts use this spring, so both estimates reach
// the cap, and the ratio of cap to cap gives a speed factor of 1.
TEST_F(PickedItems, AFlightThatCannotSettleIsEstimatedAtTheCapWithAWarning)
{
    ASSERT_NO_FATAL_FAILURE(start([](const LocationTesting::DataCopy& data) {
        // Stable at the damper's step, but it swings for hours before it rests.
        data.replace("config.xml", R"(<combine pos_x="512" pos_y="384" stiffness="100" damping="14")",
                     R"(<combine pos_x="512" pos_y="384" stiffness="100" damping="0.001")");
    }));
    ASSERT_NO_FATAL_FAILURE(hold({"hook"}));
    moveMouse(900, 100);
    post(GameplayEvents::AddInventoryItem("rope", std::nullopt, GameplayEvents::ItemSource::Mouse), 1);
    ASSERT_NE(item("rope"), nullptr);
    // Compared exactly because the estimate returns the cap itself rather than a time near it.
    EXPECT_EQ(item("rope")->estimateFlightTime(), Item::kLongestFlightEstimate);
    EXPECT_TRUE(game_->harness().log().contains("flight of picked item 'rope' does not settle"));
    EXPECT_EQ(item("rope")->getSpeedFactor(), 1.0f) << "equal estimates slow neither part";
    EXPECT_EQ(item("hook")->getSpeedFactor(), 1.0f);
}

TEST_F(PickedItems, CursorEffectsCrossFadeOnTheCarriedItemAndFadeOut)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(hold({"key", "rope"}));
    post(GameplayEvents::PickInventoryItem("key"));
    // Keeps the hook's picture from landing, so that there is a second picture the effect must
    // pass by.
    BarStandIn::answers().fullyOpen = false;
    post(GameplayEvents::AddInventoryItem("hook"));
    const Item* key = item("key");
    ASSERT_NE(key, nullptr);
    const Item::Effect first = AnimationSetMan::instance()->loadAnimationSet("/splashes/title/fade.animset");
    const Item::Effect second = AnimationSetMan::instance()->loadAnimationSet("/splashes/studio/fade.animset");
    ASSERT_TRUE(first && second);
    // Gives no value once the controller has let go of the effect. Checks that expect a weight
    // fall back to -1, which fails them cleanly.
    auto weight = [&](const Item::Effect& effect) -> std::optional<float> {
        auto* entry = key->getQuad().getAnimationController().findAnimationSet(effect.get());
        return entry ? std::optional<float>(entry->weight) : std::nullopt;
    };

    picked().setCursor(first);
    EXPECT_FALSE(item("hook")->hasEffects()) << "only the carried item takes the effect";
    // Effects fade over 4 s, or 40 frames of 0.1 s, so 20 frames reach a weight of 0.5.
    game_->step(20);
    EXPECT_NEAR(weight(first).value_or(-1.0f), 0.5f, 0.01f) << "half way after 2 s";
    // Makes 41 frames in all: one more than the fade needs, so that rounding in the summed time
    // cannot leave it short of 1.
    game_->step(21);
    EXPECT_NEAR(weight(first).value_or(-1.0f), 1.0f, 1e-5f);

    picked().setCursor(second);
    // One second is a quarter of the fade: the old weight falls to 0.75 while the new one rises to
    // 0.25.
    game_->step(10);
    EXPECT_NEAR(weight(first).value_or(-1.0f), 0.75f, 0.01f) << "the older effect falls as the newer rises";
    EXPECT_NEAR(weight(second).value_or(-1.0f), 0.25f, 0.01f);
    game_->step(31);
    // A fully faded effect must leave both the item's list and the animation controller, or spent
    // effects would pile up with each change of cursor.
    EXPECT_EQ(key->getEffects(), std::vector<Item::Effect>{second}) << "the older effect is dropped";
    EXPECT_EQ(weight(first), std::nullopt);

    picked().clearCursor();
    game_->step(20);
    EXPECT_NEAR(weight(second).value_or(-1.0f), 0.5f, 0.01f);
    game_->step(21);
    EXPECT_FALSE(key->hasEffects());
    EXPECT_EQ(weight(second), std::nullopt);
    EXPECT_EQ(game_->errors(), "");
}

TEST_F(PickedItems, AFlyReactionRunsOnceTheItemHasArrived)
{
    ASSERT_NO_FATAL_FAILURE(start([](const LocationTesting::DataCopy& data) {
        // Counts its runs instead of setting a flag, so a reaction run twice would show as 2.
        data.write("scenes/yard/landed.lua", "global.landed = (global.landed or 0) + 1\n");
        data.write("scenes/yard/broken.lua", "error('the reaction broke')\n");
    }));
    BarStandIn::answers().fullyOpen = false;
    moveMouse(600, 100);
    post(GameplayEvents::AddInventoryItem("rope", std::nullopt, GameplayEvents::ItemSource::Mouse,
                                          "/scenes/yard/landed.lua"));
    // Three seconds are enough for the flight itself, but the closed bar keeps the picture from
    // landing, and the reaction has to wait for that too.
    game_->step(30);
    EXPECT_FALSE(game_->model().getVariable("landed")) << "not while the item flies";
    EXPECT_EQ(inventory().getItemFlyReactionCount(), 1u);

    BarStandIn::answers().fullyOpen = true;
    game_->step(3);
    const auto landed = game_->model().getVariable("landed");
    ASSERT_TRUE(landed);
    // The script's value may come back from the model as a number or as text, so either form of 1
    // is accepted.
    const bool once = landed->getType() == Gamecore::VariableVal::VVT_Number ? landed->getNumber() == 1.0f
                                                                             : landed->getString() == "1";
    EXPECT_TRUE(once) << "ran once";
    EXPECT_EQ(inventory().getItemFlyReactionCount(), 0u);
    EXPECT_EQ(game_->errors(), "");

    // A failing script is logged and its reaction goes all the same.
    post(GameplayEvents::AddInventoryItem("key", std::nullopt, GameplayEvents::ItemSource::Mouse,
                                          "/scenes/yard/broken.lua"));
    // The bar is open by now, so the key lands without further help.
    ASSERT_TRUE(game_->stepUntil([&] { return item("key") == nullptr; }, 100));
    // One frame more gives the reaction time to run after the picture has gone.
    game_->step();
    EXPECT_NE(game_->errors().find("the reaction broke"), std::string::npos) << game_->errors();
    EXPECT_EQ(inventory().getItemFlyReactionCount(), 0u);
}

TEST_F(PickedItems, TheSceneFadesWhileTheInventoryMayNotOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(hold({"key"}));
    post(GameplayEvents::PickInventoryItem("key"));
    const Item* key = item("key");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(picked().getOpacity(), 1.0f);

    // The sample fades in 0.5 s.
    BarStandIn::answers().refuseOpen = true;
    // Two frames of 0.1 s are 0.4 of the 0.5 s fade, which leaves an opacity of 0.6.
    game_->step(2);
    EXPECT_NEAR(picked().getOpacity(), 0.6f, 0.01f);
    // Comes to 0.6 s in total, past the end of the fade; the opacity must stop at exactly 0 and
    // not go below.
    game_->step(4);
    EXPECT_EQ(picked().getOpacity(), 0.0f);
    EXPECT_EQ(key->getQuad().getAlphaBase(), 0.0f);

    // A drop asks for the bar, which is asked again while the scene is faded.
    BarStandIn::seen().clear();
    // Keeps the dropped key's picture at its slot, so that the pointer is still valid for the last
    // check.
    BarStandIn::answers().fullyOpen = false;
    post(GameplayEvents::DropInventoryItem(false), 1);
    // Discards the request made by the drop itself, leaving only the one repeated on the next
    // frame.
    BarStandIn::seen().clear();
    BarStandIn::answers().refuseOpen = false;
    // After this frame the opacity is about 0.2, so the scene is still faded and the bar is asked
    // once more.
    game_->step();
    EXPECT_EQ(BarStandIn::seen(), Strings{"show"});
    game_->step(5);
    EXPECT_EQ(picked().getOpacity(), 1.0f);
    EXPECT_EQ(key->getQuad().getAlphaBase(), 1.0f);
}
}
