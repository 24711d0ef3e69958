// The script functions that talk to the player, run as the yard gate's
// script in the real game: the reactive texts and tooltips they post (seen
// by a probe beside the gameplay's regions), the message-box records they
// queue, the answers scripts read back after real clicks, the string
// table's next variant, and Velto's notes in the sample workshop.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/dialog_result_handler.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/tests/dialog_steps.h"

#include "fini/state_impl.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptMessageTests
{
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;

// Filled by the probe below and emptied by the fixture's SetUp. Being a local static, it is
// constructed at its first use, whichever code that is.
std::vector<std::string>& posted()
{
    static std::vector<std::string> lines;
    return lines;
}

// Stream formatting keeps whole numbers short, so 100 is written as 100 and 200.5 as 200.5, the
// way the expected lines spell them.
std::string number(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// A dash marks a value the script did not give, which keeps it apart from a given 0.
std::string optionalNumber(const std::optional<float>& value)
{
    return value ? number(*value) : "-";
}

// Beside the gameplay's own regions: notes the texts, tooltips and dialog
// requests the script functions post.
class MessageEventProbe
    : public Fini::DefaultState<FsmStates::Gameplay, MessageEventProbe, FsmStates::Gameplay::regionCount>
{
public:
    static void declare(Fini::StateDesc& desc)
    {
        // The five events the functions under test post, each with a react overload below. An
        // event outside this list leaves no line in posted(), so a new script function that posts
        // another type needs an entry and an overload.
        Fini::addReactions<MessageEventProbe, LocationBubbleEvents::ShowFreeReactiveText,
                           LocationBubbleEvents::ShowMouseReactiveText, LocationBubbleEvents::ForceHideAllBubbles,
                           TopmostBubbleEvents::ShowReactiveTooltip, GameEvents::ShowIngameDialog>(desc);
    }

    Fini::Result react(const LocationBubbleEvents::ShowFreeReactiveText& e)
    {
        // Position is noted with all three coordinates. Scripts give two, and the cases expect the
        // third as 0, as in "100,200.5,0".
        const std::string at =
            e.position ? number(e.position->x) + "," + number(e.position->y) + "," + number(e.position->z) : "-";
        // The parentheses around the conditional are needed: + binds tighter than ?:, so without
        // them the text built so far would become part of the condition.
        return note("free " + e.textId.text + " time " + optionalNumber(e.hideDelay) + " font " +
                    (e.font ? "'" + *e.font + "'" : "-") + " at " + at);
    }
    Fini::Result react(const LocationBubbleEvents::ShowMouseReactiveText& e) { return note("mouse " + e.textId.text); }
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles&) { return note("hide all"); }
    Fini::Result react(const TopmostBubbleEvents::ShowReactiveTooltip& e)
    {
        // ownerName is the name with its section, yard.gate, while the owner itself gives the
        // plain name, gate. Both the owner and its state may be absent and are then written as a
        // dash; the state is absent while the object changes from one state to another.
        return note("tooltip " + e.textId.text + " of " + e.ownerName + " width " + optionalNumber(e.width) + " hide " +
                    optionalNumber(e.minMouseMoveHideTime) + " object " +
                    (e.owner ? e.owner->getName() : std::string("-")) + " state " + e.ownerState.value_or("-") +
                    " journal " + (e.journalUpdatePending ? "pending" : "quiet") + " " +
                    std::to_string(e.queuedNewGoals));
    }
    // The request is noted without details, because the box's contents wait in the model's message
    // queue. The tests count these lines.
    Fini::Result react(const GameEvents::ShowIngameDialog&) { return note("dialog"); }

private:
    // Leaves the event unhandled, so the real bubbles and dialogs still receive it. That is why
    // the texts and fonts named in the cases have to exist.
    static Fini::Result note(std::string line)
    {
        posted().push_back(std::move(line));
        return Fini::Result::unhandled();
    }
};
// Constructed before main starts any test, so the probe is registered by the time a suite builds
// its game.
const Fini::StateRegistration<MessageEventProbe> messageEventProbeRegistration;

// What the player reads for a string id of the sample's table.
std::string textOf(const char* id)
{
    // Read from the table in use, so the expectations follow the sample's wording instead of
    // repeating it.
    return StringBase::instance()->getString(CrcString(id));
}

// The complete message, beginning with the path of the script that made the call. expectProblems
// compares it with the end of a logged line, so whatever the logger puts in front does not matter.
std::string invalid(const char* function)
{
    return std::string(ScriptGame::gateScript) + ": FsmStates::GameScriptContext::" + function +
           "() : used with invalid parameters!";
}

// The errors and failed checks logged since the log was cleared.
std::vector<std::string> problems(ScriptGame& world)
{
    std::vector<std::string> lines;
    // Collects level by level, from 0 to 3. With messages of several levels the order is therefore
    // by level first and by time within a level, and the expected endings have to be listed in
    // that order.
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : world.game().harness().log().messagesAtLevel(level))
            lines.push_back(line);
    return lines;
}

