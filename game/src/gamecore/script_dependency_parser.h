#pragma once

#include "game/src/gamecore/script_context.h"

#include <cstddef>
#include <string>

namespace Gamecore
{
// Scans the text of one script, without running it, for calls of the
// context's dependent functions and files the resources their quoted
// arguments name into a pack; scripts and cutscenes they name are scanned in
// turn through the context. Comments are dropped first; string literals are
// not recognised, so a "--" inside quotes starts a comment too. Malformed
// calls and arguments are logged and skipped.
class ScriptDependencyParser
{
public:
    ScriptDependencyParser(ScriptContext& context, Helpers::ResourcePack& pack, unsigned dependencyTypesMask);

    void parse(const std::string& source, const std::string& scriptPath, const Sections::ExploreObject* contextObject);

    // The text without "--" line comments and "--[[ ]]" block comments.
    static std::string stripComments(const std::string& source);

private:
    // Reads the arguments of every call of the function in the text.
    void parseCalls(const std::string& text, const ScriptContext::DependentFunction& function,
                    const std::string& scriptPath, const Sections::ExploreObject* contextObject);
    void processArgument(std::string& argValue, const ScriptContext::DependentArg& arg,
                         const ScriptContext::DependentFunction& function, const std::string& scriptPath,
                         const Sections::ExploreObject* contextObject);
    void addResource(const std::string& path, unsigned type);

    ScriptContext& context_;
    Helpers::ResourcePack& pack_;
    unsigned dependencyTypesMask_;
};
}
