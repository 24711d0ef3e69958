/*
 * Checks a puzzle model in which powered, switched pipes mix colours in lamps, from the reading of
 * its XML file to hints, skipping and saving. A typical test changes a part or two of a DeviceFile
 * and hands it to makeDevice, which writes the file and then constructs a model that reads it. The
 * test then sets power and switches and looks at the lamps' mixtures, the solved state or the log.
 * Mixtures appear as plain numbers: red 1, yellow 2, blue 4, summed. The log lives as long as the
 * fixture, so loops that check it clear it between loads.
 */
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Gamecore::Puzzles::TeleportControl::BlinkTiming;
using Gamecore::Puzzles::TeleportControl::Config;
using Gamecore::Puzzles::TeleportControl::Mix;
using Gamecore::Puzzles::TeleportControl::mixFromList;
using Gamecore::Puzzles::TeleportControl::Model;
using Strings = std::vector<std::string>;

namespace
{
// Used both inside the fixture's folder and appended to the sample data directory, hence the
// leading slash.
const std::string configPath = "/minigames/pz04_teleport_control/config.xml";

// Elements that stay the same in each file the tests write, kept apart so that DeviceFile holds
// only what tests vary.
const char* const commonPart = "<scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/>"
                               "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='1'/>"
                               "<extra_resource_dependencies/>";

// A device file of the given colour table, pipes, switches and lamps.
struct DeviceFile
{
    // Red with blue, yellow with blue and all three together are left out on purpose: lamps
    // showing them are drawn black.
    std::string mixes = "<color_mix colors='red' value='FF0000'/><color_mix colors='yellow' value='FFFF00'/>"
                        "<color_mix colors='red|yellow' value='FF8000'/><color_mix colors='blue' value='0000FF'/>";
    // Pipes are known by their position: red is 0, yellow 1, blue 2. The broken blue pipe still
    // colours its lamps, as the mixtures of 7 and 6 further down show.
    std::string pipes = "<pipe node='p_red' color='red'/><pipe node='p_yellow' color='yellow'/>"
                        "<pipe node='p_blue' color='blue' broken='1'/>";
    // Switch k drives pipe k for the first three; the fourth names no pipe, so it can be turned
    // without changing a lamp.
    std::string switches = "<switch pipe_name='p_red'/><switch pipe_name='p_yellow'/><switch pipe_name='p_blue'/>"
                           "<switch/>";
    // Blue feeds both lamps but neither wants it, so turning it on spoils both. Yellow is wanted
    // by both, and red reaches only the first.
    std::string lamps = "<lamp node='l_orange' desired_mix='red|yellow'><pipes><pipe name='p_red'/>"
                        "<pipe name='p_yellow'/><pipe name='p_blue'/></pipes></lamp>"
                        "<lamp node='l_yellow' desired_mix='yellow'><pipes><pipe name='p_yellow'/>"
                        "<pipe name='p_blue'/></pipes></lamp>";

    // Joins the parts into a whole file. The text is put together on each call, so a test may
    // change a field and call again.
    std::string text() const
    {
        // The leading std::string makes the first + a string concatenation; two character pointers
        // can't be added.
        return std::string("<config>") + commonPart +
               "<screen_effect gray='1'/><final_particles><particle src='fx/win.psysl' presim_time='0.5'/>"
               "<particle src='/fx/sparks.psysl' presim_time='0'/></final_particles><color_mixes>" +
               mixes + "</color_mixes><light alpha_on='0.8' alpha_solved='1'/><pipes>" + pipes + "</pipes><switches>" +
               switches + "</switches><lamps>" + lamps +
               "</lamps><power><pipe name='p_power'/><button on='b_on' off='b_off' glint='fx/glint.pset'/></power>"
               "<timings><pipe_blink stop_time='1.2' time_mul='3' shift_mul='0.4' threshold='1.1'/>"
               "<switch auto_reset_time='1.5'/><gray_effect disable_time='2'/></timings></config>";
    }
};

class TeleportModelTest : public GamecoreTest::MinigameTest
{
protected:
    // The file must be written before the model is constructed, because the constructor reads it.
    // Each call writes to the same path, so a later device replaces the file of an earlier one,
    // while models already built keep what they read.
    std::unique_ptr<Model> makeDevice(const DeviceFile& file = {})
    {
        folder_.write(configPath, file.text());
        return std::make_unique<Model>(game_->model, std::nullopt);
    }

