// Explore sections built from small section elements: their objects, the
// fixed states of pickables and hotspots, transfers, the reading that stops
// at a missing attribute, picking through real textures, the state-entry
// delivery and the saved record. The render world comes from
// data_test_world.cpp in the same program.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/pump_until.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/transfer_animated_scene.h"
#include "game/src/gamecore/transfer_animation_set.h"
#include "game/src/gamecore/transfer_cross_fade_in_out.h"
#include "game/src/gamecore/transfer_stop_particles.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;
namespace Transfers = Gamecore::Sections::ExploreObjectStateTransfers;

// Sections are parsed from strings, so this path only serves as the section's own file name.
// Relative references resolve against its folder, which is why "hints/door.lua" is expected as
// "/scratch/hints/door.lua", and the parse error message quotes it in full.
const char* const sectionFile = "/scratch/sec.xml";

// Every section a test builds is added to the one location of world_, which owns it until the
// destructor clears the location. A test that builds several sections therefore gives them
// different names.
class ExploreTest : public ::testing::Test
{
protected:
    // The log is one instance shared by the whole program, so messages left by an earlier test
    // would otherwise satisfy or spoil the log checks of this one.
    ExploreTest() { LogCapture::instance().clear(); }
    // A destructor body runs before the members are destroyed, so the sections go while the
    // scratch mount and the rest of the world still exist.
    ~ExploreTest() override { world_.location->clear(); }

    // A section built from the children given, in a "main_explore" named "sec".
    Explore& build(const std::string& children, const std::string& name = "sec")
    {
        // The document is local and its elements are gone when build returns. The tests therefore
        // see what the constructor took from the XML, and a section must not keep pointers into
        // it.
        TiXmlDocument document;
        const std::string text = "<main_explore name=\"" + name + "\">" + children + "</main_explore>";
        document.Parse(text.c_str());
        // A fatal ASSERT needs a function returning void, and this one returns a reference, so a
        // parse error is recorded with the parser's text and the building goes on.
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        auto section = std::make_unique<Explore>(*document.RootElement(), *world_.location, false, name, sectionFile);
        // The location takes ownership here. The reference handed back stays good until the
        // location is cleared, and callers must not delete the section.
        return *world_.location->addSection(std::move(section), false).getExplore();
    }

    // Builds the view on the loader thread and makes the section ready.
    void load(Explore& section)
    {
        // Nothing else in this helper asks for the section, so this call has to come before the
        // wait. The wait then needs both conditions: the view built and the section loaded.
        world_.location->updateSectionPriority(section, 0);
        // A failing ASSERT leaves only this helper, not the test that called it. The failure is
        // recorded, and the caller goes on to its next line.
        ASSERT_TRUE(GamecoreTest::pumpUntil([&] { return section.isViewInited() && section.isLoaded(); }));
        // A frame of zero length lets the section do its first update without moving any running
        // fade forward. By the time load returns, the entry of the initial state has been
        // delivered, as the state-entry test below expects.
        section.updateSection(0.0f);
    }

    // Turns a null result into "none", so that a hit and a miss can be compared as plain strings
    // and a failed check prints names instead of pointers.
    static std::string object(const ExploreObject* found) { return found ? found->getName() : "none"; }

    LogCapture& log_ = LogCapture::instance();
    GamecoreTest::TestModel world_;
    MountedScratch scratch_;
};

