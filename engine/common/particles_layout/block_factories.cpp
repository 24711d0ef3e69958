/*
 * Defines, for each kind of layout block, the table that links type names to concrete classes. A
 * chained list builder collects the typed factories, and the registrar takes them over the first
 * time instance() is called. From then on the same registrar answers lookups by name and hands out
 * its factories in the order they were added. A new block class becomes creatable by name once it
 * is added to the list of its kind.
 */
#include "engine/common/particles_layout/block_factory.h"

#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/block_function_distrib.h"
#include "engine/common/particles_layout/block_function_interp_track.h"
#include "engine/common/particles_layout/block_function_two_inputs.h"
#include "engine/common/particles_layout/block_function_vector_parts.h"
#include "engine/common/particles_layout/block_generator_simple.h"
#include "engine/common/particles_layout/block_modifier_gravity.h"
#include "engine/common/particles_layout/block_modifier_linear_addition.h"
#include "engine/common/particles_layout/block_modifier_velocity_move.h"
#include "engine/common/particles_layout/block_parameter_spawn_global_position.h"
#include "engine/common/particles_layout/block_parameter_typed.h"
#include "engine/common/particles_layout/block_terminator_conditional.h"

namespace
{
// Builds the vector step by step because an initializer list could not hand over unique_ptr
// elements: its elements are const and can only be copied.
template <class Kind>
class FactoryList
{
public:
    // Class must derive from Kind and have a default constructor, since the factory's create()
    // returns make_unique<Class>() as a Kind pointer. A name already in the list would not be
    // found, because the lookup stops at the first match.
    template <class Class>
    FactoryList& add(const wchar_t* typeName)
    {
        factories_.push_back(std::make_unique<BlockFactoryTyped<Kind, Class>>(typeName));
        return *this;
    }
    template <class Class>
    FactoryList& add()
    {
        return add<Class>(Class::kTypeName);
    }

    // Moves the factories out and leaves the list empty, so it comes last in the chain. The add
    // calls return a reference to the temporary list, which lives until the end of the full
    // expression.
    std::vector<std::unique_ptr<BlockFactory<Kind>>> take() { return std::move(factories_); }

private:
    std::vector<std::unique_ptr<BlockFactory<Kind>>> factories_;
};
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockParameter>>&
BlockFactoryRegistrar<BlockFactory<BlockParameter>>::instance()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. Later calls return the same object, so factory pointers obtained from it stay
    // valid until static destruction.
    static const BlockFactoryRegistrar registrar(FactoryList<BlockParameter>()
                                                     .add<BlockParameterTyped<float>>(L"Float")
                                                     .add<BlockParameterTyped<Vector3>>(L"Vector3")
                                                     .add<BlockParameterSpawnGlobalPosition>(L"Spawn Global Position")
                                                     .take());
    return registrar;
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockModifier>>& BlockFactoryRegistrar<BlockFactory<BlockModifier>>::instance()
{
    // isTypeOf compares the exact dynamic class, so a class derived from one of these modifiers
    // needs an entry of its own to be recognised.
    static const BlockFactoryRegistrar registrar(FactoryList<BlockModifier>()
                                                     .add<BlockModifierLinearAddition>()
                                                     .add<BlockModifierVelocityMove>()
                                                     .add<BlockModifierGravity>()
                                                     .take());
    return registrar;
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockGenerator>>&
BlockFactoryRegistrar<BlockFactory<BlockGenerator>>::instance()
{
    static const BlockFactoryRegistrar registrar(FactoryList<BlockGenerator>().add<BlockGeneratorSimple>().take());
    return registrar;
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockTerminator>>&
BlockFactoryRegistrar<BlockFactory<BlockTerminator>>::instance()
{
    static const BlockFactoryRegistrar registrar(
        FactoryList<BlockTerminator>().add<BlockTerminatorConditional>().take());
    return registrar;
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockConstructor>>&
BlockFactoryRegistrar<BlockFactory<BlockConstructor>>::instance()
{
    // With a single entry the lookup still compares names: "Constructor" finds it, while
    // "constructor" ends in the logged null result.
    static const BlockFactoryRegistrar registrar(FactoryList<BlockConstructor>().add<BlockConstructorGeneric>().take());
    return registrar;
}

template <>
const BlockFactoryRegistrar<BlockFactory<BlockFunction>>& BlockFactoryRegistrar<BlockFactory<BlockFunction>>::instance()
{
    // Float and vector variants are separate classes with separate names: "Distribution" creates
    // BlockFunctionDistrib and "Distribution3" creates BlockFunctionDistribVector. The match is on
    // the whole name, so their order does not affect which one is found.
    static const BlockFactoryRegistrar registrar(FactoryList<BlockFunction>()
                                                     .add<BlockFunctionDistrib>()
                                                     .add<BlockFunctionDistribVector>()
                                                     .add<BlockFunctionSplit>()
                                                     .add<BlockFunctionJoin>()
                                                     .add<BlockFunctionAdd>()
                                                     .add<BlockFunctionSub>()
                                                     .add<BlockFunctionMul>()
                                                     .add<BlockFunctionDiv>()
                                                     .add<BlockFunctionAddVector>()
                                                     .add<BlockFunctionSubVector>()
                                                     .add<BlockFunctionScaleVector>()
                                                     .add<BlockFunctionScale>()
                                                     .add<BlockFunctionClamp>()
                                                     .add<BlockFunctionInterpTrack>()
                                                     .add<BlockFunctionInterpTrack3>()
                                                     .add<BlockFunctionAngle>()
                                                     .take());
    return registrar;
}