// Each logged problem ends as expected, in order.
void expectProblems(ScriptGame& world, const std::vector<std::string>& endings)
{
    const std::vector<std::string> lines = problems(world);
    // Fatal because the loop indexes both vectors. In a helper, though, it returns from the helper
    // alone, and the calling test goes on with its next row.
    ASSERT_EQ(lines.size(), endings.size()) << (lines.empty() ? "" : lines.front());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].ends_with(endings[i])) << lines[i];
}

// The binding's message is its own; that the chunk ended is what counts.
Results withErrorsShort(Results results)
{
    // Works on the copy taken by value. A result such as "error: ..." becomes "error", and other
    // results stay as they are.
    for (std::string& result : results)
        if (result.starts_with("error: "))
            result = "error";
    return results;
}

// The suite shares one game. SetUp empties the two logs and restores nothing in the game, so the
// tests put back the gate, the journal and the cutscene themselves.
class MessageFunctionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override
    {
        posted().clear();
        world_->game().harness().log().clear();
    }

    static std::unique_ptr<ScriptGame> world_;
};
std::unique_ptr<ScriptGame> MessageFunctionsTest::world_;

// One script and what it must leave behind: the values returned, the lines the probe noted in
// order, and the endings of the logged problems. Empty braces mean that none are expected.
struct PostingCase
{
    const char* source;
    Results results;
    std::vector<std::string> posted;
    std::vector<std::string> errors;
};

// The functions refuse bad arguments in two ways. showReactiveText checks for itself: it logs an
// error, posts nothing and the chunk ends normally. showReactiveTextInMousePos is strict in its
// binding, so a number or an extra argument ends the chunk with "error" and nothing is logged.
// forceHideAllReactives ignores whatever it is given.
TEST_F(MessageFunctionsTest, TextsReachTheBubblesWithWhatTheArgumentsGive)
{
    // Real ids and fonts only: the bubbles showing them must find them.
    const std::vector<PostingCase> cases = {
        {"showReactiveText('hints/idle_well')", {}, {"free hints/idle_well time - font - at -"}, {}},
        {"showReactiveText('hints/idle_well', 100, 200.5)",
         {},
         {"free hints/idle_well time - font - at 100,200.5,0"},
         {}},
        // A position needs both numbers; numeric strings are numbers.
        {"showReactiveText('hints/idle_well', 100)", {}, {"free hints/idle_well time - font - at -"}, {}},
        {"showReactiveText('hints/idle_well', 100, 'up')", {}, {"free hints/idle_well time - font - at -"}, {}},
        {"showReactiveText('hints/idle_well', '10', '20')", {}, {"free hints/idle_well time - font - at 10,20,0"}, {}},
        // The font and the time are each tested on their own.
        {"showReactiveText('hints/idle_well', nil, nil, '/fonts/heading.font')",
         {},
         {"free hints/idle_well time - font '/fonts/heading.font' at -"},
         {}},
        {"showReactiveText('hints/idle_well', 1, 2, nil, 4.5)",
         {},
         {"free hints/idle_well time 4.5 font - at 1,2,0"},
         {}},
        {"showReactiveText('hints/idle_well', 1, 2, '/fonts/body.font', 'long')",
         {},
         {"free hints/idle_well time - font '/fonts/body.font' at 1,2,0"},
         {}},
        {"showReactiveText()", {}, {}, {invalid("showReactiveText")}},
        {"showReactiveText({}, 1, 2)", {}, {}, {invalid("showReactiveText")}},
        {"showReactiveTextInMousePos('hints/gate_open')", {}, {"mouse hints/gate_open"}, {}},
        {"showReactiveTextInMousePos(1)", {"error"}, {}, {}},
        {"showReactiveTextInMousePos('hints/gate_open', 'again')", {"error"}, {}, {}},
        {"forceHideAllReactives('anything', 2)", {}, {"hide all"}, {}},
        // Posted in the order called, after the run.
        {"showReactiveTextInMousePos('hints/gate_open') forceHideAllReactives() showReactiveText('hints/idle_well')",
         {},
         {"mouse hints/gate_open", "hide all", "free hints/idle_well time - font - at -"},
         {}},
    };
    for (const PostingCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        // Called for each row, since the framework's own call comes once per test and the lines of
        // the row before would still be there.
        SetUp();
        EXPECT_EQ(withErrorsShort(world_->run(c.source)), c.results);
        EXPECT_EQ(posted(), c.posted);
        expectProblems(*world_, c.errors);
    }
}

