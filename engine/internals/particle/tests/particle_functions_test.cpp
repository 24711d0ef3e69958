/*
 * Checks the functions that compute particle values from other outputs: arithmetic, clamping,
 * joining and splitting vectors, angles, tracks and random distributions. Each function is given
 * input outputs and asked for its value at one particle, so constant inputs make the expected
 * result plain. The constants also count their reads, and scripted draws show the order of
 * reading; together they fix that values are computed anew on each request. The last test leaves
 * inputs out and expects a logged check and zero.
 */
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_angle.h"
#include "engine/internals/particle/particle_function_arithmetic.h"
#include "engine/internals/particle/particle_function_clamp.h"
#include "engine/internals/particle/particle_function_distribution_typed.h"
#include "engine/internals/particle/particle_function_interp_track.h"
#include "engine/internals/particle/particle_function_interp_track3.h"
#include "engine/internals/particle/particle_function_join.h"
#include "engine/internals/particle/particle_function_split.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A constant output that counts its reads.
template <class T>
class Constant : public ParticleFunctionOutput<T>
{
public:
    explicit Constant(T value) : value_(value) {}
    T getValue(const ParticleIterator&) const override
    {
        // Counted inside a const method, which is why the counter is mutable.
        ++reads;
        return value_;
    }
    mutable int reads = 0;

private:
    T value_;
};

// Holds what a read needs: an emitter for the iterator to refer to and a capture for failed
// checks.
class FunctionTest : public ::testing::Test
{
protected:
    // Stands on slot 0 although nothing is spawned. That is enough here because the inputs used do
    // not store values per particle.
    ParticleIterator particle() { return ParticleIterator(emitter_, 0, -1, -1); }

    LogCapture log_;
    ParticleEmitter emitter_;
};

