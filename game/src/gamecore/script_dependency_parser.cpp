/*
 * Finds the resources a Lua script names by plain text search, with no Lua state involved. parse
 * strips the comments once, then walks the text again for each dependent function that has an
 * argument of a requested type. parseCalls cuts a call into arguments with CallArgumentReader,
 * processArgument turns a quoted one into a name or path, and addResource files a path in the pack
 * or, for a script or cutscene, hands it back to the context, which scans it into the same pack
 * with the same mask.
 */
#include "game/src/gamecore/script_dependency_parser.h"

#include "game/src/helpers/resource_pack.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>

namespace Gamecore
{
namespace
{
// Reads a call's arguments one by one from just after its "(".
class CallArgumentReader
{
public:
    // Keeps a reference, so the text must outlive the reader. The position must be just behind the
    // opening parenthesis, since depth 0 stands for the inside of this call.
    CallArgumentReader(const std::string& text, std::size_t position) : text_(text), position_(position) {}

    // The next argument, untrimmed. Quoted runs are copied as they are, their
    // commas and parentheses not counted. False once the call's ")" or the
    // end of the text ended the argument.
    bool next(std::string& argument)
    {
        argument.clear();
        // Counts the parentheses opened inside the current argument. From "a,b", f(1,2)) the
        // reader gives "a,b" first, as the quoted comma is copied unseen, then f(1,2) with its
        // leading space, as that comma is met at depth 1. The last parenthesis is met at depth 0
        // and ends the call.
        int depth = 0;
        while (position_ < text_.size())
        {
            const char c = text_[position_];
            if (c == '"' || c == '\'')
            {
                const std::size_t close = text_.find(c, position_ + 1);
                // An unclosed quote takes the rest of the text, which ends the loop and makes next
                // return false.
                const std::size_t end = close == std::string::npos ? text_.size() : close + 1;
                argument.append(text_, position_, end - position_);
                position_ = end;
                continue;
            }
            // Stepped before the tests, so the comma or parenthesis that ends an argument is
            // consumed and the next read starts behind it.
            ++position_;
            if (c == ',' && depth == 0)
                return true;
            if (c == ')')
            {
                if (depth == 0)
                    return false;
                --depth;
            }
            else if (c == '(')
                ++depth;
            argument += c;
        }
        return false;
    }

