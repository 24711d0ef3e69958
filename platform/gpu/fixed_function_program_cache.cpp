#include "platform/gpu/fixed_function_program_cache.h"

#include "platform/gpu/fixed_function_source.h"
#include "platform/gpu/gl_program.h"

namespace Platform::Gpu
{
FixedFunctionProgram* FixedFunctionProgramCache::get(const FixedFunctionKey& key, std::string* error)
{
    const auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.get();
    std::shared_ptr<FixedFunctionVertexProgram> vertex;
    if (separateProgramsSupported())
    {
        std::string source = FixedFunctionSource::vertex(key);
        const auto shared = vertexPrograms_.find(source);
        if (shared != vertexPrograms_.end())
            vertex = shared->second;
        else if ((vertex = FixedFunctionVertexProgram::createSeparate(source, error)))
            vertexPrograms_.emplace(std::move(source), vertex);
        else
            return programs_.emplace(key, nullptr).first->second.get();
    }
    return programs_.emplace(key, FixedFunctionProgram::create(key, std::move(vertex), error)).first->second.get();
}
}