TEST_F(ExploreTest, AFreeObjectBuildsOneStatePerNameOfItsFirstElementAndEntersTheFirst)
{
    // The name "closed|ajar" makes two states that share all the settings of the one element, and
    // the first name, "closed", becomes the current state. The second element has a name only and
    // shows the defaults.
    Explore& section = build(R"(
        <object name="door">
          <var name="creaks" value="1"/><var name="creaks" value="2"/>
          <groups><group name="doors"/><group name="wood"/></groups>
          <state name="closed|ajar" interactive="0" cursor="hand" tooltip="tips/door" hint_bottle_priority="7x"
                 hint_script="bottle.lua" no_world_auto_hint="1">
            <hint src="hints/door.lua"/><locator x="3" y="4.5"/><intersect with="geometry"/>
          </state>
          <state name="open"/>
        </object>)");
    ExploreObject* door = section.getObject("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->getCurrentState()->getName(), "closed");
    // The variable is written twice and the later value replaces the earlier one, so "2" is left
    // and not "1".
    EXPECT_EQ(*door->findVariable("creaks"), "2");
    EXPECT_EQ(door->getGroups(), (std::vector<std::string>{"doors", "wood"}));
    for (const char* name : {"closed", "ajar"})
    {
        SCOPED_TRACE(name);
        const ExploreObjectState* state = door->findState(name);
        ASSERT_TRUE(state);
        EXPECT_FALSE(state->isInteractive());
        EXPECT_EQ(state->getIntersectMode(), ExploreObjectState::IM_Geometry);
        EXPECT_EQ(state->getCursor(), CrcString("hand"));
        EXPECT_EQ(state->getTooltip(), "tips/door");
        EXPECT_EQ(state->getHint(), "/scratch/hints/door.lua");
        // The attribute is "7x": reading takes the leading digit and stops at the letter, which
        // gives 7 rather than an error.
        EXPECT_EQ(state->getHintBottlePriority(), 7);
        EXPECT_EQ(state->getHintScript(), "/scratch/bottle.lua");
        EXPECT_TRUE(state->isNoWorldAutoHint());
        ASSERT_TRUE(state->getLocatorPosition());
        // 4.5 has an exact binary form, so an exact comparison is sound here.
        EXPECT_EQ(state->getLocatorPosition()->y, 4.5f);
    }
    // Without attributes or children a state is interactive, is picked by its texture, and has no
    // hint priority at all, which is different from a priority of 0.
    const ExploreObjectState* open = door->findState("open");
    EXPECT_TRUE(open->isInteractive());
    EXPECT_EQ(open->getIntersectMode(), ExploreObjectState::IM_Texture);
    EXPECT_FALSE(open->getHintBottlePriority());
    EXPECT_TRUE(loggedErrors(log_).empty());
}

TEST_F(ExploreTest, TheHintBottlePriorityTakesLeadingDigitsAndTheHintScriptNeedsIt)
{
    // An empty optional means that the state has no such setting. The difference matters because
    // an attribute that is present but unreadable gives 0, while a missing attribute gives an
    // empty optional.
    struct Case
    {
        const char* attributes;
        std::optional<std::int32_t> priority;
        std::optional<std::string> script;
    };
    // Leading blanks and a sign are accepted, so " +4" gives 4 and "-3" gives -3. "x7" has no
    // digit in front and, like the empty string, gives 0. In the last case the script is given
    // without a priority and is dropped.
    const Case cases[] = {
        {R"(hint_bottle_priority="12")", 12, std::nullopt},
        {R"(hint_bottle_priority="-3" hint_script="s.lua")", -3, "/scratch/s.lua"},
        {R"(hint_bottle_priority=" +4")", 4, std::nullopt},
        {R"(hint_bottle_priority="x7")", 0, std::nullopt},
        {R"(hint_bottle_priority="")", 0, std::nullopt},
        {R"(hint_script="s.lua")", std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.attributes);
        // All the sections of this loop live in the same location until the test ends, so the
        // counter gives them the names s0, s1 and so on.
        const std::string name = "s" + std::to_string(index++);
        Explore& section =
            build(std::string("<object name=\"o\"><state name=\"a\" ") + testCase.attributes + "/></object>", name);
        const ExploreObjectState* state = section.getObject("o")->findState("a");
        EXPECT_EQ(state->getHintBottlePriority(), testCase.priority);
        EXPECT_EQ(state->getHintScript(), testCase.script);
    }
}

TEST_F(ExploreTest, IncludedObjectsAndStatesAreBuiltLikeWrittenOnes)
{
    // The file is a template: the replace child of the including element puts "lamp" in place of
    // "$NAME$" before the object is read.
    scratch_.write("parts/lamp.xml", R"(<object name="$NAME$"><state name="on|off"/></object>)");
    scratch_.write("parts/state.xml", R"(<state name="open" tooltip="tips/open"><hint src="h.lua"/></state>)");
    // Two of the four includes have the right root tag. The second include_object points at a
    // state file and the last include_state at an object file, which gives the two log messages
    // counted below.
    Explore& section = build(R"(
        <include_object src="parts/lamp.xml"><replace what="$NAME$" with="lamp"/></include_object>
        <include_object src="parts/state.xml"/>
        <object name="box"><state name="shut"/><include_state src="parts/state.xml"/>
          <include_state src="parts/lamp.xml"/></object>)");
    ExploreObject* lamp = section.getObject("lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->getCurrentState()->getName(), "on");
    EXPECT_TRUE(lamp->findState("off"));
    // A wrong root tag is logged by the include and passed over.
    EXPECT_EQ(log_.count("expanded XML root tag"), 2u);
    ExploreObject* box = section.getObject("box");
    ASSERT_TRUE(box && box->findState("open"));
    EXPECT_EQ(box->findState("open")->getTooltip(), "tips/open");
    // References in the included element resolve against the section file.
    EXPECT_EQ(box->findState("open")->getHint(), "/scratch/h.lua");
    // The lamp file does hold a state "on", but inside an object element. A file with the wrong
    // root adds nothing, not even the states nested in it, and the box still starts in its first
    // written state.
    EXPECT_FALSE(box->findState("on"));
    EXPECT_EQ(box->getCurrentState()->getName(), "shut");
}

TEST_F(ExploreTest, APickableHasItsFourFixedStatesWhateverItsElementsName)
{
    // The state elements only supply settings for fixed states. In "visible|bogus" the unknown
    // name is logged and the known one beside it is still applied, so "visible" ends up with the
    // tooltip "second".
    Explore& section = build(R"(
        <pickable name="coin" inventory="gold" initial="visible" using_item="bag">
          <var name="inventory_item" value="overwritten"/>
          <state name="picked|visible" tooltip="first"/>
          <state name="visible|bogus" tooltip="second"/>
        </pickable>
        <pickable name="key" inventory="brass_key" initial="active"/>)");
    ExploreObject* coin = section.getObject("coin");
    ASSERT_TRUE(coin);
    EXPECT_TRUE(log_.contains("Unexpected state name 'bogus'"));
    std::vector<std::string> names;
    // The expected order is alphabetical and not the order of the elements, so a change to how an
    // object stores its states would show up here.
    coin->forEachState([&](ExploreObjectState& state) { names.push_back(state.getName()); });
    EXPECT_EQ(names, (std::vector<std::string>{"active", "invisible", "picked", "visible"}));
    EXPECT_EQ(coin->getCurrentState()->getName(), "visible");
    // An element names a state: its view and settings, interactive; the
    // later element naming it wins.
    EXPECT_TRUE(coin->findState("picked")->isInteractive());
    EXPECT_EQ(coin->findState("picked")->getTooltip(), "first");
    EXPECT_EQ(coin->findState("visible")->getTooltip(), "second");
    // No element names "active" or "invisible". Both states exist all the same, without settings
    // and not clickable.
    EXPECT_FALSE(coin->findState("active")->isInteractive());
    EXPECT_FALSE(coin->findState("invisible")->getTooltip());
    // The inventory attribute sets the variable "inventory_item" and wins over a var child of the
    // same name, so "overwritten" does not survive.
    EXPECT_EQ(*coin->findVariable("inventory_item"), "gold");
    EXPECT_EQ(*coin->findVariable("using_item"), "bag");
    // Whether using_item is given decides the script template: the coin has it and gets the
    // using-item template, while the key below has neither the variable nor that template.
    EXPECT_EQ(coin->getScriptPath(), "/script_templates/pickable_using_item.lua");

    // No element for "picked": it is still there, empty and not clickable.
    ExploreObject* key = section.getObject("key");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->findState("picked"));
    EXPECT_FALSE(key->findState("picked")->isInteractive());
    EXPECT_EQ(key->getCurrentState()->getName(), "active");
    EXPECT_FALSE(key->findVariable("using_item"));
    EXPECT_EQ(key->getScriptPath(), "/script_templates/pickable.lua");
}

TEST_F(ExploreTest, HotspotsHaveThreeStatesAndTheirTargetInSrc)
{
    // The location is a path and is resolved against the section's folder: "/scratch" with
    // "../places/far.loc" gives "/places/far.loc". The section "well" is a name and is stored as
    // written.
    Explore& section = build(R"(
        <goto_location name="out" location="../places/far.loc" initial="visible">
          <state name="active|picked"/>
        </goto_location>
        <goto_section name="in" section="well" initial="active"/>)");
    ExploreObject* out = section.getObject("out");
    ExploreObject* in = section.getObject("in");
    ASSERT_TRUE(out && in);
    // "picked" is a fixed state of pickables but not of hotspots, so it is logged here. "active"
    // from the same element still takes effect and becomes interactive.
    EXPECT_TRUE(log_.contains("Unexpected state name 'picked'"));
    EXPECT_EQ(*out->findVariable("src"), "/places/far.loc");
    EXPECT_EQ(*in->findVariable("src"), "well");
    EXPECT_EQ(out->getScriptPath(), "/script_templates/goto_location.lua");
    EXPECT_EQ(in->getScriptPath(), "/script_templates/goto_section.lua");
    EXPECT_EQ(out->getCurrentState()->getName(), "visible");
    EXPECT_TRUE(out->findState("active")->isInteractive());
    EXPECT_FALSE(out->findState("visible")->isInteractive());
    // This hotspot has no state element at all, so the count shows that the three states do not
    // depend on the file.
    int states = 0;
    in->forEachState([&](ExploreObjectState&) { ++states; });
    EXPECT_EQ(states, 3);
}

TEST_F(ExploreTest, ADuplicateNameKeepsTheFirstObject)
{
    // Names are shared by all kinds of elements: the second object and the pickable both collide
    // with the first box, hence two messages. Reading goes on after a collision, so "after" is
    // still built.
    Explore& section = build(R"(
        <object name="box"><var name="which" value="first"/><state name="a"/></object>
        <object name="box"><var name="which" value="second"/><state name="a"/></object>
        <pickable name="box" inventory="i" initial="active"/>
        <object name="after"><state name="a"/></object>)");
    EXPECT_EQ(log_.count("Explore::addObject: trying to add object with duplicate name 'box' to section 'sec'"), 2u);
    EXPECT_EQ(*section.getObject("box")->findVariable("which"), "first");
    EXPECT_TRUE(section.getObject("after"));
}

TEST_F(ExploreTest, TheFirstMeaningfulChildOfGotoChoosesTheTransfer)
{
    // A scene element on its own does not choose a transfer: from a to b it is passed over for the
    // cross-fade, while from a to a the anim after it gives an animated scene. The state "c" has
    // no element, yet transfers to it are kept under its name.
    Explore& section = build(R"(
        <object name="o">
          <state name="a"/><state name="b"/>
          <goto from="a" to="b"><scene/><cross_fade seconds="1"/></goto>
          <goto from="b" to="a"><cross_fade seconds="1" type="in_out"/></goto>
          <goto from="a" to="a"><scene/><anim name="x"/><animset src="a.animset"/></goto>
          <goto from="b" to="b"><animset src="a.animset"/><stop_particles/></goto>
          <goto from="a" to="c"><stop_particles/></goto>
          <goto from="c" to="a"><cross_fade seconds="1" type="sideways"/></goto>
          <goto from="c" to="b"><fade/></goto>
        </object>)");
    ExploreObject* o = section.getObject("o");
    ASSERT_TRUE(o);
    const auto* ab = o->findTransfer("a", "b");
    // A cast to CrossFade would also succeed for a class derived from it, so the in-out kind is
    // ruled out explicitly to show that the plain fade was chosen.
    EXPECT_TRUE(ab && !dynamic_cast<const Transfers::CrossFadeInOut*>(ab) &&
                dynamic_cast<const Transfers::CrossFade*>(ab));
    // Casting a null pointer gives null, so these checks also fail when no transfer was stored for
    // the pair.
    EXPECT_TRUE(dynamic_cast<const Transfers::CrossFadeInOut*>(o->findTransfer("b", "a")));
    EXPECT_TRUE(dynamic_cast<const Transfers::AnimatedScene*>(o->findTransfer("a", "a")));
    EXPECT_TRUE(dynamic_cast<const Transfers::AnimationSetTransfer*>(o->findTransfer("b", "b")));
    EXPECT_TRUE(dynamic_cast<const Transfers::StopParticles*>(o->findTransfer("a", "c")));
    // An unknown fade type leaves the pair without a transfer instead of falling back to the plain
    // cross-fade.
    EXPECT_FALSE(o->findTransfer("c", "a"));
    EXPECT_TRUE(log_.contains("Gamecore::Sections::Explore: unrecognized crossfade type: \"sideways\""));
    EXPECT_FALSE(o->findTransfer("c", "b"));
    EXPECT_TRUE(log_.contains("Gamecore::Sections::Explore: could not find any meaningful child element inside "
                              "<goto> (object \"o\", states \"c\" -> \"b\""));
}

TEST_F(ExploreTest, AnUnknownIntersectionModeFallsBackToTexture)
{
    // The bad value is logged and the state keeps the mode it would have without an intersect
    // element. Reading does not stop, unlike for a missing attribute.
    Explore& section = build(R"(<object name="o"><state name="a"><intersect with="pixels"/></state></object>)");
    EXPECT_TRUE(log_.contains("Gamecore::Sections::Explore: unrecognized intersection mode: \"pixels\""));
    EXPECT_EQ(section.getObject("o")->findState("a")->getIntersectMode(), ExploreObjectState::IM_Texture);
}

// A required attribute missing anywhere ends the reading: what was built
// before stays, nothing after it is read.
TEST_F(ExploreTest, AMissingAttributeStopsTheReadingButKeepsWhatWasBuilt)
{
    // One later element of three different kinds, so the loop can check that objects, pickables
    // and the idle script are all left unread.
    const std::string rest = R"(
        <object name="after"><state name="a"/></object>
        <pickable name="coin" inventory="i" initial="active"/>
        <idle_script src="idle.lua" time="5"/>)";
    struct Case
    {
        const char* element;
        const char* currentState; // of the object the reading stopped in
    };
    // In the first case the fade lacks its seconds, and in the third the locator lacks its y. By
    // then state "a" has been built and entered, so it is the current one. In the second the var
    // lacks its value and is read before any state, so there is no current state.
    const Case cases[] = {
        {R"(<object name="broken"><state name="a"/><goto from="a" to="a"><cross_fade/></goto></object>)", "a"},
        // Variables come before the states.
        {R"(<object name="broken"><state name="a"/><var name="v"/></object>)", "none"},
        {R"(<object name="broken"><state name="a"/><state name="b"><locator x="1"/></state></object>)", "a"},
    };
    int index = 0;
    for (const auto& [element, currentState] : cases)
    {
        SCOPED_TRACE(element);
        // Each round expects the same message, so the log must be emptied first, or the message of
        // the round before would pass the check.
        log_.clear();
        Explore& section = build(std::string(R"(<object name="before"><state name="a"/></object>)") + element + rest,
                                 "s" + std::to_string(index++));
        EXPECT_TRUE(log_.contains("Error while parsing xml '/scratch/sec.xml'"));
        EXPECT_TRUE(section.getObject("before"));
        ASSERT_TRUE(section.getObject("broken"));
        const ExploreObjectState* current = section.getObject("broken")->getCurrentState();
        EXPECT_EQ(current ? current->getName() : "none", currentState);
        EXPECT_FALSE(section.getObject("after"));
        EXPECT_FALSE(section.getObject("coin"));
        EXPECT_FALSE(section.getIdleScript());
    }
}