// Goes from plain arguments to the two things a tooltip takes from the game, the journal and the
// gate's state. The later parts change the shared game and undo their changes before they end.
TEST_F(MessageFunctionsTest, ATooltipNamesItsObjectAndTheStateAndJournalOfTheLastUpdate)
{
    // Width and hide time are each optional on their own: 'wide' is no number and leaves the width
    // out, while '1.5' after it still counts. A missing object or text posts nothing and is
    // logged.
    const std::vector<PostingCase> cases = {
        {"showReactiveTooltip('gate', 'tooltips/gate_closed')",
         {},
         {"tooltip tooltips/gate_closed of yard.gate width - hide - object gate state closed journal quiet 0"},
         {}},
        {"showReactiveTooltip('gate', 'tooltips/gate_closed', 240)",
         {},
         {"tooltip tooltips/gate_closed of yard.gate width 240 hide - object gate state closed journal quiet 0"},
         {}},
        {"showReactiveTooltip('gate', 'tooltips/gate_closed', 'wide', '1.5')",
         {},
         {"tooltip tooltips/gate_closed of yard.gate width - hide 1.5 object gate state closed journal quiet 0"},
         {}},
        {"showReactiveTooltip('nowhere', 'tooltips/gate_closed')", {}, {}, {"Can't find object \"nowhere\""}},
        {"showReactiveTooltip('gate')", {}, {}, {invalid("showReactiveTooltip")}},
        {"showReactiveTooltip(nil, 'tooltips/gate_closed')", {}, {}, {invalid("showReactiveTooltip")}},
    };
    for (const PostingCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(world_->run(c.source), c.results);
        EXPECT_EQ(posted(), c.posted);
        expectProblems(*world_, c.errors);
    }

    // The journal as the last update saw it, not as it is now. A cutscene
    // keeps the journal button from taking the goals to the banner.
    SetUp();
    // The cast to a reference throws if the model holds another kind of journal, so the test stops
    // here rather than going on with a null pointer.
    auto& journal = dynamic_cast<Gamecore::Journal&>(world_->game().model().getJournal());
    Gamecore::Cutscene& cutscene = world_->game().model().getCutscene();
    const char* ask = "showReactiveTooltip('gate', 'tooltips/gate_closed')";
    // Sets up an update to announce: the flag for the effect and two queued goals. Nothing has
    // been updated since, which is what the first question below relies on.
    world_->game().inDispatch([&journal, &cutscene] {
        cutscene.setName("held");
        journal.setJournalUpdateVfxRequested(true);
        // Two equal goals are enough, as the tooltip carries their number and not their contents.
        // This is the 2 in "journal pending 2".
        journal.getNewGoals().assign(2, Gamecore::Journal::MapMarkerDef(Gamecore::MID_PresentDays, "goal"));
    });
    world_->run(ask);
    // The update between the two questions. The same script posts "quiet 0" before it and "pending
    // 2" after it, although the journal itself did not change in between.
    world_->game().step();
    world_->run(ask);
    // Puts the journal and the cutscene back, and the step after it lets the update take note.
    // Without that step the gate's tooltips below would still report "pending 2" where they expect
    // "quiet 0".
    journal.setJournalUpdateVfxRequested(false);
    journal.getNewGoals().clear();
    cutscene.reset();
    world_->game().step();
    const std::string head = "tooltip tooltips/gate_closed of yard.gate width - hide - object gate state closed ";
    EXPECT_EQ(posted(), (std::vector<std::string>{head + "journal quiet 0", head + "journal pending 2"}));

    // An object between two states sends none, so its tooltip cannot repeat.
    SetUp();
    Gamecore::Sections::ExploreObject& gate = world_->gate();
    // Both calls are in one run: the state change is asked for first, yet the tooltip still names
    // "closed", the state as of the last update.
    world_->run("forceGotoState('gate', 'open') showReactiveTooltip('gate', 'tooltips/gate_closed')");
    // Makes sure the gate really is between two states, as the second tooltip is expected without
    // a state for that reason.
    ASSERT_TRUE(gate.isChangingState());
    world_->run("showReactiveTooltip('gate', 'tooltips/gate_open')");
    // Two lines that differ in the state: "closed" from the run that started the change, and a
    // dash from the run during it.
    EXPECT_EQ(posted(), (std::vector<std::string>{
                            "tooltip tooltips/gate_closed of yard.gate width - hide - object gate state closed "
                            "journal quiet 0",
                            "tooltip tooltips/gate_open of yard.gate width - hide - object gate state - journal "
                            "quiet 0"}));
    // Lets the opening finish before the gate is sent back, then waits again, so that the next
    // test finds it closed and at rest.
    ASSERT_TRUE(world_->game().stepUntil([&gate] { return !gate.isChangingState(); }, 50));
    world_->run("forceGotoState('gate', 'closed')");
    ASSERT_TRUE(world_->game().stepUntil([&gate] { return !gate.isChangingState(); }, 50));
    // Covers everything since the last SetUp, the forced state changes included.
    expectProblems(*world_, {});
}

