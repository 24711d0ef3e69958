// The address device played in a fixture section of the running game.
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_play.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace GettingTheAddressTests
{
using namespace FsmStates::LocationStates::Puzzles::GettingTheAddress;
using Gamecore::Puzzles::GettingTheAddress::Model;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

// The fixture's on_finish.lua raises an error with this text, so counting it in the game's log
// tells how many times the script ran.
const char* const finishMark = "address on_finish ran";
// The leading slash belongs to the resource path that timesPlaying is asked for; fixture() cuts it
// off where the same path is a key of its file map.
const std::string sounds = "/sound/sfx/minigames/pz16_getting_the_address/";
// This and the next two are matched whole against what HudProbe has seen, so they must spell both
// the HUD call and the resource path exactly.
const std::string alreadyText = "ShowReactiveTooltip game/minigames/getting_the_address/reactives/date_already_correct";
const std::string wrongDateText = "ShowReactiveTooltip game/minigames/getting_the_address/reactives/wrong_date";
const std::string lockedSlotText = "ShowReactiveTooltip game/minigames/getting_the_address/reactives/slot_locked";

// One scene element as XML. The x and y are the top left corner, so an 80 by 80 pack at 100,500
// covers 100..180 by 500..580; the Points below are chosen from that. The texture is the same for
// each object, since the tests look at positions, alpha and enabled flags, not at pictures.
std::string object(const std::string& name, int x, int y, int w, int h, int z)
{
    return "<object2d name='" + name + "'><texture src='/scenes/attic/attic_back.png'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "' z='" + std::to_string(z) + "'/><size width='" +
           std::to_string(w) + "' height='" + std::to_string(h) + "'/></object2d>";
}

// Two digits at the top left, the button at the top right; slot 0 (red) at
// 300,300 and slot 1 (blue) at 500,300; the red pack at 100,500, the blue one
// at 300,500; the lamps of each line right of the slots.
std::string deviceScene()
{
    std::string scene = "<scene>";
    for (int d = 0; d < 2; ++d)
    {
        // The nodes of digit 1 get the suffix "01" and start at x 160, which is why digit1 below
        // clicks at 175,115, the middle of a 30 by 30 button.
        const std::string n = "0" + std::to_string(d);
        scene += object("date_" + n, 100 + 60 * d, 40, 30, 40, 9) +
                 object("btn_date_" + n, 100 + 60 * d, 100, 30, 30, 9) +
                 object("btn_date_" + n + "_pressed", 100 + 60 * d, 100, 30, 30, 9) +
                 object("btn_date_" + n + "_mask", 100 + 60 * d, 100, 30, 30, 7);
    }
    // The two looks of the button share one place, so the same click hits it whichever of them is
    // shown.
    scene += object("button_off", 800, 40, 60, 40, 7) + object("button_on", 800, 40, 60, 40, 7);
    for (int s = 0; s < 2; ++s)
    {
        const std::string n = std::to_string(s);
        scene +=
            object("_slot_" + n, 300 + 200 * s, 300, 60, 60, 9) + object("symbol_" + n, 310 + 200 * s, 250, 20, 20, 9) +
            object("sparks_" + n, 310 + 200 * s, 250, 5, 5, 9) + object("empty_" + n, 310 + 200 * s, 380, 20, 20, 9);
        // Lamp names hold the line first and the lamp second: "lamp_10" is the first lamp of slot
        // 1's line. deviceConfig() builds the same names, so both loops must change together.
        for (int l = 0; l < 3; ++l)
            scene += object("lamp_" + n + std::to_string(l), 320 + 200 * s + 20 * l, 200, 10, 10, 9);
    }
    scene += object("_pack_red", 100, 500, 80, 80, 9) + object("_pack_blue", 300, 500, 80, 80, 9);
    // The foils are declared at 0,0 and moved by the puzzle to their pack positions from the
    // config. Only z comes from here, hence the 8 in the expected foil positions.
    for (int f = 0; f < 3; ++f)
        scene += object("foil_" + std::to_string(f), 0, 0, 20, 20, 8);
    for (int b = 0; b < 4; ++b)
        scene += object("lamp_broken_0" + std::to_string(b), 700 + 20 * b, 700, 10, 10, 9);
    for (const char* picture : {"crack", "deform", "hot", "melt1", "melt2", "melt3", "no_tremble", "tremble"})
        scene += object(picture, 900, 600, 20, 20, 9);
    return scene + "<node name='lightnings'/><node name='ring_fx'/></scene>";
}

// The idle argument becomes after_solved_idle_time, the pause between solving and finishing. The
// config has one red foil and two blue ones: the second blue foil is what lets a test swap foils
// in a slot. The right date is 12, digit by digit.
std::string deviceConfig(const std::string& idle = "0.5")
{
    std::string text =
        "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
        "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='" +
        idle +
        "'/>"
        "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz16_getting_the_address'/>"
        "</extra_resource_dependencies>"
        "<date digits='12' wrong_delay='0.3' button_press_duration='0.2'/>"
        "<digits_blink speed='4' delay_min='0.5' delay_max='1' min_alpha='0.25'/>"
        "<foil><foil_piece color='red' node_name='foil_0' pack_pos_x='110' pack_pos_y='510'/>"
        "<foil_piece color='blue' node_name='foil_1' pack_pos_x='310' pack_pos_y='510'/>"
        "<foil_piece color='blue' node_name='foil_2' pack_pos_x='345' pack_pos_y='545'/></foil><slots>"
        "<slot target_color='red' mask_name='_slot_0' symbol_node='symbol_0' symbol_particles='sparks_0' "
        "empty_node='empty_0'/><slot target_color='blue' mask_name='_slot_1' symbol_node='symbol_1' "
        "symbol_particles='sparks_1' empty_node='empty_1'/></slots><path>";
    for (int s = 0; s < 2; ++s)
    {
        text += "<path_line>";
        for (int l = 0; l < 3; ++l)
            text += "<node name='lamp_" + std::to_string(s) + std::to_string(l) + "'" +
                    (l == 1 ? " broken='lamp_broken_0" + std::to_string(s) + "'" : std::string()) + "/>";
        text += "</path_line>";
    }
    // Damage thresholds are counts of locked slots. With two slots, crack and hot come with the
    // first lock and melt with the second, while deform at 9 is out of reach.
    return text +
           "</path><packs><pack mask_name='_pack_red' color='red'/><pack mask_name='_pack_blue' color='blue'/>"
           "</packs><lightnings distance='50'><lightning sourceX='330' sourceY='150' targetX='330' targetY='260'/>"
           "<lightning sourceX='530' sourceY='150' targetX='530' targetY='260'/></lightnings>"
           "<step time='0.1'/><symbol_showing time='0.3'/><empty_slot time='0.3'/><wrong_slot time='0.3'/>"
           "<device_damage><crack threshold='1' delay='0' duration='0.2'/><deform threshold='9' delay='0' "
           "duration='0.2'/><hot threshold='1' delay='0' duration='0.2'/><melt threshold='2' delay='0' "
           "duration='0.3'/></device_damage></config>";
}

// Joins config, scene, script and sounds into one fixture. The script fails on purpose with
// finishMark, which is how its run gets into the log.
MinigameTest::FixtureMinigame fixture(const std::string& idle)
{
    MinigameTest::FixtureMinigame device{
        "getting_the_address",
        deviceConfig(idle),
        deviceScene(),
        {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"}}};
    // Keys of the file map have no leading slash, so substr(1) drops the one that sounds begins
    // with.
    for (const char* sound : {"sfx_adress_diod", "sfx_adress_foil_burn", "sfx_digit_buttons"})
        device.files[sounds.substr(1) + sound + ".ogg"] = MinigameTest::secondsLongSound();
    return device;
}

// The data is built on the first call and then shared by the tests that ask for it, so they get it
// as const and vary the model instead.
const MinigameTest::FixtureMinigameData& deviceData()
{
    static const MinigameTest::FixtureMinigameData data(fixture("0.5"));
    return data;
}

// The same device with an idle time of 0, for which the solved puzzle waits for a click on a slot
// instead of a timer.
const MinigameTest::FixtureMinigameData& waitingDeviceData()
{
    static const MinigameTest::FixtureMinigameData data(fixture("0"));
    return data;
}

// The device with nothing in its scene but the button, its ash layouts broken,
// a wrong date told at once and no pause after solving.
const MinigameTest::FixtureMinigameData& barrenDeviceData()
{
    // A lambda called on the spot lets the static be edited before it becomes const.
    static const MinigameTest::FixtureMinigameData data([] {
        MinigameTest::FixtureMinigame device = fixture("0");
        device.scene = "<scene>" + object("button_off", 800, 40, 60, 40, 7) + "</scene>";
        // The element is never closed, so the file exists but is not well-formed XML.
        device.files["particles/backgrounds/pz16_minigame_ashes_01.psysl"] = "<particles_layout>";
        // This must match the text in deviceConfig() letter for letter: if find() came back with
        // npos, replace() would throw std::out_of_range.
        const std::string delay = "wrong_delay='0.3'";
        device.config.replace(device.config.find(delay), delay.size(), "wrong_delay='-1'");
        return device;
    }());
    return data;
}

// These points are the middles of their targets: the button at 800,40 is 60 by 40, which gives
// 830,60, and slot 0 at 300,300 is 60 by 60, which gives 330,330.
const Point digit0{115, 115};
const Point digit1{175, 115};
const Point button{830, 60};
const Point slot0{330, 330};
const Point slot1{530, 330};
// Over the first foil lying in each pack.
const Point redPack{120, 520};
// The middle of foil_1, whose corner is at 310,510. Once that foil is gone the point is over the
// pack alone, for foil_2 starts at 345,545; a click here still takes foil_2.
const Point bluePack{320, 520};
const Point nowhere{600, 650};

// Wraps the generic fixture play with the moves a player makes on this device. The helpers act
// through clicks and mouse moves and read the result from the model, the puzzle's nodes and the
// active state. An ASSERT failing in a void helper leaves only that helper, so the test body goes
// on after it.
class GettingTheAddressTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // setUp changes the model before the puzzle shows it, so a test can begin in the middle of a
    // game. Without arguments the device starts untouched, with the date 00 and empty slots.
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = deviceData())
    {
        FixturePlay::start(data, setUp);
    }

    // Date 12.
    void setRightDate()
    {
        // One click turns a digit by one, so 1 and 2 take one and two clicks. This works only from
        // 00.
        click(digit0);
        click(digit1);
        click(digit1);
        ASSERT_TRUE(model().isDateCorrect());
    }

    // Takes a foil from the pack and puts it into the slot.
    void carry(Point from, Point to)
    {
        // The first click must hit a pack or slot with a foil that can be taken, or no
        // FoilMovement starts. The second may leave a foil in hand, after a swap or a refusal, so
        // callers check the state themselves.
        click(from);
        ASSERT_NE(active<FoilMovement>(*game_), nullptr);
        moveTo(to);
        click(to);
    }

    // Presses the device's button and waits for the run to end.
    void runDevice()
    {
        // The date must be right beforehand: with a wrong one the button leads to WrongDate and
        // the assertion below fails.
        click(button);
        ASSERT_NE(active<PathLineShowing>(*game_), nullptr);
        ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return !active<PathLineShowing>(*game_); }));
    }

    // The event carries a pointer for the answer. An empty string means that nothing filled it in,
    // which differs from an "idle" answer.
    std::string cursorAt(Point at)
    {
        moveTo(at);
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : "";
    }

    // A foil in its pack has alpha 0 and one lying in a slot has alpha 1, so this tells which way
    // it is drawn.
    float foilAlpha(std::size_t foil) const { return puzzle().getFoils()[foil]->getAlphaBase(); }
    Vector3 foilAt(std::size_t foil) const { return puzzle().getFoils()[foil]->getPosition(); }
};

