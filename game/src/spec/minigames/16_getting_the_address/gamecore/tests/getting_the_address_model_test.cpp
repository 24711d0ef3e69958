// The device's settings and their checks, the slots and foils, the skip and the record.
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace GettingTheAddressModelTests
{
using Gamecore::Puzzles::GettingTheAddress::Config;
using Gamecore::Puzzles::GettingTheAddress::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;
using Digits = std::vector<std::uint8_t>;

const std::string path = "/minigames/pz16_getting_the_address/config.xml";

// Describes one configuration file. The defaults give a file that loads without errors, and a test
// changes just the fields it is about.
struct Device
{
    // Four digits, so a loaded date can be told from the eight default ones by its length.
    std::string date = "2591";
    // One slot per colour; each slot gets a path line and a lightning.
    std::vector<std::string> slotColors{"red", "green", "blue"};
    // Two foils of each colour: foils i and i + 3 match, so foil 4 is green like foil 1.
    std::vector<std::string> foilColors{"red", "green", "blue", "red", "green", "blue"};
    std::vector<std::string> packColors{"red", "green", "blue"};
    // Kept as text so that it goes into the file exactly as written.
    std::string stepTime = "0.2";
    // Thresholds 1, 2, 2 and 3: with two slots locked, crack, deform and hot are reached and melt
    // is not. Only melt has duration='2', which lets a test replace that text alone.
    std::string damage = "<crack threshold='1' delay='0' duration='1'/><deform threshold='2' delay='0' duration='1'/>"
                         "<hot threshold='2' delay='0.5' duration='1'/><melt threshold='3' delay='0' duration='2'/>";
    // Counted apart from the slots, so that a test can make the numbers disagree.
    std::size_t pathLines = 3;
    std::size_t lightnings = 3;
};

std::string config(const Device& d)
{
    std::string text = "<config>" + GamecoreTest::commonConfigElements() + "<date digits='" + d.date +
                       "' wrong_delay='1.5' button_press_duration='0.3'/>"
                       "<digits_blink speed='2' delay_min='1' delay_max='3' min_alpha='0.2'/><foil>";
    // The pack position grows by 10 for each foil: foil 4 lies at x = 40.
    for (std::size_t i = 0; i < d.foilColors.size(); ++i)
        text += "<foil_piece color='" + d.foilColors[i] + "' node_name='foil_" + std::to_string(i) + "' pack_pos_x='" +
                std::to_string(10 * i) + "' pack_pos_y='5'/>";
    text += "</foil><slots>";
    for (std::size_t i = 0; i < d.slotColors.size(); ++i)
        text += "<slot target_color='" + d.slotColors[i] + "' mask_name='_slot_" + std::to_string(i) +
                "' symbol_node='symbol_" + std::to_string(i) + "' symbol_particles='sparks_" + std::to_string(i) +
                "' empty_node='empty_" + std::to_string(i) + "'/>";
    text += "</slots><path>";
    for (std::size_t i = 0; i < d.pathLines; ++i)
        text += "<path_line><node name='lamp_" + std::to_string(i) + "_0' broken='lamp_broken_0" + std::to_string(i) +
                "'/><node name='lamp_" + std::to_string(i) + "_1'/></path_line>";
    text += "</path><packs>";
    for (const std::string& color : d.packColors)
        text.append("<pack mask_name='_pack_").append(color).append("' color='").append(color).append("'/>");
    text += "</packs><lightnings distance='40'>";
    for (std::size_t i = 0; i < d.lightnings; ++i)
        text += "<lightning sourceX='1' sourceY='2' targetX='3' targetY='4'/>";
    return text + "</lightnings><step time='" + d.stepTime +
           "'/><symbol_showing time='1.25'/><empty_slot time='0.75'/><wrong_slot time='2'/><device_damage>" + d.damage +
           "</device_damage></config>";
}

// Replaces the first occurrence only. A text that is not found fails the test, since otherwise a
// case would go on with the unchanged, valid file. The source is taken by value, so one good file
// serves many cases.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class GettingTheAddressModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }
    std::unique_ptr<Model> load(const Device& device = {}) { return load(config(device)); }

    // The model holds the slot's foil, the slot's busy flag and the foil's own flag separately,
    // and a saved record in which they disagree is reset. All three are therefore set together;
    // locking is left to the test.
    static void put(Model& model, std::size_t slot, std::uint32_t foil)
    {
        model.setSlotFoil(slot, foil);
        model.setSlotBusy(slot, true);
        model.setFoilInSlot(foil, true);
    }

    // Fills the wheels from position 0; positions beyond the given digits keep their value.
    static void setDate(Model& model, const Digits& digits)
    {
        for (std::size_t i = 0; i < digits.size(); ++i)
            model.setDateDigit(i, digits[i]);
    }
};

