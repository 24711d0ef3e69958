// The sample game from its first location to the credits, played by mouse
// where the story's own steps are: the intro's skip, the tutorial's steps,
// the key on the cabinet, the fuse box's levers and shard, the whole lens in
// the open cabinet, its video and Velto's last note. The desk's round, the
// attic's beam and the safe are played by their own tests; their shards and
// the key come from the model here.
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/inventory_base.h"
#include "game/src/fsm/hud/inventory_open.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/fsm/tutorial/tutorial_opened_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_object.h"
#include "game/src/spec/hud/inventory.h"
#include "game/src/spec/hud/puzzle_open.h"
#include "game/src/spec/hud/velto_emotion.h"
#include "game/src/spec/hud/velto_speech.h"
#include "game/src/spec/menu/menu_credits.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace StoryWalkTests
{
using LocationPlay::active;
using LocationPlay::gameState;
using LocationPlay::stepUntil;

Gamecore::Model& model(const GameHarness& game)
{
    return gameState(game).getModel();
}

std::string stateOf(const GameHarness& game, const std::string& path)
{
    const Gamecore::Sections::ExploreObject* object = model(game).getExploreObjectByPath(path, nullptr);
    const Gamecore::Sections::ExploreObjectState* state = object ? object->getCurrentStateIfStable() : nullptr;
    return state ? state->getName() : "?";
}

bool inSection(const GameHarness& game, const char* section)
{
    const std::optional<std::string>& current = model(game).getCurrentSectionName();
    return current && *current == section &&
           (active<FsmStates::LocationStates::Explore>(game) || active<FsmStates::LocationStates::MainExplore>(game));
}

// The bar's slot showing the item's picture.
const Gui::Widget* slotShowing(const GameHarness& game, const std::string& picture)
{
    const FsmStates::HudStates::InventoryBase* bar = active<FsmStates::HudStates::Inventory>(game);
    if (!bar)
        return nullptr;
    for (const auto& [key, slot] : bar->getSlots())
    {
        const TextureInst* texture = slot.getItem().getCore().getTexture();
        if (key >= 0 && slot.getItem().isVisible() && texture &&
            texture->getTextureResource().getName().text == picture)
            return &slot.getItem();
    }
    return nullptr;
}

// Velto's call, shown, clicked whole and then left, until his panels close.
void answerVelto(GameHarness& game)
{
    using namespace FsmStates::HudStates;
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<VeltoSpeechOpen>(game) && active<VeltoSpeech>(game)->isFullyShown(); }, 30))
        << "Velto calls";
    // Each message takes two clicks; the last one closes both panels.
    for (int click = 0; click < 6 && active<VeltoSpeechOpen>(game); ++click)
    {
        game.step(LocationPlay::frame);
        Harness::clickAt(game, 460, 735);
    }
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<VeltoEmotionClosed>(game) != nullptr; }, 20));
    // The bar comes back half a second later.
    ASSERT_TRUE(stepUntil(
        game,
        [&] {
            const auto* bar = active<FsmStates::HudStates::Inventory>(game);
            return active<InventoryOpen>(game) && bar->getHider()->getProgress() == 0.0f;
        },
        30))
        << "the bar is back";
}

// Takes the item from the bar to the cursor.
void pickFromBar(GameHarness& game, const char* item, const std::string& picture)
{
    ASSERT_TRUE(stepUntil(
        game, [&] { return slotShowing(game, picture) != nullptr; }, 50))
        << item;
    Harness::click(game, *slotShowing(game, picture));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::Gameplay>(game)->getPickedItems().getActiveItemName() == item; }, 20))
        << item << " is carried at the cursor";
}

const Gui::Widget* widgetOf(const Gui::GuiManager& gui, const char* id)
{
    return gui.getRootWidget().findWidget(CrcString(id), false);
}