TEST_F(GettingTheAddressTest, EnteringShowsTheModelAndBlinksTheDigits)
{
    // Putting a foil in a slot takes three calls that must agree: the slot's foil index, its busy
    // flag and the foil's own flag. Model::fitsConfig() demands the same agreement.
    start([](Model& entered) {
        entered.setSlotFoil(1, 2u);
        entered.setSlotBusy(1, true);
        entered.setFoilInSlot(2, true);
    });
    // The foil takes the slot's corner, 500,300, and keeps its own z of 8.
    EXPECT_EQ(foilAt(2), Vector3(500, 300, 8));
    EXPECT_EQ(foilAlpha(2), 1.0f);
    // An unused foil stands at its pack position from the config and is invisible there.
    EXPECT_EQ(foilAt(0), Vector3(110, 510, 8));
    EXPECT_EQ(foilAlpha(0), 0.0f);
    EXPECT_FALSE(puzzle().getDamageNodes().crack->isEnabled());
    EXPECT_TRUE(puzzle().isButtonOff());
    for (const Puzzle::SlotNodes& slot : puzzle().getSlots())
        EXPECT_FALSE(slot.empty->isEnabled());
    // Within the longest pause and a fade down, the digit dims.
    SceneNode& root = puzzle().scene()->getWorld();
    auto* date0 = static_cast<SceneObject2d*>(root.findNode(CrcString("date_00")));
    bool dimmed = false;
    // delay_max is 1 s, so 1.5 s leaves half a second for the fade. The loop stops at the first
    // frame that shows the digit dimmed.
    for (int i = 0; i < int(1.5f / frame) && !dimmed; ++i)
    {
        frames();
        dimmed = date0->getAlphaBase() < 1.0f;
    }
    EXPECT_TRUE(dimmed);
    click(digit0);
    frames();
    EXPECT_FALSE(model().isDigitsBlink());
    EXPECT_EQ(date0->getAlphaBase(), 1.0f) << "the first change ends the blinking";
}