TEST_F(GettingTheAddressModelTest, ReadsItsSettingsInOrder)
{
    const auto model = load();
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumSlots(), 3u);
    ASSERT_EQ(config.getNumFoils(), 6u);
    ASSERT_EQ(config.getNumPacks(), 3u);
    EXPECT_EQ(config.getNumDateDigits(), 4u);
    // Position 1 of 2591, counted from the left.
    EXPECT_EQ(config.getDateDigit(1), 5u);
    EXPECT_EQ(config.getFoilColor(4), "green");
    EXPECT_EQ(config.getFoilNodeName(4), "foil_4");
    EXPECT_EQ(config.getFoilPackPosX(4), 40.0f);
    EXPECT_EQ(config.getSlotTargetColor(2), "blue");
    EXPECT_EQ(config.getSlotNodeMask(2), "_slot_2");
    EXPECT_EQ(config.getSlotNodeSymbol(2), "symbol_2");
    EXPECT_EQ(config.getSlotNodeSymbolParticles(2), "sparks_2");
    EXPECT_EQ(config.getSlotNodeEmpty(2), "empty_2");
    EXPECT_EQ(config.getPackMaskName(1), "_pack_green");
    EXPECT_EQ(config.getPackColor(1), "green");
    EXPECT_EQ(config.getNumPathLineSteps(1), 2u);
    EXPECT_EQ(config.getPathLineLightNodeName(1, 1), "lamp_1_1");
    EXPECT_EQ(config.getPathLineBrokenNodeName(1, 0), "lamp_broken_01");
    // The second lamp was written without a broken attribute.
    EXPECT_EQ(config.getPathLineBrokenNodeName(1, 1), "");
    EXPECT_TRUE(config.isBrokenLampOnPath(1, "lamp_broken_01"));
    EXPECT_FALSE(config.isBrokenLampOnPath(1, "lamp_broken_00"));
    EXPECT_EQ(config.getLightningTargetY(2), 4.0f);
    EXPECT_EQ(config.getLightningDistance(), 40.0f);
    EXPECT_EQ(config.getStepTime(), 0.2f);
    // This time and the next three settings differ from the defaults of 1.5, 1, 3 and 1, so a
    // value that was not read would be noticed.
    EXPECT_EQ(config.getSymbolShowingTime(), 1.25f);
    EXPECT_EQ(config.getEmptySlotTime(), 0.75f);
    EXPECT_EQ(config.getWrongSlotTime(), 2.0f);
    EXPECT_EQ(config.getWrongDelay(), 1.5f);
    EXPECT_EQ(config.getButtonPressDuration(), 0.3f);
    EXPECT_EQ(config.getBlinkSpeed(), 2.0f);
    EXPECT_EQ(config.getBlinkDelayMax(), 3.0f);
    EXPECT_EQ(config.getBlinkMinAlpha(), 0.2f);
    EXPECT_EQ(config.getHotStage().threshold, 2u);
    EXPECT_EQ(config.getHotStage().delay, 0.5f);
    EXPECT_EQ(config.getMeltStage().duration, 2.0f);
}

