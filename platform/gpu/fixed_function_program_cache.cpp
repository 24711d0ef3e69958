/*
 * Finds or builds the program of a key in two levels: first by the key itself, then, with separate
 * programs, by the generated source of each half. Keys that differ only in their fragment stages
 * thus reuse one vertex half, and the other way round. Failures are remembered per key as null
 * entries.
 */
#include "platform/gpu/fixed_function_program_cache.h"

#include "platform/gpu/fixed_function_source.h"
#include "platform/gpu/gl_program.h"

namespace Platform::Gpu
{
namespace
{
// The half built from this source before, or else built now and kept; null
// when it does not build.
template <class Half, class Build>
std::shared_ptr<Half> shared(std::unordered_map<std::string, std::shared_ptr<Half>>& halves, std::string source,
                             Build build)
{
    const auto found = halves.find(source);
    if (found != halves.end())
        return found->second;
    std::shared_ptr<Half> made = build(source);
    // A failed half is not kept, so another key with the same source builds it again.
    if (made)
        halves.emplace(std::move(source), made);
    return made;
}
}

FixedFunctionProgram* FixedFunctionProgramCache::get(const FixedFunctionKey& key, std::string* error)
{
    const auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.get();
    if (!separateProgramsSupported())
        return programs_.emplace(key, FixedFunctionProgram::link(key, error)).first->second.get();
    auto vertex = shared(vertexPrograms_, FixedFunctionSource::vertex(key), [&](const std::string& source) {
        return FixedFunctionVertexProgram::createSeparate(source, error);
    });
    // Skipped when the vertex half failed, which leaves that half's log in error.
    auto fragment = vertex ? shared(fragmentPrograms_, FixedFunctionSource::fragment(key),
                                    [&](const std::string& source) {
                                        return FixedFunctionFragmentProgram::createSeparate(key, source, error);
                                    })
                           : nullptr;
    auto program = fragment ? FixedFunctionProgram::combine(std::move(vertex), std::move(fragment)) : nullptr;
    // A null program is stored as well: the next call for the key finds it and returns null at
    // once, without touching error. The pointer handed out stays valid until clear() or the
    // cache's end, even when the map grows.
    return programs_.emplace(key, std::move(program)).first->second.get();
}
}
