/*
 * Matches typed characters against the cheat words and runs the script of a word that has just
 * been completed. The constructor subscribes to changes of the cheats file and loads it, and a
 * change loads it again through the same method. Outside development mode neither happens, and key
 * events are turned away at once.
 */
#include "game/src/fsm/fsm_location_cheats.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource_update_notifier.h"

#include <boost/core/demangle.hpp>

#include <cctype>
#include <typeinfo>

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<LocationCheats> locationCheatsRegistration;
}

void LocationCheats::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<LocationCheats, FsmEvents::KeyboardEvent>(desc);
}

LocationCheats::LocationCheats() : enabled_(GlobalConfig::instance().devMode_)
{
    if (!enabled_)
        return;
    Rs::ResourceUpdateNotifier::instance().subscribe(cheatsFile, *this);
    loadCheats();
}

void LocationCheats::resourceChanged(const std::string& path)
{
    ORB_LOG_WARNING("%s: \"%s\" has changed, reloading!", className().c_str(), path.c_str());
    loadCheats();
}

Fini::Result LocationCheats::react(const FsmEvents::KeyboardEvent& event)
{
    if (!enabled_ || event.kind != FsmEvents::KeyboardEvent::Char)
        return Fini::Result::unhandled();
    // The cast to unsigned char keeps the argument within the range std::tolower accepts.
    typed_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(event.key & 0xff))));
    // With a longest word of 4 letters, typing abcd without a match leaves bcd, and the next
    // letter is tried with that tail.
    if (const std::string* found = cheatWords_.findEndingOf(typed_))
    {
        typed_.clear();
        // A copy: the script may make the file be read again.
        const std::string script = *found;
        ancestor<Location>().getGame().getScriptContext().executeLuaScriptReference(script);
    }
    else if (const std::size_t maxLength = cheatWords_.getMaxWordLength(); typed_.size() >= maxLength)
    {
        // Only the last maxLength - 1 characters can still start a word.
        typed_.erase(0, typed_.size() - (maxLength > 0 ? maxLength - 1 : 0));
    }
    return Fini::Result::unhandled();
}

void LocationCheats::loadCheats()
{
    cheatWords_.load(cheatsFile, className());
    ORB_CHECK(cheatWords_.getWords().size() == cheatWords_.getScripts().size());
}

std::string LocationCheats::className() const
{
    // While the constructor runs, typeid sees LocationCheats itself, even if the object is of a
    // derived class.
    return boost::core::demangle(typeid(*this).name());
}
}
