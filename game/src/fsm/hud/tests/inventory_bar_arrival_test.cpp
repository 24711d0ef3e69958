// The inventory bar's pictures after the player arrives somewhere else: in
// another location, and in a saved game continued after the program starts
// again and then left for another location. Each frame is read back from the
// window.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/spec/hud/inventory.h"

#include "engine/internals/engine/gui/image.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using FsmStates::HudStates::Inventory;
using LocationPlay::active;
using LocationPlay::frame;

// The middle pixels of the first three slots' pictures: rope, key and an empty slot.
struct SlotPixels
{
    std::uint32_t rope;
    std::uint32_t key;
    std::uint32_t empty;
};

bool near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 4)
            return false;
    return true;
}

std::string hex(std::uint32_t argb)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", argb);
    return text;
}

Gamecore::Inventory& inventory(const GameHarness& game)
{
    return Harness::gameState(game).getModel().getInventory();
}

bool barFullyShown(const GameHarness& game)
{
    const Inventory* bar = active<Inventory>(game);
    Gamecore::ReversibleAnimation* hider = bar ? bar->getHider() : nullptr;
    return hider && hider->getProgress() == 0.0f;
}

bool settledIn(const GameHarness& game, const char* location)
{
    const FsmStates::Location* current = active<FsmStates::Location>(game);
    return current && current->getLocation() && current->getLocation()->getName() == location &&
           LocationPlay::settled(game) && barFullyShown(game);
}

SlotPixels readSlots(GameHarness& game)
{
    // The cursor away from the bar, so no tooltip or hover covers a slot.
    game.pushMouseMove(500, 300);
    game.step(frame, 2);
    const GameHarness::Frame drawn = game.captureFrame(frame);
    const Inventory& bar = *active<Inventory>(game);
    auto middle = [&](std::int32_t slot) {
        const auto [x, y] = Harness::middleOf(bar.getSlots().at(slot).getItem());
        return drawn.pixel(std::uint32_t(x), std::uint32_t(y));
    };
    return {middle(0), middle(1), middle(2)};
}

void expectSamePictures(const SlotPixels& seen, const SlotPixels& before, const char* when)
{
    EXPECT_TRUE(near(seen.rope, before.rope)) << when << ": rope " << hex(seen.rope) << ", before " << hex(before.rope);
    EXPECT_TRUE(near(seen.key, before.key)) << when << ": key " << hex(seen.key) << ", before " << hex(before.key);
}

TEST(BarArrivalTest, TheHeldItemsPicturesShowAfterEachLocationChangeAndInAContinuedGame)
{
    const TemporaryFolder dataHome;
    SlotPixels inYard{};
    {
        GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
        LocationPlay::enterNewGame(game);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        inventory(game).setEnabled(true);
        inventory(game).setAutoHide(false);
        for (const char* name : {"rope", "key"})
            ASSERT_TRUE(inventory(game).addItem(name)) << name;
        Harness::post(game, HudEvents::RefreshInventory(true));
        Harness::post(game, HudEvents::ShowInventory(true));
        ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return settledIn(game, "yard"); }));
        inYard = readSlots(game);
        ASSERT_FALSE(near(inYard.rope, inYard.empty)) << "the rope's picture shows in the yard";
        ASSERT_FALSE(near(inYard.key, inYard.empty)) << "the key's picture shows in the yard";

        // The workshop saves the game as it is entered.
        Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
        ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return settledIn(game, "workshop"); }));
        expectSamePictures(readSlots(game), inYard, "after the location change");
        EXPECT_EQ(LocationPlay::errors(game), "");
    }

    // The continued game starts in the workshop, then goes back to the yard.
    GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return settledIn(game, "workshop"); }));
    expectSamePictures(readSlots(game), inYard, "as the continued game starts");
    Harness::post(game, LocationEvents::GotoLocation("yard", true, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return settledIn(game, "yard"); }));
    expectSamePictures(readSlots(game), inYard, "after a location change in the continued game");
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