    std::size_t position() const { return position_; }

private:
    const std::string& text_;
    std::size_t position_;
};

// Spares a walk over the whole text for a function with no wanted argument. One match is enough
// here, so processArgument still tests the mask for each argument.
bool asksForRequestedType(const ScriptContext::DependentFunction& function, unsigned dependencyTypesMask)
{
    return std::any_of(function.args.begin(), function.args.end(),
                       [&](const ScriptContext::DependentArg& arg) { return (arg.type & dependencyTypesMask) != 0; });
}
}

ScriptDependencyParser::ScriptDependencyParser(ScriptContext& context, Helpers::ResourcePack& pack,
                                               unsigned dependencyTypesMask)
    : context_(context), pack_(pack), dependencyTypesMask_(dependencyTypesMask)
{
}

void ScriptDependencyParser::parse(const std::string& source, const std::string& scriptPath,
                                   const Sections::ExploreObject* contextObject)
{
    const std::string text = stripComments(source);
    for (const ScriptContext::DependentFunction& function : context_.getDependentFunctions())
        if (asksForRequestedType(function, dependencyTypesMask_))
            parseCalls(text, function, scriptPath, contextObject);
}

std::string ScriptDependencyParser::stripComments(const std::string& source)
{
    std::string text;
    text.reserve(source.size());
    std::size_t position = 0;
    std::size_t block = source.find("--[[");
    for (;;)
    {
        const std::size_t line = source.find("--", position);
        if (line == std::string::npos)
            break;
        // Searched again only once the last block found lies behind position, so that many line
        // comments do not each cause a search far ahead.
        if (block != std::string::npos && block < position)
            block = source.find("--[[", position);
        text.append(source, position, line - position);
        // A block opener itself starts with two dashes, so line is at most block here, and
        // equality means a block comment.
        if (block == std::string::npos || line < block)
        {
            // Stops at the line break, not behind it, so the break stays in the text and keeps the
            // code of two lines apart.
            position = source.find_first_of("\n\r", line);
            if (position == std::string::npos)
                return text;
            continue;
        }
        const std::size_t close = source.find("]]", block + 4);
        if (close == std::string::npos)
        {
            ORB_LOG_WARNING("unexpected end of file: block comment was not closed!");
            return text;
        }
        position = close + 2;
    }
    text.append(source, position, std::string::npos);
    return text;
}

void ScriptDependencyParser::parseCalls(const std::string& text, const ScriptContext::DependentFunction& function,
                                        const std::string& scriptPath, const Sections::ExploreObject* contextObject)
{
    std::string argument;
    for (std::size_t found = text.find(function.name); found != std::string::npos;)
    {
        const std::size_t open = text.find('(', found + function.name.size());
        if (open == std::string::npos)
            return;
        CallArgumentReader reader(text, open + 1);
        // Walked in step with the call's own arguments, which needs the declared ones sorted by
        // index without repeats. With 0 and 2 declared, f("a", 5, "b") hands over "a", reads past
        // 5, hands over "b" and stops there, whatever follows.
        auto declared = function.args.begin();
        for (int index = 0; declared != function.args.end(); ++index)
        {
            const bool more = reader.next(argument);
            boost::algorithm::trim(argument);
            if (argument.empty())
            {
                ORB_LOG_ERROR("syntax error while parsing function call '%s': empty argument #%d",
                              function.name.c_str(), index);
                return;
            }
            if (index == declared->index)
            {
                processArgument(argument, *declared, function, scriptPath, contextObject);
                ++declared;
            }
            if (!more)
                break;
        }
        // The reader may have stopped inside the call, when arguments follow the last declared
        // one; the rest is then searched as ordinary text.
        found = text.find(function.name, reader.position());
    }
}

void ScriptDependencyParser::processArgument(std::string& argValue, const ScriptContext::DependentArg& arg,
                                             const ScriptContext::DependentFunction& function,
                                             const std::string& scriptPath,
                                             const Sections::ExploreObject* contextObject)
{
    // Comes before the quote test, so the derived context can turn an expression into a quoted
    // text that then counts as a name.
    context_.preprocessDependentArg(argValue, scriptPath, contextObject);
    if (argValue.empty() || argValue.front() != '"')
    {
        if (argValue != "this" && argValue != "nil")
            ORB_LOG_WARNING("could not parse argument #%d for function call '%s': %s", arg.index, function.name.c_str(),
                            argValue.c_str());
        return;
    }
    // Matters for a function with mixed argument types, which parse lets through when just one of
    // them is wanted.
    if ((arg.type & dependencyTypesMask_) == 0)
        return;
    ORB_CHECK(argValue.size() >= 2);
    ORB_CHECK(argValue.back() == '"');
    // A lone quote (an unclosed string at the very end of a script) or an
    // expression that only starts with a string names nothing.
    if (argValue.size() < 2 || argValue.back() != '"')
        return;
    argValue.erase(0, 1);
    argValue.erase(argValue.size() - 1);

    // Sections and locations go by name, so they get neither a prefix nor a path resolved against
    // the script.
    if (arg.type == ScriptContext::DT_Section)
    {
        pack_.addSection(argValue);
        return;
    }
    if (arg.type == ScriptContext::DT_Location)
    {
        pack_.addLocation(context_.resolveLocationPath(argValue));
        return;
    }
    // A prefix ending in a slash and a value starting with one would double it: /textures/ and
    // /door.png join to /textures//door.png, which becomes /textures/door.png.
    std::string path = arg.prefix ? *arg.prefix + argValue : argValue;
    boost::algorithm::replace_all(path, "//", "/");
    addResource(makeAbsoluteResourcePath(path.c_str(), scriptPath), arg.type);
}

// The type must be a single bit by now; a combination matches no case and ends in ORB_NOENTRY.
void ScriptDependencyParser::addResource(const std::string& path, unsigned type)
{
    switch (type)
    {
    case ScriptContext::DT_Texture:
        pack_.addTexture(path);
        break;
    case ScriptContext::DT_Sound:
        pack_.addSound(path);
        break;
    case ScriptContext::DT_AnimationSet:
        pack_.addAnimationSet(path);
        break;
    case ScriptContext::DT_Particles:
        // The layout is not among the scan's recorded reads, so a kept result could not notice a
        // change in it.
        context_.keepNoScan();
        pack_.addParticles(path);
        break;
    case ScriptContext::DT_ParticleSet:
        context_.keepNoScan();
        pack_.addParticleSet(path);
        break;
    case ScriptContext::DT_Script:
        // Goes through the context because it tracks the files reached and the depth, which brings
        // scripts that include each other to an end.
        context_.parseReferencedScriptForDependencies(path, pack_, dependencyTypesMask_);
        break;
    case ScriptContext::DT_Cutscene:
        context_.parseCutsceneForDependencies(path, pack_, dependencyTypesMask_);
        break;
    default:
        ORB_NOENTRY();
    }
}
}