// Each click is tried as the device button, a date button, then a foil to take.
TEST_F(GettingTheAddressTest, ClicksAndCursorsByTheSituation)
{
    // One row per situation: the model before, the point clicked, the cursor expected there,
    // whether a foil ends up in hand, and what slot 0 holds afterwards. An empty setUp means an
    // untouched device.
    const struct
    {
        const char* name;
        std::function<void(Model&)> setUp;
        Point at;
        std::string cursor;
        bool takesFoil;
        std::optional<std::uint32_t> slotFoilAfter; // slot 0's
    } cases[] = {
        {"the button", {}, button, "interact", false, std::nullopt},
        {"a date button, date wrong", {}, digit0, "interact", false, std::nullopt},
        {"a date button, date right",
         [](Model& m) {
             // With the date at 12 the digit button offers nothing more to do, so its cursor is
             // "idle".
             m.setDateDigit(0, 1);
             m.setDateDigit(1, 2);
         },
         digit0, "idle", false, std::nullopt},
        {"a pack with a free foil", {}, redPack, "idle", true, std::nullopt},
        {"a pack without one",
         [](Model& m) {
             // The only red foil goes to slot 0, which leaves the red pack empty. The click at
             // 102,502 is inside the pack but must take nothing, so slot 0 keeps foil 0.
             m.setSlotFoil(0, 0u);
             m.setSlotBusy(0, true);
             m.setFoilInSlot(0, true);
         },
         Point{102, 502}, "idle", false, 0u},
        {"a foil in an unlocked slot",
         [](Model& m) {
             // Foil 1 is blue and slot 0 wants red. The wrong colour does not matter for taking it
             // out, only the lock does.
             m.setSlotFoil(0, 1u);
             m.setSlotBusy(0, true);
             m.setFoilInSlot(1, true);
         },
         slot0, "interact", true, std::nullopt},
        {"a foil in a locked slot",
         [](Model& m) {
             // The same slot with its right foil and a lock: the click leaves foil 0 where it is.
             m.setSlotFoil(0, 0u);
             m.setSlotBusy(0, true);
             m.setFoilInSlot(0, true);
             m.setSlotLocked(0);
         },
         slot0, "idle", false, 0u},
        {"an empty slot", {}, slot0, "idle", false, std::nullopt},
        {"nothing", {}, nowhere, "idle", false, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One game at a time.
        game_.reset();
        start(c.setUp);
        // The cursor is asked before the click, because the click may change the state and with it
        // the answer. Over a pack it stays "idle" although the click takes a foil.
        EXPECT_EQ(cursorAt(c.at), c.cursor);
        click(c.at);
        frames();
        EXPECT_EQ(active<FoilMovement>(*game_) != nullptr, c.takesFoil);
        EXPECT_EQ(model().getSlotFoilIndex(0), c.slotFoilAfter);
    }
}

TEST_F(GettingTheAddressTest, DateButtonsTurnTheirDigitOrSayTheDateIsRight)
{
    // Starting at 9 makes a single click show the wrap to 0, and leaves the date at 00 as
    // setRightDate() needs it.
    start([](Model& m) { m.setDateDigit(0, 9); });
    click(digit0);
    EXPECT_EQ(model().getDateDigit(0), 0u) << "9 turns to 0";
    SceneNode& root = puzzle().scene()->getWorld();
    EXPECT_TRUE(root.findNode(CrcString("btn_date_00_pressed"))->isEnabled());
    // 0.3 s is safely past the config's button_press_duration of 0.2 s.
    frames(int(0.3f / frame));
    EXPECT_FALSE(root.findNode(CrcString("btn_date_00_pressed"))->isEnabled()) << "pressed for 0.2 s";
    setRightDate();
    // Clearing here makes the count below speak of the next click alone.
    HudProbe::seen().clear();
    // Sounds of the earlier clicks may still be playing, so the test compares counts before and
    // after instead of expecting zero.
    const std::size_t turned = MinigameTest::timesPlaying(*game_, sounds + "sfx_digit_buttons");
    click(digit1);
    frames();
    EXPECT_EQ(model().getDateDigit(1), 2u);
    EXPECT_EQ(HudProbe::timesSeen(alreadyText), 1u);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, sounds + "sfx_digit_buttons"), turned);
}

