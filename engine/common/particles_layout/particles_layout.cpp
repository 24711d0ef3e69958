/*
 * Builds a graph of particle blocks from XML and checks that it can be computed at a bounded cost.
 * Loading first resets to defaults, then creates the blocks list by list, and connects them last,
 * because connections name blocks by their position in one sequence running through all lists.
 * Validation is a separate step that follows connections upstream from the modifiers, terminator
 * and constructor. Loading reports problems by throwing, validation by logging and clearing a
 * flag.
 */
#include "engine/common/particles_layout/particles_layout.h"

#include "engine/internals/logger/logger.h"
#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/block_factory.h"
#include "engine/common/particles_layout/block_function_vector_parts.h"
#include "engine/common/particles_layout/block_generator_simple.h"
#include "engine/common/particles_layout/block_terminator_conditional.h"
#include "engine/common/particles_layout/wide_text.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace
{
template <class Kind>
std::unique_ptr<Kind> createBlock(const TiXmlElement& element, const char* kindName)
{
    const std::string typeName = TiXmlExt::readAttrChecked<std::string>(&element, "type");
    // Each kind has its own registrar, so a type name is looked up only among blocks of the kind
    // that the list expects.
    const BlockFactory<Kind>* factory =
        BlockFactoryRegistrar<BlockFactory<Kind>>::instance().getFactoryByName(widenBytes(typeName));
    if (!factory)
    {
        ORB_LOG_ERROR("%s: unknown %s type '%s'", TiXmlExt::getElementPath(&element).c_str(), kindName,
                      typeName.c_str());
        throw TiXmlExt::AttributeException(element.ValueStr(), "type");
    }
    std::unique_ptr<Kind> block = factory->create();
    // The block is loaded while still held here. If load throws, it is destroyed and never reaches
    // the layout.
    block->load(element);
    return block;
}

template <class Kind>
void loadBlockList(const TiXmlElement& root, const char* listName, const char* elementName,
                   std::vector<std::unique_ptr<Kind>>& blocks, std::size_t& blockCount)
{
    const TiXmlElement* list = TiXmlExt::getFirstChildChecked(&root, listName);
    for (const TiXmlElement* element = list->FirstChildElement(elementName); element;
         element = element->NextSiblingElement(elementName))
    {
        // The counter is shared by the three lists, so the limit applies to their sum. It is
        // raised before the test: block number kMaxBlocks is accepted and the next is refused
        // before it is created.
        if (++blockCount > ParticlesLayout::kMaxBlocks)
        {
            ORB_LOG_ERROR("%s: more than %zu blocks", TiXmlExt::getElementPath(&root).c_str(),
                          ParticlesLayout::kMaxBlocks);
            throw TiXmlExt::ElementException(root.ValueStr(), elementName);
        }
        blocks.push_back(createBlock<Kind>(*element, elementName));
    }
}

template <class Kind>
std::unique_ptr<Kind> loadSingleBlock(const TiXmlElement& root, const char* elementName)
{
    return createBlock<Kind>(*TiXmlExt::getFirstChildChecked(&root, elementName), elementName);
}

// The optional child's required integer "value", non-zero meaning set.
bool readFlag(const TiXmlElement& root, const char* name, bool absent)
{
    const TiXmlElement* flag = root.FirstChildElement(name);
    return flag ? TiXmlExt::readAttrChecked<int>(flag, "value") != 0 : absent;
}

std::string blockName(const BlockEditable& block)
{
    return narrowToLowBytes(block.caption());
}

// A connector index past the block's connectors is logged and thrown as out of range.
void checkConnectorIndex(const TiXmlElement* connection, const char* kind, std::size_t index, std::size_t count)
{
    // Valid indices run from 0 to count - 1, so a block without connectors of this kind refuses
    // even 0.
    if (index < count)
        return;
    ORB_LOG_ERROR("%s: %s index %zu on a block with %zu %ss", TiXmlExt::getElementPath(connection).c_str(), kind, index,
                  count, kind);
    throw std::out_of_range("invalid vector<T> subscript");
}
}

// Depth-first over the blocks that feed the validated ones. Each block is
// walked once; meeting a block whose walk is still open means a circle.
class ParticlesLayout::UpstreamWalk
{
public:
    // Keeps a reference, so the flag must outlive the walk. The walk only clears it and never sets
    // it back to true.
    explicit UpstreamWalk(bool& valid) : valid_(valid) {}