TEST_F(ExploreTest, TheIdleScriptIsResolvedAgainstTheSectionFile)
{
    // Only the path part is resolved, and the function name after "#" is kept. The section has no
    // hob child, so the last two checks show it has neither a link nor an active round.
    Explore& section = build(R"(<idle_script src="idle.lua#onIdle" time="20.5"/>)");
    ASSERT_TRUE(section.getIdleScript());
    EXPECT_EQ(section.getIdleScript()->src, "/scratch/idle.lua#onIdle");
    EXPECT_EQ(section.getIdleScript()->time, 20.5f);
    EXPECT_FALSE(section.isHobRoundActive());
    EXPECT_FALSE(section.getHobLink());
}

TEST_F(ExploreTest, GetObjectLooksUpEverythingAfterTheFirstDot)
{
    // "sec.door" finds the object "door", even though an object with exactly that full name
    // exists, because the part up to the first dot is always cut off. That part is not compared
    // with the section's name either, so "other.door" works too. Only "place.sec.door" leaves
    // "sec.door" to look up.
    Explore& section = build(R"(<object name="door"><state name="a"/></object>
                                <object name="sec.door"><state name="a"/></object>)");
    ExploreObject* door = section.getObject("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(section.getObject("sec.door"), door);
    EXPECT_EQ(section.getObject("other.door"), door);
    EXPECT_EQ(object(section.getObject("place.sec.door")), "sec.door");
    EXPECT_FALSE(section.getObject("place.sec.window"));
    EXPECT_FALSE(section.getObject("window"));
}

// Only a stable object's current state counts, by what its part of the
// script names.
TEST_F(ExploreTest, ObjectsLeadWhereTheirCurrentStateScriptGoes)
{
    // The marker lines divide the script into one part for each state. The part for "shut" is
    // empty and the part for "open" holds both calls, so the answers must change with the state.
    scratch_.write("door.lua", R"(
---shut
---open
function onLMouseUp(this) gotoSection("hall") gotoLocation("manor") end
)");
    Explore& section = build(R"(
        <object name="door"><state name="shut"/><state name="open"/><script src="door.lua"/></object>)");
    ExploreObject* door = section.getObject("door");
    EXPECT_FALSE(section.hasObjectLeadingToSection("hall"));
    // No view has been built and the door has no transfer for this change, so it is stable in
    // "open" at once and its script counts immediately.
    ASSERT_TRUE(door->gotoState("open"));
    EXPECT_TRUE(section.hasObjectLeadingToSection("hall"));
    EXPECT_FALSE(section.hasObjectLeadingToSection("cellar"));
    // The script says just "manor", while the question is asked with the full path, so the name is
    // expanded to "/locations/manor.loc" before it is compared.
    EXPECT_TRUE(section.hasObjectLeadingToLocation("/locations/manor.loc"));
    EXPECT_FALSE(section.hasObjectLeadingToLocation("/locations/farm.loc"));
}

// Picking through the real device: pictures loaded from files, whose hit
// masks keep only their opaque texels.
class ExplorePickingTest : public ExploreTest
{
protected:
    ExplorePickingTest()
    {
        // The top byte of the colour is the alpha. Here it is full everywhere, while the clear
        // half of the other picture keeps white colour bytes with an alpha of zero, so only alpha
        // can tell the halves apart.
        writePicture("solid.tga", [](int, int) { return 0xFFFFFFFFu; });
        // Opaque on the left half only.
        writePicture("half.tga", [](int x, int) { return x < 32 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    }

    void writePicture(const std::string& name, const std::function<std::uint32_t(int, int)>& argb)
    {
        const std::vector<std::uint8_t> bytes = TestImages::encodeArgbTga(64, 64, argb);
        // The string is made from a range of bytes and not from a C string, so zero bytes in the
        // picture do not cut it short.
        scratch_.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // Gives no size, so the picture is shown at its own 64 by 64 with its corner at x, y. A
    // smaller z is nearer to the viewer.
    static std::string sprite(const char* texture, int x, int y, int z)
    {
        return std::string("<texture src=\"") + texture + "\"/><position x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y) + "\" z=\"" + std::to_string(z) + "\"/>";
    }
};

TEST_F(ExplorePickingTest, TheNearestInteractiveObjectUnderThePointIsPicked)
{
    Explore& section = build(
        "<object name='a'><state name='s'>" + sprite("solid.tga", 100, 100, 1) + "</state></object>" +
        "<object name='b'><state name='s'>" + sprite("solid.tga", 100, 100, 1) + "</state></object>" +
        "<object name='c'><state name='s'>" + sprite("half.tga", 300, 100, 1) + "</state></object>" +
        "<object name='d'><state name='s'><intersect with='geometry'/>" + sprite("half.tga", 500, 100, 1) +
        "</state></object>" + "<object name='e'><state name='s' interactive='false'>" +
        sprite("solid.tga", 700, 100, 1) + "</state></object>" + "<object name='f'><state name='s'>" +
        sprite("solid.tga", 100, 300, 1) + "<mask>" + sprite("half.tga", 300, 300, 1) + "</mask></state></object>" +
        "<object name='g'><state name='s'>" + sprite("solid.tga", 500, 300, 5) + "</state></object>" +
        "<object name='h'><state name='s'>" + sprite("solid.tga", 500, 300, 2) + "</state></object>");
    // Picking by texture needs the pictures loaded, so this must come before the first pick.
    load(section);
    for (const std::string& error : loggedErrors(log_))
        ADD_FAILURE() << error;

    struct Case
    {
        unsigned x, y;
        const char* picked;
    };
    // The offset inside the sprite decides the result. 310 - 300 = 10 lies in the opaque half of
    // 32 columns, while 350 - 300 = 50 lies in the clear half. 550 - 500 = 50 is clear as well,
    // but "d" is tested by its rectangle.
    const Case cases[] = {
        {120, 120, "b"},                                         // a tie goes to the later name
        {310, 120, "c"},                                         // an opaque texel
        {350, 120, "none"},                                      // a clear texel in texture mode
        {550, 120, "d"},                                         // geometry mode ignores the texels
        {720, 120, "none"},                                      // not interactive
        {120, 320, "none"},                                      // the view is not the mask
        {310, 320, "f"},    {350, 320, "none"}, {520, 320, "h"}, // nearer, though earlier in name order
        {900, 600, "none"},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(object(section.pickObject(testCase.x, testCase.y)), testCase.picked)
            << testCase.x << "," << testCase.y;
}

TEST_F(ExplorePickingTest, AnObjectInATransferIsNeverPicked)
{
    // Both states of the front object show the same picture in the same place, so the only thing
    // that changes between the picks is whether a transfer is running.
    Explore& section = build(
        "<object name='front'><state name='s'>" + sprite("solid.tga", 100, 100, 0) + "</state><state name='t'>" +
        sprite("solid.tga", 100, 100, 0) + "</state><goto from='s' to='t'><cross_fade seconds='10'/></goto></object>" +
        "<object name='back'><state name='s'>" + sprite("solid.tga", 100, 100, 5) + "</state></object>");
    load(section);
    ExploreObject* front = section.getObject("front");
    EXPECT_EQ(object(section.pickObject(120, 120)), "front");
    // The view is loaded, so the change starts the ten-second fade instead of taking effect at
    // once. The object behind is then picked through the one in transfer.
    ASSERT_TRUE(front->gotoState("t"));
    ASSERT_TRUE(front->isChangingState());
    EXPECT_EQ(object(section.pickObject(120, 120)), "back");
    // One update longer than the fade's 10 seconds ends it in a single frame, and the object can
    // be picked again.
    section.updateSection(11.0f);
    EXPECT_FALSE(front->isChangingState());
    EXPECT_EQ(object(section.pickObject(120, 120)), "front");
}

TEST_F(ExploreTest, AStateReachedDuringTheUpdateIsEnteredInTheSameFrame)
{
    // Each state's part prints its own word together with the arguments, so the printed text shows
    // which part ran, for which object and from which state.
    scratch_.write("door.lua", R"(
---closed
function onStateEnter(path, from) print("enter closed", path, from) end
---open
function onStateEnter(path, from) print("enter open", path, from) end
)");
    Explore& section = build(R"(
        <object name="door">
          <state name="closed"/><state name="open"/>
          <goto from="closed" to="open"><cross_fade seconds="0.5"/></goto>
          <script src="door.lua"/>
        </object>)");
    load(section);
    // The initial state is entered from no state, so the last argument is an empty string and the
    // line ends with the tab that print puts between arguments.
    EXPECT_EQ(world_.context.printedHere(), (std::vector<std::string>{"enter closed\tsec.door\t"}));
    world_.context.clearPrinted();

    ExploreObject* door = section.getObject("door");
    ASSERT_TRUE(door->gotoState("open"));
    // Half of the 0.5 second fade: no entry may be delivered yet. 0.25 is exact in binary, so the
    // second step reaches the end exactly, without rounding.
    section.updateSection(0.25f);
    EXPECT_TRUE(world_.context.printedHere().empty());
    // The fade ends inside the objects' update: the entry comes after it.
    section.updateSection(0.25f);
    EXPECT_EQ(world_.context.printedHere(), (std::vector<std::string>{"enter open\tsec.door\tclosed"}));
    EXPECT_TRUE(door->isStateEntered());
    // A further frame must not deliver the same entry again, so the count stays at one.
    section.updateSection(0.25f);
    EXPECT_EQ(world_.context.printedHere().size(), 1u);
    EXPECT_TRUE(loggedErrors(log_).empty());
}

// The parameter is the archive form, so each test below runs once for the binary form and once for
// XML.
class ExploreRecordTest : public ExploreTest, public ::testing::WithParamInterface<SerializeTest::ArchiveForm>
{
};

// The saving sections use both objects. The coin is the one that the loading section of the first
// test does not have.
const std::string doorAndCoin = R"(
    <object name="door"><state name="closed"/><state name="open"/></object>
    <object name="coin"><state name="a"/></object>)";

TEST_P(ExploreRecordTest, ObjectsTheSectionLostAreSkippedAndTheRestLoad)
{
    SerializeTest::StoredArchive archive(GetParam());
    Explore& saved = build(doorAndCoin + R"(<idle_script src="saved.lua" time="3"/>)", "before");
    saved.setFirstEntryDone(true);
    saved.getObject("door")->gotoState("open");
    saved.getObject("door")->setVariable("v", "1");
    archive.save(saved);

    // Differs from the saved section in each way that matters here: the coin is missing, the zebra
    // has no record, and the idle script has other values that the load must replace.
    Explore& loaded = build(R"(<object name="door"><state name="closed"/><state name="open"/></object>
                               <object name="zebra"><state name="a"/></object>
                               <idle_script src="file.lua" time="9"/>)",
                            "after");
    archive.load(loaded);
    // The message is logged but does not count as an error, as the last check shows. The coin's
    // record has to be skipped whole, because the idle script is stored after the objects and
    // would otherwise be read from the wrong place.
    EXPECT_TRUE(log_.contains("could not load object 'coin' - no such object found"));
    EXPECT_TRUE(loaded.isFirstEntryDone());
    ExploreObject* door = loaded.getObject("door");
    EXPECT_EQ(door->getCurrentState()->getName(), "open");
    // The previous state is part of the record as well, not only the current one.
    EXPECT_EQ(door->getPreviousState()->getName(), "closed");
    EXPECT_EQ(*door->findVariable("v"), "1");
    ASSERT_TRUE(loaded.getIdleScript());
    EXPECT_EQ(loaded.getIdleScript()->src, "/scratch/saved.lua");
    EXPECT_EQ(loaded.getIdleScript()->time, 3.0f);
    EXPECT_TRUE(loggedErrors(log_).empty());
}

TEST_P(ExploreRecordTest, ASaveWithoutAnIdleScriptRemovesTheFilesOne)
{
    SerializeTest::StoredArchive archive(GetParam());
    Explore& saved = build(doorAndCoin, "before");
    archive.save(saved);
    Explore& loaded = build(doorAndCoin + R"(<idle_script src="file.lua" time="9"/>)", "after");
    // Makes sure that the file's idle script is there before the load, so that its absence
    // afterwards is the work of the record.
    ASSERT_TRUE(loaded.getIdleScript());
    archive.load(loaded);
    EXPECT_FALSE(loaded.getIdleScript());
    EXPECT_TRUE(loggedErrors(log_).empty());
}

// A record written with a hidden-object link: the link's record is passed
// over and the idle script after it still loads.
TEST_P(ExploreRecordTest, ASavedHobLinkIsPassedOver)
{
    SerializeTest::StoredArchive archive(GetParam());
    // Writes by hand what a section's record holds, in the order the section reads it: the
    // first-entry flag, the number of objects, the link's flag and nested record, then the idle
    // script's flag and data. It must change together with the section's own format.
    struct WithLink : Serializable
    {
        void serialize(SerializeArchive& arc) override
        {
            bool firstEntryDone = false, present = true;
            // With a count of zero no object records follow, and the door and the coin of the
            // loading section have nothing to read.
            std::uint32_t count = 0;
            std::string stage = "round_1";
            arc % firstEntryDone % count % present;
            // The link's data is written as a nested record, which a reader can pass over without
            // knowing its contents. A single string is therefore enough to stand in its place.
            serializeNested(arc, stage, [](SerializeArchive& nested, std::string& value) { nested % value; });
            Explore::IdleScript idle;
            idle.src = "/x.lua";
            idle.time = 2.0f;
            arc % present;
            idle.serialize(arc);
        }
    } record;
    archive.save(record);
    Explore& loaded = build(doorAndCoin);
    archive.load(loaded);
    ASSERT_TRUE(loaded.getIdleScript());
    EXPECT_EQ(loaded.getIdleScript()->src, "/x.lua");
    EXPECT_TRUE(loggedErrors(log_).empty());
}

// The name generator puts the archive form into the test name, so a failure shows at once which
// form it belongs to.
INSTANTIATE_TEST_SUITE_P(BothForms, ExploreRecordTest,
                         ::testing::Values(SerializeTest::ArchiveForm::Binary, SerializeTest::ArchiveForm::Xml),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });
}
