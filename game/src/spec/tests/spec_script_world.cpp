/*
 * Builds the small game world the script tests run in and turns what happens there into text they
 * can compare. startWorld adds four maps, two minigames and the map tips to a copy of the game
 * data. While the game runs, a probe state beside the root's regions writes nine kinds of posted
 * event, one line each, into the list that events() returns. Other functions do the same for the
 * journal's state and for logged warnings and errors. Nothing here empties the event list, so a
 * test must clear it before the part it checks.
 */
#include "game/src/spec/tests/spec_script_world.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray_events.h"
#include "game/src/spec/root.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace SpecScriptTesting
{
namespace
{
std::string flag(bool value)
{
    return value ? "1" : "0";
}

template <class T>
std::string optional(const std::optional<T>& value)
{
    // The dash keeps a missing value apart from zero: playGrayscaleSplashFx() is recorded as
    // "GrayPlay -", while a splash of 3.9 arrives as 3 and gives "GrayPlay 3".
    return value ? std::to_string(*value) : "-";
}

// The probe's react picks among these overloads by event type. The events live in other
// namespaces, so an overload is found only if it is declared above the probe.
std::string line(const HudEvents::ShowSides& e)
{
    return std::string("ShowSides ") + (e.immediate ? "instant" : "animated");
}
std::string line(const HudEvents::HideSides& e)
{
    return std::string("HideSides ") + (e.immediate ? "instant" : "animated");
}
std::string line(const HudEvents::PlayNewStoryNoteVfx&)
{
    return "PlayNewStoryNoteVfx";
}
std::string line(const JournalEvents::SwitchMode& e)
{
    return "SwitchMode " + std::to_string(e.mode) + " " + flag(e.neighboursChanged) + " " + flag(e.storyChosen);
}
std::string line(const JournalEvents::SwitchMap& e)
{
    return "SwitchMap " + optional(e.mapId);
}
std::string line(const JournalEvents::Refresh&)
{
    return "Refresh";
}
std::string line(const LocationBubbleEvents::HideCurrentNewGoalNotification&)
{
    return "HideCurrentNewGoalNotification";
}
std::string line(const ScreenEffectGrayEvents::Play& e)
{
    return "GrayPlay " + optional(e.splash);
}
std::string line(const LocationEvents::SwitchScreenEffect& e)
{
    // Only the presence of parameters is noted, not what they hold. The effect type is printed as
    // its number, such as 100 for the gray effect and 0 when it is switched off.
    return "SwitchScreenEffect " + std::to_string(e.effectType) + (e.parameters ? " parameters" : "");
}

// After the root's regions: the root offers it every posted event.
class ProductEventProbe
    : public Fini::DefaultState<FsmStates::Root, ProductEventProbe, FsmStates::RootBase::regionCount + 1>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        // An event type missing from this list is not recorded, even if it has a line overload. A
        // new one needs both.
        Fini::addReactions<ProductEventProbe, HudEvents::ShowSides, HudEvents::HideSides,
                           HudEvents::PlayNewStoryNoteVfx, JournalEvents::SwitchMode, JournalEvents::SwitchMap,
                           JournalEvents::Refresh, LocationBubbleEvents::HideCurrentNewGoalNotification,
                           ScreenEffectGrayEvents::Play, LocationEvents::SwitchScreenEffect>(desc);
    }

    template <class E>
    Fini::Result react(const E& event)
    {
        events().push_back(line(event));
        // The probe only listens: it reports the event as unhandled and so does not claim it for
        // itself.
        return Fini::Result::unhandled();
    }
};
// Nothing uses this object by name. Its construction during static initialisation registers the
// probe, before a test starts a game.
const Fini::StateRegistration<ProductEventProbe> probeRegistration;

std::string mapFile(const std::string& locations, const std::string& markers)
{
    // The fragments are joined as they are, without escaping, so names must not contain characters
    // that are special in XML.
    return R"(<map><background src="picture.png"/><mask src="mask.png"/><locations>)" + locations +
           "</locations><markers>" + markers + "</markers></map>";
}