    // Returns how many values one read of the block's outputs reads per
    // particle, the block's own included; nothing is cached at run time, so
    // a value read twice upstream is computed twice.
    std::size_t walk(const BlockEditable& block)
    {
        // A parameter is stored, so reading it costs one value and the walk ends here. Its input
        // is fed by modifiers, which often read the same parameter; following it would report that
        // normal loop as a circle.
        if (dynamic_cast<const BlockParameter*>(&block))
            return 1;
        // The entry is inserted as open before the inputs are visited, so that a deeper call can
        // recognise this block. A function shared by two modifiers is found finished the second
        // time, and its warnings are not logged again.
        auto [entry, first] = states_.try_emplace(&block, Walked{});
        if (!first)
        {
            if (!entry->second.done)
            {
                ORB_LOG_ERROR("Particle layout: blocks feed each other in a circle through '%s'",
                              blockName(block).c_str());
                valid_ = false;
            }
            // For an open block this is still 0, which ends the recursion in a circle; for a
            // finished one it is the stored total.
            return entry->second.reads;
        }
        // Starts at 1 for the block's own value. Adding two parameters gives 1 + 1 + 1 = 3, and a
        // block that reads that sum through both inputs gives 1 + 3 + 3 = 7, so chains of shared
        // inputs grow quickly.
        std::size_t reads = 1;
        for (std::size_t i = 0; i < block.getNumInputs(); ++i)
        {
            const Blox::Input& input = block.getInput(i);
            const std::size_t numConnections = input.getNumConnections();
            if (numConnections == 0)
            {
                // Logged only as a warning, yet it makes the layout invalid. The loop goes on so
                // that the remaining inputs are reported too.
                ORB_LOG_WARNING("Particle layout: input %zu of '%s' is not connected", i, blockName(block).c_str());
                valid_ = false;
                continue;
            }
            ORB_CHECK(numConnections == 1);
            const Blox::Output& output = input.getOutput(0);
            checkTypes(input, output);
            // Kept from growing past the limit, so the sum cannot overflow.
            reads = std::min(reads + walk(static_cast<const BlockEditable&>(output.block())),
                             ParticlesLayout::kMaxReadsPerParticle + 1);
        }
        // Looked up again instead of using the earlier iterator: the recursive calls may have
        // inserted entries, and a rehash of the map invalidates iterators.
        Walked& walked = states_[&block];
        walked.done = true;
        walked.reads = reads;
        return reads;
    }

    void checkTypes(const Blox::Input& input, const Blox::Output& output)
    {
        if (input.isConnectionPossible(output))
            return;
        ORB_LOG_ERROR("Particle layout: '%s' feeds '%s' a value of another type",
                      blockName(static_cast<const BlockEditable&>(output.block())).c_str(),
                      blockName(static_cast<const BlockEditable&>(input.block())).c_str());
        valid_ = false;
    }

private:
    struct Walked
    {
        bool done = false;
        std::size_t reads = 0;
    };

    bool& valid_;
    std::unordered_map<const BlockEditable*, Walked> states_;
};

ParticlesLayout::ParticlesLayout()
{
    reset();
}

ParticlesLayout::~ParticlesLayout() = default;

// Gives the three single blocks a default object, so they are not null even when a later load
// fails before replacing them.
void ParticlesLayout::reset()
{
    functions_.clear();
    modifiers_.clear();
    parameters_.clear();
    generator_ = std::make_unique<BlockGeneratorSimple>();
    terminator_ = std::make_unique<BlockTerminatorConditional>();
    constructor_ = std::make_unique<BlockConstructorGeneric>();
    worldEmitting_ = true;
    is3D_ = false;
}

void ParticlesLayout::load(const TiXmlDocument& document)
{
    // The previous layout is given up before anything is read. If loading throws, the blocks read
    // so far stay in place and the rest keep their defaults.
    reset();

    const TiXmlElement* root = document.FirstChildElement("particles_layout");
    if (!root)
    {
        ORB_LOG_ERROR("%s: absent tag \"particles_layout\"", TiXmlExt::getElementPath(&document).c_str());
        throw TiXmlExt::ElementException(document.ValueStr(), "particles_layout");
    }
    // A missing attribute counts as version 0, which changes how loadConnections treats one input
    // of the constructor.
    const int version = root->Attribute("version") ? TiXmlExt::readAttrChecked<int>(root, "version") : 0;

    worldEmitting_ = readFlag(*root, "world_emitting", true);
    is3D_ = readFlag(*root, "is_3D", false);

    std::size_t blockCount = 0;
    loadBlockList(*root, "parameters", "parameter", parameters_, blockCount);
    loadBlockList(*root, "modifiers", "modifier", modifiers_, blockCount);
    loadBlockList(*root, "functions", "function", functions_, blockCount);
    generator_ = loadSingleBlock<BlockGenerator>(*root, "generator");
    terminator_ = loadSingleBlock<BlockTerminator>(*root, "terminator");
    constructor_ = loadSingleBlock<BlockConstructor>(*root, "constructor");

    // Has to follow all the block loading above: a connection's index is meaningful only once
    // every list has its final size.
    loadConnections(*root, version);

    callbacks_.processCallbacks(&ParticlesLayoutCallback::onLayoutLoaded, *this);
}

void ParticlesLayout::loadText(std::string_view text)
{
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("Particle layout is not well-formed XML: %s (row %d, column %d)", document.ErrorDesc(),
                      document.ErrorRow(), document.ErrorCol());
        // load is not reached on this path, so the reset is done here to leave the defaults and
        // not the previous layout.
        reset();
        throw TiXmlExt::Exception();
    }
    load(document);
}

