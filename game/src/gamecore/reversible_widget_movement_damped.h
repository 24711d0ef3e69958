#pragma once

#include "game/src/gamecore/damper.h"
#include "game/src/gamecore/reversible_animation.h"
#include "engine/internals/math/vector3.h"

namespace Gui
{
class Widget;
}

namespace Gamecore
{
// Moves a widget by an offset on a spring. Its length is the time the spring
// takes to come to rest; any position is shown by simulating the spring
// again from the start.
class ReversibleWidgetMovementDamped : public ReversibleAnimation
{
public:
    // A spring that has not come to rest after this much simulated time
    // never will (no damping, a threshold of 0): it is cut off there.
    static constexpr float kLongestSimulatedSeconds = 60.0f;

    // With damperFollowsDirection a backward play runs the spring from the
    // end to the start; without, it runs the forward movement backward.
    ReversibleWidgetMovementDamped(const Vector3& offset, Gui::Widget* widget, float stiffness, float damping,
                                   float mass, float restThreshold, float timeMultiplier, bool damperFollowsDirection);

protected:
    float calcLength() override;
    void applyPosition() override;
    void onPlay(bool forward, State previous) override;
    void onReachEnd(bool forward) override;

private:
    const Vector3& from() const { return damperForward_ ? start_ : end_; }
    const Vector3& to() const { return damperForward_ ? end_ : start_; }
    void placeWidget(const Vector3& position);

    Gui::Widget* widget_;
    Vector3 start_;
    Vector3 end_;
    bool damperFollowsDirection_;
    Damper<Vector3> damper_;
    float restThreshold_;
    float timeMultiplier_;
    bool damperForward_ = true;
};
}
