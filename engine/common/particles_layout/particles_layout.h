#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/common/particles_layout/block_families.h"
#include "engine/common/particles_layout/particles_layout_callback.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TiXmlDocument;

// A particle effect's block graph, read from a ".psysl" document: parameter,
// modifier and function blocks, one generator, one terminator and one
// constructor, wired by their connections.
//
// load throws, after logging, for data it cannot use: TiXmlExt::Exception
// (missing or bad elements and attributes, unknown block types, too many
// blocks), std::out_of_range (a connector index past a block's connectors).
// The layout may then be partly loaded and is to be discarded.
class ParticlesLayout
{
public:
    // Far beyond any authored effect; keeps a hostile file from making
    // thousands of blocks or a graph deep enough to exhaust the stack.
    static constexpr std::size_t kMaxBlocks = 1000;
    // Function values computed for one particle by one block's inputs.
    // Nothing is cached, so a value that feeds two inputs is computed twice
    // and a few dozen such blocks could cost billions of reads a frame.
    static constexpr std::size_t kMaxReadsPerParticle = 1000;

    ParticlesLayout();
    ParticlesLayout(const ParticlesLayout&) = delete;
    ParticlesLayout& operator=(const ParticlesLayout&) = delete;
    ~ParticlesLayout();

    // Deletes every block; the generator, terminator and constructor become default blocks.
    void reset();

    // Files without "version" are of the first format: there, a connection
    // into the constructor's "size" came from one float, which now feeds the
    // three inputs of a new "Join" (appended to the functions) instead.
    void load(const TiXmlDocument& document);
    // Parses the text first; text that is not well-formed XML is logged and
    // thrown as a TiXmlExt::Exception.
    void loadText(std::string_view text);

    // Clears valid (the caller sets it first) when the effect could not run:
    // an input upstream of a modifier, the terminator or the constructor is
    // not connected, a modifier's output writes nothing, a connection joins
    // different types, function blocks feed each other in a circle, or a
    // block's inputs would compute too many values per particle. Each reason
    // is logged.
    void validate(bool& valid) const;

    // Connections count blocks in this order: parameters, modifiers,
    // functions, then the generator, the terminator and the constructor.
    // Past the end: a failed check, and the generator.
    BlockEditable& getBlock(std::size_t index) const;

    const std::vector<std::unique_ptr<BlockParameter>>& parameters() const { return parameters_; }
    const std::vector<std::unique_ptr<BlockModifier>>& modifiers() const { return modifiers_; }
    const std::vector<std::unique_ptr<BlockFunction>>& functions() const { return functions_; }
    BlockGenerator& generator() const { return *generator_; }
    BlockTerminator& terminator() const { return *terminator_; }
    BlockConstructor& constructor() const { return *constructor_; }

    bool isWorldEmitting() const { return worldEmitting_; }
    bool is3D() const { return is3D_; }

    CallbackSystem<ParticlesLayoutCallback>& callbacks() { return callbacks_; }

private:
    class UpstreamWalk;

    void loadConnections(const TiXmlElement& root, int version);

    // Declared first so that it is destroyed last, after the blocks.
    CallbackSystem<ParticlesLayoutCallback> callbacks_;
    std::vector<std::unique_ptr<BlockParameter>> parameters_;
    std::vector<std::unique_ptr<BlockModifier>> modifiers_;
    std::vector<std::unique_ptr<BlockFunction>> functions_;
    std::unique_ptr<BlockGenerator> generator_;
    std::unique_ptr<BlockTerminator> terminator_;
    std::unique_ptr<BlockConstructor> constructor_;
    bool worldEmitting_ = true;
    bool is3D_ = false;
};