void ParticlesLayout::loadConnections(const TiXmlElement& root, int version)
{
    const TiXmlElement* connections = TiXmlExt::getFirstChildChecked(&root, "connections");
    // The 3 stands for the generator, terminator and constructor.
    const std::size_t blockCount = parameters_.size() + modifiers_.size() + functions_.size() + 3;
    // Joins wait here until all connections are read. With 2 parameters, 1 modifier and 3
    // functions, the constructor has index 8; adding a Join to the functions at once would move it
    // to 9 and misdirect the connections that follow.
    std::vector<std::unique_ptr<BlockFunction>> joins;

    for (const TiXmlElement* connection = connections->FirstChildElement("connection"); connection;
         connection = connection->NextSiblingElement("connection"))
    {
        const unsigned inputBlock = TiXmlExt::readAttrChecked<unsigned int>(connection, "input_block");
        const unsigned inputIndex = TiXmlExt::readAttrChecked<unsigned int>(connection, "input_index");
        const unsigned outputBlock = TiXmlExt::readAttrChecked<unsigned int>(connection, "output_block");
        const unsigned outputIndex = TiXmlExt::readAttrChecked<unsigned int>(connection, "output_index");

        BlockEditable& target = getBlock(inputBlock);
        BlockEditable& source = getBlock(outputBlock);
        checkConnectorIndex(connection, "output", outputIndex, source.getNumOutputs());
        Blox::Output& output = source.getOutput(outputIndex);

        // In a version 0 layout, a connection to input 1 of the generic constructor carries one
        // float for a vector input. It is routed through a new Join, so 0.5 arrives as (0.5, 0.5,
        // 0.5).
        const bool firstFormatSize = version == 0 && &target == constructor_.get() && inputIndex == 1 &&
                                     dynamic_cast<const BlockConstructorGeneric*>(&target);
        checkConnectorIndex(connection, "input", inputIndex, target.getNumInputs());
        if (!firstFormatSize)
        {
            target.getInput(inputIndex).connectOutput(output);
            continue;
        }
        // Counts the waiting joins as well, so that an inserted block cannot take the total past
        // kMaxBlocks.
        if (blockCount + joins.size() >= kMaxBlocks)
        {
            ORB_LOG_ERROR("%s: more than %zu blocks", TiXmlExt::getElementPath(connection).c_str(), kMaxBlocks);
            throw TiXmlExt::ElementException(connection->ValueStr(), "connection");
        }
        auto join = std::make_unique<BlockFunctionJoin>();
        for (std::size_t i = 0; i < join->getNumInputs(); ++i)
            join->getInput(i).connectOutput(output);
        target.getInput(inputIndex).connectOutput(join->getOutput(0));
        joins.push_back(std::move(join));
    }

    for (auto& join : joins)
        functions_.push_back(std::move(join));
}

// Subtracts each list's size until the index falls inside one; what remains is 0 for the
// generator, 1 for the terminator and 2 for the constructor. With 2 parameters, 1 modifier and 3
// functions, index 7 becomes 5, then 4, then 1: the terminator.
BlockEditable& ParticlesLayout::getBlock(std::size_t index) const
{
    if (index < parameters_.size())
        return *parameters_[index];
    index -= parameters_.size();
    if (index < modifiers_.size())
        return *modifiers_[index];
    index -= modifiers_.size();
    if (index < functions_.size())
        return *functions_[index];
    index -= functions_.size();
    if (index == 1)
        return *terminator_;
    if (index == 2)
        return *constructor_;
    ORB_CHECK(index == 0);
    return *generator_;
}

// The flag is only ever cleared, so the caller must set it to true beforehand. Functions that feed
// none of the checked blocks are not visited, and their open inputs go unreported.
void ParticlesLayout::validate(bool& valid) const
{
    // One walk serves all checks, so blocks shared between them are visited once.
    UpstreamWalk walk(valid);
    auto check = [&](const BlockEditable& block) {
        // A total equal to the limit passes. The walk caps its sums at one above the limit, which
        // is enough to fail here.
        if (walk.walk(block) > kMaxReadsPerParticle)
        {
            ORB_LOG_ERROR("Particle layout: '%s' would compute more than %zu values for each particle",
                          blockName(block).c_str(), kMaxReadsPerParticle);
            valid = false;
        }
        for (std::size_t i = 0; i < block.getNumOutputs(); ++i)
        {
            const Blox::Output& output = block.getOutput(i);
            if (output.getNumConnections() == 0)
            {
                ORB_LOG_WARNING("Particle layout: output %zu of '%s' is not connected", i, blockName(block).c_str());
                valid = false;
            }
            // Checks types from the output side too. The walk stops at parameters, so this is
            // where a modifier's connection into a parameter is checked.
            for (std::size_t c = 0; c < output.getNumConnections(); ++c)
                walk.checkTypes(output.getInput(c), output);
        }
    };
    for (const auto& modifier : modifiers_)
        check(*modifier);
    check(*terminator_);
    check(*constructor_);
}
