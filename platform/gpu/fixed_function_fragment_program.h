#pragma once

#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/render_states.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gpu
{
// The fragment half of fixed-function programs and its uniforms: on its own,
// one program shared by every key whose fragment shader reads the same (keys
// that differ only in how vertices are placed), so that a driver building
// code per shader and state builds it once for them all; without separate
// programs, the fragment side of one key's linked pair.
//
// It remembers the values it was given last, so a draw uploads only what
// changed since the previous draw with any program sharing it.
class FixedFunctionFragmentProgram
{
public:
    ~FixedFunctionFragmentProgram();
    FixedFunctionFragmentProgram(const FixedFunctionFragmentProgram&) = delete;
    FixedFunctionFragmentProgram& operator=(const FixedFunctionFragmentProgram&) = delete;

    // A program of the fragment stage alone for the key's source; null with
    // the log in error when it does not build. Leaves it in use.
    static std::unique_ptr<FixedFunctionFragmentProgram> createSeparate(const FixedFunctionKey& key,
                                                                        const std::string& source, std::string* error);
    // The uniforms of a linked pair built for the key, which must be in use
    // when they are set; the program stays its owner's. Leaves it in use.
    static std::unique_ptr<FixedFunctionFragmentProgram> ofLinked(const FixedFunctionKey& key, uint32_t program);

    uint32_t glName() const { return program_; }
    // Texture factor, alpha reference and stage constants from the tables.
    void setValues(const StateTables& states);

private:
    FixedFunctionFragmentProgram(const FixedFunctionKey& key, uint32_t program, bool separate);

    uint32_t program_;
    bool separate_;
    int32_t textureFactor_;
    int32_t stageConstants_;
    int32_t alphaReference_;

    // What the uniforms hold; zero, as OpenGL starts them.
    uint32_t uploadedTextureFactor_ = 0;
    std::array<uint32_t, TextureStageCount> uploadedStageConstants_{};
    uint32_t uploadedAlphaReference_ = 0;
};
}