TEST_F(GettingTheAddressTest, FoilsAreTakenPutSwappedAndSentBack)
{
    start();
    carry(bluePack, slot1);
    // The pack gives its lowest free foil of the colour first: foil 1 now, foil 2 on the next
    // visit.
    EXPECT_EQ(model().getSlotFoilIndex(1), 1u);
    EXPECT_EQ(foilAt(1), Vector3(500, 300, 8));
    // The other blue foil dropped on slot 1 swaps with the first, now in hand.
    carry(bluePack, slot1);
    EXPECT_EQ(model().getSlotFoilIndex(1), 2u);
    ASSERT_NE(active<FoilMovement>(*game_), nullptr);
    // The swapped foil counts as out of the slot while it is in hand, so the pack and slot records
    // stay in step.
    EXPECT_FALSE(model().isFoilInSlot(1));
    // The right button sends it back with the put sound; a release outside every slot silently.
    moveTo(nowhere);
    game_->pushButton(false, SDL_BUTTON_RIGHT, nowhere.x, nowhere.y);
    frames();
    EXPECT_EQ(active<FoilMovement>(*game_), nullptr);
    // Foil 1 returns to its own place in the pack, not to where it was picked up.
    EXPECT_EQ(foilAt(1), Vector3(310, 510, 8));
    carry(redPack, nowhere);
    EXPECT_EQ(active<FoilMovement>(*game_), nullptr);
    EXPECT_EQ(foilAt(0), Vector3(110, 510, 8));
    EXPECT_EQ(foilAlpha(0), 0.0f) << "redrawn in its pack";
    // A foil taken from its slot and put back there.
    click(slot1);
    ASSERT_NE(active<FoilMovement>(*game_), nullptr);
    // Taking a foil clears the slot at once, not when the foil is put down somewhere.
    EXPECT_EQ(model().getSlotFoilIndex(1), std::nullopt);
    click(slot1);
    EXPECT_EQ(model().getSlotFoilIndex(1), 2u);
    // A locked slot refuses a foil in words; the foil stays in hand.
    model().setSlotLocked(1);
    HudProbe::seen().clear();
    // carry() takes red foil 0 and clicks on the locked slot, which holds blue foil 2. Neither
    // foil may change its place.
    carry(redPack, slot1);
    frames();
    EXPECT_EQ(HudProbe::timesSeen(lockedSlotText), 1u);
    EXPECT_NE(active<FoilMovement>(*game_), nullptr);
    EXPECT_EQ(model().getSlotFoilIndex(1), 2u);
}