TEST_F(FunctionTest, FloatFormulas)
{
    struct Case
    {
        std::string name;
        float x, y;
        // Builds the function from both inputs for one case, so a single loop can run formulas of
        // different types.
        std::function<std::unique_ptr<ParticleFunctionOutput<float>>(ParticleFunctionOutput<float>*,
                                                                     ParticleFunctionOutput<float>*)>
            make;
        float expected;
    };
    auto add = [](auto* x, auto* y) { return std::make_unique<ParticleFunctionAdd<float>>(x, y); };
    auto sub = [](auto* x, auto* y) { return std::make_unique<ParticleFunctionSub<float>>(x, y); };
    auto mul = [](auto* x, auto* y) { return std::make_unique<ParticleFunctionMul<float, float, float>>(x, y); };
    auto div = [](auto* x, auto* y) { return std::make_unique<ParticleFunctionDiv<float>>(x, y); };
    // Returns a maker with the bounds built in; the maker takes a second input only to fit the
    // common signature and ignores it.
    auto clamp = [](float lower, float upper) {
        return [lower, upper](auto* x, auto*) { return std::make_unique<ParticleFunctionClamp>(x, lower, upper); };
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The last case fixes the order of the bounds: for 5 with lower 2 and upper 1, the upper bound
    // gives 1 and then the lower raises it to 2; the other order would give 1. Equal bounds of 0
    // still clamp and do not mean "no limit". Division by zero is left to float arithmetic, so the
    // sign of the zero decides the sign of the infinity.
    const std::vector<Case> cases = {
        {"add", 1.5f, 2.25f, add, 3.75f},
        {"sub is x - y", 1.5f, 2.25f, sub, -0.75f},
        {"mul", 1.5f, -2, mul, -3},
        {"div is x / y", 3, 4, div, 0.75f},
        {"div by zero", 1, 0, div, inf},
        {"div by negative zero", 1, -0.0f, div, -inf},
        {"clamp inside", 0.5f, 0, clamp(0, 1), 0.5f},
        {"clamp below", -3, 0, clamp(0, 1), 0},
        {"clamp above", 3, 0, clamp(0, 1), 1},
        {"clamp with both bounds 0", 123, 0, clamp(0, 0), 0},
        {"clamp with upper below lower", 5, 0, clamp(2, 1), 2},
    };
    for (const Case& c : cases)
    {
        Constant<float> x(c.x), y(c.y);
        EXPECT_EQ(c.make(&x, &y)->getValue(particle()), c.expected) << c.name;
    }
    Constant<float> zero(0);
    // Kept out of the table because NaN is not equal to itself, so the comparison there could
    // never pass.
    EXPECT_TRUE(std::isnan(ParticleFunctionDiv<float>(&zero, &zero).getValue(particle())));
}

TEST_F(FunctionTest, VectorFormulas)
{
    Constant<Vector3> a({1, 2, 3}), b({4, -5, 0.5f});
    Constant<float> s(2);
    EXPECT_EQ(ParticleFunctionAdd<Vector3>(&a, &b).getValue(particle()), Vector3(5, -3, 3.5f));
    EXPECT_EQ(ParticleFunctionSub<Vector3>(&a, &b).getValue(particle()), Vector3(-3, 7, 2.5f));
    // The extra parentheses keep the commas between template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((ParticleFunctionMul<Vector3, float, Vector3>(&a, &s).getValue(particle())), Vector3(2, 4, 6));
    // Multiplies component by component: 1 * 4, 2 * -5 and 3 * 0.5.
    EXPECT_EQ(ParticleFunctionScale(&a, &b).getValue(particle()), Vector3(4, -10, 1.5f));

    Constant<float> x(1), y(2), z(3);
    EXPECT_EQ(ParticleFunctionJoin(&x, &y, &z).getValue(particle()), Vector3(1, 2, 3));
    ParticleFunctionSplit split(&a);
    EXPECT_EQ(split.outputX().getValue(particle()), 1.0f);
    EXPECT_EQ(split.outputY().getValue(particle()), 2.0f);
    EXPECT_EQ(split.outputZ().getValue(particle()), 3.0f);
    EXPECT_EQ(a.reads, 1 + 1 + 1 + 1 + 3); // nothing is cached: one read per component read
}

TEST_F(FunctionTest, AngleOfTheXYProjectionInDegrees)
{
    struct Case
    {
        Vector3 v;
        float degrees;
    };
    // The angle is measured from +x towards +y and keeps its sign, so straight down is -90, not
    // 270. The z component has no influence, and a vector without any x or y part gives 0.
    for (const Case& c : {Case{{1, 0, 5}, 0}, Case{{0, 1, -5}, 90}, Case{{-1, 0, 1}, 180}, Case{{0, -1, 0}, -90},
                          Case{{0, 0, 7}, 0}, Case{{1, 1, 0}, 45}})
    {
        Constant<Vector3> v(c.v);
        EXPECT_FLOAT_EQ(ParticleFunctionAngle(&v).getValue(particle()), c.degrees)
            << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST_F(FunctionTest, TracksAreEvaluatedAtTheInput)
{
    // Two linear keys, 0 at time 0 and 10 at time 2, so the value at time 1 is 5.
    Interp::Track ramp;
    Interp::TrackKey key;
    key.type_ = Interp::TrackKey::Linear;
    key.time_ = 0;
    key.inValue_ = key.outValue_ = 0;
    ramp.addKey(key);
    key.time_ = 2;
    key.inValue_ = key.outValue_ = 10;
    ramp.addKey(key);

    Constant<float> one(1);
    EXPECT_FLOAT_EQ(ParticleFunctionInterpTrack(ramp, &one).getValue(particle()), ramp.evaluate(1));
    // A track without keys evaluates to 0.
    EXPECT_EQ(ParticleFunctionInterpTrack(Interp::Track(), &one).getValue(particle()), 0.0f);

    Interp::Track flat;
    ParticleFunctionInterpTrack3 three(ramp, flat, ramp, &one);
    // The reads made by the single-track check above must not count towards the total below.
    one.reads = 0;
    const Vector3 v = three.getValue(particle());
    EXPECT_FLOAT_EQ(v.x, ramp.evaluate(1));
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, ramp.evaluate(1));
    // Each of the three tracks reads the input for itself, so an input that draws at random can
    // give each component a different time.
    EXPECT_EQ(one.reads, 3);

    // The function keeps its own copy of the track.
    ParticleFunctionInterpTrack copy(ramp, &one);
    key.time_ = 1;
    key.inValue_ = key.outValue_ = 100;
    ramp.addKey(key);
    EXPECT_FLOAT_EQ(copy.getValue(particle()), 5.0f);
}

TEST_F(FunctionTest, DistributionFunctionDrawsAtEveryRead)
{
    // On a range of 0 to 10 the draws yield 0, 10, 0, 10. The sum uses the first two; the
    // difference uses the rest as 0 - 10 = -10, and would be +10 if y were read first.
    ScriptedRandom random({0, Random15::kMax, 0, Random15::kMax});
    ParticleFunctionDistributionTyped<float> draw(new DistributionRandomRange<float>(0, 10));
    EXPECT_EQ(ParticleFunctionAdd<float>(&draw, &draw).getValue(particle()), 10.0f);
    EXPECT_EQ(ParticleFunctionSub<float>(&draw, &draw).getValue(particle()), -10.0f); // x is read first

    ParticleFunctionDistributionTyped<Vector3> vectors(
        new DistributionRandomRange<Vector3>({0, 0, 0}, {float(Random15::kMax), 0, 0}));
    ParticleFunctionSplit split(&vectors);
    random.script({1, 2, 3});
    EXPECT_EQ(split.outputX().getValue(particle()), 1.0f);
    // Reading the same output again draws a new vector, so two reads of one component need not
    // agree.
    EXPECT_EQ(split.outputX().getValue(particle()), 2.0f);
    // Gives 0 because y has no range, yet it still uses up the third draw, as the count below
    // confirms.
    EXPECT_EQ(split.outputY().getValue(particle()), 0.0f);
    EXPECT_EQ(random.drawn(), 3u);
}

TEST_F(FunctionTest, MissingInputIsLoggedAndGivesZero)
{
    struct Case
    {
        std::string condition;
        std::function<bool()> readsZero;
    };
    Constant<float> one(1);
    Constant<Vector3> v({1, 1, 1});
    // The first text in each case is the condition as written in the checked code. The clamp case
    // shows that the bounds are not applied to a missing input: the result is 0, although the
    // lower bound is 1.
    const std::vector<Case> cases = {
        {"inputX_ && inputY_", [&] { return ParticleFunctionAdd<float>(&one, nullptr).getValue(particle()) == 0; }},
        {"inputX_ && inputY_", [&] { return ParticleFunctionScale(nullptr, &v).getValue(particle()) == Vector3(); }},
        {"inputX_ && inputY_ && inputZ_",
         [&] { return ParticleFunctionJoin(&one, &one, nullptr).getValue(particle()) == Vector3(); }},
        {"inputX_", [&] { return ParticleFunctionClamp(nullptr, 1, 2).getValue(particle()) == 0; }},
        {"inputX_", [&] { return ParticleFunctionInterpTrack(Interp::Track(), nullptr).getValue(particle()) == 0; }},
        {"input_", [&] { return ParticleFunctionAngle(nullptr).getValue(particle()) == 0; }},
        {"input_", [&] { return ParticleFunctionSplit(nullptr).outputZ().getValue(particle()) == 0; }},
    };
    for (const Case& c : cases)
    {
        // Several cases expect the same text, so an entry left by an earlier case could hide a
        // check that no longer fires.
        log_.clear();
        // The read has to come first, since it is what produces the log entry.
        EXPECT_TRUE(c.readsZero()) << c.condition;
        EXPECT_TRUE(log_.hasFailedCheck(c.condition)) << c.condition;
    }
}
}
