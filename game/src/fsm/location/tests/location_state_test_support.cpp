/*
 * Drives a running game for the location tests and keeps a text record of the events it sends. A
 * recorder state in an extra region of the root turns the events it is declared for into lines,
 * the name followed by any fields, and adds them to a list shared by the whole process.
 * LocationGame starts the program through its main menu, waits for states and sections, and runs
 * test code inside a dispatch through that same recorder. DataCopy gives a test its own copy of
 * the resources to change before a game is started on it.
 */
#include "game/src/fsm/location/tests/location_state_test_support.h"

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/system_dialog_open.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/initial.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/fsm/location/wait_section.h"
#include "game/src/spec/game.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace LocationTesting
{
namespace
{
// The quotes tell an empty text, written as '', from a missing one, written as a dash.
std::string optionalText(const std::optional<std::string>& text)
{
    return text ? "'" + *text + "'" : "-";
}

std::string optionalNumber(const std::optional<float>& number)
{
    if (!number)
        return "-";
    // A stream writes 0.5 where std::to_string would write 0.500000.
    std::ostringstream out;
    out << *number;
    return out.str();
}

std::string sectionName(const Gamecore::Section* section)
{
    return section ? section->getName() : "-";
}

const char* flag(bool value, const char* set, const char* clear)
{
    return value ? set : clear;
}

// The event's name and, where it has any, its fields.
template <class E>
struct Describe;

// The general Describe is declared but not defined, so an event the recorder reacts to without one
// of these lines does not compile. #Type keeps the name as written in the macro call, namespace
// included, and that is the text the tests look for.
#define ORB_DESCRIBE_PLAIN(Type)                                                                                       \
    template <>                                                                                                        \
    struct Describe<Type>                                                                                              \
    {                                                                                                                  \
        static std::string text(const Type&) { return #Type; }                                                         \
    };
// For events with fields: the expression may use the event as e, and its value follows the name
// after one space, where recordedOf cuts the line. Commas in the expression have to stand inside
// parentheses or quotes, or the preprocessor takes them for further arguments.
#define ORB_DESCRIBE(Type, fields)                                                                                     \
    template <>                                                                                                        \
    struct Describe<Type>                                                                                              \
    {                                                                                                                  \
        static std::string text(const Type& e) { return std::string(#Type) + " " + (fields); }                         \
    };
#define ORB_DESCRIBE_IMMEDIATE(Type) ORB_DESCRIBE(Type, flag(e.immediate, "immediate", "animated"))

// The sum starts with a std::string, as two plain character pointers cannot be added. A request
// for the yard with both flags off becomes 'LocationEvents::GotoSection yard scripts transit'.
ORB_DESCRIBE(LocationEvents::GotoSection,
             e.section + flag(e.noScripts, " noScripts", " scripts") + flag(e.immediate, " immediate", " transit"))
ORB_DESCRIBE(LocationEvents::GotoLocation,
             e.location + flag(e.crossfade, " crossfade", " fade") + flag(e.immediate, " immediate", " queued"))
ORB_DESCRIBE(LocationEvents::Transit,
             sectionName(e.from) + " > " + sectionName(e.to) + " " + optionalText(e.onEnterScript))
ORB_DESCRIBE(LocationEvents::ActivateSection, sectionName(e.section))
ORB_DESCRIBE(LocationEvents::SetInsetInputEnabled, flag(e.enabled, "on", "off"))
ORB_DESCRIBE(LocationEvents::CreateInsetFrame, e.guiPath + " " + std::to_string(e.left) + "," + std::to_string(e.top) +
                                                   "," + std::to_string(e.right) + "," + std::to_string(e.bottom))
ORB_DESCRIBE(LocationEvents::FadeIn,
             optionalNumber(e.duration) + " " + optionalText(e.texture) + " " + optionalText(e.material))
ORB_DESCRIBE(LocationEvents::FadeOut,
             optionalNumber(e.duration) + " " + optionalText(e.texture) + " " + optionalText(e.material))
ORB_DESCRIBE(LocationEvents::MouseEvent, std::to_string(e.kind) + " " + std::to_string(e.x) + "," + std::to_string(e.y))
ORB_DESCRIBE(LocationEvents::DragAndDrop, std::to_string(e.x) + "," + std::to_string(e.y))
ORB_DESCRIBE(LocationEvents::UpdateCursor, std::to_string(e.x) + "," + std::to_string(e.y))
ORB_DESCRIBE_PLAIN(LocationEvents::ExitCurrentSection)
ORB_DESCRIBE_PLAIN(LocationEvents::ApplyTransit)
ORB_DESCRIBE_PLAIN(LocationEvents::NotifyBeforeGotoSection)
ORB_DESCRIBE_PLAIN(LocationEvents::BeforeExitSection)
ORB_DESCRIBE_PLAIN(LocationEvents::RenderToTexture)
ORB_DESCRIBE_PLAIN(LocationEvents::RestartCrossfade)
ORB_DESCRIBE_PLAIN(LocationEvents::FadeOutFinished)
ORB_DESCRIBE_PLAIN(LocationBubbleEvents::ForceHideAllBubbles)
ORB_DESCRIBE_PLAIN(ExploreEvents::Reset)
ORB_DESCRIBE_PLAIN(GameplayEvents::NotifyLocationChanged)
ORB_DESCRIBE_PLAIN(GameplayEvents::NotifySectionChanging)
ORB_DESCRIBE(GameplayEvents::DropInventoryItem, flag(e.immediate, "immediate", "animated"))
ORB_DESCRIBE(GameplayEvents::InitHudSectionStates, sectionName(e.section))
ORB_DESCRIBE_IMMEDIATE(HudEvents::ShowInventory)
ORB_DESCRIBE_IMMEDIATE(HudEvents::HideInventory)
ORB_DESCRIBE_IMMEDIATE(HudEvents::ShowHob)
ORB_DESCRIBE_IMMEDIATE(HudEvents::HideHob)
ORB_DESCRIBE_IMMEDIATE(HudEvents::ShowPuzzle)
ORB_DESCRIBE_IMMEDIATE(HudEvents::HidePuzzle)
ORB_DESCRIBE_IMMEDIATE(HudEvents::HideJournal)
ORB_DESCRIBE_IMMEDIATE(HudEvents::HideHints)
ORB_DESCRIBE(HudEvents::RefreshInventory, flag(e.resetScroll, "resetScroll", "keepScroll"))
ORB_DESCRIBE_PLAIN(HudEvents::ResetHob)
ORB_DESCRIBE_PLAIN(HudEvents::UpdateHob)
ORB_DESCRIBE_PLAIN(HudEvents::ShowExitSection)
ORB_DESCRIBE_PLAIN(HudEvents::HideExitSection)
ORB_DESCRIBE(HudEvents::LockInput, e.flags ? std::to_string(*e.flags) : std::string("-"))
ORB_DESCRIBE(HudEvents::UpdateSkipPuzzleProgress, optionalNumber(e.progress))
ORB_DESCRIBE_PLAIN(FsmEvents::ForceClearCursorParticles)
ORB_DESCRIBE_PLAIN(FsmEvents::Callbacks::MouseIdleClick)
ORB_DESCRIBE(FsmEvents::ShowSystemDialog, e.dialogName)
ORB_DESCRIBE(FsmEvents::CursorItemVisible, flag(e.visible, "on", "off"))
ORB_DESCRIBE(FsmEvents::Callbacks::PopupDialogOpened, std::to_string(e.kind) + " " + e.dialogName)
ORB_DESCRIBE_PLAIN(GameEvents::ShowIngameDialog)
ORB_DESCRIBE_PLAIN(GameEvents::FillSkipProgress)
ORB_DESCRIBE_PLAIN(GameEvents::SkipMinigame)
ORB_DESCRIBE_PLAIN(GameEvents::ReinitMinigame)
ORB_DESCRIBE_PLAIN(FsmStates::LocationBase::EventReset)

// Runs test code inside a dispatch, where the location's operations are called.
struct RunInDispatch : Fini::EventTyped<RunInDispatch>
{
    // Keeps its own copy of the function; whatever that captured by reference has to live until
    // the event is dispatched.
    explicit RunInDispatch(std::function<void()> run) : run(std::move(run)) {}
    std::function<void()> run;
};

// In a region of its own after the root's three: the root offers it every
// posted or processed event after the game and the dialogs saw it, and
// routes no frame or input event to it.
class Recorder : public Fini::DefaultState<FsmStates::Root, Recorder, FsmStates::RootBase::regionCount>
{
public:
    // An event type has to be listed here to be recorded and needs a Describe above to compile.
    // One missing from this list leaves no line, so a test that counts it would see zero.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<
            Recorder, LocationEvents::GotoSection, LocationEvents::GotoLocation, LocationEvents::Transit,
            LocationEvents::ActivateSection, LocationEvents::SetInsetInputEnabled, LocationEvents::CreateInsetFrame,
            LocationEvents::FadeIn, LocationEvents::FadeOut, LocationEvents::MouseEvent, LocationEvents::DragAndDrop,
            LocationEvents::UpdateCursor, LocationEvents::ExitCurrentSection, LocationEvents::ApplyTransit,
            LocationEvents::NotifyBeforeGotoSection, LocationEvents::BeforeExitSection, LocationEvents::RenderToTexture,
            LocationEvents::RestartCrossfade, LocationEvents::FadeOutFinished,
            LocationBubbleEvents::ForceHideAllBubbles, ExploreEvents::Reset, GameplayEvents::NotifyLocationChanged,
            GameplayEvents::NotifySectionChanging, GameplayEvents::DropInventoryItem,
            GameplayEvents::InitHudSectionStates, HudEvents::ShowInventory, HudEvents::HideInventory,
            HudEvents::ShowHob, HudEvents::HideHob, HudEvents::ShowPuzzle, HudEvents::HidePuzzle,
            HudEvents::HideJournal, HudEvents::HideHints, HudEvents::RefreshInventory, HudEvents::ResetHob,
            HudEvents::UpdateHob, HudEvents::ShowExitSection, HudEvents::HideExitSection, HudEvents::LockInput,
            HudEvents::UpdateSkipPuzzleProgress, FsmEvents::ForceClearCursorParticles,
            FsmEvents::Callbacks::MouseIdleClick, FsmEvents::ShowSystemDialog, FsmEvents::CursorItemVisible,
            FsmEvents::Callbacks::PopupDialogOpened, GameEvents::ShowIngameDialog, GameEvents::FillSkipProgress,
            GameEvents::SkipMinigame, GameEvents::ReinitMinigame, FsmStates::LocationBase::EventReset>(desc);
        Fini::addReactions<Recorder, RunInDispatch>(desc);
    }

    // Not a template, so overload resolution prefers it to the recording one below: the event runs
    // its function and leaves no line.
    Fini::Result react(const RunInDispatch& event)
    {
        event.run();
        return Fini::Result::handled();
    }

    template <class E>
    Fini::Result react(const E& event)
    {
        recorded().push_back(Describe<E>::text(event));
        // Unhandled, so that recording an event does not use it up.
        return Fini::Result::unhandled();
    }
};
const Fini::StateRegistration<Recorder> recorderRegistration;

using Harness::active;

// Binary mode brings line endings through unchanged. A file that cannot be opened gives an empty
// text, in which replace then does not find its passage.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}

std::vector<std::string>& recorded()
{
    // One list for the whole process, made on the first call and shared by the games in it. It is
    // handed out by reference so that tests can clear it; older lines stay until somebody does.
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string> recordedOf(const std::set<std::string>& names)
{
    std::vector<std::string> lines;
    // Compares the whole name up to the first space: 'LocationEvents::FadeOut - - -' counts as
    // FadeOut and not as FadeOutFinished. A line without a space is compared in full, because find
    // then returns npos. The order of the record is kept, whatever the order in the set.
    for (const std::string& line : recorded())
        if (names.contains(line.substr(0, line.find(' '))))
            lines.push_back(line);
    return lines;
}

std::size_t countRecorded(const std::string& name)
{
    return recordedOf({name}).size();
}

// Copies the resources folder with everything below it, so that a test can change files while the
// sample data stays as it was.
DataCopy::DataCopy()
{
    std::filesystem::copy(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources", folder_.path() / "resources",
                          std::filesystem::copy_options::recursive);
}

void DataCopy::write(const std::string& path, const std::string& text) const
{
    // The path is relative to the resources folder. An existing file is replaced as a whole, and
    // the stream is a temporary, so the file is closed when the statement ends.
    std::ofstream(folder_.path() / "resources" / path, std::ios::binary) << text;
}

void DataCopy::replace(const std::string& path, const std::string& from, const std::string& to) const
{
    std::string text = readFile(folder_.path() / "resources" / path);
    const std::size_t at = text.find(from);
    // A passage that is not there is an error, as the test would otherwise run on unchanged data.
    // Of several occurrences, the first is the one replaced.
    if (at == std::string::npos)
        throw std::runtime_error("no '" + from + "' in " + path);
    text.replace(at, from.size(), to);
    write(path, text);
}

LocationGame::LocationGame() : LocationGame(Options{}) {}

LocationGame::LocationGame(const Options& options)
{
    GameHarness::Options harnessOptions;
    if (options.dev)
        harnessOptions.words.emplace_back("/dev");
    // An empty folder option is not passed on, so the harness keeps its own default for it.
    if (!options.dataFolder.empty())
        harnessOptions.dataFolder = options.dataFolder;
    if (!options.dataHome.empty())
        harnessOptions.dataHome = options.dataHome;
    game_ = std::make_unique<GameHarness>(harnessOptions);
    // The list outlives the games, so lines of an earlier one are dropped here. Starting the game
    // adds new ones, which is why tests clear it again before they act.
    recorded().clear();
    startGame(options.resume);
}

// Goes the way a player would: main menu, button, loading screen, game. A menu, button or loading
// screen that does not come throws; whether a location is there at the end is left to the caller.
void LocationGame::startGame(bool resume)
{
    if (!Harness::reachMainMenu(*game_))
        throw std::runtime_error("the main menu did not show");
    // A message of the start, such as the one of a missing sound device, is answered.
    if (const auto* message = Harness::active<FsmStates::SystemDialogOpen>(*game_))
        if (const Gui::Widget* ok =
                message->getDialog().getGuiManager().getRootWidget().findWidget(CrcString("button_ok"), false))
        {
            Harness::click(*game_, *ok);
            if (!Harness::reachMainMenu(*game_))
                throw std::runtime_error("the main menu did not show after its message");
        }
    const Gui::Widget* button = Harness::menuButton(*game_, resume ? "button_resume_game" : "button_start_game");
    if (!button)
        throw std::runtime_error("no new-game button");
    Harness::click(*game_, *button);
    // The main-menu game has a location of its own: the game's comes after the loading screen.
    if (!stepUntil([&] { return isActive<FsmStates::Loading>(); }, 20))
        throw std::runtime_error("no loading screen");
    // A game that cannot be played goes back to the main menu instead.
    stepUntil([&] { return location() != nullptr && !isActive<FsmStates::Loading>(); }, 300);
    // A resumed game skips this step. location() is looked at first, because the wait above also
    // ends when its 300 frames run out.
    if (!resume && location() && !Harness::leaveOpeningCutscene(*game_))
        throw std::runtime_error("the opening cutscene did not close");
}

// Looked up on every call, as are the model and the location below, so a test gets the state that
// is current after a change.
FsmStates::GameBase& LocationGame::game() const
{
    return Harness::gameState(*game_);
}

Gamecore::Model& LocationGame::model() const
{
    return game().getModel();
}

FsmStates::Location* LocationGame::location() const
{
    return active<FsmStates::Location>(*game_);
}

Gamecore::Section& LocationGame::section(const std::string& name) const
{
    // A missing location state or location counts like a section not found. The throw below then
    // lets the method return a reference and spares callers a null check.
    Gamecore::Section* found =
        location() && location()->getLocation() ? location()->getLocation()->getSection(name) : nullptr;
    if (!found)
        throw std::runtime_error("no section " + name);
    return *found;
}

void LocationGame::inDispatch(const std::function<void()>& run)
{
    // Uses process and not post: callers capture locals by reference and look at the outcome
    // without a step in between, so the function has to have run when this returns.
    process(RunInDispatch(run));
}

Fini::StateBase& LocationGame::sectionState() const
{
    namespace States = FsmStates::LocationStates;
    // Asks for the four states in turn and returns the first that is active. A new state in this
    // region has to be added to the list, or the throw below is reached while it is active.
    for (const Fini::StateDesc* desc :
         {&States::Initial::getStateDescriptor(), &States::Empty::getStateDescriptor(),
          &States::WaitSection::getStateDescriptor(), &States::Explore::getStateDescriptor()})
        if (Fini::StateBase* state = game_->root().getFsm().findActiveState(desc))
            return *state;
    throw std::runtime_error("region 1 shows nothing known");
}

bool LocationGame::stepUntil(const std::function<bool()>& condition, int maxFrames)
{
    return Harness::stepUntil(*game_, condition, maxFrames);
}

bool LocationGame::waitLoaded(const std::string& name)
{
    // Both have to hold, the loaded section and its initialised view. section throws when there is
    // no location or no such section, so a wrong name ends the test at once and does not use up
    // the frames.
    return stepUntil([&] { return section(name).isLoaded() && section(name).isViewInited(); });
}

bool LocationGame::settleIn(const std::string& name)
{
    // The section's name can be right while a transit, the wait, a fade or the crossfade still
    // runs, so these have to be over as well. The order matters: location() is tested before it is
    // used. The Render state is used without a test, so it has to be active whenever the
    // conditions before it hold.
    return stepUntil([&] {
        return location() && location()->getCurrentSection() && location()->getCurrentSection()->getName() == name &&
               !location()->isTransitActive() && isActive<FsmStates::LocationStates::TransitStates::Inactive>() &&
               !isActive<FsmStates::LocationStates::WaitSection>() &&
               isActive<FsmStates::LocationStates::FadeHidden>() &&
               !active<FsmStates::LocationStates::Render>(*game_)->isCrossfading();
    });
}

std::string LocationGame::errors()
{
    return Harness::errors(*game_);
}
}
