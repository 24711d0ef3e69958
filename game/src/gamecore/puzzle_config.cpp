/*
 * Turns the XML text of a mini-game's configuration into settings, and the settings into resource
 * loads. Both ways of loading follow one order: take the folder from the path, clear the game's
 * own settings, parse, then record the outcome and possibly reset the model. Parsing reads the
 * shared elements first and then hands the same root to the derived class; an exception handled
 * there becomes a failed load. Since loading calls pure virtual methods, it can start no earlier
 * than the constructor of the class that defines them.
 */
#include "game/src/gamecore/puzzle_config.h"

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/script_context.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <typeinfo>

namespace Gamecore
{
namespace
{
// Sections and locations are what the scripts lead to, not what they show.
constexpr unsigned scriptDependencyTypes =
    ScriptContext::DT_Texture | ScriptContext::DT_Sound | ScriptContext::DT_AnimationSet | ScriptContext::DT_Particles |
    ScriptContext::DT_ParticleSet | ScriptContext::DT_Script | ScriptContext::DT_Cutscene;

// The separator stays in the result: "/minigames/maze/config.xml" gives "/minigames/maze/". A
// backslash counts only when there is no slash, and a colon only when there is neither, so
// "pack:config.xml" gives "pack:". A bare file name gives an empty folder.
std::string folderOf(const std::string& path)
{
    std::size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind(':');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A value that does not convert is logged by the converter and leaves the
// setting as it was. One that converts to no finite time within the
// plausible magnitude (nan, inf, 1e30) is logged and fails the load: such a
// wait would never end.
bool readTime(const TiXmlElement& element, const char* name, float& value)
{
    // A trial conversion into a copy, so that text which does not convert leaves the caller's
    // value untouched. The result tells the caller whether a new value was read.
    float converted = value;
    if (!TiXmlExt::convert<float>(TiXmlExt::attributeTextChecked(&element, name), converted))
        return false;
    value = TiXmlExt::readFloatChecked(element, name);
    return true;
}

// Returns a copy, which outlives the document that parse() destroys on return.
std::string readText(const TiXmlElement& element, const char* name)
{
    return TiXmlExt::attributeTextChecked(&element, name);
}
}

void PuzzleConfig::resourceChanged(const std::string& path)
{
    loadConfig(path, true);
}

void PuzzleConfig::loadConfig(const std::string& path, bool resetModel)
{
    folder_ = folderOf(path);
    LoggerPrefix prefix("%s::loadConfig()", className().c_str());
    clearImpl();
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path.c_str());
    if (!text)
        ORB_LOG_ERROR("could not open file \"%s\"", path.c_str());
    // Without text the parser is skipped, yet finishLoad() still runs: the failure has to be
    // recorded and the model checked against the settings just cleared.
    const bool loaded = text && parse(text.get(), path);
    finishLoad(loaded, resetModel);
}

void PuzzleConfig::loadConfigFromText(std::string_view text, const std::string& path, bool resetModel)
{
    folder_ = folderOf(path);
    LoggerPrefix prefix("%s::loadConfig()", className().c_str());
    clearImpl();
    finishLoad(parse(text, path), resetModel);
}

// Resetting the model reads its configuration and calls its virtual methods, so resetModel must be
// false while the model is still being built.
void PuzzleConfig::finishLoad(bool loaded, bool resetModel)
{
    // Set before any reset, so that listeners told of the reset already see the outcome of this
    // load.
    loaded_ = loaded;
    if (!resetModel)
        return;
    // A failed reload leaves the game's own settings empty: a model built on
    // the old ones must not index them.
    if (loaded)
        model_.reset();
    else
        model_.resetUnlessFitting();
}

bool PuzzleConfig::parse(std::string_view text, const std::string& path)
{
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s", path.c_str(), document.ErrorDesc());
        return false;
    }
    try
    {
        const TiXmlElement* root = document.FirstChildElement("config");
        if (!root)
        {
            ORB_LOG_ERROR("absent tag \"%s\"", "config");
            throw TiXmlExt::ElementException(path, "config");
        }
        // The shared settings come first, so the mini-game's reader can already use their new
        // values.
        readCommon(*root, path);
        resourceChangedImpl(*root, path);
        return true;
    }
    catch (const TiXmlExt::Exception& failure)
    {
        return failed(path, typeid(failure));
    }
    // Named by its own type, not by the wrapper boost throws it in.
    catch (const boost::bad_lexical_cast&)
    {
        return failed(path, typeid(boost::bad_lexical_cast));
    }
    // A game's reader may also throw from its own checks.
    catch (const std::exception& failure)
    {
        return failed(path, typeid(failure));
    }
}

