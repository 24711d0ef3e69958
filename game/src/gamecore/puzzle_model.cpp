#include "game/src/gamecore/puzzle_model.h"

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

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
        if (keptRecord_)
            saveKeptRecord(arc);
        else
            serializeImpl(arc);
        return;
    }
    keptRecord_.reset();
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
    if (getConfig().isLoaded())
        resetUnlessFitting();
    else
        keepRecord();
}

void PuzzleModel::keepRecord()
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving copy(bytes, 256, used);
        serializeImpl(copy);
    }
    bytes.resize(used);
    keptRecord_ = std::move(bytes);
    resetImpl();
}

void PuzzleModel::saveKeptRecord(SerializeArchive& arc)
{
    SerializeArchiveBinVecLoading copy(*keptRecord_);
    copy.setVersion(arc.getVersion());
    serializeImpl(copy);
    serializeImpl(arc);
    resetImpl();
}

void PuzzleModel::resetUnlessFitting()
{
    if (headFitsConfig() && fitsConfig())
        return;
    ORB_LOG_WARNING("%s does not fit its configuration: reset", boost::core::demangle(typeid(*this).name()).c_str());
    reset();
}

// The idle time left counts down from the configured one and the skip
// progress grows to 1: a record beyond them (nan, inf, 1e30) would leave a
// solved game that never finishes, or a skip that is never offered.
bool PuzzleModel::headFitsConfig()
{
    const float idleTime = std::max(getConfig().getAfterSolvedIdleTime(), 0.0f);
    return skipProgress_ >= 0.0f && skipProgress_ <= 1.0f && afterSolvedIdleTime_ >= 0.0f &&
           afterSolvedIdleTime_ <= idleTime;
}

void PuzzleModel::finish()
{
    ORB_CHECK(!finished_);
    onFinish();
    finished_ = true;
}

void PuzzleModel::reset()
{
    keptRecord_.reset();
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