// A queued record, field by field, as the in-game dialog reads it.
struct Record
{
    // The defaults let a row name just the fields that matter to it; what it leaves out is
    // expected to be absent or false.
    std::string kind;
    std::string text;
    std::optional<std::string> script{};
    std::optional<std::string> picture{};
    std::optional<Vector2> size{};
    std::optional<Vector2> offset{};
    // No row sets this, so every box queued by a script is expected without it. Should one come
    // with it, " by handler" appears in the description and the comparison fails.
    bool answeredByHandler = false;
    bool removeOnOpen = false;
};

// Both sides of the comparison are turned into text here, which makes a mismatch readable without
// comparison or print operators for the record types.
std::string describe(const Record& r)
{
    const auto text = [](const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "-"; };
    const auto pair = [](const std::optional<Vector2>& value) {
        return value ? number(value->x) + "," + number(value->y) : "-";
    };
    // The last part is written in either case, "removed on open" or "removed on close", so the
    // flag shows in every description.
    return r.kind + " '" + r.text + "' script " + text(r.script) + " picture " + text(r.picture) + " size " +
           pair(r.size) + " offset " + pair(r.offset) + (r.answeredByHandler ? " by handler" : "") +
           (r.removeOnOpen ? " removed on open" : " removed on close");
}

std::string describe(const Gamecore::MessageBoxData& m)
{
    // Initialised by position, so the arguments have to follow the order of Record's fields.
    // Script and picture have the same type, as do size and pivot, and the compiler would accept
    // either pair swapped. The picture's pivot is what the rows call offset.
    return describe(Record{m.getKind(), m.getTextId(), m.getScript(), m.getPicture(), m.getPictureSize(),
                           m.getPicturePivot(), m.isAnsweredByHandler(), m.isRemovedOnOpen()});
}