// Lamps light one by one, the newest brightest; at the end the last two go out.
TEST_F(GettingTheAddressTest, TheLampsTrailAlongTheLine)
{
    start();
    SceneNode& root = puzzle().scene()->getWorld();
    const auto look = [&root] {
        std::string row;
        for (int l = 0; l < 3; ++l)
        {
            const auto* lamp = static_cast<SceneObject2d*>(root.findNode(CrcString("lamp_1" + std::to_string(l))));
            char cell[16];
            std::snprintf(cell, sizeof cell, "%s%.2f ", lamp->isEnabled() ? "+" : "-", double(lamp->getAlphaBase()));
            row += cell;
        }
        return row;
    };
    // Each step has an on half and an off half. The on half lights a lamp at 1.00; the off half
    // fades the trail, 1.00 to 0.50 to 0.15, then disables the lamp and resets its alpha to 1.00.
    // Lamp 0 goes through all of it between step 0 and the end of step 2.
    const struct
    {
        std::size_t step;
        bool on;
        bool over;
        const char* lamps;
    } steps[] = {
        {0, true, false, "+1.00 -1.00 -1.00 "}, {0, false, false, "+0.50 -1.00 -1.00 "},
        {1, true, false, "+0.50 +1.00 -1.00 "}, {1, false, false, "+0.15 +0.50 -1.00 "},
        {2, true, false, "+0.15 +0.50 +1.00 "}, {2, false, false, "-1.00 +0.15 +0.50 "},
        {3, true, true, "-1.00 -1.00 -1.00 "},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(std::to_string(s.step) + (s.on ? " on" : " off"));
        // The return value says that the line is over. It turns true at step 3, one past the last
        // lamp's index of 2, and that step also clears the lamps still glowing.
        EXPECT_EQ(puzzle().showPathLineStep(1, s.step, s.on), s.over);
        EXPECT_EQ(look(), s.lamps);
    }

    // A run over an empty slot lights the line, sparks and leaves nothing locked.
    model().setDateDigit(0, 1);
    model().setDateDigit(1, 2);
    runDevice();
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_FALSE(model().isSlotLocked(0));
    EXPECT_EQ(puzzle().getLineIndex(), 1u);
    EXPECT_GE(MinigameTest::timesPlaying(*game_, sounds + "sfx_adress_diod"), 1u);
    // The mark for an empty slot is shown only for a while, so it must be off again when Idle is
    // back.
    EXPECT_FALSE(puzzle().getSlots()[0].empty->isEnabled());
}

