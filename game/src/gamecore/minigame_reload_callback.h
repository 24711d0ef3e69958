#pragma once

#include "engine/internals/callback/callback.h"

namespace Gamecore
{
class PuzzleModel;

// Hears that a mini-game model was reset: the mini-game state re-enters
// with the model's start state and the configuration's current settings.
class MinigameReloadCallback : public Callback<MinigameReloadCallback>
{
public:
    virtual void onMinigameReload() = 0;

private:
    friend class PuzzleModel;

    // A reset tells only the listeners it found when it started: it marks
    // them first, then tells each marked one and clears its mark.
    void markForReload(const PuzzleModel* model) { pendingReloadOf_ = model; }
    void deliverReload(const PuzzleModel* model)
    {
        if (pendingReloadOf_ != model)
            return;
        pendingReloadOf_ = nullptr;
        onMinigameReload();
    }

    const PuzzleModel* pendingReloadOf_ = nullptr;
};
}
