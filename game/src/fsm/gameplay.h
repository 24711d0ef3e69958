#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/spec/game.h"

#include "engine/internals/engine/render_target_on_demand.h"
#include "fini/state_impl.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <optional>

class RenderWnd;
class Texture;

namespace Gamecore
{
class Model;
}

namespace FsmStates
{
class GameBase;
class RootBase;
class PickedInventoryItems;
class TutorialOpenedBase;

// The game being played. Its nine regions run side by side: 0 the location,
// 1 the HUD, 2 cutscenes, 3 the main tutorial, 4 the journal, 5 the topmost
// bubbles, 6 the journal tutorial, 7 the gameplay fade, 8 the developer
// location selector. It routes input, updates and drawing to them, owns the
// items picked up at the cursor, changes the inventory, answers four
// questions other states ask at once, and steps the hint refill and the
// model every frame.
class Gameplay : public Fini::State<Game, Gameplay, 0>
{
public:
    static constexpr unsigned regionCount = 9;
    enum Region : unsigned
    {
        LocationRegion = 0,
        HudRegion = 1,
        CutsceneRegion = 2,
        TutorialRegion = 3,
        JournalRegion = 4,
        TopmostBubblesRegion = 5,
        JournalTutorialRegion = 6,
        FadeRegion = 7,
        LocationSelectorRegion = 8,
    };
    // Kept alive while gameplay runs for the location's screen effects.
    static constexpr const char* locationEffectTextureName = "location_effect_render";

    Gameplay();
    ~Gameplay() override;

    static void declare(Fini::StateDesc& desc);

    // The window the location's screen effects draw through.
    RenderWnd& getRenderWnd() const { return renderWnd_; }

    PickedInventoryItems& getPickedItems() const;
    // A plain texture of the screen's size; standalone, so reached here
    // rather than by its name.
    // Made when first drawn into.
    Texture& getLocationEffectTexture() { return locationEffectTexture_.get(); }

    // Set by the location selector's open state while it exists: updates and
    // drawing go to it alone.
    void setLocationSelectorOpen(bool open) { locationSelectorOpen_ = open; }
    bool isLocationSelectorOpen() const { return locationSelectorOpen_; }
    // Set by the open cutscene state while it shows a video: only the HUD,
    // the cutscene and the fade are drawn.
    void setVideoCutsceneShown(bool shown) { videoCutsceneShown_ = shown; }
    bool isVideoCutsceneShown() const { return videoCutsceneShown_; }
    // Set by the main tutorial's pop-up while it exists: the pointer on its
    // widgets reaches it before the HUD beneath, whose sections may keep
    // every click.
    void setTutorialPopup(const TutorialOpenedBase* popup) { tutorialPopup_ = popup; }

    // Whether the player may leave the current section now.
    bool queryExitCurrentSection();
    // Whether the inventory may be shown and picked items drawn opaque.
    bool queryOpenInventory();
    // Whether the skip progress of a puzzle may grow this frame.
    bool queryIncrementSkipPuzzleProgress();
    // Whether the puzzle panel's skip and help buttons may act now.
    bool queryPuzzleSkipOrHint();

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::CursorItemVisible& event);
    Fini::Result react(const FsmEvents::CursorChanged& event);
    Fini::Result react(const GameplayEvents::AddInventoryItem& event);
    Fini::Result react(const GameplayEvents::RemoveInventoryItem& event);
    Fini::Result react(const GameplayEvents::PickInventoryItem& event);
    Fini::Result react(const GameplayEvents::DropInventoryItem& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection& event);
    Fini::Result react(const GameplayEvents::QueryOpenInventory& event);
    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress& event);
    Fini::Result react(const GameplayEvents::QueryPuzzleSkipOrHint& event);
    Fini::Result react(const GameEvents::GameResetChain_0_ShutdownGameplay& event);

private:
    std::optional<unsigned> routeInput(unsigned i, const Fini::Event& event);
    template <class PointerEvent>
    std::optional<unsigned> routePointer(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeKeyboard(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeUpdate(unsigned i, const Fini::Event& event);
    std::optional<unsigned> routeRender(unsigned i, const Fini::Event& event);

    // Auto-pause with the application window inactive.
    bool isAutoPaused() const;
    // Auto-paused, or paused by the player where the game may pause.
    bool isHalted() const;
    // Whether the hint refill and the model step run this frame.
    bool isModelRunning() const;
    void refillHint(float dt);
    // Processes a query and answers whether no state below refused it.
    template <class Query>
    bool ask();
    // Gameplay's own answer: nothing below refused.
    Fini::Result acceptQuery();

    RootBase& root_;
    GameBase& game_;
    Gamecore::Model* model_;
    RenderWnd& renderWnd_;
    bool locationSelectorOpen_ = false;
    bool videoCutsceneShown_ = false;
    const TutorialOpenedBase* tutorialPopup_ = nullptr;
    std::unique_ptr<PickedInventoryItems> pickedInventoryItems_;
    bool queryEventDiscarded_ = false;
    RenderTargetOnDemand locationEffectTexture_{locationEffectTextureName, TF_X8R8G8B8};
};
}
