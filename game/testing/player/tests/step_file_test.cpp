/*
 * Checks how the lines of a play script become steps: a table of good lines with the step each
 * must give, a table of bad lines with a piece of the error each must raise, then line numbers and
 * files on disk. Expected steps are built by nested helpers: step() lays the base, waitFor(),
 * shot(), node() and commandLine() build on it, and wrappers such as at() or checked() set one
 * more field. The parsed and the expected step both pass through fieldsOf(), and the resulting
 * tuples are compared. Bad input goes through errorOf(), which turns the thrown StepFileError into
 * text.
 */
#include "game/testing/player/step_file.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <tuple>
#include <utility>

namespace Player
{
namespace
{
// Flattens a step into a tuple of values, so that two steps can be compared with the tuple's own
// ==. The step's line number is left out, because the helpers do not set it; the tests check it by
// itself. A field added to Step has to be added here too, or a wrong value in it goes unnoticed.
auto fieldsOf(const Step& step)
{
    // The point becomes a pair, yet stays optional, so that a step without a point differs from
    // one at a zero coordinate: "at 0 215" gives the pair (0, 215), a plain click gives nullopt.
    const auto at = step.at ? std::optional(std::pair(step.at->x, step.at->y)) : std::nullopt;
    std::vector<std::pair<int, int>> offsets;
    // The order is kept, since the offsets of a drag or move form a path: "10,0 20,-5 0,0" is not
    // equal to the same three offsets in another order.
    for (const Offset& offset : step.offsets)
        offsets.emplace_back(offset.dx, offset.dy);
    // The object path goes in as its three parts, so a mismatch in any one of them counts. The
    // tuple holds copies, not references, and may outlive the step it was made from.
    return std::tuple(step.source, step.kind, step.wait, step.layout, step.object.location, step.object.section,
                      step.object.object, step.name, step.count, at, step.screen, step.on, step.value, offsets,
                      step.right, step.disabled, step.words);
}

// The base of the expected steps. The source is the line as the step keeps it: without comment and
// outer blanks, but with inner spacing as written, so "  continue\t# from the menu " gives
// "continue".
Step step(StepKind kind, std::string source, std::string name = {}, ObjectPath object = {})
{
    // Fields not set below keep Step's own defaults, and some rows lean on that: "slide sfx_volume
    // 0" expects the untouched value, "wait menu" the same screen as "wait menu main", and "click
    // widget hud puzzle_skip disabled" the untouched layout. Changing a default in Step can
    // therefore fail rows here.
    Step s;
    s.kind = kind;
    s.source = std::move(source);
    s.name = std::move(name);
    s.object = std::move(object);
    return s;
}

// The name holds whatever the wait looks for: a location, a state, an item, a text id or a logged
// text. It stays empty for waits that need none, such as "wait credits".
Step waitFor(WaitKind wait, std::string source, std::string name = {}, int count = 1)
{
    Step s = step(StepKind::Wait, std::move(source), std::move(name));
    s.wait = wait;
    // Set for every kind of wait, so a line without a number must parse to a count of 1. "wait
    // item coin" expects 1, "wait item coin 3" expects 3, and "wait journal page 3" carries its
    // page number here with an empty name.
    s.count = count;
    return s;
}

// The frames have no default here, so each row states them: "screenshot credits 240" expects 240,
// and a line without a number expects defaultPictureFrames.
Step shot(std::string source, std::string name, int frames)
{
    Step s = step(StepKind::Screenshot, std::move(source), std::move(name));
    // A screenshot keeps its frames in the same field that holds the count of a wait and the index
    // of a node.
    s.count = frames;
    return s;
}

// Takes the step by value and hands it back changed, as the other wrappers do, so that calls can
// be nested inside a table row without a named variable.
Step withLayout(Layout layout, Step s)
{
    s.layout = layout;
    return s;
}

// For a click on a widget that the script expects to be disabled. The word is optional and must
// come last; any other word in its place, such as "asleep", is an error in the table of bad lines.
Step disabled(Step s)
{
    s.disabled = true;
    return s;
}

// Adds the path to a wait, since waitFor() takes none: "wait state yard/front/gate open" has the
// state "open" as its name and the gate as its object.
Step withObject(ObjectPath object, Step s)
{
    s.object = std::move(object);
    return s;
}

// Needed only where the screen differs from Step's default; the rows for "wait menu" and "wait
// menu main" do without it.
Step onScreen(MenuScreen screen, Step s)
{
    s.screen = screen;
    return s;
}

// Holds the on or off of a check box, and also tells the two banner waits apart: "wait banner"
// expects true, while "wait banner gone" is left at the default.
Step checked(bool on, Step s)
{
    s.on = on;
    return s;
}

// Serves sliders and the share of a splash. The tuples compare floats exactly, which works for
// values such as 0.25, 0.5 and 1 because a float holds them without rounding.
Step slid(float value, Step s)
{
    s.value = value;
    return s;
}

// Sets the point of a click, use or hover, and the target of a drag written with "to". Such a
// target is a point of the section, unlike the offsets of the other drags, and may not be
// negative.
Step at(int x, int y, Step s)
{
    s.at = SectionPoint{x, y};
    return s;
}

// A step on the k-th 2D object of the name.
Step node(StepKind kind, std::string source, std::string name, int index = 1, std::vector<Offset> offsets = {})
{
    // No object path is passed: a node is known by its name and index alone, so the path stays
    // empty.
    Step s = step(kind, std::move(source), std::move(name));
    // The index counts from 1. "lid" alone means 1 and "part#3" means 3, while "part#0" is
    // rejected.
    s.count = index;
    s.offsets = std::move(offsets);
    return s;
}

// In a script the word "right" stands after the name and before the offset, as in "click node
// lid#2 right 0,-4". The other order, "lid 1,2 right", is listed among the bad lines.
Step rightButton(Step s)
{
    s.right = true;
    return s;
}

// The words are stored one by one, without the blanks between them: "command_line /dev  /log"
// gives "/dev" and "/log", though the source keeps both blanks.
Step commandLine(std::string source, std::vector<std::string> words)
{
    Step s = step(StepKind::CommandLine, std::move(source));
    s.words = std::move(words);
    return s;
}

// A '#' usually starts a comment, even right after a word, but there are exceptions. After a
// node's name, a digit makes it the index: "part#12#a comment" is the twelfth part and "part#x" is
// plain "part". The texts of "text", "wait log" and "wait tooltip" keep it, along with their
// trailing blanks, so "text Hello #1  " types the two blanks too. Profile names do lose a comment.
TEST(StepFile, ReadsEachKindOfStep)
{
    // Shared by the rows on "yard/front/gate", in the order location, section, object. Rows for
    // "click state" write their own path with an empty object, since they name only a section and
    // put the state in the name, with its '*' kept.
    const ObjectPath gate{"yard", "front", "gate"};
    const struct
    {
        // Given to the parser exactly as written, so blanks, tabs and comments in it are part of
        // the case.
        const char* line;
        Step expected;
    } cases[] = {
        {"new_game", step(StepKind::NewGame, "new_game")},
        {"  continue\t# from the menu ", step(StepKind::Continue, "continue")},
        {"restart", step(StepKind::Restart, "restart")},
        {"click exit", step(StepKind::ClickExit, "click exit")},
        {"click object yard/front/gate", step(StepKind::ClickObject, "click object yard/front/gate", "", gate)},
        {"click object yard/front/gate at 0 215 # its latch",
         at(0, 215, step(StepKind::ClickObject, "click object yard/front/gate at 0 215", "", gate))},
        {"click state hall/main active_* # the lit one",
         step(StepKind::ClickState, "click state hall/main active_*", "active_*", {"hall", "main", ""})},
        {"click state hall/main open",
         step(StepKind::ClickState, "click state hall/main open", "open", {"hall", "main", ""})},
        {"click widget journal close_button",
         withLayout(Layout::Journal, step(StepKind::ClickWidget, "click widget journal close_button", "close_button"))},
        {"click widget tutorial next",
         withLayout(Layout::Tutorial, step(StepKind::ClickWidget, "click widget tutorial next", "next"))},
        {"click widget minigame reset_button",
         withLayout(Layout::Minigame,
                    step(StepKind::ClickWidget, "click widget minigame reset_button", "reset_button"))},
        {"click widget hud puzzle_skip disabled",
         disabled(step(StepKind::ClickWidget, "click widget hud puzzle_skip disabled", "puzzle_skip"))},
        {"use key_rusty on yard/front/gate#opens it",
         step(StepKind::Use, "use key_rusty on yard/front/gate", "key_rusty", gate)},
        {"use key_rusty on yard/front/gate at 40 7",
         at(40, 7, step(StepKind::Use, "use key_rusty on yard/front/gate at 40 7", "key_rusty", gate))},
        {"key Escape", step(StepKind::Key, "key Escape", "Escape")},
        {"key Left Shift # two words", step(StepKind::Key, "key Left Shift", "Left Shift")},
        {"text Hello #1  ", step(StepKind::Text, "text Hello #1", "Hello #1  ")},
        {"text  x", step(StepKind::Text, "text  x", " x")},
        {"wait location cellar", waitFor(WaitKind::Location, "wait location cellar", "cellar")},
        {"wait section stairs", waitFor(WaitKind::Section, "wait section stairs", "stairs")},
        {"wait state yard/front/gate open",
         withObject(gate, waitFor(WaitKind::State, "wait state yard/front/gate open", "open"))},
        {"wait held lamp", waitFor(WaitKind::Held, "wait held lamp", "lamp")},
        {"wait item coin", waitFor(WaitKind::Item, "wait item coin", "coin")},
        {"wait item coin 3 # all of them", waitFor(WaitKind::Item, "wait item coin 3", "coin", 3)},
        {"wait cutscene open", waitFor(WaitKind::CutsceneOpen, "wait cutscene open")},
        {"wait cutscene closed", waitFor(WaitKind::CutsceneClosed, "wait cutscene closed")},
        {"wait dialog", waitFor(WaitKind::Dialog, "wait dialog")},
        {"wait dialog greeting_1", waitFor(WaitKind::Dialog, "wait dialog greeting_1", "greeting_1")},
        {"wait widget hud inventory_up",
         withLayout(Layout::Hud, waitFor(WaitKind::Widget, "wait widget hud inventory_up", "inventory_up"))},
        {"wait widget menu new_game",
         withLayout(Layout::Menu, waitFor(WaitKind::Widget, "wait widget menu new_game", "new_game"))},
        {"wait credits", waitFor(WaitKind::Credits, "wait credits")},
        {"wait banner", checked(true, waitFor(WaitKind::Banner, "wait banner"))},
        {"wait banner gone", waitFor(WaitKind::Banner, "wait banner gone")},
        {"wait menu", waitFor(WaitKind::Menu, "wait menu")},
        {"wait menu main", waitFor(WaitKind::Menu, "wait menu main")},
        {"wait menu create_profile",
         onScreen(MenuScreen::CreateProfile, waitFor(WaitKind::Menu, "wait menu create_profile"))},
        {"wait menu select_profile",
         onScreen(MenuScreen::SelectProfile, waitFor(WaitKind::Menu, "wait menu select_profile"))},
        {"wait menu options # paused", onScreen(MenuScreen::Options, waitFor(WaitKind::Menu, "wait menu options"))},
        {"wait menu credits", onScreen(MenuScreen::Credits, waitFor(WaitKind::Menu, "wait menu credits"))},
        {"wait menu post_credits",
         onScreen(MenuScreen::PostCredits, waitFor(WaitKind::Menu, "wait menu post_credits"))},
        {"wait menu loading", onScreen(MenuScreen::Loading, waitFor(WaitKind::Menu, "wait menu loading"))},
        {"wait profile Anna", waitFor(WaitKind::Profile, "wait profile Anna", "Anna")},
        {"wait profile  Anna  Lee # two words", waitFor(WaitKind::Profile, "wait profile  Anna  Lee", "Anna  Lee")},
        {"create_profile Anna", step(StepKind::CreateProfile, "create_profile Anna", "Anna")},
        {"create_profile Anna Lee#x", step(StepKind::CreateProfile, "create_profile Anna Lee", "Anna Lee")},
        {"select_profile Bo", step(StepKind::SelectProfile, "select_profile Bo", "Bo")},
        {"check windowed on", checked(true, step(StepKind::Check, "check windowed on", "windowed"))},
        {"check auto_advance_text off", step(StepKind::Check, "check auto_advance_text off", "auto_advance_text")},
        {"slide music_volume 0.25", slid(0.25f, step(StepKind::Slide, "slide music_volume 0.25", "music_volume"))},
        {"slide sfx_volume 1", slid(1.0f, step(StepKind::Slide, "slide sfx_volume 1", "sfx_volume"))},
        {"slide sfx_volume 0", step(StepKind::Slide, "slide sfx_volume 0", "sfx_volume")},
        {"wait check windowed on", checked(true, waitFor(WaitKind::Check, "wait check windowed on", "windowed"))},
        {"wait check windowed off", waitFor(WaitKind::Check, "wait check windowed off", "windowed")},
        {"wait slide env_volume .5", slid(0.5f, waitFor(WaitKind::Slide, "wait slide env_volume .5", "env_volume"))},
        {"wait  log Saved #2 of 3", waitFor(WaitKind::Log, "wait  log Saved #2 of 3", "Saved #2 of 3")},
        {"wait splash 0.5", slid(0.5f, waitFor(WaitKind::Splash, "wait splash 0.5"))},
        {"wait velto", waitFor(WaitKind::Velto, "wait velto")},
        {"velto", step(StepKind::Velto, "velto")},
        {"wait bottle charged", waitFor(WaitKind::BottleCharged, "wait bottle charged")},
        {"wait journal glow", waitFor(WaitKind::JournalGlow, "wait journal glow")},
        {"wait hint arrow", waitFor(WaitKind::HintArrow, "wait hint arrow")},
        {"wait journal story", waitFor(WaitKind::Journal, "wait journal story", "story")},
        {"wait journal page 3", waitFor(WaitKind::JournalPage, "wait journal page 3", "", 3)},
        {"hob_round attic", step(StepKind::HobRound, "hob_round attic", "attic")},
        {"screenshot after_gate_2", shot("screenshot after_gate_2", "after_gate_2", defaultPictureFrames)},
        {"screenshot credits 240", shot("screenshot credits 240", "credits", 240)},
        {"hover object yard/front/gate", step(StepKind::Hover, "hover object yard/front/gate", "", gate)},
        {"hover object yard/front/gate at 4 9 # its latch",
         at(4, 9, step(StepKind::Hover, "hover object yard/front/gate at 4 9", "", gate))},
        {"wait tooltip  Open gate #2 ", waitFor(WaitKind::Tooltip, "wait tooltip  Open gate #2", " Open gate #2 ")},
        {"click node lid", node(StepKind::ClickNode, "click node lid", "lid")},
        {"click node part#3 # the third", node(StepKind::ClickNode, "click node part#3", "part", 3)},
        {"click node part#12#a comment", node(StepKind::ClickNode, "click node part#12", "part", 12)},
        {"click node part#x", node(StepKind::ClickNode, "click node part", "part")},
        {"click node lid right", rightButton(node(StepKind::ClickNode, "click node lid right", "lid"))},
        {"click node lid -12,30", node(StepKind::ClickNode, "click node lid -12,30", "lid", 1, {{-12, 30}})},
        {"click node lid#2 right 0,-4",
         rightButton(node(StepKind::ClickNode, "click node lid#2 right 0,-4", "lid", 2, {{0, -4}}))},
        {"drag gear 10,0", node(StepKind::Drag, "drag gear 10,0", "gear", 1, {{10, 0}})},
        {"drag gear#2 10,0 20,-5 0,0 # back",
         node(StepKind::Drag, "drag gear#2 10,0 20,-5 0,0", "gear", 2, {{10, 0}, {20, -5}, {0, 0}})},
        {"drag gear to 412 300", at(412, 300, node(StepKind::DragTo, "drag gear to 412 300", "gear"))},
        {"drag gear#4 to 0 7", at(0, 7, node(StepKind::DragTo, "drag gear#4 to 0 7", "gear", 4))},
        {"move lid 0,0 40,40", node(StepKind::MoveOver, "move lid 0,0 40,40", "lid", 1, {{0, 0}, {40, 40}})},
        {"move lid#2 5,5#over it", node(StepKind::MoveOver, "move lid#2 5,5", "lid", 2, {{5, 5}})},
        {"wait minigame solved", waitFor(WaitKind::MinigameSolved, "wait minigame solved")},
        {"wait minigame finished", waitFor(WaitKind::MinigameFinished, "wait minigame finished")},
        {"wait minigame state SolvedIdle",
         waitFor(WaitKind::MinigameState, "wait minigame state SolvedIdle", "SolvedIdle")},
        {"command_line /dev", commandLine("command_line /dev", {"/dev"})},
        {"command_line /dev  /log # both", commandLine("command_line /dev  /log", {"/dev", "/log"})},
    };
    for (const auto& c : cases)
    {
        // All rows fail at the same source lines, so without the trace a failure would not tell
        // which script line caused it.
        SCOPED_TRACE(c.line);
        std::vector<Step> steps;
        // The vector is declared outside because the assignment happens inside the macro's own
        // block. A throw ends the test here, and the rows after it are not run.
        ASSERT_NO_THROW(steps = parseSteps(c.line, "play.steps"));
        // Has to be an ASSERT: with no step parsed, steps[0] below would read past the end of the
        // vector.
        ASSERT_EQ(steps.size(), 1u);
        // Compared by itself, since fieldsOf() leaves the line number out. Lines count from 1.
        EXPECT_EQ(steps[0].line, 1);
        EXPECT_EQ(fieldsOf(steps[0]), fieldsOf(c.expected));
    }
}

// The message of the StepFileError that reading throws.
template <typename Read>
std::string errorOf(Read read)
{
    // Only StepFileError is caught. An exception of another type leaves this function and fails
    // the test, so a bad line must be reported by the parser's own error.
    try
    {
        read();
    }
    catch (const StepFileError& error)
    {
        // The text is copied into the returned string while the exception still exists; returning
        // the bare pointer would leave it dangling.
        return error.what();
    }
    // No expected message occurs in this text, so a bad line that is accepted by mistake fails its
    // row.
    return "no error";
}

// The file name is made up and only serves as the start of the message, as in "play.steps:1:
// unknown step 'jump'". Nothing is read from disk.
std::string parseError(std::string_view text)
{
    return errorOf([&] { parseSteps(text, "play.steps"); });
}

// Besides missing and extra words, the rows cover the edges of numbers: 99999999999 does not fit a
// 32-bit int and must be refused, not wrapped; "2x" and "0.5x" must not pass as 2 and 0.5; and
// "nan" must fail although it compares as neither below 0 nor above 1.
TEST(StepFile, RejectsBadLinesSayingWhatWasExpected)
{
    const struct
    {
        const char* line;
        // A fragment that the error must contain, not the whole of it. A short one such as "not
        // 'hall/'" pins only the quoted word; a row that should also fix the line number has to
        // include the "play.steps:1:" prefix.
        const char* message;
    } cases[] = {
        {"jump", "play.steps:1: unknown step 'jump'"},
        {"new_game now", "play.steps:1: too many words: expected 'new_game'"},
        {"click exit # twice\n click exit now", "play.steps:2: too many words: expected 'click exit'"},
        {"click", "play.steps:1: expected 'click object', 'click state', 'click widget', 'click exit' or 'click node', "
                  "not 'click'"},
        {"click state hall/main", "expected 'click state <location>/<section> <state>'"},
        {"click state hall/main/slot active_*", "'click state' needs <location>/<section>, not 'hall/main/slot'"},
        {"click state hall active_*", "not 'hall'"},
        {"click state /main active_*", "not '/main'"},
        {"click state hall/ active_*", "not 'hall/'"},
        {"click state hall/main *", "'click state' needs a state or the start of one before '*'"},
        {"click state hall/main a b", "too many words"},
        {"click door", "not 'click door'"},
        {"click nodes lid", "not 'click nodes'"},
        {"click object", "play.steps:1: expected 'click object <location>/<section>/<object> [at <x> <y>]'"},
        {"click object yard/gate", "'click object' needs <location>/<section>/<object>, not 'yard/gate'"},
        {"click object yard//gate", "needs <location>/<section>/<object>, not 'yard//gate'"},
        {"click object yard/front/gate/", "not 'yard/front/gate/'"},
        {"click object /front/gate", "not '/front/gate'"},
        {"click widget hud", "expected 'click widget <layout> <id> [disabled]'"},
        {"click widget hud puzzle_skip asleep", "expected 'click widget <layout> <id> [disabled]'"},
        {"click widget shop buy",
         "unknown layout 'shop': expected menu, hud, dialog, cutscene, journal, tutorial or minigame"},
        {"click object yard/front/gate at 12", "expected 'click object <location>/<section>/<object> [at <x> <y>]'"},
        {"click object yard/front/gate near 12 30", "expected 'click object <location>/<section>/<object> [at"},
        {"click object yard/front/gate at 12 30 40", "too many words"},
        {"click object yard/front/gate at 12 -3", "expected a point of the section in whole pixels, not '-3'"},
        {"use key_rusty on yard/front/gate at 1.5 3", "in whole pixels, not '1.5'"},
        {"use key_rusty yard/front/gate", "expected 'use <item> on <location>/<section>/<object> [at <x> <y>]'"},
        {"use key_rusty at yard/front/gate", "not 'at' for 'on'"},
        {"use key_rusty on yard/front", "'use' needs <location>/<section>/<object>, not 'yard/front'"},
        {"key", "expected 'key <name>'"},
        {"key Foo", "play.steps:1: unknown key 'Foo'"},
        {"text", "expected 'text <characters>' with at least one character"},
        {"text ", "expected 'text <characters>' with at least one character"},
        {"wait", "unknown wait '': expected location, section, state"},
        {"wait for_it", "unknown wait 'for_it'"},
        {"wait tooltip", "expected 'wait tooltip <text>' with at least one character"},
        {"hover yard/front/gate", "expected 'hover object <location>/<section>/<object> [at <x> <y>]'"},
        {"hover widget yard/front/gate", "not 'widget' for 'object'"},
        {"hover object yard/gate", "'hover object' needs <location>/<section>/<object>, not 'yard/gate'"},
        {"hover object yard/front/gate at 3", "expected 'hover object <location>/<section>/<object> [at <x> <y>]'"},
        {"wait location", "expected 'wait location <name>'"},
        {"wait section a b", "too many words: expected 'wait section <name>'"},
        {"wait state yard/front/gate", "expected 'wait state <location>/<section>/<object> <state>'"},
        {"wait state yard.front.gate open", "'wait state' needs <location>/<section>/<object>, not 'yard.front.gate'"},
        {"wait item", "expected 'wait item <item> [count]'"},
        {"wait item coin 0", "'wait item' needs a positive count, not '0'"},
        {"wait item coin -2", "not '-2'"},
        {"wait item coin 2x", "not '2x'"},
        {"wait item coin 99999999999", "not '99999999999'"},
        {"wait item coin 2 3", "too many words"},
        {"wait cutscene", "expected 'wait cutscene open|closed'"},
        {"wait cutscene shut", "expected 'wait cutscene open|closed', not 'shut'"},
        {"wait dialog a b", "too many words: expected 'wait dialog [text id]'"},
        {"wait widget journal", "expected 'wait widget <layout> <id>'"},
        {"wait widget pause resume", "unknown layout 'pause'"},
        {"wait credits roll", "too many words: expected 'wait credits'"},
        {"wait banner goal_gate", "expected 'wait banner' or 'wait banner gone'"},
        {"wait banner gone now", "too many words: expected 'wait banner [gone]'"},
        {"wait menu # main\nwait log", "play.steps:2: expected 'wait log <text>' with at least one character"},
        {"wait menu pause", "unknown menu screen 'pause': expected main, create_profile, select_profile, options"},
        {"wait menu main now", "too many words: expected 'wait menu [screen]'"},
        {"wait profile", "expected 'wait profile <name>'"},
        {"wait profile # none", "expected 'wait profile <name>'"},
        {"create_profile", "expected 'create_profile <name>'"},
        {"select_profile  ", "expected 'select_profile <name>'"},
        {"check windowed", "expected 'check <id> on|off'"},
        {"check windowed yes", "expected 'check <id> on|off', not 'yes'"},
        {"check windowed on now", "too many words: expected 'check <id> on|off'"},
        {"slide music_volume", "expected 'slide <id> <value>'"},
        {"slide music_volume 1.5", "expected a value from 0 to 1, not '1.5'"},
        {"slide music_volume -0.1", "not '-0.1'"},
        {"slide music_volume half", "not 'half'"},
        {"slide music_volume 0.5x", "not '0.5x'"},
        {"slide music_volume nan", "not 'nan'"},
        {"wait check windowed", "expected 'wait check <id> on|off'"},
        {"wait check windowed maybe", "expected 'wait check <id> on|off', not 'maybe'"},
        {"wait slide env_volume", "expected 'wait slide <id> <value>'"},
        {"wait slide env_volume 2", "expected a value from 0 to 1, not '2'"},
        {"wait splash", "expected 'wait splash <share>'"},
        {"wait journal", "expected 'wait journal map|goals|story|closed|glow|page <n>'"},
        {"wait journal shelf", "expected 'wait journal map', 'goals', 'story', 'closed', 'glow' or 'page <n>'"},
        {"wait journal page 0", "'wait journal page' needs a positive count, not '0'"},
        {"wait splash 1.5", "expected a value from 0 to 1, not '1.5'"},
        {"velto twice", "too many words: expected 'velto'"},
        {"wait velto now", "too many words: expected 'wait velto'"},
        {"wait bottle", "expected 'wait bottle charged'"},
        {"wait bottle full", "expected 'wait bottle charged'"},
        {"wait journal glow now", "too many words: expected 'wait journal map|goals|story|closed|glow|page <n>'"},
        {"hob_round", "expected 'hob_round <section>'"},
        {"screenshot", "expected 'screenshot <name> [frames]'"},
        {"screenshot credits -1", "'screenshot' needs a positive count, not '-1'"},
        {"screenshot Gate", "screenshot name 'Gate' may hold only lower-case letters, digits and '_'"},
        {"screenshot ../gate", "screenshot name '../gate'"},
        {"screenshot gate 10 more", "too many words"},
        {"click node", "expected 'click node <name>[#k] [right] [<dx>,<dy>]'"},
        {"click node #2", "expected 'click node <name>[#k] [right] [<dx>,<dy>]', not '#2' for the name"},
        {"click node part#0", "the '#' of 'part' needs a positive count, not '0'"},
        {"click node part#2x", "the '#' of 'part' needs a positive count, not '2x'"},
        {"click node lid left", "expected an offset <dx>,<dy> in whole pixels, not 'left'"},
        {"click node lid 3", "expected an offset <dx>,<dy> in whole pixels, not '3'"},
        {"click node lid 3,", "not '3,'"},
        {"click node lid ,3", "not ',3'"},
        {"click node lid 1.5,3", "not '1.5,3'"},
        {"click node lid 1,2,3", "not '1,2,3'"},
        {"click node lid 1,2 3,4", "too many words: expected 'click node <name>[#k] [right] [<dx>,<dy>]'"},
        {"click node lid right 1,2 3,4", "too many words"},
        {"click node lid 1,2 right", "too many words"},
        {"drag", "expected 'drag <name>[#k] <dx>,<dy> ...' or 'drag <name>[#k] to <x> <y>'"},
        {"drag gear", "expected 'drag <name>[#k] <dx>,<dy> ...' or 'drag <name>[#k] to <x> <y>'"},
        {"drag gear 10", "expected an offset <dx>,<dy> in whole pixels, not '10'"},
        {"drag gear 10,0 to", "not 'to'"},
        {"drag gear to 400", "expected 'drag <name>[#k] to <x> <y>'"},
        {"drag gear to 400 300 2", "too many words: expected 'drag <name>[#k] to <x> <y>'"},
        {"drag gear to 400 -3", "expected a point of the section in whole pixels, not '-3'"},
        {"drag gear#0 to 4 3", "the '#' of 'gear' needs a positive count"},
        {"move", "expected 'move <name>[#k] <dx>,<dy> ...'"},
        {"move lid", "expected 'move <name>[#k] <dx>,<dy> ...'"},
        {"move lid 4,4 x", "not 'x'"},
        {"wait minigame", "expected 'wait minigame solved|finished|state <name>'"},
        {"wait minigame won", "expected 'wait minigame solved|finished|state <name>', not 'won'"},
        {"wait minigame solved now", "too many words: expected 'wait minigame solved|finished|state <name>'"},
        {"wait minigame state", "expected 'wait minigame solved|finished|state <name>'"},
        {"wait minigame state Active Idle", "too many words"},
        {"command_line", "expected 'command_line <word> ...'"},
        {"new_game\ncommand_line /dev", "play.steps:2: 'command_line' must come before every other step"},
        {"command_line /dev\ncommand_line /log", "play.steps:2: 'command_line' must come before every other step"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // EXPECT lets the remaining rows run after a failure. The second parse happens only then,
        // to print the full message next to the fragment that was not found.
        EXPECT_NE(parseError(c.line).find(c.message), std::string::npos) << parseError(c.line);
    }
}

// Lines without a step still count, so that the number in an error is the one an editor shows.
TEST(StepFile, NumbersLinesCountingBlanksAndComments)
{
    const std::string text = "# a play\n"
                             "\n"
                             "new_game\r\n"
                             "   \t\n"
                             "  # waits\n"
                             "wait location yard\n";
    const std::vector<Step> steps = parseSteps(text, "play.steps");
    // Blank and comment lines must give no step at all, not an empty one; the indexes below also
    // rely on there being two.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, 3);
    // The carriage return before the newline must not stay in the source, or it would show up in
    // reports.
    EXPECT_EQ(steps[0].source, "new_game");
    EXPECT_EQ(steps[1].line, 6);
    // A bad line after good ones is named by its own number.
    EXPECT_EQ(parseError(text + "\nwait location yard\njump\n"), "play.steps:9: unknown step 'jump'");
}

// Reads from a real file, to check that errors start with the path as it was given, and that a
// file which cannot be opened raises StepFileError instead of giving an empty play.
TEST(StepFile, ReadsAFileAndNamesItInErrors)
{
    TemporaryFolder folder;
    const auto file = folder / "play.steps";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before readStepFile() opens the file.
    std::ofstream(file) << "new_game\n# then\nkey Return\n";
    const std::vector<Step> steps = readStepFile(file);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].line, 3);
    EXPECT_EQ(steps[1].name, "Return");

    std::ofstream(file, std::ios::app) << "key Foo\n";
    // Compared as a whole, unlike the fragments in the table, so this also fixes the hint about
    // SDL scancode names at the end of the message.
    EXPECT_EQ(errorOf([&] { readStepFile(file); }),
              file.string() + ":4: unknown key 'Foo': expected an SDL scancode name such as Return or Left Shift");
    // The file is not created. Its error has the path but no line number, since no line was
    // reached.
    const auto missing = folder / "missing.steps";
    EXPECT_EQ(errorOf([&] { readStepFile(missing); }), missing.string() + ": cannot be read");
}
} // namespace
} // namespace Player
