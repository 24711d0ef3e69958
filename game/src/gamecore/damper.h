#pragma once

#include "engine/internals/logger/logger.h"

#include <type_traits>

namespace Gamecore
{
// A mass on a spring pulled toward a target, stepped with explicit Euler
// steps no longer than kLargestStep so a long frame cannot blow it up.
// T is float or a vector type with the usual arithmetic (Vector3).
template <class T>
class Damper
{
public:
    static constexpr float kLargestStep = 0.033f;
    // Over two minutes of motion, so that one call never loops for long; a
    // longer time is cut there.
    static constexpr float kLongestUpdate = 4000 * kLargestStep;

    // Whether the spring comes to rest from any start. One step maps the
    // offset from the target e and the velocity v to
    //   v' = (1 - ch/m) v - (kh/m) e,   e' = e + h v',
    // whose eigenvalues lie inside the unit circle exactly when k > 0, c > 0
    // and k h^2 + 2 c h < 4 m (Jury's test). A shorter step only shrinks the
    // left side, so the shorter last step of an update settles too.
    static bool settles(float stiffness, float damping, float mass)
    {
        const double h = kLargestStep;
        const double k = stiffness;
        const double c = damping;
        return k > 0.0 && c > 0.0 && mass > 0.0f && k * h * h + 2.0 * c * h < 4.0 * double(mass);
    }

    Damper(float stiffness, float damping, float mass, const T& startVelocity = T())
        : startVelocity_(startVelocity), stiffness_(stiffness), damping_(damping), mass_(mass)
    {
    }

    // Puts the mass at a position, still but for the start velocity.
    void reset(const T& position, const T& target)
    {
        position_ = position;
        target_ = target;
        velocity_ = startVelocity_;
    }

    // Puts the mass on its target, still but for the start velocity.
    void jumpToTarget()
    {
        position_ = target_;
        velocity_ = startVelocity_;
    }

    void setSpring(float stiffness, float damping, float mass)
    {
        stiffness_ = stiffness;
        damping_ = damping;
        mass_ = mass;
    }

    void update(float dt)
    {
        if (dt > kLongestUpdate)
        {
            ORB_LOG_WARNING("spring update of %g s cut to %g s", double(dt), double(kLongestUpdate));
            dt = kLongestUpdate;
        }
        while (dt > kLargestStep)
        {
            step(kLargestStep);
            dt -= kLargestStep;
        }
        if (dt > 0.0f)
            step(dt);
    }

    bool isResting(float threshold) const
    {
        return squaredLength(velocity_) <= threshold && squaredLength(target_ - position_) <= threshold;
    }

    const T& getPosition() const { return position_; }
    const T& getVelocity() const { return velocity_; }
    const T& getTarget() const { return target_; }
    void setTarget(const T& target) { target_ = target; }
    void setPosition(const T& position) { position_ = position; }

private:
    void step(float dt)
    {
        const T force = (target_ - position_) * stiffness_ - velocity_ * damping_;
        velocity_ += force * dt / mass_;
        position_ += velocity_ * dt;
    }

    static float squaredLength(const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return value * value;
        else
            return value.lengthSquared();
    }

    T position_ = T();
    T velocity_ = T();
    T target_ = T();
    T startVelocity_;
    float stiffness_;
    float damping_;
    float mass_;
};
}
