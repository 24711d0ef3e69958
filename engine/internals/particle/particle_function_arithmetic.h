#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

#include <functional>

// The two-input functions: x is read before y, then Operation makes the
// result. A missing input is logged and gives R's zero. Division is plain:
// y = 0 gives an infinity or NaN.
template <class X, class Y, class R, class Operation>
class ParticleFunctionBinary : public ParticleFunction, public ParticleFunctionOutput<R>
{
public:
    ParticleFunctionBinary(ParticleFunctionOutput<X>* inputX, ParticleFunctionOutput<Y>* inputY)
        : inputX_(inputX), inputY_(inputY)
    {
    }

    R getValue(const ParticleIterator& particle) const override
    {
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return R{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return Operation{}(x, y);
    }

private:
    ParticleFunctionOutput<X>* inputX_;
    ParticleFunctionOutput<Y>* inputY_;
};

// Two vectors multiplied component by component.
struct ComponentProduct
{
    Vector3 operator()(const Vector3& x, const Vector3& y) const { return Vector3(x.x * y.x, x.y * y.y, x.z * y.z); }
};

template <class T>
using ParticleFunctionAdd = ParticleFunctionBinary<T, T, T, std::plus<>>;
template <class T>
using ParticleFunctionSub = ParticleFunctionBinary<T, T, T, std::minus<>>;
// Used as <float, float, float> and <Vector3, float, Vector3> (a vector scaled by a float).
template <class X, class Y, class R>
using ParticleFunctionMul = ParticleFunctionBinary<X, Y, R, std::multiplies<>>;
template <class T>
using ParticleFunctionDiv = ParticleFunctionBinary<T, T, T, std::divides<>>;
using ParticleFunctionScale = ParticleFunctionBinary<Vector3, Vector3, Vector3, ComponentProduct>;
