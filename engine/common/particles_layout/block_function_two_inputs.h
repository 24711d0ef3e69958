/*
 * Makes two-operand arithmetic on floats and vectors available as layout blocks. One template does
 * all the work: its constructor declares two inputs and one output, and its export looks up the
 * sources feeding those inputs, builds the runtime function over them and registers that function
 * as the source behind the output. The concrete classes add no behaviour, only a type name, an
 * output label and the choice of function and value types.
 */
#pragma once

#include "engine/common/particles_layout/block_families.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_arithmetic.h"

// The arithmetic blocks: inputs "x" (X) and "y" (Y), one output (R) made by Function.
template <class Function, class X, class Y, class R>
class BlockFunctionTwoInputs : public BlockFunction
{
public:
    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override
    {
        // Indices 0 and 1 follow the order in which the constructor adds the inputs. Keep the two
        // in step, since x-y and x/y depend on which operand comes first.
        ParticleFunctionOutput<X>& x = exporter.getOutput<X>(getInput(0));
        ParticleFunctionOutput<Y>& y = exporter.getOutput<Y>(getInput(1));
        auto function = std::make_unique<Function>(&x, &y);
        // The exporter receives a reference to the object, not the pointer. Returning the
        // unique_ptr moves only ownership, so the address stays valid for as long as the caller
        // keeps the returned function.
        exporter.setOutput<R>(getOutput(0), *function);
        return function;
    }

protected:
    BlockFunctionTwoInputs(const wchar_t* typeName, const wchar_t* outputName) : BlockFunction(typeName)
    {
        addTypedInput<X>(L"x", false);
        addTypedInput<Y>(L"y", false);
        addTypedOutput<R>(outputName, true);
    }
};

class BlockFunctionAdd : public BlockFunctionTwoInputs<ParticleFunctionAdd<float>, float, float, float>
{
public:
    static constexpr const wchar_t* kTypeName = L"Add";
    BlockFunctionAdd() : BlockFunctionTwoInputs(kTypeName, L"x+y") {}
};

class BlockFunctionSub : public BlockFunctionTwoInputs<ParticleFunctionSub<float>, float, float, float>
{
public:
    static constexpr const wchar_t* kTypeName = L"Sub";
    BlockFunctionSub() : BlockFunctionTwoInputs(kTypeName, L"x-y") {}
};

// Takes three type arguments where Add and Sub take one, because operand and result types may
// differ: BlockFunctionScaleVector uses the same function template for vector times float.
class BlockFunctionMul : public BlockFunctionTwoInputs<ParticleFunctionMul<float, float, float>, float, float, float>
{
public:
    static constexpr const wchar_t* kTypeName = L"Mul";
    BlockFunctionMul() : BlockFunctionTwoInputs(kTypeName, L"x*y") {}
};

class BlockFunctionDiv : public BlockFunctionTwoInputs<ParticleFunctionDiv<float>, float, float, float>
{
public:
    static constexpr const wchar_t* kTypeName = L"Div";
    BlockFunctionDiv() : BlockFunctionTwoInputs(kTypeName, L"x/y") {}
};

class BlockFunctionAddVector : public BlockFunctionTwoInputs<ParticleFunctionAdd<Vector3>, Vector3, Vector3, Vector3>
{
public:
    // Has to differ from "Add": layouts choose a block by its type name, and both blocks carry the
    // same x+y label.
    static constexpr const wchar_t* kTypeName = L"Add (vector)";
    BlockFunctionAddVector() : BlockFunctionTwoInputs(kTypeName, L"x+y") {}
};

class BlockFunctionSubVector : public BlockFunctionTwoInputs<ParticleFunctionSub<Vector3>, Vector3, Vector3, Vector3>
{
public:
    static constexpr const wchar_t* kTypeName = L"Sub (vector)";
    BlockFunctionSubVector() : BlockFunctionTwoInputs(kTypeName, L"x-y") {}
};

// A vector times a float.
class BlockFunctionScaleVector
    : public BlockFunctionTwoInputs<ParticleFunctionMul<Vector3, float, Vector3>, Vector3, float, Vector3>
{
public:
    static constexpr const wchar_t* kTypeName = L"Scale (vector)";
    BlockFunctionScaleVector() : BlockFunctionTwoInputs(kTypeName, L"x*y") {}
};

// Two vectors multiplied component by component.
class BlockFunctionScale : public BlockFunctionTwoInputs<ParticleFunctionScale, Vector3, Vector3, Vector3>
{
public:
    static constexpr const wchar_t* kTypeName = L"Scale";
    BlockFunctionScale() : BlockFunctionTwoInputs(kTypeName, L"x*y") {}
};