// Each row runs its script, takes the queued boxes out again within the same dispatch and compares
// them as text. The requests for the dialog are still posted and counted.
TEST_F(MessageFunctionsTest, MessageBoxesQueueTheirRecordsFieldByFieldAndAskForTheDialogOnce)
{
    struct RecordCase
    {
        const char* source;
        std::vector<Record> records;
        std::vector<std::string> errors;
        // Placed last and with a default, so that rows whose chunk returns nothing and ends
        // normally can leave it out.
        Results results{};
    };
    // The folder of the gate's script, against which relative names are resolved. An empty script
    // name resolves to this folder itself, whereas nil leaves the box without a script.
    const std::string yard = "/scenes/yard/";
    // In messageBoxPicture the numbers count in pairs. With 160, 'tall', 10, 20 the size is
    // dropped because one half is no number, and the offset stays 10,20. Backslashes are escaped
    // once for C++ and once for Lua, so '..\\\\common\\\\note.png' reaches the function as
    // ..\common\note.png and is resolved to /scenes/common/note.png.
    const std::vector<RecordCase> cases = {
        {"messageBox('notes/stool')", {{.kind = "message", .text = "notes/stool"}}, {}},
        {"messageBox('notes/stool', 'read.lua#onRead', true)",
         {{.kind = "message", .text = "notes/stool", .script = yard + "read.lua#onRead", .removeOnOpen = true}},
         {}},
        // An empty reference is resolved as any other.
        {"messageBox('notes/stool', '')", {{.kind = "message", .text = "notes/stool", .script = yard}}, {}},
        {"messageBox('notes/stool', nil, true)",
         {{.kind = "message", .text = "notes/stool", .removeOnOpen = true}},
         {}},
        // Only a boolean sets the flag.
        {"messageBox('notes/stool', '/read.lua', 1)",
         {{.kind = "message", .text = "notes/stool", .script = "/read.lua"}},
         {}},
        // An id the string table lacks is queued as it stands, and said.
        {"messageBox(7)", {{.kind = "message", .text = "7"}}, {R"(string id "7" is not in the string table)"}},
        {"messageBoxYesNo('notes/none', 'answer.lua')",
         {{.kind = "confirmation", .text = "notes/none", .script = yard + "answer.lua"}},
         {R"(string id "notes/none" is not in the string table)"}},
        {"messageBox()", {}, {invalid("messageBox")}},
        {"messageBox({}, 'read.lua')", {}, {invalid("messageBox")}},
        {"messageBoxYesNo('notes/cellar', '../workshop/answer.lua')",
         {{.kind = "confirmation", .text = "notes/cellar", .script = "/scenes/workshop/answer.lua"}},
         {}},
        {"messageBoxYesNo('notes/cellar', '', true)",
         {{.kind = "confirmation", .text = "notes/cellar", .script = yard, .removeOnOpen = true}},
         {}},
        {"messageBoxYesNo('notes/cellar')", {}, {}, {"error"}},
        {"messageBoxYesNo('notes/cellar', 'answer.lua', 1)", {}, {}, {"error"}},
        {"messageBoxPicture('notes/stool', 'read.lua', 'note.png')",
         {{.kind = "message_with_picture",
           .text = "notes/stool",
           .script = yard + "read.lua",
           .picture = yard + "note.png"}},
         {}},
        {"messageBoxPicture('notes/stool', nil, '/scenes/workshop/note_stool.png', 160, 200)",
         {{.kind = "message_with_picture",
           .text = "notes/stool",
           .picture = "/scenes/workshop/note_stool.png",
           .size = Vector2(160, 200)}},
         {}},
        // Each pair is tested on its own.
        {"messageBoxPicture('notes/stool', nil, 'note.png', nil, nil, 10, -20)",
         {{.kind = "message_with_picture",
           .text = "notes/stool",
           .picture = yard + "note.png",
           .offset = Vector2(10, -20)}},
         {}},
        {"messageBoxPicture('notes/stool', false, '..\\\\common\\\\note.png', 160, 'tall', 10, 20, true)",
         {{.kind = "message_with_picture",
           .text = "notes/stool",
           .picture = "/scenes/common/note.png",
           .offset = Vector2(10, 20),
           .removeOnOpen = true}},
         {}},
        // A number passes as the picture's name.
        {"messageBoxPicture('notes/stool', 'read.lua', 12)",
         {{.kind = "message_with_picture", .text = "notes/stool", .script = yard + "read.lua", .picture = yard + "12"}},
         {}},
        {"messageBoxPicture('notes/stool', 'read.lua')", {}, {invalid("messageBoxPicture")}},
        {"messageBoxPicture(nil, 'read.lua', 'note.png')", {}, {invalid("messageBoxPicture")}},
        // Queued in the order called; the binding's refusal ends the chunk
        // after what came before it.
        {"messageBox('notes/stool') messageBoxYesNo('notes/cellar', 'answer.lua') messageBoxYesNo(1, 2)",
         {{.kind = "message", .text = "notes/stool"},
          {.kind = "confirmation", .text = "notes/cellar", .script = yard + "answer.lua"}},
         {},
         {"error"}},
    };
    Gamecore::Model& model = world_->game().model();
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        Results results;
        std::vector<std::string> queued;
        // Taken from the queue before the dispatch ends, so no dialog opens.
        world_->game().inDispatch([&] {
            // Runs the chunk through runAs, inside this dispatch, instead of through world_->run,
            // so that the queue can be emptied before anything acts on it.
            results = ScriptTesting::runAs(world_->context(), ScriptGame::gateScript, &world_->gate(), c.source);
            // Each message is described before it is popped, as the loop's step runs after its
            // body. The queue is empty at the end, so no row sees the boxes of another.
            for (; model.getMessageCount() > 0; model.popMessage())
                queued.push_back(describe(model.getFirstMessage()));
        });
        std::vector<std::string> expected;
        for (const Record& record : c.records)
            expected.push_back(describe(record));
        EXPECT_EQ(queued, expected);
        EXPECT_EQ(withErrorsShort(results), c.results);
        // The expected list is the word "dialog" once for each record: two boxes need two
        // requests, and a refused call needs none.
        EXPECT_EQ(posted(), std::vector<std::string>(c.records.size(), "dialog")) << "one request per box";
        expectProblems(*world_, c.errors);
        // Confirms that the emptied queue kept the requests from opening a dialog, which would
        // otherwise stay open during the following rows.
        EXPECT_EQ(Harness::active<FsmStates::IngameDialogOpen>(world_->game().harness()), nullptr);
    }
}