    // Entry k goes to switch k. Switches beyond the end of the list keep their state.
    static void setSwitches(Model& model, const std::vector<bool>& on)
    {
        for (std::size_t k = 0; k < on.size(); ++k)
            model.setSwitch(k, on[k]);
    }
};

// Matching is by exact name: case and stray spaces count, a repeated name sets its bit once, and
// empty entries add nothing.
TEST(TeleportColorsTest, AMixtureListSetsTheBitsOfTheNamesItKnows)
{
    // For example "red|green|blue" gives 1 + 4 = 5 since green is unknown, and "red |blue" gives
    // only 4 because "red " with its space is no name.
    const std::pair<const char*, Mix> cases[] = {
        {"red", 1}, {"yellow", 2},   {"blue", 4},  {"red|green|blue", 5}, {"red|red", 1},
        {"", 0},    {"Red|BLUE", 0}, {"blue|", 4}, {"|yellow||", 2},      {"red |blue", 4},
    };
    for (const auto& [list, mix] : cases)
        EXPECT_EQ(mixFromList(list), mix) << list;
}

// Covers both sides of the stop time, with dark and lit moments before it.
TEST(TeleportColorsTest, BlinkIsLitFromTheStopTimeAndInFlashesBefore)
{
    // The values are the stop time, time factor, shift factor and threshold, in the order the
    // struct declares them.
    const BlinkTiming blink{1.2f, 3.0f, 0.4f, 1.1f};
    struct Case
    {
        float time;
        bool lit;
    };
    // c = 3t; lit when 1.1 < 0.4 c + sin²(c²).
    const Case cases[] = {{0.0f, false}, {0.3f, false}, {0.4f, true}, {0.55f, false},
                          {0.6f, false}, {0.65f, true}, {1.2f, true}, {50.0f, true}};
    // At 0.4 the scaled time is 1.2, and 0.48 + sin²(1.44), about 1.46, passes 1.1: lit. At 0.55
    // it is 1.65, and 0.66 + sin²(2.72), about 0.83, does not: dark.
    for (const Case& c : cases)
    {
        const float k = c.time * 3.0f;
        const float wave = std::sin(k * k);
        // Checks the table itself against the formula first, so a mistyped expectation stops the
        // test here and isn't mistaken for a failure of isLit.
        ASSERT_EQ(c.time >= 1.2f || 1.1f < 0.4f * k + wave * wave, c.lit) << c.time;
        EXPECT_EQ(blink.isLit(c.time), c.lit) << c.time;
    }
}

// Goes through the getters for one file whose colour values are written in several ways.
TEST_F(TeleportModelTest, ReadsTheDeviceAndItsColourTable)
{
    DeviceFile file;
    // Covers a short value, one with eight digits, one with a 0x prefix, one with nine digits, and
    // a second entry for red with leading blanks.
    file.mixes = "<color_mix colors='red' value='FF0000'/><color_mix colors='red|green|blue' value='00ff00ff'/>"
                 "<color_mix colors='yellow' value='0x10'/><color_mix colors='blue' value='123456789'/>"
                 "<color_mix colors='red' value='  7F0000'/>";
    const auto model = makeDevice(file);
    const Config& config = model->getConfig();
    EXPECT_EQ(log_.errors(), Strings{});
    // Opaque always; a later entry for the same mixture wins; eight digits at most.
    EXPECT_EQ(config.getMixColor(1), 0xFF7F0000u);
    // The file's alpha of 00 is overridden: 00ff00ff becomes FFFF00FF.
    EXPECT_EQ(config.getMixColor(5), 0xFFFF00FFu);
    EXPECT_EQ(config.getMixColor(2), 0xFF000010u);
    // Of 123456789 the first eight digits are read, 12345678, and the top byte then becomes FF.
    EXPECT_EQ(config.getMixColor(4), 0xFF345678u);
    // Red with yellow has no entry in this table, though both single colours do: colours are
    // looked up, not blended.
    EXPECT_EQ(config.getMixColor(3), Config::kBlack);
    EXPECT_EQ(config.getMixColor(0), Config::kBlack);

    ASSERT_EQ(config.getPipes().size(), 3u);
    EXPECT_TRUE(config.getPipes()[2].broken);
    EXPECT_FALSE(config.getPipes()[0].broken);
    EXPECT_EQ(config.getSwitches(), (std::vector<std::optional<std::size_t>>{0, 1, 2, std::nullopt}));
    EXPECT_EQ(config.findSwitchOfPipe(1), 1u);
    EXPECT_EQ(config.getNumLamps(), 2u);
    EXPECT_EQ(config.getLamps()[0].desiredMix, 3u);
    EXPECT_TRUE(config.lampHasPipe(1, 2));
    EXPECT_FALSE(config.lampHasPipe(1, 0));
    // The second argument is a position in the lamp's own list; the result is an index into the
    // device's pipes. The second lamp lists yellow and then blue, so position 1 gives pipe 2.
    EXPECT_EQ(config.getLampPipe(1, 1), 2u);
    // The glint's relative path is resolved against the folder of the configuration, while the
    // final particle's name below is returned as written.
    EXPECT_EQ(config.getGlintParticle(), "/minigames/pz04_teleport_control/fx/glint.pset");
    EXPECT_EQ(config.getFinalParticleName(0), "fx/win.psysl");
    EXPECT_EQ(config.getFinalParticlePresimTime(0), 0.5f);
    // There are two final particles, so index 2 is one past the end: the getter gives an empty
    // name and logs the failed check expected below.
    EXPECT_EQ(config.getFinalParticleName(2), "");
    EXPECT_TRUE(log_.hasFailedCheck("index < finalParticles_.size()"));
    EXPECT_TRUE(config.isGray());
    EXPECT_EQ(config.getBlink().threshold, 1.1f);
    EXPECT_EQ(config.getSwitchAutoResetTime(), 1.5f);
    EXPECT_EQ(config.getButtonOffNode(), "b_off");
}

// Loads the device from the sample data rather than a generated one, and checks that it starts
// unsolved and that skipping solves it.
TEST_F(TeleportModelTest, TheSampleDeviceLoadsCleanly)
{
    std::ifstream file(std::string(ORB_SAMPLE_DATA_DIR) + configPath);
    std::ostringstream text;
    text << file.rdbuf();
    folder_.write(configPath, text.str());
    Model model(game_->model, std::nullopt);
    EXPECT_EQ(log_.errors(), Strings{});
    EXPECT_EQ(model.getConfig().getSwitches().size(), 4u);
    EXPECT_FALSE(model.isSolved());
    model.skip();
    EXPECT_TRUE(model.isSolved());
}

// A name that matches no pipe is logged, whereas an empty name means "no pipe" and is accepted
// silently.
TEST_F(TeleportModelTest, NamesOfNoPipeAreLoggedAndLeftOut)
{
    DeviceFile file;
    // This fourth pipe, index 3, shares its node name with pipe 0 and has a colour name that isn't
    // known.
    file.pipes += "<pipe node='p_red' color='green'/>";
    file.switches = "<switch pipe_name='p_gone'/><switch pipe_name='p_red'/><switch pipe_name=''/>";
    file.lamps = "<lamp node='l' desired_mix='red'><pipes><pipe name='p_red'/><pipe name='nothing'/>"
                 "<pipe name=''/></pipes></lamp>";
    const auto model = makeDevice(file);
    // The whole log is compared, so the empty names must add no message. The wording is part of
    // what is checked.
    EXPECT_EQ(log_.errors(),
              (Strings{"Gamecore::Puzzles::TeleportControl::Config::loadConfig() : "
                       "Gamecore::Puzzles::TeleportControl::Config::loadSwitches(): invalid pipe node name [p_gone]",
                       "Gamecore::Puzzles::TeleportControl::Config::loadConfig() : "
                       "Gamecore::Puzzles::TeleportControl::Config::loadLamps(): invalid pipe node name [nothing]"}));
    const Config& config = model->getConfig();
    // A switch whose pipe isn't found keeps its place as an empty entry, so the numbers of later
    // switches don't shift. Of two pipes with one name a switch takes the first.
    EXPECT_EQ(config.getSwitches(), (std::vector<std::optional<std::size_t>>{std::nullopt, 0, std::nullopt}));
    // Every pipe of the name: the second one has no colour.
    EXPECT_EQ(config.getLamps()[0].pipes, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(config.getPipes()[3].color, Gamecore::Puzzles::TeleportControl::NoColor);
}

// A required value that is missing or malformed discards the whole device, not just the element it
// stands in.
TEST_F(TeleportModelTest, ABadFileLeavesAnEmptyDeviceThatCountsAsSolved)
{
    struct Case
    {
        const char* name;
        DeviceFile file;
        const char* error;
    };
    DeviceFile badValue;
    badValue.mixes = "<color_mix colors='red' value='zz'/>";
    DeviceFile noColor;
    noColor.pipes = "<pipe node='p_red'/>";
    DeviceFile badBroken;
    badBroken.pipes = "<pipe node='p_red' color='red' broken='x'/>";
    for (const Case& c : {Case{"colour value", badValue, "colour value \"zz\" is no hexadecimal number"},
                          Case{"pipe colour", noColor, "absent attribute \"color\""}})
    {
        SCOPED_TRACE(c.name);
        const auto model = makeDevice(c.file);
        EXPECT_TRUE(log_.contains(c.error)) << testing::PrintToString(log_.errors());
        EXPECT_TRUE(log_.contains("could not parse file"));
        // Nothing read before the error is kept. With no lamps left to be wrong the model is
        // solved, and its empty state fits the empty configuration.
        EXPECT_EQ(model->getConfig().getPipes().size(), 0u);
        EXPECT_TRUE(model->isSolved());
        EXPECT_TRUE(model->fitsConfig());
        // Without this the next case could pass on messages left by the one before.
        log_.clear();
    }
    // An optional number that does not convert keeps its default.
    const auto model = makeDevice(badBroken);
    EXPECT_FALSE(model->getConfig().getPipes()[0].broken);
}

// Needs both power and switches: a lamp gathers the bits of its own lit pipes only.
TEST_F(TeleportModelTest, ALampMixesTheColoursOfItsLitPipesAndTheDeviceIsSolvedByColour)
{
    struct Case
    {
        const char* name;
        bool power;
        std::vector<bool> switches; // red, yellow, blue, none
        Mix orange;
        Mix yellow;
        bool solved;
    };
    // With all three coloured switches on, the first lamp has 1 + 2 + 4 = 7 and the second, which
    // has no red pipe, 2 + 4 = 6. The fourth switch never shows in a mixture.
    const Case cases[] = {
        {"all on without power", false, {true, true, true, true}, 0, 0, false},
        {"power, nothing on", true, {false, false, false, false}, 0, 0, false},
        {"the solution", true, {true, true, false, false}, 3, 2, true},
        {"blue too much", true, {true, true, true, false}, 7, 6, false},
        {"yellow only", true, {false, true, false, true}, 2, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new model for each case, so no switch or power state carries over.
        const auto model = makeDevice();
        model->setPowerOn(c.power);
        setSwitches(*model, c.switches);
        EXPECT_EQ(model->getLampMix(0), c.orange);
        EXPECT_EQ(model->getLampMix(1), c.yellow);
        EXPECT_EQ(model->isSolved(), c.solved);
    }
}

// The solved check compares the colours drawn for the mixtures, not the mixtures themselves.
TEST_F(TeleportModelTest, MixturesTheTableDrawsAlikeCountAsEqual)
{
    DeviceFile file;
    // Red with yellow or with blue draws the same; the empty mixture and
    // anything left out of the table are both black.
    file.mixes = "<color_mix colors='red|yellow' value='FF8000'/><color_mix colors='red|blue' value='FF8000'/>";
    file.lamps = "<lamp node='a' desired_mix='red|yellow'><pipes><pipe name='p_red'/><pipe name='p_blue'/></pipes>"
                 "</lamp><lamp node='b' desired_mix='blue'><pipes><pipe name='p_yellow'/></pipes></lamp>";
    const auto model = makeDevice(file);
    // Power off: both lamps black; the second wants blue, black too.
    EXPECT_FALSE(model->isSolved());
    // The first lamp gets red and blue, 5, and wants red and yellow, 3; the table gives both
    // FF8000. The second has nothing lit and wants blue, and both draw black.
    model->setPowerOn(true);
    setSwitches(*model, {true, false, true});
    EXPECT_EQ(model->getLampMix(0), 5u);
    EXPECT_TRUE(model->isSolved());
    // Red alone, 1, is not in the table, so the first lamp turns black while FF8000 is wanted.
    model->setSwitch(2, false);
    EXPECT_FALSE(model->isSolved());
}

// A pipe without a known colour still changes its lamp's mixture, through a bit that no colour
// name can ask for.
TEST_F(TeleportModelTest, APipeOfNoColourSetsTheHighestBit)
{
    DeviceFile file;
    file.pipes = "<pipe node='p_red' color='purple'/>";
    file.lamps = "<lamp node='a' desired_mix='red'><pipes><pipe name='p_red'/></pipes></lamp>";
    const auto model = makeDevice(file);
    model->setPowerOn(true);
    model->setSwitch(0, true);
    EXPECT_EQ(model->getLampMix(0), 0x80000000u);
    // Only that bit differs from nothing: no coloured switch mends it.
    file.lamps = "<lamp node='a' desired_mix=''><pipes><pipe name='p_red'/></pipes></lamp>";
    // The empty mixture now has a colour of its own, 101010. The lamp's mixture of bit 31 alone is
    // not in the table and draws black, so the two differ.
    file.mixes = "<color_mix colors='' value='101010'/>";
    const auto lone = makeDevice(file);
    lone->setPowerOn(true);
    lone->setSwitch(0, true);
    EXPECT_FALSE(lone->isSolved());
    EXPECT_EQ(lone->findHintSwitch(), std::nullopt);
}

// Skipping turns on the switches of wanted colours and turns off those of unwanted ones; a switch
// that drives nothing keeps its position.
TEST_F(TeleportModelTest, SkipPowersTheDeviceAndLeavesASwitchWithoutAPipe)
{
    const auto model = makeDevice();
    // Start from a wrong state: blue must be turned off by the skip, while switch 3 must stay on.
    model->setSwitch(3, true);
    model->setSwitch(2, true);
    model->skip();
    EXPECT_TRUE(model->isPowerOn());
    EXPECT_TRUE(model->isSolved());
    EXPECT_EQ(
        std::vector<bool>({model->isSwitchOn(0), model->isSwitchOn(1), model->isSwitchOn(2), model->isSwitchOn(3)}),
        (std::vector<bool>{true, true, false, true}));
    EXPECT_FALSE(model->isPipeOn(2));
}

// Lamps are handled in order, and a later lamp overrides an earlier one on a shared pipe.
TEST_F(TeleportModelTest, SkipLeavesAPipeOfTwoLampsAsTheLastOneWantsIt)
{
    DeviceFile file;
    file.lamps = "<lamp node='a' desired_mix='red'><pipes><pipe name='p_red'/></pipes></lamp>"
                 "<lamp node='b' desired_mix='yellow'><pipes><pipe name='p_red'/></pipes></lamp>";
    const auto model = makeDevice(file);
    model->skip();
    // The first lamp wants red and turns the switch on; the second wants yellow, so it turns the
    // same switch off. The first lamp is then black, not red, and the device remains unsolved.
    EXPECT_FALSE(model->isSwitchOn(0));
    EXPECT_FALSE(model->isSolved());
}

// First saves and loads a real model, then loads records written by hand whose numbers of flags
// may differ from the file's.
TEST_F(TeleportModelTest, TheRecordRoundTripsAndFitsOnlyWithTheFilesCounts)
{
    using SerializeTest::ArchiveForm;
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeDevice();
        saved->setPowerOn(true);
        setSwitches(*saved, {true, false, true, true});
        const auto loaded = makeDevice();
        SerializeTest::StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_TRUE(loaded->isPowerOn());
        // The last three values are pipes: each loaded pipe follows the switch that drives it, so
        // yellow is off and the others are on.
        EXPECT_EQ(
            std::vector<bool>({loaded->isSwitchOn(0), loaded->isSwitchOn(1), loaded->isSwitchOn(2),
                               loaded->isSwitchOn(3), loaded->isPipeOn(0), loaded->isPipeOn(1), loaded->isPipeOn(2)}),
            (std::vector<bool>{true, false, true, true, true, false, true}));
        EXPECT_TRUE(loaded->fitsConfig());
    }
    struct Case
    {
        std::vector<bool> pipes;
        std::vector<bool> switches;
        bool fits;
    };
    // Only the counts decide, three pipes and four switches here. The first record fits although
    // its lit pipe doesn't belong to the switch that is on.
    for (const Case& c : {Case{{false, true, false}, {true, false, false, false}, true},
                          Case{{false, true}, {true, false, false, false}, false},
                          Case{{false, true, false}, {true, false, false, false, true}, false}, Case{{}, {}, false}})
    {
        const auto model = makeDevice();
        // Writes the fields in the order in which the model reads them: four values of the common
        // minigame state, the pipe flags, the switch flags, then power. A change to the model's
        // record must be repeated here.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float progress = 0.0f;
            float idle = 0.0f;
            bool power = true;
            arc % finished % reserved % progress % idle;
            for (const std::vector<bool>* flags : {&c.pipes, &c.switches})
            {
                // The vector stays empty and only gives serializeNested something to work on; the
                // lambda writes the size and the flags itself, which lets a case choose any count.
                std::vector<std::uint8_t> count = {};
                serializeNested(arc, count, [flags](SerializeArchive& a, std::vector<std::uint8_t>&) {
                    std::int32_t size = std::int32_t(flags->size());
                    a % size;
                    for (bool flag : *flags)
                        a % flag;
                });
            }
            arc % power;
        });
        SerializeTest::StoredArchive stored(SerializeTest::ArchiveForm::Binary);
        stored.save(record);
        // Building the model may have logged too; the check below must see only what loading
        // writes.
        log_.clear();
        stored.load(*model);
        // One that does not fit is reset as it loads.
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !c.fits)
            << c.pipes.size() << " " << c.switches.size();
        // Each record stores power as on, so power being off afterwards shows that the reset took
        // place.
        EXPECT_EQ(model->isPowerOn(), c.fits);
        EXPECT_TRUE(model->fitsConfig());
    }
}