TEST_F(GettingTheAddressTest, AWrongDateIsToldAfterItsDelay)
{
    start();
    // The untouched date is 00 and the right one is 12, so the button leads to WrongDate.
    click(button);
    ASSERT_NE(active<WrongDate>(*game_), nullptr);
    EXPECT_FALSE(puzzle().isButtonOff()) << "the button stays down";
    // wrong_delay is 0.3 s. At 0.2 s nothing may have been said; the second 0.2 s makes 0.4 s and
    // passes it.
    frames(int(0.2f / frame));
    EXPECT_EQ(HudProbe::timesSeen(wrongDateText), 0u);
    frames(int(0.2f / frame));
    EXPECT_EQ(HudProbe::timesSeen(wrongDateText), 1u);
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_TRUE(puzzle().isButtonOff());
}

// Wrong foil first, burnt and returned; then each slot locked, the second
// one the final sequence; the pause after it ends the puzzle.
TEST_F(GettingTheAddressTest, ThePlayerSolvesItByClicks)
{
    start();
    setRightDate();
    carry(bluePack, slot0);
    runDevice();
    EXPECT_EQ(model().getSlotFoilIndex(0), std::nullopt) << "the wrong foil burnt";
    // The burnt foil is free again and hidden in its pack, so the same foil 1 can be used for slot
    // 1 below.
    EXPECT_FALSE(model().isFoilInSlot(1));
    EXPECT_EQ(foilAlpha(1), 0.0f);
    EXPECT_GE(MinigameTest::timesPlaying(*game_, sounds + "sfx_adress_foil_burn"), 1u);

    carry(redPack, slot0);
    carry(bluePack, slot1);
    // The device goes on with the next slot, 1.
    runDevice();
    // Slot 0 was the first run's line, so this run locks slot 1 and leaves slot 0 for the next
    // one, although both hold the right foil.
    EXPECT_TRUE(model().isSlotLocked(1));
    EXPECT_FALSE(model().isSlotLocked(0));
    // One lock reaches the thresholds of 1 for crack and hot; melt needs 2 and follows only with
    // the last run.
    EXPECT_TRUE(model().isCracked());
    EXPECT_TRUE(model().isHot());
    EXPECT_FALSE(model().isSolved());
    // After the last line the index wraps round to 0.
    EXPECT_EQ(puzzle().getLineIndex(), 0u);

    click(button);
    ASSERT_NE(active<PathLineShowing>(*game_), nullptr);
    EXPECT_TRUE(active<PathLineShowing>(*game_)->isFinalSequence());
    // Slot 0 is not locked yet, so the answer comes from the flag for the final sequence and not
    // from counting locks.
    EXPECT_TRUE(model().isSolved()) << "from the start of the last run";
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return !active<PathLineShowing>(*game_); }));
    EXPECT_TRUE(model().isMelted());
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    for (const SceneObject2d* lamp : puzzle().getBrokenLamps())
        EXPECT_TRUE(lamp->isEnabled()) << lamp->getName().text;
    // The idle time of 0.5 s has to run out before SolvedIdle gives way to Solved.
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Solved>(*game_) != nullptr; }));
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// The skip fills the slots but the last, which the device then runs over.
TEST_F(GettingTheAddressTest, ASkipEndsInTheDevicesLastRun)
{
    start();
    // The wrong foil makes the skip clean up first: it must free slot 0 before it can put the red
    // foil there.
    carry(bluePack, slot0);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    ASSERT_NE(active<PathLineShowing>(*game_), nullptr);
    EXPECT_EQ(active<PathLineShowing>(*game_)->getLineIndex(), 1u);
    EXPECT_TRUE(model().isSlotLocked(0));
    EXPECT_TRUE(model().isCracked()) << "one slot locked by the skip";
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Solved>(*game_) != nullptr; }));
    EXPECT_TRUE(model().isSlotLocked(1));
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// With no pause left the game waits for a click on a slot.
TEST_F(GettingTheAddressTest, WithoutAPauseASlotClickEndsIt)
{
    // Date and locks are enough for Model::isSolved(), which does not look at the foils, so the
    // puzzle enters SolvedIdle straight away.
    start(
        [](Model& m) {
            m.setDateDigit(0, 1);
            m.setDateDigit(1, 2);
            m.setSlotLocked(0);
            m.setSlotLocked(1);
        },
        waitingDeviceData());
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    // Thirty frames without a change show that no timer is ending the puzzle.
    frames(30);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_FALSE(model().isFinished());
    EXPECT_EQ(cursorAt(slot1), "interact");
    EXPECT_EQ(cursorAt(nowhere), "idle");
    click(nowhere);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    click(slot1);
    frames();
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// A wrong date points at its first wrong digit; a right one at the pack for
// the first slot without its foil, then on to that slot; all right, at the button.
TEST_F(GettingTheAddressTest, TheHintPointsAtADigitAPackThenTheSlotOrTheButton)
{
    // The date reads 10: digit 0 is right and digit 1 is the first wrong one.
    start([](Model& m) { m.setDateDigit(0, 1); });
    // Read from the game's own config, so the wait below follows a changed hint speed.
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    // Clears what was seen, asks for a hint and returns only the HUD calls that this request
    // caused.
    const auto hint = [&] {
        HudProbe::seen().clear();
        Harness::post(*game_, HudEvents::HintRequested());
        frames();
        return HudProbe::hintsSeen();
    };
    // 160,100 is the corner of btn_date_01; hints aim at a node's position, not at its middle.
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 160,100", "NotifyHintUsed"}));
    model().setDateDigit(1, 2);
    // Slot 0 now has its red foil, so the hint is about slot 1 and points at the blue pack at
    // 300,500.
    model().setSlotFoil(0, 0u);
    model().setSlotBusy(0, true);
    model().setFoilInSlot(0, true);
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 300,500", "NotifyHintUsed"}));
    HudProbe::seen().clear();
    // The flight time rounded up to whole frames, plus two for the second leg to start.
    frames(int(std::ceil(flight / frame)) + 2);
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"PlayHintVfx 0 at 500,300"}) << "on to slot 1, no second hint spent";
    model().setSlotFoil(1, 1u);
    model().setSlotBusy(1, true);
    model().setFoilInSlot(1, true);
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 800,40", "NotifyHintUsed"}));
}

