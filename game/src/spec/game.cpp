#include "spec/game.h"

#include "spec/ether/gamecore/ether_hob.h"
#include "spec/gamecore/spec_model.h"
#include "spec/root.h"
#include "spec/spec_fsm_config.h"
#include "spec/spec_game_script_context.h"

#include "fini/state_registration.h"
#include "logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Game> gameRegistration;

// This build has no post-release update: every index is out of range.
void checkUpdateIndex(unsigned updateIndex)
{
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

std::unique_ptr<Gamecore::Model> Game::createModel(int edition, const std::string& rootPath)
{
    auto model = std::make_unique<Gamecore::SpecModel>(rootPath, edition);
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