// Lamps and colours are searched in order, and the hint is the switch of the first colour that is
// either missing or too many.
TEST_F(TeleportModelTest, TheHintTakesTheFirstWrongLampsFirstWrongColour)
{
    struct Case
    {
        const char* name;
        std::vector<bool> switches; // red, yellow, blue, none
        std::optional<std::size_t> hint;
    };
    // In the third case the first lamp has 7 and wants 3; the only differing bit is 4, blue, so
    // switch 2 must be turned off.
    const Case cases[] = {
        {"nothing on: the orange lamp lacks red", {false, false, false, false}, 0},
        {"red on: it lacks yellow", {true, false, false, false}, 1},
        {"blue too much", {true, true, true, false}, 2},
        {"solved lamps give none", {true, true, false, true}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = makeDevice();
        model->setPowerOn(true);
        setSwitches(*model, c.switches);
        EXPECT_EQ(model->findHintSwitch(), c.hint);
    }
    // A colour that no switch of the lamp's pipes drives: no hint.
    DeviceFile file;
    // The first lamp lacks red and yellow. Red comes first and has no switch, so there is no hint,
    // even though a switch for yellow exists.
    file.switches = "<switch pipe_name='p_yellow'/>";
    const auto model = makeDevice(file);
    model->setPowerOn(true);
    EXPECT_EQ(model->findHintSwitch(), std::nullopt);
}

// The game finds the puzzle by this id, and the description found must create this model type.
TEST_F(TeleportModelTest, IsRegisteredUnderItsId)
{
    const Gamecore::PuzzleDescBase* desc = Gamecore::PuzzleDescBase::find("teleport_control");
    ASSERT_NE(desc, nullptr);
    // createModel reads the configuration, so the file has to exist before the call below.
    folder_.write(configPath, DeviceFile().text());
    EXPECT_NE(dynamic_cast<Model*>(desc->createModel(game_->model, std::nullopt).get()), nullptr);
}
}
