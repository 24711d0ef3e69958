// The product's game and location states in the running sample game: the
// sound each item makes as it enters the inventory, and the HUD's side
// panels and Velto's sections set up from the model as a section starts.
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/hud/sides.h"
#include "game/src/spec/hud/velto_emotion.h"
#include "game/src/spec/hud/velto_speech.h"

#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using LocationPlay::active;
using LocationPlay::frame;
namespace Notifications = FsmEvents::Callbacks;

Gamecore::SpecModel& specModel(const GameHarness& game)
{
    return static_cast<Gamecore::SpecModel&>(LocationPlay::gameState(game).getModel());
}

// The effects the root's player starts over a few frames, by name.
std::vector<std::string> playedOver(GameHarness& game, int frames)
{
    const std::vector<int> held = game.root().getSfxIds();
    int newest = held.empty() ? -1 : held.back();
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i)
    {
        game.step(frame);
        for (const int id : game.root().getSfxIds())
        {
            if (id <= newest)
                continue;
            newest = id;
            names.push_back(game.root().getSfxName(id).value_or("(ended at once)"));
        }
    }
    return names;
}

class GameStatesTest : public LocationPlay::GameSuite
{
protected:
    void TearDown() override { EXPECT_EQ(LocationPlay::errors(game()), ""); }
};

// The sample catalogue: the grapple has a tooltip picture, so found on its
// own it is a clue; the lens shard is a collection of three.
TEST_F(GameStatesTest, EachAddedItemPlaysTheSoundOfWhatItIs)
{
    const struct
    {
        const char* item;
        bool combined;
        const char* sound;
    } cases[] = {
        {"rope", false, "sound/sfx/ui/sfx_item_found"},
        {"grapple", true, "sound/sfx/ui/sfx_item_found_complex"},
        {"grapple", false, "sound/sfx/ui/sfx_clue_found"},
        {"lens_shard", false, "sound/sfx/ui/sfx_item_found"},
        {"lens_shard", false, "sound/sfx/ui/sfx_item_found"},
        {"lens_shard", false, "sound/sfx/ui/sfx_item_found_complex"},
    };
    Gamecore::Inventory& inventory = specModel(game()).getInventory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.item) + (c.combined ? " combined" : ""));
        // A second plain item would be refused; the shards count up.
        if (!inventory.getItemDescriptionOrDefault(c.item).getMaxCount() && inventory.hasItem(c.item))
            inventory.removeItem(c.item, true);
        inventory.addItem(c.item);
        Harness::post(game(), Notifications::InventoryItemAdded(c.item, c.combined));
        EXPECT_EQ(playedOver(game(), 3), std::vector<std::string>{c.sound});
    }
    for (const char* item : {"rope", "grapple", "lens_shard"})
        if (inventory.hasItem(item))
            inventory.removeItem(item, true);
}

// The way a found item takes into the inventory, with its flight.
TEST_F(GameStatesTest, AFoundItemSoundsAsItEntersTheInventory)
{
    Harness::post(game(), GameplayEvents::AddInventoryItem("rope"));
    const std::vector<std::string> played = playedOver(game(), 3);
    EXPECT_NE(std::find(played.begin(), played.end(), "sound/sfx/ui/sfx_item_found"), played.end())
        << ::testing::PrintToString(played);
    Harness::post(game(), GameplayEvents::RemoveInventoryItem("rope"));
    const FsmStates::PickedInventoryItems& picked = active<FsmStates::Gameplay>(game())->getPickedItems();
    EXPECT_TRUE(LocationPlay::stepUntil(game(), [&] { return picked.getItems().empty(); }));
    EXPECT_FALSE(specModel(game()).getInventory().hasItem("rope"));
}

// Every place of the house is on the house's map: the start location is known
// from the first entry, and each place reached joins once, however often.
TEST_F(GameStatesTest, EachPlaceReachedIsKnownOnItsMapOnce)
{
    const Gamecore::Map& house = specModel(game()).getJournal().getMap(Gamecore::MID_PresentDays);
    EXPECT_EQ(house.getKnownLocations(), std::vector<std::string>{"yard"});
    LocationPlay::goToLocation(game(), "workshop");
    LocationPlay::goToLocation(game(), "yard");
    LocationPlay::goToLocation(game(), "workshop");
    EXPECT_EQ(house.getKnownLocations(), (std::vector<std::string>{"yard", "workshop"}));
    EXPECT_TRUE(specModel(game()).getJournal().getMap(Gamecore::MID_CityLab).getKnownLocations().empty());
    LocationPlay::goToLocation(game(), "yard");
}

// What each HUD section shows once the current section sets the HUD up again.
struct HudShown
{
    bool sides;
    bool emotion;
    bool speech;
    bool operator==(const HudShown&) const = default;
};

void PrintTo(const HudShown& shown, std::ostream* out)
{
    *out << "sides " << shown.sides << ", emotion " << shown.emotion << ", speech " << shown.speech;
}

HudShown setUpHud(GameHarness& game)
{
    Harness::post(game, GameplayEvents::InitHudSectionStates());
    for (int i = 0; i < 3; ++i)
        game.step(frame);
    return {active<FsmStates::HudStates::SidesOpen>(game) != nullptr,
            active<FsmStates::HudStates::VeltoEmotionOpen>(game) != nullptr,
            active<FsmStates::HudStates::VeltoSpeechOpen>(game) != nullptr};
}

Gamecore::VeltoMessage welcome()
{
    Gamecore::VeltoMessage message;
    message.emotion = "/hud/common/anims/veltophone/emotions/cheerful";
    message.textId = CrcString("velto/welcome");
    return message;
}

TEST_F(GameStatesTest, TheHudShowsTheSidesAndVeltoAsTheModelSays)
{
    Gamecore::SpecModel& model = specModel(game());
    const struct
    {
        const char* name;
        bool sides;
        bool message;
        HudShown shown;
    } cases[] = {
        {"nothing", false, false, {false, false, false}},
        {"sides", true, false, {true, false, false}},
        {"a message", false, true, {false, true, true}},
        // Shown already: a new set-up leaves them shown.
        {"a message again", false, true, {false, true, true}},
        {"both", true, true, {true, true, true}},
        {"nothing again", false, false, {false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model.setHudSidesEnabled(c.sides);
        model.getVeltoMessages().clear();
        if (c.message)
            model.getVeltoMessages().push_back(welcome());
        if (c.sides)
            Harness::post(game(), HudEvents::ShowSides(true));
        EXPECT_EQ(setUpHud(game()), c.shown);
    }
    model.setHudSidesEnabled(false);
}
}