// Every refused file stops at its fault with its message and leaves the
// defaults: no slots and the date 12345678.
TEST_F(GettingTheAddressModelTest, TheLoaderRefusesWhatTheDeviceCannotRunWith)
{
    // The cases below break this valid text in one place, so the message found belongs to that
    // fault.
    const std::string good = config({});
    Device twoLines;
    twoLines.pathLines = 2;
    Device twoLightnings;
    twoLightnings.lightnings = 2;
    Device stopped;
    stopped.stepTime = "0";
    // Lines and lightnings are dropped as well, but the loader reads the slots before them and
    // already stops at the empty slot list.
    Device noSlots;
    noSlots.slotColors.clear();
    noSlots.pathLines = 0;
    noSlots.lightnings = 0;
    Device negativeDamage;
    // The text occurs once in the damage settings, so just the melt stage becomes negative.
    negativeDamage.damage = with(Device().damage, "duration='2'", "duration='-1'");
    // The message is the part of the log line that identifies the fault; the wording after it is
    // left out.
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a dash in the date", with(good, "digits='2591'", "digits='25-91'"), "invalid date digit '-'"},
        {"no date at all", with(good, "<date ", "<data "), "TiXmlExt::ElementException caught"},
        {"a foil without its colour", with(good, "color='red' node_name", "node_name"),
         "TiXmlExt::AttributeException caught"},
        {"no slot", config(noSlots), "TiXmlExt::ElementException caught"},
        {"a path line without lamps",
         with(good, "<path_line><node name='lamp_0_0' broken='lamp_broken_00'/><node name='lamp_0_1'/>", "<path_line>"),
         "TiXmlExt::ElementException caught"},
        {"a threshold in words", with(good, "threshold='1'", "threshold='one'"), "TiXmlExt::AttributeException caught"},
        {"a line fewer than slots", config(twoLines), "3 slots, but 2 path lines and 3 lightnings"},
        {"a lightning fewer than slots", config(twoLightnings), "3 slots, but 3 path lines and 2 lightnings"},
        {"a line of one lamp", with(good, "<node name='lamp_1_1'/>", ""),
         "path line 1 has 1 lamp: a line needs two at least"},
        {"no step time", config(stopped), "step 0 is not positive"},
        {"a negative symbol time", with(good, "<symbol_showing time='1.25'/>", "<symbol_showing time='-1'/>"),
         "symbol_showing -1 is not positive"},
        {"no empty-slot time", with(good, "<empty_slot time='0.75'/>", "<empty_slot time='0'/>"),
         "empty_slot 0 is not positive"},
        {"no wrong-slot time", with(good, "<wrong_slot time='2'/>", "<wrong_slot time='0'/>"),
         "wrong_slot 0 is not positive"},
        {"a blink that never moves", with(good, "speed='2'", "speed='0'"), "digits_blink speed 0 is not positive"},
        {"a damage fade that never arrives", config(negativeDamage), "device_damage melt duration -1 is negative"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = load(c.text);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("could not parse file")) << ::testing::PrintToString(log_.lines());
        const Config& config = model->getConfig();
        // The counts are unsigned, so a sum of 0 means that all four lists are empty.
        EXPECT_EQ(config.getNumSlots() + config.getNumFoils() + config.getNumPacks() + config.getNumPathLines(), 0u);
        EXPECT_EQ(config.getNumDateDigits(), 8u);
        // The default again, also for the case whose file asks for a step of 0.
        EXPECT_EQ(config.getStepTime(), 0.2f);
        // The model sizes its slots by the configuration, so it has none either.
        EXPECT_EQ(model->getNumSlots(), 0u);
    }
    // A lamp without a burst is no fault, and a damage fade of no time arrives at once.
    Device instant;
    // 0 is the lower limit that the duration check still accepts.
    instant.damage = with(Device().damage, "duration='2'", "duration='0'");
    const auto model = load(config(instant));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getConfig().getMeltStage().duration, 0.0f);
}

TEST_F(GettingTheAddressModelTest, TheDefaultsAskForEveryWheelTurned)
{
    // The root has no children, so the load fails at a missing element and the defaults stand.
    const auto model = loadMinigame<Model>(path, "<config/>");
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getNumDateDigits(), 8u);
    // The digits run from 1 to 8, none of them the 0 at which the wheels start.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(config.getDateDigit(i), i + 1);
    EXPECT_EQ(config.getNumSlots(), 0u);
    EXPECT_EQ(config.getLightningDistance(), 55.0f);
    EXPECT_EQ(config.getWrongSlotTime(), 3.0f);
    EXPECT_EQ(config.getCrackStage().threshold, 10u);
    // The model has as many wheels as the configuration has digits, here the eight default ones.
    EXPECT_EQ(model->getDate(), Digits(8, 0));
    EXPECT_TRUE(model->isDigitsBlink());
    EXPECT_FALSE(model->isDateCorrect());
    // With no slots nothing is left to lock, so it is the wrong date that keeps the puzzle open.
    EXPECT_FALSE(model->isSolved());
}

