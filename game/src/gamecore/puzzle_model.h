#pragma once

#include "engine/internals/callback/callback.h"
#include "game/src/gamecore/minigame_reload_callback.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace Gamecore
{
class Model;
class PuzzleConfig;

// What every mini-game saves besides its own state: whether it finished,
// how far the skip progress has grown and how much of the idle time after
// solving is left. A concrete model holds its configuration as its first
// member and calls reset at the end of its constructor.
class PuzzleModel : public Serializable, private boost::noncopyable, public CallbackSystem<MinigameReloadCallback>
{
public:
    explicit PuzzleModel(Model& owner) : owner_(owner) {}

    // The base fields, then the mini-game's own. A record read while the
    // configuration is not loaded cannot be judged against it: it is kept
    // aside, saved again as it was, and the model keeps its empty start.
    void serialize(SerializeArchive& arc) override;
    virtual ~PuzzleModel() = default;

    virtual bool isSolved() const = 0;
    virtual bool isSkipAllowed() const = 0;
    // Puts the mini-game at once into its solved state.
    virtual void skip() = 0;
    virtual PuzzleConfig& getConfig() = 0;
    // Whether the model's own lists fit the configuration now loaded (sizes
    // and indices). A saved record or a model left by a failed reload that
    // does not fit is reset.
    virtual bool fitsConfig() const { return true; }
    // Resets the model, with a warning, when it or the shared head of its
    // record does not fit its configuration.
    void resetUnlessFitting();

    // Finishing twice is a failed check; the model stays finished.
    void finish();
    // The start state, then every listener registered before the reset
    // began is told once.
    void reset();

    Model& getOwner() const { return owner_; }

    bool isFinished() const { return finished_; }
    void setFinished(bool finished) { finished_ = finished; }
    float getSkipProgress() const { return skipProgress_; }
    // Clamped to 0..1.
    void setSkipProgress(float progress);
    float getAfterSolvedIdleTime() const { return afterSolvedIdleTime_; }
    void setAfterSolvedIdleTime(float seconds) { afterSolvedIdleTime_ = seconds; }

protected:
    virtual void serializeImpl(SerializeArchive& arc) = 0;
    virtual void resetImpl() = 0;
    virtual void onFinish() {}

private:
    // Whether the skip progress and the idle time left are what the
    // configuration lets them be.
    bool headFitsConfig();
    void keepRecord();
    void saveKeptRecord(SerializeArchive& arc);

    Model& owner_;
    // The game's own part of a record read without its configuration.
    std::optional<std::vector<std::uint8_t>> keptRecord_;
    bool finished_ = false;
    std::uint32_t reserved_ = 0; // always 0, kept in the saved form
    float skipProgress_ = 0.0f;
    float afterSolvedIdleTime_ = 0.0f;
};
}
