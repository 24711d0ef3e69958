/*
 * Checks that game records survive being saved and loaded, that two of them keep a fixed binary
 * layout, and that variables, tutorials and journals follow their rules. A round-trip case fills
 * one record, saves it, loads the result into a second record and returns both as text from the
 * describe overloads. The parameterized test compares the two texts, so a field that describe
 * leaves out is not compared. The layout test instead writes the expected fields by hand and
 * compares raw bytes, which catches a change of order that a round trip would miss. The remaining
 * tests call the records directly.
 */
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/gamecore/world_hint_target.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Gamecore;
using SerializeTest::ArchiveForm;
using SerializeTest::FunctionSerializable;
using SerializeTest::StoredArchive;

// Prints the coordinates with the stream's default six significant digits, so test points should
// use short values such as 320.5 that differ visibly.
std::string describe(const std::optional<Vector2>& point)
{
    std::ostringstream out;
    if (point)
        out << point->x << "," << point->y;
    else
        out << "none";
    return out.str();
}

// The quotes keep an empty string, shown as '', apart from an absent one, shown as none.
std::string describe(const std::optional<std::string>& text)
{
    return text ? "'" + *text + "'" : "none";
}

// Reads only the slot that matches the type. The other getters log a failed check, and the
// round-trip test demands an empty log, so calling them here would fail it.
std::string describe(const VariableVal& value)
{
    std::ostringstream out;
    out << "type " << value.getType() << ": ";
    switch (value.getType())
    {
    case VariableVal::VVT_String:
        out << value.getString();
        break;
    case VariableVal::VVT_Number:
        out << value.getNumber();
        break;
    case VariableVal::VVT_Bool:
        out << value.getBool();
        break;
    // A type without a case above is still told apart by the number already written.
    default:
        break;
    }
    return out.str();
}

// Prints the fields of the step only when there is one, so a step wrongly left behind by loading
// shows up as a longer text. The text id appears as both its text and its crc, because either
// could be lost separately.
std::string describe(const Tutorial& tutorial)
{
    std::ostringstream out;
    out << "enabled " << tutorial.isEnabled();
    if (const auto& step = tutorial.getActive())
        out << " kind " << step->kind_ << " at " << step->x_ << "," << step->y_ << " anchor " << describe(step->anchor_)
            << " arrow hidden " << step->arrowHidden_ << " text " << step->textId_.text << "/" << step->textId_.crc
            << " close " << describe(step->closeScript_) << " journal " << step->journalButtonAllowed_ << " hint "
            << step->hintButtonAllowed_;
    else
        out << " no step";
    return out.str();
}

std::string describe(const JournalBase& journal)
{
    return "journal " + std::to_string(journal.isEnabled()) + ", " + describe(journal.getTutorial());
}

// Optional parts print none when absent, so a message with no picture differs from one with an
// empty picture path.
std::string describe(const MessageBoxData& message)
{
    return message.getKind() + " " + message.getTextId() + " picture " + describe(message.getPicture()) + " size " +
           describe(message.getPictureSize()) + " pivot " + describe(message.getPicturePivot()) + " script " +
           describe(message.getScript()) + " handler " + std::to_string(message.isAnsweredByHandler()) +
           " remove on open " + std::to_string(message.isRemovedOnOpen());
}

// The model's message queue.
struct MessageQueue final : Serializable
{
    std::vector<MessageBoxData> messages;
    void serialize(SerializeArchive& arc) override { serializePlainContainer(arc, messages); }
};

// The count comes first, so leftover or missing messages show at once: an empty queue gives "0
// messages".
std::string describe(const MessageQueue& queue)
{
    std::string text = std::to_string(queue.messages.size()) + " messages";
    for (const MessageBoxData& message : queue.messages)
        text += "; " + describe(message);
    return text;
}

std::string describe(const WorldHintTarget& target)
{
    return target.getObjectPath() + " in " + target.getStateName();
}

std::string describe(const Cutscene& cutscene)
{
    return describe(cutscene.getName());
}

// Fills in all four optional parts and sets both flags. It serves as a message to save and as old
// content that loading must wipe out. The layout test repeats these values by hand, so a change
// here must be made there too.
MessageBoxData pictureMessage()
{
    return MessageBoxData("message_with_picture", "notes/velto_2", std::string("/scripts/notes.lua#onClosed"),
                          std::string("/notes/velto.png"), Vector2(320.5f, 200.0f), Vector2(-4.0f, 7.25f), true, true);
}