std::string location(const char* name)
{
    // The tip's path, maps/ and the name, must match an element in the tips that startWorld adds
    // to strings.xml.
    return std::string(R"(<location name=")") + name + R"(" tip="maps/)" + name + R"(" x="1" y="2"/>)";
}

std::string marker(const char* name, const char* at, const char* type)
{
    return std::string(R"(<marker name=")") + name + R"(" tip="maps/)" + name + R"(" location=")" + at +
           R"(" x="3" y="4" type=")" + type + R"("/>)";
}

std::string list(const std::vector<Gamecore::Journal::MapMarkerDef>& markers)
{
    std::string text = "[";
    // A length above 1 means something already follows the opening bracket, so the space goes
    // between entries only, as in [0:goal_gate 1:goal_lab].
    for (const auto& m : markers)
        text += (text.size() > 1 ? " " : "") + std::to_string(m.mapId_) + ":" + m.markerName_;
    return text + "]";
}

std::string names(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ",") + value;
    return text;
}
}

std::unique_ptr<ScriptTesting::ScriptGame> startWorld()
{
    return std::make_unique<ScriptTesting::ScriptGame>(false, [](const LocationTesting::DataCopy& data) {
        // create_directories also makes missing parents and accepts a folder that already exists.
        std::filesystem::create_directories(data.folder() / "resources/maps");
        std::filesystem::create_directories(data.folder() / "resources/minigames/pz26_pipes");
        // Files are numbered from 01 but the journal's map ids from 0, so goal_gate shows up as
        // 0:goal_gate. The markers stand out of name order on purpose of the debug functions'
        // count, where goal_safe comes before story_letter.
        data.write("maps/01_present_days.xml",
                   mapFile(location("attic") + location("yard"), marker("goal_gate", "yard", "goal") +
                                                                     marker("story_letter", "yard", "story") +
                                                                     marker("goal_safe", "attic", "goal")));
        data.write("maps/02_city_lab.xml",
                   mapFile(location("lab"), marker("story_lab", "lab", "story") + marker("goal_lab", "lab", "goal")));
        // A map without markers adds nothing to the six that the debug functions count, so index
        // 5, after 0 to 2 and 3 to 4, is story_tower on map 3.
        data.write("maps/03_grand_hotel.xml", mapFile(location("hotel"), ""));
        data.write("maps/04_brackenmoore_tower.xml",
                   mapFile(location("tower"), marker("story_tower", "tower", "story")));
        // Inserting before the closing tag keeps the yard's own sections. The safe is a minigame
        // of another type, for the case where a pipe is asked of the wrong one.
        data.replace("scenes/yard.loc", "</sections>",
                     R"(<minigame name="pipes" type="pipes"/><minigame name="safe" type="simple_safe"/></sections>)");
        // Switch 2 starts closed; pipe 0 stops with switch 0, pipe 1 with 0
        // and 1, pipe 2 with 2.
        data.write("minigames/pz26_pipes/config.xml",
                   "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                   "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='1'/>"
                   "<extra_resource_dependencies/><switches quantity='3' groups_quantity='3' rotation_speed='90'>"
                   "<switch id='0' group='0' open='1' angle_open='0' angle_closed='90'/>"
                   "<switch id='1' group='1' open='1' angle_open='0' angle_closed='90'/>"
                   "<switch id='2' group='2' open='0' angle_open='0' angle_closed='90'/></switches>"
                   "<pipes quantity='3' water_fade_speed='1' sound_fade_time='0'>"
                   "<pipe id='0'><solution closed_switches='0'/></pipe>"
                   "<pipe id='1'><solution closed_switches='0,1'/></pipe>"
                   "<pipe id='2'><solution closed_switches='2'/></pipe></pipes>"
                   "<solution closed_switches='0,1'/></config>");
        // The journal's screens show the tips of what the maps hold.
        std::string tips = "<maps>";
        // Each name becomes an element, so it must be a valid XML name. A location or marker added
        // to the maps above needs its name here too.
        for (const char* name : {"attic", "yard", "goal_gate", "story_letter", "goal_safe", "lab", "story_lab",
                                 "goal_lab", "hotel", "tower", "story_tower"})
            tips += std::string("<") + name + " text=\"" + name + "\"/>";
        data.replace("strings.xml", "</strings>", tips + "</maps></strings>");
    });
}

