#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The steps a play script is made of, one a line, "#" starting a comment.
namespace Player
{
enum class StepKind
{
    NewGame,       // new_game
    Continue,      // continue
    ClickObject,   // click object <location>/<section>/<object> [at <x> <y>]
    ClickState,    // click state <location>/<section> <state>: the object that shows the state
    ClickWidget,   // click widget <layout> <id> [disabled]
    ClickExit,     // click exit: the full-screen section's exit zone
    Use,           // use <item> on <location>/<section>/<object> [at <x> <y>]
    Key,           // key <name>, an SDL scancode name such as Escape or Return
    Text,          // text <characters>: the rest of the line
    Wait,          // wait <condition>
    HobRound,      // hob_round <section>
    Screenshot,    // screenshot <name> [frames]: taken that many frames on, 10 unless given
    Restart,       // restart: the program is closed and started again on the same profile
    CreateProfile, // create_profile <name>: typed into the create screen, then its create button
    SelectProfile, // select_profile <name>: the select screen's slot that shows the name
    Check,         // check <id> on|off: a check box of the menu screen that shows
    Slide,         // slide <id> <value>: a slider of the menu screen dragged to a value from 0 to 1
    Hover,         // hover object <location>/<section>/<object> [at <x> <y>]: the pointer rests there
    Velto,         // velto: clicks through Velto's waiting messages and waits for his panels to close
    // click node <name>[#k] [right] [<dx>,<dy>]: a 2D object of the shown
    // mini-game's scene, the k-th of that name depth first
    ClickNode,
    Drag,        // drag <name>[#k] <dx>,<dy> ...: pressed, moved through points about its centre, released
    DragTo,      // drag <name>[#k] to <x> <y>: pressed and moved until its position is there, released
    MoveOver,    // move <name>[#k] <dx>,<dy> ...: the pointer moved through points about its centre
    CommandLine, // command_line <word> ...: the program's command line, such as /dev; the file's first step
};

enum class WaitKind
{
    Location,       // wait location <name>
    Section,        // wait section <name>: shown and taking clicks
    State,          // wait state <location>/<section>/<object> <state>
    Held,           // wait held <item>: carried at the cursor
    Item,           // wait item <item> [count]: in the inventory, at least count of it
    CutsceneOpen,   // wait cutscene open
    CutsceneClosed, // wait cutscene closed
    Dialog,         // wait dialog [text id]
    Widget,         // wait widget <layout> <id>: shown and enabled
    Credits,        // wait credits
    Log,            // wait log <text>: a logged line holding the rest of the line
    Menu,           // wait menu [screen]: that menu screen shows, the main menu when none is named
    Profile,        // wait profile <name>: the current profile is the named one
    Check,          // wait check <id> on|off: a check box of the menu screen shows so
    Slide,          // wait slide <id> <value>: a slider of the menu screen stands at the value
    Banner,         // wait banner [gone]: the new-goal banner shows a goal at full alpha, or none waits
    Tooltip,        // wait tooltip <text>: the cursor's tooltip or reactive tooltip shows exactly the rest of the line
    // wait splash <share>: the gray effect's splash plays, held at that share
    // (0 to 1) of its length until the next screenshot, which so shows the
    // same moment of it at every frame time.
    Splash,
    // wait velto: Velto's panels stand shown with his message typed out whole;
    // the next screenshot is taken with his face at its full light.
    Velto,
    BottleCharged, // wait bottle charged: the hint bottle is full and its lamp fully lit
    JournalGlow,   // wait journal glow: the journal button glows at full strength for unread news
    HintArrow,     // wait hint arrow: a hint's arrow at an exit stands fully grown
    // wait journal map|goals|story|closed: the open book shows that mode, no
    // fade under way; or the book is shut
    Journal,
    // wait journal page <n>: the open book shows the story's page n (from 1)
    JournalPage,
    MinigameSolved,   // wait minigame solved: the shown mini-game's model
    MinigameFinished, // wait minigame finished
    MinigameState,    // wait minigame state <name>: a state of the shown mini-game, by its class's own name
};

// The screens of the menu `wait menu` names.
enum class MenuScreen
{
    Main,          // main: at rest, its buttons faded in
    CreateProfile, // create_profile
    SelectProfile, // select_profile
    Options,       // options: from the main menu, or the pause menu in play
    Credits,       // credits
    PostCredits,   // post_credits
    Loading,       // loading: the menu waits for the game to load
};

// The layouts `click widget` and `wait widget` name.
enum class Layout
{
    Menu,
    Hud,
    Dialog,
    Cutscene,
    Journal,
    Tutorial,
    Minigame, // the shown mini-game's own layout
};

// The screen's name as `wait menu` writes it.
std::string_view menuScreenName(MenuScreen screen);

// Frames between a settled state and the picture taken of it.
constexpr int defaultPictureFrames = 10;

struct ObjectPath
{
    std::string location;
    std::string section;
    std::string object;
    // "location.section.object", as the model names it.
    std::string dotted() const;
};

// A point of a section's scene, where the player sees what they click.
struct SectionPoint
{
    int x = 0;
    int y = 0;
};

// Logical pixels from a 2D object's centre.
struct Offset
{
    int dx = 0;
    int dy = 0;
};

struct Step
{
    int line = 0;
    std::string source; // the line as written, without its comment
    StepKind kind = StepKind::NewGame;
    WaitKind wait = WaitKind::Location;
    Layout layout = Layout::Hud;
    ObjectPath object{}; // ClickObject, Use, wait state; ClickState without the object
    // ClickObject and Use: the point given with "at", which must pick the
    // object; without one the player finds a point that does. DragTo: where
    // the object's position ends.
    std::optional<SectionPoint> at{};
    // ClickNode: the offset clicked, at most one; Drag and MoveOver: the points passed.
    std::vector<Offset> offsets{};
    bool right = false;               // ClickNode: with the right button
    bool disabled = false;            // ClickWidget: a button that shows disabled
    std::vector<std::string> words{}; // CommandLine
    // Item, widget id, location, section, state, key, picture name, text, log
    // text, profile name, 2D object. A state to click ending in "*" stands for every state that begins
    // with the rest.
    std::string name{};
    // wait item, wait journal page; the frames before a screenshot; which of
    // the 2D objects of the name (from 1)
    int count = 1;
    MenuScreen screen = MenuScreen::Main; // wait menu
    bool on = false;                      // check, wait check
    float value = 0.0f;                   // slide, wait slide, wait splash
};

// A step file that cannot be read: what() names the file and the line.
class StepFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every step of the text, checked before any runs; throws StepFileError with
// "<file>:<line>: <reason>" at the first bad line.
std::vector<Step> parseSteps(std::string_view text, std::string_view fileName);
std::vector<Step> readStepFile(const std::filesystem::path& file);
}