// Makes a step that has both an anchor and a close script. The layout test spells out the same
// step field by field, so the two must change together.
void setInformationStep(Tutorial& tutorial)
{
    tutorial.activateJournalInfo(10, 3, CrcString("tutorial/journal"), std::string("/tutorial/close.lua#done"),
                                 Vector2(1.5f, -2.0f));
}

// Saves one record and loads it into another that may hold other values first.
struct RoundTripCase
{
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    // The saved record's description, then the loaded record's.
    std::function<std::pair<std::string, std::string>(ArchiveForm)> run;
};

// Hides the record type behind a plain function, so that different records fit in one table. The
// describe overload for a Gamecore record must be declared above this template: the later lookup
// by argument type searches the record's namespace, not this unnamed one.
template <class Record>
RoundTripCase roundTrip(
    std::string name, std::function<void(Record&)> fillSaved, std::function<void(Record&)> fillLoading = [](Record&) {})
{
    // The fill functions are captured by value because the returned case outlives this call.
    return {std::move(name), [fillSaved, fillLoading](ArchiveForm form) {
                Record saved;
                fillSaved(saved);
                StoredArchive stored(form);
                stored.save(saved);
                Record loaded;
                // Old content goes in before loading, so a load that skips a field, or appends to
                // a container instead of replacing it, leaves a visible difference.
                fillLoading(loaded);
                stored.load(loaded);
                return std::make_pair(describe(saved), describe(loaded));
            }};
}

const std::vector<RoundTripCase>& roundTripCases()
{
    // Built on the first call and never changed afterwards, so an index handed out at test
    // registration still names the same case when the test runs.
    static const std::vector<RoundTripCase> cases{
        roundTrip<VariableVal>("StringVariable", [](VariableVal& v) { v = VariableVal("gate_open"); }),
        roundTrip<VariableVal>(
            "NumberVariable", [](VariableVal& v) { v = VariableVal(2.75f); },
            [](VariableVal& v) { v = VariableVal("old text"); }),
        roundTrip<VariableVal>("BoolVariable", [](VariableVal& v) { v = VariableVal(true); }),
        roundTrip<Tutorial>("TutorialWithoutStep", [](Tutorial& t) { t.setEnabled(false); }),
        roundTrip<Tutorial>("TutorialInformationStep", setInformationStep,
                            [](Tutorial& t) { t.activateObject(1, 2, CrcString("other"), std::nullopt); }),
        roundTrip<Tutorial>("TutorialHiddenArrowStep",
                            [](Tutorial& t) {
                                // Complements the information step: no close script and a hidden
                                // arrow, with the x coordinate at zero.
                                t.activate(0, 767, CrcString("tutorial/bottle"), std::nullopt, Vector2(5.0f, 6.0f),
                                           true);
                            }),
        // An empty optional read back empties a record that held a step.
        roundTrip<Tutorial>(
            "TutorialStepDisappears", [](Tutorial&) {}, setInformationStep),
        roundTrip<JournalBase>("Journal",
                               [](JournalBase& j) {
                                   // The journal's own flag starts false, so true here can reach
                                   // the loaded record only through the archive.
                                   j.setEnabled(true);
                                   j.getTutorial().activateHintBottleInfo(512, 384, CrcString("tutorial/hint"),
                                                                          std::nullopt, std::nullopt);
                               }),
        roundTrip<JournalBase>(
            "JournalDisabled", [](JournalBase& j) { j.getTutorial().setEnabled(false); },
            [](JournalBase& j) { setInformationStep(j.getTutorial()); }),
        roundTrip<MessageBoxData>("MessageWithPicture", [](MessageBoxData& m) { m = pictureMessage(); }),
        roundTrip<MessageBoxData>(
            "PlainMessage", [](MessageBoxData&) {}, [](MessageBoxData& m) { m = pictureMessage(); }),
        roundTrip<MessageQueue>("QueueOfThree",
                                [](MessageQueue& q) {
                                    // The three messages differ in which optional parts they hold:
                                    // none, all four, then only the picture size. Reading one
                                    // message wrongly would therefore disturb those after it.
                                    q.messages.emplace_back("message", "notes/velto_1", std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt, false, false);
                                    q.messages.push_back(pictureMessage());
                                    q.messages.emplace_back("confirmation", "ui/skip_puzzle", std::nullopt,
                                                            std::nullopt, Vector2(1.0f, 2.0f), std::nullopt, true,
                                                            false);
                                }),
        roundTrip<MessageQueue>(
            "EmptyQueue", [](MessageQueue&) {}, [](MessageQueue& q) { q.messages.push_back(pictureMessage()); }),
        roundTrip<WorldHintTarget>("WorldHintTarget",
                                   [](WorldHintTarget& t) { t = WorldHintTarget("workshop/cabinet", "open"); }),
        roundTrip<Cutscene>("RunningCutscene", [](Cutscene& c) { c.setName("intro"); }),
        roundTrip<Cutscene>(
            "NoCutscene", [](Cutscene&) {}, [](Cutscene& c) { c.setName("lens"); }),
    };
    return cases;
}