TEST(StoryWalk, FromTheYardToTheCredits)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::Loading>(game) != nullptr; }, 10));

    // The intro plays over the yard; its skip button ends it and hands over the HUD.
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::CutsceneOpened>(game) != nullptr; }));
    EXPECT_FALSE(model(game).getInventory().isEnabled());
    const Gui::GuiManager* intro = active<FsmStates::CutsceneOpened>(game)->getGui();
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(widgetOf(*intro, "skip"), nullptr);
    Harness::click(game, *widgetOf(*intro, "skip"));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::CutsceneOpened>(game) == nullptr; }, 20));
    EXPECT_TRUE(model(game).getInventory().isEnabled());
    EXPECT_TRUE(model(game).getJournal().isEnabled());
    EXPECT_TRUE(model(game).isHintBottleEnabled());
    EXPECT_TRUE(model(game).isHintAutoRefill());
    // Velto's welcome keeps the clicks until it is answered.
    answerVelto(game);

    // The bottle's step closes with its button and points at the gate; the gate's click ends that one.
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::TutorialOpenedInfo>(game) != nullptr; }, 20));
    const Gui::Widget* ok = widgetOf(active<FsmStates::TutorialOpenedInfo>(game)->getGui(), "button_ok");
    ASSERT_NE(ok, nullptr);
    Harness::click(game, *ok);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::TutorialOpenedObject>(game) != nullptr; }, 20));
    Harness::clickAt(game, 780, 430, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::TutorialOpenedObject>(game) == nullptr; }, 20));
    EXPECT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "yard.yard.gate") == "open"; }, 20));

    Harness::post(game, GameplayEvents::AddInventoryItem("lens_shard"));
    Harness::post(game, GameplayEvents::AddInventoryItem("lens_shard"));
    Harness::post(game, GameplayEvents::AddInventoryItem("key"));
    ASSERT_TRUE(stepUntil(game, [&] { return model(game).getInventory().hasItem("key"); }));

    // The key opens the workshop's cabinet and leaves the bar; with a shard
    // still missing the cabinet waits empty.
    Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, "workshop"); }));
    pickFromBar(game, "key", "/inventory/key");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    Harness::clickAt(game, 510, 400, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "workshop.workshop.cabinet") == "empty"; }, 50));
    EXPECT_FALSE(model(game).getInventory().hasItem("key"));

    // Down in the cellar the fuse box's levers are a puzzle; two clicks put all three up.
    Harness::post(game, LocationEvents::GotoLocation("lower/cellar", false, false));
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, "cellar"); }));
    // The cellar comes slowly out of the dark.
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::LocationStates::FadeHidden>(game) != nullptr; }));
    // Velto warns of the dark.
    answerVelto(game);
    Harness::clickAt(game, 670, 350, 5);
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, "fusebox"); })) << LocationPlay::errors(game);
    EXPECT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::HudStates::PuzzleOpen>(game) != nullptr; }, 20))
        << "the HUD's puzzle panel shows";
    EXPECT_EQ(model(game).getScriptedPuzzleCallbackObject(), "cellar.fusebox.panel");
    Harness::clickAt(game, 290, 260, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "cellar.fusebox.fuse2") == "up"; }, 20));
    EXPECT_EQ(stateOf(game, "cellar.fusebox.fuse1"), "up");
    EXPECT_EQ(stateOf(game, "cellar.fusebox.shard"), "hidden");
    Harness::clickAt(game, 530, 260, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "cellar.fusebox.shard") == "lying"; }, 20));
    EXPECT_EQ(stateOf(game, "cellar.fusebox.panel"), "open");
    EXPECT_FALSE(model(game).getScriptedPuzzleCallbackObject()) << "the solved puzzle ended itself";
    Harness::clickAt(game, 720, 500, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return model(game).getInventory().isItemAssembled("lens_shard"); }, 50));
    EXPECT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "workshop.workshop.cabinet") == "open"; }, 20))
        << "the whole lens is awaited";

    // The whole lens in the open cabinet plays its video, then Velto's last note shows.
    Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, "workshop"); }));
    // Velto tells of the shard the fuse box gave.
    answerVelto(game);
    pickFromBar(game, "lens_shard", "/inventory/lens_shard");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The shards go into the middle of the open cabinet, its dark inside.
    Harness::clickAt(game, 510, 410, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::CutsceneOpened>(game) != nullptr; }, 20))
        << LocationPlay::errors(game);
    EXPECT_EQ(model(game).getCutscene().getName(), "/cutscenes/lens.xml");
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::CutsceneOpened>(game) == nullptr; }, 300))
        << "the video ends by itself";
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::IngameDialogOpen>(game) != nullptr; }, 20));
    EXPECT_EQ(active<FsmStates::IngameDialogOpen>(game)->getMessage().getTextId(), "notes/last");
    DialogSteps::clickButton(game, active<FsmStates::IngameDialogOpen>(game)->getDialog(), "button_ok");

    // The note's close script ends the game: the credits roll and no save is left.
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::MenuStates::ActiveStates::Credits>(game) != nullptr; }));
    EXPECT_TRUE(gameState(game).isGameCompleted());
    EXPECT_FALSE(gameState(game).isLoadGamePossible());
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
