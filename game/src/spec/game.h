#pragma once

#include "fsm/game_base.h"
#include "spec/root.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The product's game state: the shared game state with the product's model
// and script context. This build knows no post-release save updates.
class Game : public Fini::Ex::State<Root, Game, 0, GameBase>
{
public:
    static constexpr unsigned releaseVersion = 0;

    Game();

    unsigned getReleaseVersion() const override { return releaseVersion; }

protected:
    std::unique_ptr<Gamecore::Model> createModel(int edition, const std::string& rootPath) override;
    void serializePostReleaseUpdate(unsigned updateIndex, SerializeArchive& arc) override;
    void initPostReleaseUpdate(unsigned updateIndex) override;
    void applyPostReleaseUpdate(unsigned updateIndex) override;
};
}