TEST_F(GettingTheAddressModelTest, SolvedWithEverySlotLockedAndTheDateRight)
{
    const auto model = load();
    EXPECT_EQ(model->getDate(), Digits(4, 0));
    // No foil is put in first: the solution looks at the locks and the date, not at the foils.
    for (std::size_t slot = 0; slot < 3; ++slot)
        model->setSlotLocked(slot);
    EXPECT_EQ(model->countLockedSlots(), 3u);
    EXPECT_FALSE(model->isSolved()) << "the date is still 0000";
    // Three of the four digits are right, which must not be enough.
    setDate(*model, {2, 5, 9, 0});
    EXPECT_FALSE(model->isDateCorrect());
    model->setDateDigit(3, 1);
    EXPECT_TRUE(model->isDateCorrect());
    EXPECT_TRUE(model->isSolved());

    // The run over the last slot counts from its start.
    const auto running = load();
    running->setFinalSequenceStarted(true);
    EXPECT_TRUE(running->isSolved());
    // A reset has to take back the flag too, or the puzzle would start out solved.
    running->reset();
    EXPECT_FALSE(running->isFinalSequenceStarted());
    EXPECT_TRUE(running->isDigitsBlink());
}

TEST_F(GettingTheAddressModelTest, SlotsFoilsAndTheDeviceState)
{
    const auto model = load();
    // Foil 4 is green and goes into the green slot 1; foil 0 is red and goes into the blue slot 2.
    put(*model, 1, 4);
    put(*model, 2, 0);
    EXPECT_EQ(model->getSlotFoilIndex(1), 4u);
    EXPECT_EQ(model->findSlotOfFoil(4), 1u);
    // Foil 3 is red like foil 0, which lies in slot 2, but the search goes by index and not by
    // colour.
    EXPECT_EQ(model->findSlotOfFoil(3), std::nullopt);
    EXPECT_TRUE(model->holdsRightFoil(1));
    EXPECT_FALSE(model->holdsRightFoil(2)) << "a red foil in the blue slot";
    EXPECT_FALSE(model->holdsRightFoil(0)) << "empty";
    EXPECT_TRUE(model->isFoilInSlot(4));

    // 10 is the first value beyond a digit; the wheel must keep its 0.
    model->setDateDigit(0, 10);
    EXPECT_EQ(model->getDateDigit(0), 0u);
    EXPECT_TRUE(log_.hasFailedCheck("digit <= 9"));

    model->makeHot();
    EXPECT_TRUE(model->isHot());
    model->melt();
    EXPECT_TRUE(model->isMelted());
    EXPECT_FALSE(model->isHot()) << "melting ends the glow";
    // Glowing again after melting is a failed check, so the order hot, then melt is fixed.
    model->makeHot();
    EXPECT_TRUE(log_.hasFailedCheck("!melted_"));

    // Indices beyond three slots and six foils. Slot 3 and foil 6 are the first ones outside,
    // where a comparison off by one would show.
    model->setSlotLocked(5);
    model->setFoilInSlot(6, true);
    EXPECT_FALSE(model->isSlotBusy(3));
    EXPECT_TRUE(log_.hasFailedCheck("slotIndex < slots_.size()"));
    EXPECT_TRUE(log_.hasFailedCheck("foilIndex < foil_.size()"));
}

