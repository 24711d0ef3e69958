#pragma once

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::SparePartsBox
{
// One pair of parts in the box's scene: both parts, their chosen looks shown
// while a part is picked, dust raised at a part that lies under another and
// the sparks of a completed pair, whose chosen looks then fade out.
class Pair
{
public:
    enum Side
    {
        First,
        Second
    };
    static Side other(Side side) { return side == First ? Second : First; }

    // What the scene holds of one part.
    struct Part
    {
        SceneObject2d* node;
        SceneObject2d* chosenLook;
        SceneNode* wrongParticles;
        SceneNode* rightParticles;
        // Indices of the pairs whose parts lie over this one.
        std::vector<std::int32_t> coveringPairs;
    };

    // Shows both parts unchosen and gives both chosen looks the locked shake.
    Pair(Part first, Part second, const AnimationSetMan::SetPtr& lockedAnimation);
    virtual ~Pair();
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // The side whose part the object is, or whose chosen look it is while
    // that part is chosen: a hidden part is never picked, its look is.
    std::optional<Side> sideOf(const SceneObject2d* object) const;
    const Part& part(Side side) const { return parts_[side]; }

    bool isOpen() const { return open_; }
    // Open and neither chosen look animated: clicks are taken.
    bool takesClicks() const;
    bool isChosen(Side side) const { return chosen_[side]; }

    void choose(Side side);
    void unchoose(Side side);
    void unchooseBoth();
    // The part's chosen look shakes once and dust rises at the part; the
    // pair's choices are cleared when the shake has ended.
    void playLocked(Side side);
    void hideAll();
    void startVanishing();
    // Completed before the scene was shown: nothing of it is seen.
    void setDone();
    void stopLockedAnimation();
    // Removes the locked shake from both chosen looks' controllers.
    void removeAnimations();
    // The end of a shake and the fade of the chosen looks.
    void update(float dt);

    float getOpacity() const { return alpha_.current_.x; }

private:
    bool isLockedPlaying() const;

    std::array<Part, 2> parts_;
    AnimationSetMan::SetPtr lockedAnimation_;
    bool open_ = true;
    ValueChanger<Vector1> alpha_;
    std::array<bool, 2> chosen_{false, false};
    bool lockedPlaying_ = false;
};
}