// The parameter is an index into roundTripCases() and an archive form. The sixteen cases in two
// forms give thirty-two tests.
class RecordRoundTrip : public testing::TestWithParam<std::tuple<std::size_t, ArchiveForm>>
{
};

TEST_P(RecordRoundTrip, LoadingGivesBackWhatWasSaved)
{
    const auto& [index, form] = GetParam();
    // Must exist before the case runs, so that messages logged while saving, loading or describing
    // are captured.
    LogCapture log;
    const auto [saved, loaded] = roundTripCases()[index].run(form);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryRecord, RecordRoundTrip,
                         testing::Combine(testing::Range<std::size_t>(0, roundTripCases().size()),
                                          testing::Values(ArchiveForm::Xml, ArchiveForm::Binary)),
                         [](const testing::TestParamInfo<RecordRoundTrip::ParamType>& info) {
                             // Joins the case name and the form name, for example "QueueOfThree_"
                             // followed by the name of the form.
                             std::ostringstream name;
                             name << roundTripCases()[std::get<0>(info.param)].name << "_"
                                  << SerializeTest::archiveFormName(std::get<1>(info.param));
                             return name.str();
                         });

// The stored layout, written field by field; points go as two plain floats.
TEST(RecordLayout, StepAndMessageStoreTheirFieldsInOrderWithPlainPoints)
{
    // Saves in the binary form and returns the raw bytes. Two objects give equal bytes here only
    // if they write the same values in the same order.
    auto bytesOf = [](Serializable& object) {
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(object);
        return stored.savedBytes();
    };

    Tutorial tutorial;
    setInformationStep(tutorial);
    // The step is a nested object of its own.
    FunctionSerializable tutorialNested([](SerializeArchive& arc) {
        // A new tutorial is enabled, and the second flag says that a step follows.
        bool enabled = true, present = true;
        arc % enabled % present;
        FunctionSerializable step([](SerializeArchive& a) {
            // Each presence flag is written directly before the value it belongs to: the anchor's
            // before two floats, the close script's before its string.
            bool anchorPresent = true, arrowHidden = false, closePresent = true, journal = true, hint = false;
            std::int32_t kind = 2;
            std::uint32_t x = 10, y = 3;
            float anchorX = 1.5f, anchorY = -2.0f;
            CrcString text("tutorial/journal");
            std::string close = "/tutorial/close.lua#done";
            a % kind % x % y % anchorPresent % anchorX % anchorY % arrowHidden % text % closePresent % close % journal %
                hint;
        });
        arc % step;
    });
    EXPECT_EQ(bytesOf(tutorial), bytesOf(tutorialNested));

    MessageBoxData message = pictureMessage();
    FunctionSerializable messageLayout([](SerializeArchive& arc) {
        // The stored order is not the constructor's: the script is the third constructor argument
        // but is written after the pivot.
        std::string kind = "message_with_picture", text = "notes/velto_2", picture = "/notes/velto.png";
        std::string script = "/scripts/notes.lua#onClosed";
        // One variable serves as the presence flag of all four optional parts, since all are
        // present in this message.
        bool present = true, handler = true, removeOnOpen = true;
        float width = 320.5f, height = 200.0f, pivotX = -4.0f, pivotY = 7.25f;
        arc % kind % text % present % picture % present % width % height % present % pivotX % pivotY % present %
            script % handler % removeOnOpen;
    });
    EXPECT_EQ(bytesOf(message), bytesOf(messageLayout));
}

struct TypedGetterCase
{
    // Holds a type other than the one the getter expects.
    VariableVal value;
    // Must match the text of the logged condition exactly, so renaming the member or the
    // enumerator means changing it here.
    std::string failedCheck;
    std::function<void(const VariableVal&)> get;
};