// Left and entered again in the middle of runs: nothing it made stays behind.
TEST_F(GettingTheAddressTest, LeavingAndEnteringLeavesNoNodeBehind)
{
    // The right date makes the button start a run instead of the wrong date message. The slots
    // stay empty, so no lock changes how the next round begins.
    start([](Model& m) {
        m.setDateDigit(0, 1);
        m.setDateDigit(1, 2);
    });
    Scene2d& scene = *puzzle().scene();
    // Taken before the first run, so sparks or other nodes that a run adds and leaves behind would
    // raise the later count.
    const std::size_t nodes = scene.getWorld().countSubtreeNotMarked();
    for (int round = 0; round < 100; ++round)
    {
        click(button);
        ASSERT_NE(active<PathLineShowing>(*game_), nullptr) << round;
        // Waiting 0 to 6 frames leaves the run at a different point from round to round. A leak of
        // one node per round would add up to 100.
        frames(round % 7);
        puzzle().restart();
        frames();
        ASSERT_NE(active<Idle>(*game_), nullptr) << round;
    }
    frames(2);
    EXPECT_EQ(scene.getWorld().countSubtreeNotMarked(), nodes);
    EXPECT_FALSE(game_->log().contains("sceneNodesOnExit"));
    EXPECT_FALSE(game_->log().contains("countAliveSubTreeNodes"));
}
// Whatever the scene lacks is logged once and left out: the device still
// runs, burns a foil, is skipped and, with no slot to click, finishes at once.
TEST_F(GettingTheAddressTest, MissingNodesAndLayoutsAreLoggedAndLeftOut)
{
    start(
        [](Model& m) {
            // The model still follows the config, with its slots and foils, while the scene has
            // almost no nodes. Blue foil 1 in the red slot gives the run something to burn.
            m.setDateDigit(0, 1);
            m.setDateDigit(1, 2);
            m.setSlotFoil(0, 1u);
            m.setSlotBusy(0, true);
            m.setFoilInSlot(1, true);
        },
        barrenDeviceData());
    EXPECT_TRUE(game_->log().contains("scene node \"foil_0\" not found"));
    EXPECT_TRUE(game_->log().contains("scene node \"_slot_0\" not found"));
    EXPECT_TRUE(game_->log().contains("scene node \"lamp_00\" not found"));
    // Turns the date from 12 to 10 to try the wrong date first; it is set back before the real
    // run.
    model().setDateDigit(1, 0);
    click(button);
    frames();
    EXPECT_EQ(HudProbe::timesSeen(wrongDateText), 1u) << "a delay below 0 is over at the first frame";
    EXPECT_NE(active<Idle>(*game_), nullptr);
    model().setDateDigit(1, 2);
    click(button);
    ASSERT_NE(active<PathLineShowing>(*game_), nullptr);
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return !active<PathLineShowing>(*game_); }));
    EXPECT_EQ(model().getSlotFoilIndex(0), std::nullopt) << "the wrong foil burnt without its node or its ashes";
    EXPECT_TRUE(game_->log().contains("pz16_minigame_ashes_01.psysl"));
    // The idle time is 0, which normally means waiting for a slot click. There is no slot node to
    // click here, so Solved must come without one.
    Harness::post(*game_, GameEvents::SkipMinigame());
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Solved>(*game_) != nullptr; }));
    EXPECT_TRUE(model().isFinished());
    EXPECT_FALSE(game_->log().contains("debug check"));
}
// The HUD's exit is refused while a foil is in hand, and taken once it is back.
TEST_F(GettingTheAddressTest, LeavingIsRefusedWhileAFoilIsInHand)
{
    start();
    const FsmConfigValues::Rect& zone = game_->root().getConfig().hud_.fullscreenExitRect;
    // The middle of the exit zone from the HUD config, so the test follows the zone if it moves.
    const Point exit{(zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2};
    const auto shown = [this] { return LocationPlay::location(*game_).getCurrentSection()->getName(); };
    click(redPack);
    ASSERT_NE(active<FoilMovement>(*game_), nullptr);
    click(exit);
    frames(30);
    EXPECT_EQ(shown(), "fixture");
    // The click on the exit may itself have sent the foil back. If it is still in hand, the right
    // button returns it, so both cases continue from Idle.
    if (active<FoilMovement>(*game_))
    {
        game_->pushButton(false, SDL_BUTTON_RIGHT, nowhere.x, nowhere.y);
        frames();
    }
    ASSERT_NE(active<Idle>(*game_), nullptr);
    click(exit);
    EXPECT_TRUE(LocationPlay::stepUntil(*game_, [&] { return shown() != "fixture"; })) << "left once the foil is back";
}
}