// Covers three kinds of strings, with one text, with cyclic variants and with random ones, and
// then an unknown id and refused arguments. An unknown id still answers 0 besides logging a
// problem, while a refused argument returns no value at all.
TEST_F(MessageFunctionsTest, TheNextIndexIsTheVariantTheStringTableHandsOutNext)
{
    // Fixed numbers in place of chance. The first one, 7, gives the random string with three
    // variants the index 7 % 3 = 1.
    const std::vector<int> draws = {7, 4, 4, 2};
    std::size_t drawn = 0;
    // The lambda refers to draws and drawn by reference, so it must not stay installed after this
    // function returns. The index wraps around, so more than four draws start again at the first
    // number.
    Random15::setSource([&] { return draws[drawn++ % draws.size()]; });
    struct IndexCase
    {
        const char* source;
        Results results;
        std::vector<std::string> errors;
    };
    const std::vector<IndexCase> cases = {
        {"return getStringNextIndex('tooltips/gate_closed')", {"0"}, {}},
        // Cyclic variants in turn; asking does not move on.
        {"return getStringNextIndex('hints/wrong_item'), getStringNextIndex('hints/wrong_item')", {"0", "0"}, {}},
        // A random draw is kept until the text is taken: 7 % 3.
        {"return getStringNextIndex('hints/nothing_here'), getStringNextIndex('hints/nothing_here')", {"1", "1"}, {}},
        {"return getStringNextIndex('hints/none')",
         {"0"},
         {"StringBase::getStringNextIndex(): string \"hints/none\" not found!!!"}},
        {"return select('#', getStringNextIndex())", {"0"}, {invalid("getStringNextIndex")}},
        {"return getStringNextIndex({})", {}, {invalid("getStringNextIndex")}},
    };
    // Unlike the posting cases, these rows compare the results unshortened, as none of them
    // expects the binding to end the chunk.
    for (const IndexCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(world_->run(c.source), c.results);
        expectProblems(*world_, c.errors);
    }
    // Removes the lambda while the locals it refers to still exist.
    Random15::setSource({});
}

// Answers are read by scripts the boxes run when they close; each appends
// what it read to the global variable "answers".
void writeAnswerScripts(const LocationTesting::DataCopy& data)
{
    // The variable is nil until the first answer, hence the "or ''". Each run adds one answer and
    // a semicolon, so ok followed by no reads 'ok;no;'.
    data.write("scenes/yard/answer.lua", "global.answers = (global.answers or '') .. getLastDialogResult() .. ';'\n");
}