// Slots 0, 1, 2 unlocked, slot 1 holding a wrong foil: it goes back, 0 and 1
// are filled and locked, 2 is filled and left to the device.
TEST_F(GettingTheAddressModelTest, TheSkipLeavesTheLastSlotToTheDevice)
{
    const auto model = load();
    // Foil 2 is blue and slot 1 wants green, so the skip has to take it out before it can fill the
    // slots.
    put(*model, 1, 2);
    model->skip();
    EXPECT_FALSE(model->isDigitsBlink());
    EXPECT_TRUE(model->isDateCorrect());
    // Foils 0 and 3 are both red and free; the lower index is taken.
    EXPECT_EQ(model->getSlotFoilIndex(0), 0u);
    EXPECT_EQ(model->getSlotFoilIndex(1), 1u);
    EXPECT_EQ(model->getSlotFoilIndex(2), 2u) << "the blue foil taken out of slot 1 goes on in slot 2";
    EXPECT_TRUE(model->isSlotLocked(0));
    EXPECT_TRUE(model->isSlotLocked(1));
    EXPECT_FALSE(model->isSlotLocked(2));
    EXPECT_TRUE(model->isSlotBusy(2));
    // The date is right already, so the one open slot is all that is missing.
    EXPECT_FALSE(model->isSolved());
    EXPECT_TRUE(model->isCracked()) << "crack at one locked slot";
    EXPECT_TRUE(model->isDeformed());
    // Its delay of 0.5 plays no part here: the skip applies the stage at once.
    EXPECT_TRUE(model->isHot());
    EXPECT_FALSE(model->isMelted()) << "melt needs the third";

    // A colour without a free foil leaves its slot empty.
    Device short1;
    // Without green, the green slot 1 cannot be filled, while the slots on either side of it can.
    short1.foilColors = {"red", "blue"};
    const auto shortOfGreen = load(short1);
    shortOfGreen->skip();
    EXPECT_FALSE(shortOfGreen->isSlotBusy(1));
    EXPECT_FALSE(shortOfGreen->isSlotLocked(1));
    EXPECT_TRUE(shortOfGreen->isSlotLocked(0));
    // The gap at slot 1 does not stop the skip: the blue foil still reaches slot 2.
    EXPECT_TRUE(shortOfGreen->isSlotBusy(2));
}

TEST_F(GettingTheAddressModelTest, TheSkipDamagesByTheSlotsItLocks)
{
    Device four;
    // The fourth slot is red again and needs the second red foil, number 3. Of four slots the skip
    // locks three.
    four.slotColors = {"red", "green", "blue", "red"};
    four.pathLines = 4;
    four.lightnings = 4;
    // Three locked slots reach crack at 1, hot at 2 and melt at 3, but not deform at 10. Hot and
    // melt thus fall into the same skip.
    four.damage = "<crack threshold='1' delay='0' duration='1'/><deform threshold='10' delay='0' duration='1'/>"
                  "<hot threshold='2' delay='0' duration='1'/><melt threshold='3' delay='0' duration='1'/>";
    const auto model = load(four);
    model->skip();
    EXPECT_EQ(model->countLockedSlots(), 3u);
    EXPECT_TRUE(model->isCracked());
    EXPECT_FALSE(model->isDeformed());
    EXPECT_FALSE(model->isHot()) << "hot, then melted";
    EXPECT_TRUE(model->isMelted());
    // Heating a melted device is a failed check, so the skip has to apply hot before melt.
    EXPECT_EQ(errors(), Strings{});

    // Without slots no stage is reached, 0 - 1 notwithstanding.
    const auto empty = loadMinigame<Model>(path, "<config/>");
    // The skip sets the date, and with no slots there is nothing left to lock: that makes the
    // puzzle solved.
    empty->skip();
    EXPECT_FALSE(empty->isCracked() || empty->isHot() || empty->isMelted());
    EXPECT_TRUE(empty->isSolved());
}

TEST_F(GettingTheAddressModelTest, TheRecordKeepsSlotsFoilsDateAndDamage)
{
    const auto saved = load();
    // Three different slot states go into the record: slot 2 filled and locked, slot 0 filled with
    // a green foil but open, slot 1 empty.
    put(*saved, 2, 5);
    saved->setSlotLocked(2);
    put(*saved, 0, 1);
    setDate(*saved, {2, 5, 9, 1});
    saved->setCracked(true);
    saved->makeHot();
    saved->setDigitsBlink(false);
    saved->setFinalSequenceStarted(true);
    // The same model is stored in both archive forms, since a value could be lost in one and kept
    // in the other.
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = load();
        // Set on the receiving model too: loading must clear the flag, and leaving it out of the
        // record would not be enough for that.
        loaded->setFinalSequenceStarted(true);
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getSlotFoilIndex(2), 5u);
        EXPECT_EQ(loaded->getSlotFoilIndex(0), 1u);
        EXPECT_EQ(loaded->getSlotFoilIndex(1), std::nullopt);
        EXPECT_TRUE(loaded->isSlotLocked(2));
        EXPECT_TRUE(loaded->isSlotBusy(0));
        EXPECT_TRUE(loaded->isFoilInSlot(5));
        // Slot 0 is filled, but with foil 1. Foil 0 is still in its pack, so mixing up slot and
        // foil indices would show here.
        EXPECT_FALSE(loaded->isFoilInSlot(0));
        EXPECT_EQ(loaded->getDate(), (Digits{2, 5, 9, 1}));
        EXPECT_TRUE(loaded->isCracked());
        EXPECT_FALSE(loaded->isDeformed());
        EXPECT_TRUE(loaded->isHot());
        EXPECT_FALSE(loaded->isDigitsBlink());
        EXPECT_FALSE(loaded->isFinalSequenceStarted()) << "the run is not saved";
        // The date is right, yet only slot 2 is locked. Had the run's flag survived, the puzzle
        // would count as solved.
        EXPECT_FALSE(loaded->isSolved()) << "two slots are still open";
    }
}

