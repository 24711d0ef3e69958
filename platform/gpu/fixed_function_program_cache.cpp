#include "platform/gpu/fixed_function_program_cache.h"

namespace Platform::Gpu
{
FixedFunctionProgram* FixedFunctionProgramCache::get(const FixedFunctionKey& key, std::string* error)
{
    const auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.get();
    return programs_.emplace(key, FixedFunctionProgram::create(key, error)).first->second.get();
}
}