Gamecore::SpecModel& model(ScriptTesting::ScriptGame& world)
{
    // The cast is unchecked and relies on the game running the product's model. The reference is
    // valid only as long as the world.
    return static_cast<Gamecore::SpecModel&>(world.game().model());
}

Gamecore::Journal& journal(ScriptTesting::ScriptGame& world)
{
    return static_cast<Gamecore::Journal&>(model(world).getJournal());
}

std::vector<std::string>& events()
{
    // One list for the whole program, created at first use. It outlives each world, so lines from
    // an earlier game stay until someone clears them.
    static std::vector<std::string> lines;
    return lines;
}

std::string describeJournal(Gamecore::Journal& journal)
{
    std::ostringstream out;
    out << "maps ";
    // One digit per map in id order: 0010 means that only map 2 is enabled.
    for (int id = 0; id < Gamecore::mapCount; ++id)
        out << flag(journal.getMap(id).isEnabled());
    out << " unread " << flag(journal.hasUnreadMaps());
    for (int id = 0; id < Gamecore::mapCount; ++id)
    {
        const Gamecore::Map& map = journal.getMap(id);
        // Maps without known locations or active markers are left out, so a fresh game shows just
        // "known0 yard" between the unread flag and the story.
        if (!map.getKnownLocations().empty())
            out << " known" << id << " " << names(map.getKnownLocations());
        if (!map.getActiveMarkers().empty())
            out << " active" << id << " " << names(map.getActiveMarkers());
    }
    out << " story " << list(journal.getStoryline()) << "@" << journal.getCurrentStoryIndex();
    out << " goals " << list(journal.getCurrentChapterGoals()) << "@" << journal.getCurrentGoalIndex();
    out << " new " << list({journal.getNewGoals().begin(), journal.getNewGoals().end()});
    out << " vfx " << flag(journal.isJournalUpdateVfxRequested());
    // The position is separate from the request flag and is printed only when there is one, giving
    // "vfx 1 at 100,200".
    if (const auto& pos = journal.getJournalUpdateVfxPos())
        out << " at " << pos->x << "," << pos->y;
    return out.str();
}

std::vector<std::string> complaints(ScriptTesting::ScriptGame& world)
{
    std::vector<std::string> lines;
    // Lines are grouped by level, most severe first, so a warning logged before an error comes
    // after it here.
    for (int level : {LogLevel::Alert, LogLevel::Critical, LogLevel::Error, LogLevel::Warning})
        for (const std::string& text : world.game().harness().log().messagesAtLevel(level))
            lines.push_back(text);
    return lines;
}

// The list is taken by value because matched lines are erased from it. Order does not matter, but
// each expected part needs a line of its own.
bool complaintsMatch(std::vector<std::string> complaints, const std::vector<std::string>& expected)
{
    // With equal counts and one line used up per part, no unexpected complaint can slip through.
    if (complaints.size() != expected.size())
        return false;
    for (const std::string& text : expected)
    {
        // A part takes the first remaining line that contains it. "splash is no number within
        // range: " fits all three lines of its row and gets the right one because that line was
        // logged first, leaving those with inf and 3e+09 for the longer parts.
        const auto found = std::find_if(complaints.begin(), complaints.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
        if (found == complaints.end())
            return false;
        // Without the erase, two equal parts, such as "unrecognized name 'moon'" listed twice,
        // could both be met by one line.
        complaints.erase(found);
    }
    return true;
}
}
