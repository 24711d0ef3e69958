#pragma once

#include "platform/gpu/fixed_function_key.h"
#include "platform/gpu/fixed_function_program.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace Platform::Gpu
{
// The device's programs, one per fixed-function key, each built the first
// time a draw asks for it, and where the context has separate programs the
// halves they share, one per vertex and one per fragment source. Lives and
// dies with the OpenGL context.
class FixedFunctionProgramCache
{
public:
    // The key's program; null with the compiler's log in error when its
    // shaders do not build (it is not tried again). A newly built program is
    // left in use.
    FixedFunctionProgram* get(const FixedFunctionKey& key, std::string* error);
    size_t size() const { return programs_.size(); }
    size_t vertexProgramCount() const { return vertexPrograms_.size(); }
    size_t fragmentProgramCount() const { return fragmentPrograms_.size(); }
    void clear()
    {
        programs_.clear();
        vertexPrograms_.clear();
        fragmentPrograms_.clear();
    }

private:
    std::unordered_map<FixedFunctionKey, std::unique_ptr<FixedFunctionProgram>, FixedFunctionKeyHash> programs_;
    std::unordered_map<std::string, std::shared_ptr<FixedFunctionVertexProgram>> vertexPrograms_;
    std::unordered_map<std::string, std::shared_ptr<FixedFunctionFragmentProgram>> fragmentPrograms_;
};
}