// A getter of the wrong type logs its failed check and still returns the unused slot's empty
// value: "", 0 or false.
TEST(VariableValTest, EachGetterChecksItsTypeAndStillAnswersItsSlot)
{
    const std::vector<TypedGetterCase> cases{
        {VariableVal(1.0f), "type_ == VVT_String", [](const VariableVal& v) { EXPECT_EQ(v.getString(), ""); }},
        {VariableVal(true), "type_ == VVT_Number", [](const VariableVal& v) { EXPECT_EQ(v.getNumber(), 0.0f); }},
        {VariableVal("yes"), "type_ == VVT_Bool", [](const VariableVal& v) { EXPECT_FALSE(v.getBool()); }},
    };
    for (const TypedGetterCase& typed : cases)
    {
        // A new capture for each getter keeps the expected count at one line.
        LogCapture log;
        typed.get(typed.value);
        EXPECT_TRUE(log.hasFailedCheck(typed.failedCheck)) << typed.failedCheck;
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Assigning a number over a text must drop the text, not merely switch the type.
TEST(VariableValTest, CopyingKeepsTheTypeAndOnlyItsSlot)
{
    VariableVal copy("some text");
    copy = VariableVal(4.5f);
    EXPECT_EQ(copy.getType(), VariableVal::VVT_Number);
    EXPECT_EQ(copy.getNumber(), 4.5f);
    // Takes the failed check that reading the string slot of a number logs.
    LogCapture log;
    EXPECT_EQ(copy.getString(), "");

    const VariableVal text("gate");
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
    const VariableVal constructed(text);
    EXPECT_EQ(constructed.getType(), VariableVal::VVT_String);
    EXPECT_EQ(constructed.getString(), "gate");
}

TEST(TutorialTest, ActivatingReplacesEveryFieldOfTheStoredStep)
{
    Tutorial tutorial;
    EXPECT_TRUE(tutorial.isEnabled());
    EXPECT_FALSE(tutorial.getActive());

    setInformationStep(tutorial);
    // The old step had an anchor, a close script and the journal flag. This call passes none of
    // them, so anything still set afterwards was carried over.
    tutorial.activate(7, 8, CrcString("tutorial/plain"), std::nullopt, std::nullopt, true);
    const Tutorial::Active& step = *tutorial.getActive();
    EXPECT_EQ(step.kind_, Tutorial::Active::Information);
    EXPECT_EQ(step.x_, 7u);
    EXPECT_EQ(step.y_, 8u);
    EXPECT_FALSE(step.anchor_);
    EXPECT_TRUE(step.arrowHidden_);
    EXPECT_EQ(step.textId_, CrcString("tutorial/plain"));
    EXPECT_FALSE(step.closeScript_);
    // The journal flag of the old step does not survive the plain form.
    EXPECT_FALSE(step.journalButtonAllowed_);
    EXPECT_FALSE(step.hintButtonAllowed_);
}

TEST(TutorialTest, EachFormMakesItsKindOfStep)
{
    Tutorial tutorial;
    tutorial.activateHintBottleInfo(1, 2, CrcString("a"), std::string("/s.lua"), std::nullopt);
    EXPECT_TRUE(tutorial.getActive()->hintButtonAllowed_);
    EXPECT_FALSE(tutorial.getActive()->journalButtonAllowed_);
    EXPECT_FALSE(tutorial.getActive()->arrowHidden_);

    // Replaces a step that had a close script and the hint flag, so the checks below also show
    // that neither is kept.
    tutorial.activateObject(3, 4, CrcString("b"), Vector2(1.0f, 1.0f));
    const Tutorial::Active& step = *tutorial.getActive();
    EXPECT_EQ(step.kind_, Tutorial::Active::Object);
    EXPECT_FALSE(step.closeScript_);
    EXPECT_FALSE(step.hintButtonAllowed_);
    EXPECT_FALSE(step.arrowHidden_);
    // Compared as text, where 1.0f prints as 1.
    EXPECT_EQ(describe(step.anchor_), "1,1");

    tutorial.resetActive();
    EXPECT_FALSE(tutorial.getActive());
}

TEST(JournalBaseTest, StartsDisabledWithAnEnabledTutorialAndNoStep)
{
    JournalBase journal;
    EXPECT_FALSE(journal.isEnabled());
    EXPECT_TRUE(journal.getTutorial().isEnabled());
    EXPECT_FALSE(journal.getTutorial().getActive());
}

// The product's journal stores its own fields after the base's.
TEST(JournalBaseTest, DerivedFieldsFollowTheBase)
{
    struct Journal : JournalBase
    {
        std::int32_t page = 0;
        // The same line saves and loads, since the archive decides the direction.
        void serializeDerived(SerializeArchive& arc) override { arc % page; }
    };
    for (ArchiveForm form : {ArchiveForm::Xml, ArchiveForm::Binary})
    {
        Journal saved;
        saved.setEnabled(true);
        saved.page = 12;
        StoredArchive stored(form);
        stored.save(saved);
        // Starts disabled and on page 0, so both values checked below must come from the archive.
        Journal loaded;
        stored.load(loaded);
        EXPECT_TRUE(loaded.isEnabled());
        EXPECT_EQ(loaded.page, 12);
    }
}
}
