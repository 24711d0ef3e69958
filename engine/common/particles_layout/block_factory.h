#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/common/particles_layout/block_editable.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class BlockParameter;
class BlockModifier;
class BlockGenerator;
class BlockTerminator;
class BlockConstructor;
class BlockFunction;

// Makes the blocks of one concrete class for one kind of layout element.
template <class Kind>
class BlockFactory
{
public:
    using KindType = Kind;

    virtual ~BlockFactory() = default;

    // The name layout files store in the element's "type".
    virtual const std::wstring& typeName() const = 0;
    // A block in its default state.
    virtual std::unique_ptr<Kind> create() const = 0;
    // Whether the block's dynamic class is exactly this factory's class.
    virtual bool isTypeOf(const BlockEditable& block) const = 0;
};

template <class Kind, class Class>
class BlockFactoryTyped : public BlockFactory<Kind>
{
public:
    explicit BlockFactoryTyped(std::wstring typeName) : typeName_(std::move(typeName)) {}

    const std::wstring& typeName() const override { return typeName_; }
    std::unique_ptr<Kind> create() const override { return std::make_unique<Class>(); }
    bool isTypeOf(const BlockEditable& block) const override { return typeid(block) == typeid(Class); }

private:
    std::wstring typeName_;
};

// The factories of one kind, in the order of the type table. Built on first
// use from one list, so the order does not depend on static initialisation.
template <class Factory>
class BlockFactoryRegistrar
{
public:
    static const BlockFactoryRegistrar& instance();

    // Exact, case-sensitive match; null (logged as unreachable) when no factory has the name.
    const Factory* getFactoryByName(const std::wstring& typeName) const
    {
        for (const auto& factory : factories_)
        {
            if (factory->typeName() == typeName)
                return factory.get();
        }
        ORB_NOENTRY();
        return nullptr;
    }

    const std::vector<std::unique_ptr<Factory>>& factories() const { return factories_; }

private:
    explicit BlockFactoryRegistrar(std::vector<std::unique_ptr<Factory>> factories) : factories_(std::move(factories))
    {
    }

    std::vector<std::unique_ptr<Factory>> factories_;
};

// One registry per kind, each listing its factories in the type table's order.
template <>
const BlockFactoryRegistrar<BlockFactory<BlockParameter>>&
BlockFactoryRegistrar<BlockFactory<BlockParameter>>::instance();
template <>
const BlockFactoryRegistrar<BlockFactory<BlockModifier>>&
BlockFactoryRegistrar<BlockFactory<BlockModifier>>::instance();
template <>
const BlockFactoryRegistrar<BlockFactory<BlockGenerator>>&
BlockFactoryRegistrar<BlockFactory<BlockGenerator>>::instance();
template <>
const BlockFactoryRegistrar<BlockFactory<BlockTerminator>>&
BlockFactoryRegistrar<BlockFactory<BlockTerminator>>::instance();
template <>
const BlockFactoryRegistrar<BlockFactory<BlockConstructor>>&
BlockFactoryRegistrar<BlockFactory<BlockConstructor>>::instance();
template <>
const BlockFactoryRegistrar<BlockFactory<BlockFunction>>&
BlockFactoryRegistrar<BlockFactory<BlockFunction>>::instance();
