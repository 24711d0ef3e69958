#include "gamecore/puzzle_model.h"

#include "gamecore/puzzle_config.h"
#include "logger/logger.h"
#include "serialize/serialize_archive.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gamecore
{
void PuzzleModel::serialize(SerializeArchive& arc)
{
    arc % finished_ % reserved_ % skipProgress_ % afterSolvedIdleTime_;
    if (!arc.isLoading())
    {
        serializeImpl(arc);
        return;
    }
    try
    {
        serializeImpl(arc);
    }
    catch (...)
    {
        // Half a record is no arrangement of the game.
        ORB_LOG_WARNING("%s: the saved record ends early: reset", boost::core::demangle(typeid(*this).name()).c_str());
        reset();
        throw;
    }
    resetUnlessFitting();
}

void PuzzleModel::resetUnlessFitting()
{
    if (fitsConfig())
        return;
    ORB_LOG_WARNING("%s does not fit its configuration: reset",
                    boost::core::demangle(typeid(*this).name()).c_str());
    reset();
}

void PuzzleModel::finish()
{
    ORB_CHECK(!finished_);
    onFinish();
    finished_ = true;
}

void PuzzleModel::reset()
{
    finished_ = false;
    skipProgress_ = 0.0f;
    reserved_ = 0;
    afterSolvedIdleTime_ = getConfig().getAfterSolvedIdleTime();
    resetImpl();
    // A listener that registers while being told (the state entered anew)
    // already starts from this reset.
    processCallbacks(&MinigameReloadCallback::markForReload, this);
    processCallbacks(&MinigameReloadCallback::deliverReload, this);
}

void PuzzleModel::setSkipProgress(float progress)
{
    skipProgress_ = std::clamp(progress, 0.0f, 1.0f);
}
}
