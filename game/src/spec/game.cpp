/*
 * Ties the shared game state to the product by supplying the factories for its script context and
 * model. A gained item plays a sound through the root state, and a change of location marks the
 * new place on the journal's map when the location names both a map and a place. The three
 * post-release update hooks do nothing but reject their index.
 */
#include "game/src/spec/game.h"

#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/location.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/item_found_sound.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/src/spec/spec_game_script_context.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Game> gameRegistration;

// This build has no post-release update: every index is out of range.
void checkUpdateIndex(unsigned updateIndex)
{
    // Index 0 fails this check and index 1 or above fails the next, as releaseVersion is 0.
    ORB_CHECK(updateIndex > 0);
    ORB_CHECK(updateIndex <= Game::releaseVersion);
    ORB_NOENTRY();
}
}

Game::Game()
    : StateImpl([](GameBase& game) -> std::unique_ptr<GameScriptContext> {
          return std::make_unique<SpecGameScriptContext>(game);
      })
{
}

void Game::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Game, FsmEvents::Callbacks::InventoryItemAdded, GameplayEvents::NotifyLocationChanged>(desc);
}

Fini::Result Game::react(const FsmEvents::Callbacks::InventoryItemAdded& event)
{
    ancestor<Root>().playSfx(chooseItemFoundSound(getModel().getInventory(), event.itemName, event.combined));
    return Fini::Result::unhandled();
}

Fini::Result Game::react(const GameplayEvents::NotifyLocationChanged&)
{
    // The product's model makes only product locations.
    auto& model = static_cast<Gamecore::SpecModel&>(getModel());
    const auto* location = static_cast<const Gamecore::Location*>(model.getLocation(model.getCurrentLocationName()));
    if (!location)
        return Fini::Result::unhandled();
    const std::optional<Gamecore::MapId> mapId = location->getMapId();
    const std::optional<std::string> mapLocation = location->getMapLocation();
    // Both are needed: a location read with map_location="none" has a map id but no place to mark.
    if (mapId && mapLocation)
    {
        Gamecore::Map& map = model.getJournal().getMap(*mapId);
        // A place visited again is already known and isn't added twice.
        if (!map.isLocationKnown(*mapLocation))
            map.addKnownLocation(*mapLocation);
    }
    return Fini::Result::unhandled();
}

std::unique_ptr<Gamecore::Model> Game::createModel(int edition, const std::string& rootPath)
{
    auto model = std::make_unique<Gamecore::SpecModel>(rootPath, edition);
    // The same moveTime sets a hint flight's duration in Hints, so the ether hob and the flight
    // share one time.
    model->getEtherHob().setHintFlightTime(ancestor<Root>().getSpecConfig().hintsVfx_.moveTime);
    return model;
}

void Game::serializePostReleaseUpdate(unsigned updateIndex, SerializeArchive&)
{
    checkUpdateIndex(updateIndex);
}

void Game::initPostReleaseUpdate(unsigned updateIndex)
{
    checkUpdateIndex(updateIndex);
}

void Game::applyPostReleaseUpdate(unsigned updateIndex)
{
    checkUpdateIndex(updateIndex);
}
}