TEST_F(GettingTheAddressModelTest, ARecordThatDoesNotFitIsReset)
{
    Device twoSlots;
    twoSlots.slotColors = {"red", "green"};
    // Five foils, against the six of the device that loads the record.
    Device sixFoils;
    sixFoils.foilColors = {"red", "green", "blue", "red", "green"};
    // The first four digits match the loading device, so only the length differs.
    Device fiveDigits;
    fiveDigits.date = "25910";
    // The first three cases save with another configuration and need no change, so their function
    // is empty. The others save with the same configuration and spoil the state instead.
    const struct
    {
        const char* name;
        Device savedWith;
        std::function<void(Model&)> change;
    } cases[] = {
        {"a slot fewer", twoSlots, {}},
        {"a foil fewer", sixFoils, {}},
        {"a digit more", fiveDigits, {}},
        {"a foil index beyond the foils", Device(), [](Model& m) { m.setSlotFoil(0, 6u); }},
        {"a foil out of its pack in no slot", Device(), [](Model& m) { m.setFoilInSlot(3, true); }},
        {"a foil in a slot and in its pack", Device(),
         [](Model& m) {
             put(m, 0, 0);
             // put leaves slot and foil in agreement; this takes back the foil's side alone.
             m.setFoilInSlot(0, false);
         }},
        {"a foil in two slots", Device(),
         [](Model& m) {
             put(m, 0, 0);
             m.setSlotFoil(1, 0u);
             // Slot 1 is marked busy as its foil requires, so the only thing wrong is that foil 0
             // lies in two slots.
             m.setSlotBusy(1, true);
         }},
        {"a busy slot without a foil", Device(), [](Model& m) { m.setSlotBusy(2, true); }},
        {"a locked slot without a foil", Device(), [](Model& m) { m.setSlotLocked(1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = load(c.savedWith);
        // A visible trace in the record: finding the loaded model not cracked shows that it was
        // reset and did not keep part of the record.
        saved->setCracked(true);
        // An empty std::function converts to false; calling it would throw.
        if (c.change)
            c.change(*saved);
        // Always the default device: three slots, six foils and four digits, whatever the record
        // was saved with.
        const auto loaded = load();
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_EQ(loaded->getNumSlots(), 3u);
        EXPECT_EQ(loaded->getNumFoils(), 6u);
        EXPECT_EQ(loaded->getDate(), Digits(4, 0));
        EXPECT_FALSE(loaded->isCracked());
    }
}

TEST_F(GettingTheAddressModelTest, AFailedReloadLeavesNoSlotBehind)
{
    const auto model = load();
    // Gives the model a state that refers to a slot which the reload will take away.
    model->setSlotLocked(0);
    // Overwrites the file the model was loaded from, with a letter as the second digit.
    folder_.write(path, with(config({}), "digits='2591'", "digits='2x91'"));
    model->getConfig().resourceChanged(path);
    EXPECT_TRUE(log_.contains("invalid date digit 'x'"));
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    // The refused file leaves the configuration without slots, and the model has to follow it, or
    // its indices would point beyond the configuration's lists.
    EXPECT_EQ(model->getNumSlots(), 0u);
    // The wheels follow as well, from four digits to the eight default ones, all back at 0.
    EXPECT_EQ(model->getDate(), Digits(8, 0));
}

TEST(GettingTheAddressRegistration, TheModelIsFoundByItsRegistryName)
{
    const Gamecore::PuzzleDescBase* found = Gamecore::PuzzleDescBase::find("getting_the_address");
    ASSERT_NE(found, nullptr);
    // Compares addresses: the registry must hand out the very object that registration returns,
    // not an equal one.
    EXPECT_EQ(found, &Gamecore::Puzzles::GettingTheAddress::registration());
}
}
