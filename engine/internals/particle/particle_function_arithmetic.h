#pragma once

#include "logger/logger.h"
#include "math/vector3.h"
#include "particle/particle_function.h"
#include "particle/particle_function_output.h"

// The two-input functions: x is read before y. A missing input is logged and
// gives R's zero. Division is plain: y = 0 gives an infinity or NaN.
template <class X, class Y, class R>
class ParticleFunctionBinary : public ParticleFunction, public ParticleFunctionOutput<R>
{
public:
    ParticleFunctionBinary(ParticleFunctionOutput<X>* inputX, ParticleFunctionOutput<Y>* inputY)
        : inputX_(inputX), inputY_(inputY)
    {
    }

protected:
    ParticleFunctionOutput<X>* inputX_;
    ParticleFunctionOutput<Y>* inputY_;
};

template <class T>
class ParticleFunctionAdd : public ParticleFunctionBinary<T, T, T>
{
public:
    using ParticleFunctionBinary<T, T, T>::ParticleFunctionBinary;

    T getValue(const ParticleIterator& particle) const override
    {
        auto* const inputX_ = this->inputX_;
        auto* const inputY_ = this->inputY_;
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return T{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return x + y;
    }
};

template <class T>
class ParticleFunctionSub : public ParticleFunctionBinary<T, T, T>
{
public:
    using ParticleFunctionBinary<T, T, T>::ParticleFunctionBinary;

    T getValue(const ParticleIterator& particle) const override
    {
        auto* const inputX_ = this->inputX_;
        auto* const inputY_ = this->inputY_;
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return T{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return x - y;
    }
};

// Used as <float, float, float> and <Vector3, float, Vector3> (a vector scaled by a float).
template <class X, class Y, class R>
class ParticleFunctionMul : public ParticleFunctionBinary<X, Y, R>
{
public:
    using ParticleFunctionBinary<X, Y, R>::ParticleFunctionBinary;

    R getValue(const ParticleIterator& particle) const override
    {
        auto* const inputX_ = this->inputX_;
        auto* const inputY_ = this->inputY_;
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return R{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return x * y;
    }
};

template <class T>
class ParticleFunctionDiv : public ParticleFunctionBinary<T, T, T>
{
public:
    using ParticleFunctionBinary<T, T, T>::ParticleFunctionBinary;

    T getValue(const ParticleIterator& particle) const override
    {
        auto* const inputX_ = this->inputX_;
        auto* const inputY_ = this->inputY_;
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return T{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return x / y;
    }
};

// The component-wise product of two vectors.
class ParticleFunctionScale : public ParticleFunctionBinary<Vector3, Vector3, Vector3>
{
public:
    using ParticleFunctionBinary<Vector3, Vector3, Vector3>::ParticleFunctionBinary;

    Vector3 getValue(const ParticleIterator& particle) const override
    {
        auto* const inputX_ = this->inputX_;
        auto* const inputY_ = this->inputY_;
        ORB_CHECK(inputX_ && inputY_);
        if (!(inputX_ && inputY_))
            return Vector3{};
        const auto x = inputX_->getValue(particle);
        const auto y = inputY_->getValue(particle);
        return Vector3(x.x * y.x, x.y * y.y, x.z * y.z);
    }
};
