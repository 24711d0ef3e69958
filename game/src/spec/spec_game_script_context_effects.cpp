// The script functions of Velto's messages, the hint bottle's interference,
// the gray screen effect, the ether world and the pipes' question.
#include "game/src/spec/spec_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray_events.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

namespace FsmStates
{
namespace
{
// Ends in a slash because showVeltoMessage appends the emotion's name directly: "cheerful" gives
// "/hud/common/anims/veltophone/emotions/cheerful".
constexpr const char* emotionsFolder = "/hud/common/anims/veltophone/emotions/";
constexpr int grayEffectType = 100;
constexpr int plainEffectType = 0;
}

// ---- Velto's messages ----

void SpecGameScriptContext::showVeltoMessage(const std::string& emotion, const std::string& text)
{
    // The empty script skips the path step of the longer overload and reaches the message empty.
    showVeltoMessage(emotion, text, std::string());
}

// The script is taken by value because it may be rewritten to an absolute path before it is moved
// into the message.
void SpecGameScriptContext::showVeltoMessage(const std::string& emotion, const std::string& text, std::string script)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::SpecModel* model = findSpecModel();
    if (!model)
        return;
    // "text id:voice", the voice optional.
    const std::size_t colon = text.find(':');
    Gamecore::VeltoMessage message;
    message.emotion = emotionsFolder + emotion;
    // Without a colon, find gives npos and substr takes the whole text as the id.
    // "velto/welcome:hello" gives the id "velto/welcome" and the voice "hello"; only the first
    // colon splits, so a later one stays in the voice.
    message.textId = CrcString(text.substr(0, colon));
    // The test is needed because npos + 1 wraps to 0, which would make the whole text the voice.
    if (colon != std::string::npos)
        message.sound = text.substr(colon + 1);
    // A path with a leading slash or backslash is kept as given; another is resolved against the
    // script that is running now, so this has to happen during the call and not when the message
    // is shown.
    if (!script.empty() && script[0] != '/' && script[0] != '\\')
        script = makeAbsoluteResourcePath(script.c_str(), getCurrentScriptName());
    message.script = std::move(script);
    // Appended at the end, so messages stay in the order of the calls. No event is posted from
    // here; the message waits in the model.
    model->getVeltoMessages().push_back(std::move(message));
}

// ---- the hint bottle ----

void SpecGameScriptContext::enableHintBottleInterference()
{
    // functionPrefix serves as the format and takes the script's name and the function's. The line
    // is logged before the model is sought, so a call between games shows up too.
    ORB_LOG_INFO(functionPrefix, getCurrentScriptName().c_str(),
                 "FsmStates::SpecGameScriptContext::enableHintBottleInterference");
    if (Gamecore::SpecModel* model = findSpecModel())
        model->setHintBottleInterference(true);
}

void SpecGameScriptContext::disableHintBottleInterference()
{
    ORB_LOG_INFO(functionPrefix, getCurrentScriptName().c_str(),
                 "FsmStates::SpecGameScriptContext::disableHintBottleInterference");
    if (Gamecore::SpecModel* model = findSpecModel())
        model->setHintBottleInterference(false);
}

// ---- the gray screen effect ----

void SpecGameScriptContext::playGrayscaleSplashFx()
{
    // No model is needed for the gray effect, so these functions post their events without looking
    // for one.
    ORB_SCRIPT_FUNCTION_PREFIX();
    getGame().postEvent(ScreenEffectGrayEvents::Play());
}

void SpecGameScriptContext::playGrayscaleSplashFx(float splash)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The condition tests that there is a number, not its value: 0.5 becomes 0 and is still
    // posted, while a NaN posts nothing.
    if (const std::optional<int> number = truncatedNumber(splash, "splash"))
        getGame().postEvent(ScreenEffectGrayEvents::Play(*number));
}

void SpecGameScriptContext::enableGrayVisualEffect(bool on)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    getGame().postEvent(LocationEvents::SwitchScreenEffect(on ? grayEffectType : plainEffectType));
}

// ---- the ether ----

void SpecGameScriptContext::onEtherSymbolClick(unsigned int symbol)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The symbol is passed on unchecked; no range is tested here.
    if (Gamecore::SpecModel* model = findSpecModel())
        model->getEther().onSymbolClick(symbol);
}

void SpecGameScriptContext::resetEther()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (Gamecore::SpecModel* model = findSpecModel())
        model->getEther().reset();
}

void SpecGameScriptContext::skipEther()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (Gamecore::SpecModel* model = findSpecModel())
        model->getEther().skip();
}

// ---- the pipes ----

bool SpecGameScriptContext::pz26_isPipeSolved(const std::string& sectionName, float index)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const std::optional<int> pipe = truncatedNumber(index, "pipe index");
    // The model is sought only for a usable index, so a bad one logs a single error. Each later
    // lookup that fails logs its own error and answers false, which a script can't tell from an
    // unsolved pipe.
    Gamecore::SpecModel* model = pipe ? findSpecModel() : nullptr;
    if (!model)
        return false;
    Gamecore::LocationBase* location = model->getLocation(model->getCurrentLocationName());
    if (!location)
    {
        ORB_LOG_ERROR("no current location");
        return false;
    }
    Gamecore::Section* section = location->getSection(sectionName);
    if (!section)
    {
        ORB_LOG_ERROR("section '%s' not found in location '%s'", sectionName.c_str(), location->getName().c_str());
        return false;
    }
    Gamecore::Sections::Minigame* minigame = section->getMinigame();
    if (!minigame)
    {
        ORB_LOG_ERROR("section '%s' is not a minigame", sectionName.c_str());
        return false;
    }
    // This test has to come before the cast below: static_cast checks nothing at run time, and
    // reading another minigame's model as pipes would be undefined behaviour.
    if (minigame->getDesc().getName() != "pipes")
    {
        ORB_LOG_ERROR("section '%s' is not PZ26 minigame", sectionName.c_str());
        return false;
    }
    const auto& pipes = static_cast<const Gamecore::Puzzles::Pipes::Model&>(minigame->getModel());
    // Tested before truncation: -0.5 is no pipe.
    if (index < 0.0f || index >= static_cast<float>(pipes.getPipeCount()))
    {
        ORB_LOG_ERROR("invalid pipe index %d", *pipe);
        return false;
    }
    // The index is within range here, so truncation picks an existing pipe: with 5 pipes, 4.9 asks
    // for pipe 4, while 5.0 was refused above.
    return pipes.isPipeSolved(static_cast<std::size_t>(*pipe));
}
}