// Has a game of its own because it needs the extra script in its data. The variable "answers" and
// the last dialog answer live as long as this game, so the test's steps depend on their order.
class MessageAnswersTest : public testing::Test
{
protected:
    // The function is handed to the game's constructor, which gives it the data copy to write the
    // answer script into.
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(false, writeAnswerScripts); }
    static void TearDownTestSuite() { world_.reset(); }

    // Clears the log and nothing else. The test also calls it between its parts, where the last
    // answer and the variable have to survive.
    void SetUp() override { world_->game().harness().log().clear(); }

    // Null when no in-game dialog is open. The pointer is fetched anew for each use, since
    // answering one box can close its dialog and open the next.
    static const FsmStates::IngameDialogOpen* openDialog()
    {
        return Harness::active<FsmStates::IngameDialogOpen>(world_->game().harness());
    }
    // The kind of the box and its text, as in "message: ...", or an empty string when no dialog is
    // open.
    static std::string shown()
    {
        const FsmStates::IngameDialogOpen* open = openDialog();
        return open ? DialogSteps::describe(open->getDialog()) : std::string();
    }
    static void answer(const char* button)
    {
        const FsmStates::IngameDialogOpen* open = openDialog();
        // Ends this helper and not the test, so a missing dialog is reported without the null
        // pointer being used.
        ASSERT_NE(open, nullptr) << "no in-game dialog shows";
        DialogSteps::clickButton(world_->game().harness(), open->getDialog(), button);
    }

    static std::unique_ptr<ScriptGame> world_;
};
std::unique_ptr<ScriptGame> MessageAnswersTest::world_;

// Follows one game from before its first dialog through three answered boxes, and then sets
// answers in the model that no click can give.
TEST_F(MessageAnswersTest, EachBoxsScriptReadsTheAnswerToItsOwnBoxAndTheAnswerStays)
{
    const std::string none = "getLastDialogResult() : no result available (no ingame dialogs closed so far)";
    // With no box closed so far the result is an empty string, and the log says why.
    EXPECT_EQ(world_->run("return getLastDialogResult()"), Results{"''"});
    expectProblems(*world_, {none});

    // The boxes show after the run, which still reads the answer before them.
    SetUp();
    // Both boxes are queued by one run. That run reads the answer itself and still finds none,
    // which is why the same message is expected again.
    EXPECT_EQ(world_->run("messageBox('notes/stool', 'answer.lua') "
                          "messageBoxYesNo('notes/cellar', 'answer.lua') return getLastDialogResult()"),
              Results{"''"});
    expectProblems(*world_, {none});
    EXPECT_EQ(shown(), "message: " + textOf("notes/stool"));
    answer("button_ok");
    EXPECT_EQ(shown(), "confirmation: " + textOf("notes/cellar")) << "the second box follows the first";
    answer("button_no");
    EXPECT_EQ(shown(), "");
    // The first box's script read "ok" although the second box was already waiting, so each script
    // ran before the next answer came. Asking twice in one run gives "no" both times, because
    // reading does not use the answer up.
    EXPECT_EQ(world_->run("return global.answers, getLastDialogResult(), getLastDialogResult()"),
              (Results{"'ok;no;'", "'no'", "'no'"}));

    // A box that removes itself on opening still runs its script once answered.
    SetUp();
    world_->run("messageBoxYesNo('notes/cellar', 'answer.lua', true)");
    // The queue is already empty while the dialog still shows, so the open dialog has to keep what
    // it needs to run the script after the click.
    EXPECT_EQ(world_->game().model().getMessageCount(), 0u);
    answer("button_yes");
    // Continues the text from the boxes above, so this part cannot run on its own.
    EXPECT_EQ(world_->run("return global.answers"), Results{"'ok;no;yes;'"});
    expectProblems(*world_, {});

    // No button gives the answer "quit": reported, but not expected.
    struct OddAnswer
    {
        std::int32_t answer;
        const char* result;
    };
    // DR_None reads as "quit", and a number without a meaning, here 7, reads as an empty string.
    for (const OddAnswer odd : {OddAnswer{DR_None, "'quit'"}, OddAnswer{7, "''"}})
    {
        SetUp();
        // Written straight into the model, past any dialog, as clicking cannot produce these
        // values.
        world_->game().model().setLastDialogAnswer(odd.answer);
        EXPECT_EQ(world_->run("return getLastDialogResult()"), Results{odd.result});
        // Stricter than expectProblems, which looks at levels 0 to 3: here the log has to be empty
        // altogether.
        EXPECT_TRUE(world_->game().harness().log().hasNoEntry());
    }
}

