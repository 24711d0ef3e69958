#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/spec/root.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The product's game state: the shared game state with the product's model
// and script context. It sounds the items the inventory gains and marks the
// places the player reaches on the journal's maps. This build knows no
// post-release save updates.
class Game : public Fini::Ex::State<Root, Game, 0, GameBase>
{
public:
    static constexpr unsigned releaseVersion = 0;

    Game();

    static void declare(Fini::StateDesc& desc);

    // Both leave the event to the others.
    Fini::Result react(const FsmEvents::Callbacks::InventoryItemAdded& event);
    Fini::Result react(const GameplayEvents::NotifyLocationChanged& event);

    unsigned getReleaseVersion() const override { return releaseVersion; }

protected:
    std::unique_ptr<Gamecore::Model> createModel(int edition, const std::string& rootPath) override;
    void serializePostReleaseUpdate(unsigned updateIndex, SerializeArchive& arc) override;
    void initPostReleaseUpdate(unsigned updateIndex) override;
    void applyPostReleaseUpdate(unsigned updateIndex) override;
};
}