bool PuzzleConfig::failed(const std::string& path, const std::type_info& caught)
{
    ORB_LOG_ERROR("could not parse file \"%s\": %s caught", path.c_str(), boost::core::demangle(caught.name()).c_str());
    // The mini-game's reader may have filled some settings before it threw; clearing again removes
    // that partial state.
    clearImpl();
    return false;
}

void PuzzleConfig::readCommon(const TiXmlElement& root, const std::string& path)
{
    // The lists are appended to and the scripts' dependencies gathered below, so a reload must
    // start from empty ones or keep entries the file no longer names.
    extraFolders_.clear();
    extraFiles_.clear();
    dependencies_ = Helpers::ResourcePack();

    const TiXmlElement& scripts = *TiXmlExt::getFirstChildChecked(&root, "scripts");
    std::vector<std::string> scanned;
    readScript(scripts, "on_enter", path, onEnterScript_, scanned);
    readScript(scripts, "on_exit", path, onExitScript_, scanned);
    readScript(scripts, "on_finish", path, onFinishScript_, scanned);
    readScript(scripts, "on_help", path, onHelpScript_, scanned);

    float allowAfterSeconds = 0.0f;
    // Seconds become a rate: 4 gives 0.25 per second. Zero or less gives 1, which also avoids
    // dividing by zero. An unconverted value keeps the previous speed.
    if (readTime(*TiXmlExt::getFirstChildChecked(&root, "skip"), "allow_after_seconds", allowAfterSeconds))
        skipSpeed_ = allowAfterSeconds > 0.0f ? 1.0f / allowAfterSeconds : 1.0f;

    readTime(*TiXmlExt::getFirstChildChecked(&root, "after_solved_idle_time"), "value", afterSolvedIdleTime_);

    const TiXmlElement& extra = *TiXmlExt::getFirstChildChecked(&root, "extra_resource_dependencies");
    for (const TiXmlElement* child = extra.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // Other tags are ignored. The "src" text is kept as written, not resolved against the
        // configuration's path as script references are.
        const std::string_view tag = child->Value();
        if (tag == "dir")
            extraFolders_.push_back(readText(*child, "src"));
        else if (tag == "file")
            extraFiles_.push_back(readText(*child, "src"));
    }
}

void PuzzleConfig::readScript(const TiXmlElement& scripts, const char* name, const std::string& path,
                              std::string& script, std::vector<std::string>& scanned)
{
    const std::string src = readText(*TiXmlExt::getFirstChildChecked(&scripts, name), "src");
    // An empty reference names no script: nothing is run for it.
    script = src.empty() ? src : makeAbsoluteResourcePath(src.c_str(), path);
    if (script.empty())
        return;

    // Scripts of one file (a function each) need its dependencies found once.
    const std::string file = script.substr(0, script.find('#'));
    // "a#enter" and "a#exit" both reduce to "a", so the second stops here, its full reference
    // already stored in script.
    if (std::find(scanned.begin(), scanned.end(), file) != scanned.end())
        return;
    // Noted before the source is prepared, so a file that cannot be prepared is not tried again
    // during this load.
    scanned.push_back(file);
    ScriptContext& context = model_.getOwner().getScriptContext();
    std::string source;
    if (context.prepareFullScriptSource(file, source))
        context.parseScriptForDependencies(source, file, nullptr, dependencies_, scriptDependencyTypes);
}

void PuzzleConfig::loadResources()
{
    // Works from what the last load stored, so the configuration must be loaded first.
    dependencies_.load();
    Helpers::ResourcePack::loadDirectory(folder_, true);
    for (const std::string& folder : extraFolders_)
        Helpers::ResourcePack::loadDirectory(folder, true);
    for (const std::string& file : extraFiles_)
        Helpers::ResourcePack::loadFile(file);
}

std::string PuzzleConfig::defaultPath(const std::string& folderName)
{
    return "/minigames/" + folderName + "/config.xml";
}

std::string PuzzleConfig::className() const
{
    // Names the derived class, also when called from that class's constructor.
    return boost::core::demangle(typeid(*this).name());
}
}