// Velto's notes in the sample workshop, their handlers run as a click runs them.
class VeltoNotesTest : public testing::Test
{
protected:
    // Each test gets a new game, as game_ is an ordinary member here and not shared by the suite.
    // If the workshop is not reached, the fatal check keeps the test's body from running.
    void SetUp() override
    {
        game_.post(LocationEvents::GotoLocation("workshop", false, true));
        ASSERT_TRUE(game_.settleIn("workshop"));
    }

    // Calls the object's onLMouseUp handler directly, without a mouse position or a hit test. The
    // object has to be resting in a state when this is called, so a test waits for a change of
    // state to end before it clicks again.
    void click(const char* objectName)
    {
        Gamecore::Sections::ExploreObject* object = game_.section("workshop").getExplore()->getObject(objectName);
        ASSERT_NE(object, nullptr) << objectName;
        game_.inDispatch(
            [object] { object->getCurrentStateIfStable()->executeEvent("onLMouseUp", {object->getSectionPath()}); });
        // The handler has queued its box during the dispatch; the step gives the dialog the chance
        // to open, so that shown() can be read straight after a click.
        game_.step();
    }

    std::string shown()
    {
        const auto* open = Harness::active<FsmStates::IngameDialogOpen>(game_.harness());
        return open ? DialogSteps::describe(open->getDialog()) : std::string();
    }

    void answer(const char* button)
    {
        const auto* open = Harness::active<FsmStates::IngameDialogOpen>(game_.harness());
        // Returns from this helper when no dialog is open, before the pointer is used; the test
        // itself continues.
        ASSERT_NE(open, nullptr) << "no in-game dialog shows";
        DialogSteps::clickButton(game_.harness(), open->getDialog(), button);
    }

    LocationTesting::LocationGame game_;
};

// The stool's note can be read once, while the cellar's question comes back after a no. Both are
// clicked twice to show the difference.
TEST_F(VeltoNotesTest, TheStoolShowsItsPictureNoteOnceAndTheCellarNoteAsksUntilAYes)
{
    click("stool");
    EXPECT_EQ(shown(), "message_with_picture: " + textOf("notes/stool"));
    const auto* open = Harness::active<FsmStates::IngameDialogOpen>(game_.harness());
    ASSERT_NE(open, nullptr);
    // The full path: the handler's picture name has been resolved by the time the dialog holds the
    // message.
    EXPECT_EQ(open->getMessage().getPicture(), std::optional<std::string>("/scenes/workshop/note_stool.png"));
    // The paper of the note (tools/make-note-pictures), inside its rim and
    // beside the sketch, where the dialog's picture lies.
    constexpr std::uint32_t paper = 0xE8D8B0;
    // Samples one pixel, at 468,234, which is 20 inside the picture's corner in both directions.
    // The mask keeps the lower 24 bits, so the colour is compared without the top byte.
    const std::uint32_t drawn = game_.harness().captureFrame(Harness::frame).pixel(448 + 20, 214 + 20) & 0xFFFFFFu;
    // Printed in hexadecimal on failure, to be compared with the paper's value as it is written
    // above.
    EXPECT_EQ(drawn, paper) << std::hex << drawn;
    answer("button_ok");
    EXPECT_EQ(shown(), "");
    // After the answer the stool still has to reach the state "still". Clicking earlier would test
    // the change and not the state that has no note left to show.
    ASSERT_TRUE(game_.stepUntil([this] {
        return game_.section("workshop").getExplore()->getObject("stool")->getCurrentState()->getName() == "still";
    }));
    click("stool");
    EXPECT_EQ(shown(), "") << "the note is found once";

    click("to_cellar");
    EXPECT_EQ(shown(), "confirmation: " + textOf("notes/cellar"));
    answer("button_no");
    // Time for a change of location to begin if the answer had been taken for a yes; checked at
    // once, the name could still be the old one.
    game_.step(30);
    EXPECT_EQ(game_.model().getCurrentLocationName(), "workshop") << "no is no";
    // The question is asked anew after a no, so the same click leads on to the cellar once the
    // answer is yes.
    click("to_cellar");
    answer("button_yes");
    EXPECT_TRUE(game_.settleIn("cellar"));
    // Looks at the whole visit at once, from entering the workshop to arriving in the cellar.
    EXPECT_EQ(game_.errors(), "");
}
}
