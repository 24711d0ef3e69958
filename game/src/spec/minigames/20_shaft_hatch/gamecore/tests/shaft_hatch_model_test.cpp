// The shaft hatch's settings, its turning rule, its glow chain and its record.
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_glow.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace ShaftHatchModelTests
{
using Gamecore::Puzzles::ShaftHatch::Config;
using Gamecore::Puzzles::ShaftHatch::Model;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

// Matches the path Config falls back to when it is given none.
const std::string path = "/minigames/pz20_music_box/config.xml";
constexpr float pi = 3.1415927f;
constexpr float degree = 0.017453292f;

// Builds a complete settings file around the parts a test cares about. Passing an empty glow
// leaves that element out altogether, which is how the missing element case is made.
std::string hatch(const std::string& starts, const std::string& dependences = "", const std::string& hints = "",
                  const std::string& glow = "<glow fade_in_speed='2' fade_out_speed='4'/>")
{
    return "<config>" + GamecoreTest::commonConfigElements() + "<start_rotations>" + starts +
           "</start_rotations><dependences>" + dependences + "</dependences><hints>" + hints + "</hints>" + glow +
           "<hint_vfx extra_time='0.75'/></config>";
}

// Takes degrees, as the file does, while the models and the expected values in the tests work in
// radians.
std::string rotate(unsigned disc, float degrees)
{
    return "<rotate disc='" + std::to_string(disc) + "' angle='" + std::to_string(degrees) + "'/>";
}

class ShaftHatchModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text) { return loadMinigame<Model>(path, text); }

    // Reads through getAngle disc by disc, so the getter with the index check is exercised along
    // with the stored list.
    static std::vector<float> angles(const Model& model)
    {
        std::vector<float> all;
        for (std::uint32_t disc = 0; disc < model.getNumDiscs(); ++disc)
            all.push_back(model.getAngle(disc));
        return all;
    }
};

// The size is asserted first because the loop indexes both lists by the actual size. A failed
// assertion leaves only this helper, and the calling test goes on. The tolerance covers the
// rounding of degrees to radians and of the wrap by a full turn.
void expectAngles(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << name << ", disc " << i;
}

// Disc 1 turns by 90 degrees and carries -0.5 of that to disc 0, which gives its -45. Disc 3 gets
// its own -45 and has no followers, and disc 2 is touched by nothing and stays at 0.
TEST_F(ShaftHatchModelTest, ReadsItsSettingsAndStartsFromTheOpenPositionTurnedByTheStartRotations)
{
    const auto model =
        load(hatch(rotate(1, 90) + rotate(3, -45), "<disc id='1'><dependence id='0' multiplier='-0.5'/></disc>",
                   "<hint wrong_disc='0' hint_disc='1' radius='60'/>"));
    EXPECT_EQ(errors(), Strings{});
    const Config& config = model->getConfig();
    ASSERT_EQ(config.getStartRotations().size(), 2u);
    EXPECT_FLOAT_EQ(config.getStartRotations()[0].angle, 90 * degree);
    ASSERT_EQ(config.getHints().size(), 1u);
    EXPECT_EQ(config.getHints()[0].hintDisc, 1u);
    EXPECT_EQ(config.getHints()[0].radius, 60.0f);
    EXPECT_EQ(config.getGlowFadeInSpeed(), 2.0f);
    EXPECT_EQ(config.getGlowFadeOutSpeed(), 4.0f);
    EXPECT_EQ(config.getExtraTime(), 0.75f);
    expectAngles(angles(*model), {-45 * degree, 90 * degree, 0, -45 * degree}, "reset");
    EXPECT_FALSE(model->isSolved());

    model->skip();
    EXPECT_TRUE(model->isSolved());
    model->reset();
    // Comes right after a reset, so the zeros expected next can't be left over from the skip
    // above. onFinish calls skip, so finishing has to open the hatch as well.
    model->finish();
    expectAngles(angles(*model), {0, 0, 0, 0}, "finished");
    // Without start rotations the hatch is open from the start.
    EXPECT_TRUE(load(hatch(""))->isSolved());
}

// Each case places one disc at a starting angle with the others at 0, turns it once and compares
// all four angles, so an unwanted carry shows up as well as a missing one.
TEST_F(ShaftHatchModelTest, ATurnWrapsOnceEachWayAndCarriesItsUnwrappedAmount)
{
    // The follower case goes from 3.0 to 3.5, which is shown as 3.5 - 2π, about -2.78. The
    // followers still move by the plain difference of 0.5: times -0.5 gives -0.25, times 2 gives
    // 1.0. Going by the wrapped angle would give a difference of about -5.78 instead. In the case
    // of 12, one turn back leaves about 5.72, still past π, and that is expected.
    const struct
    {
        const char* name;
        std::string dependences;
        std::uint32_t disc;
        float from;
        float to;
        std::vector<float> angles;
    } cases[] = {
        {"past π wraps to the other side", "", 2, 3.0f, 3.5f, {0, 0, 3.5f - 2 * pi, 0}},
        {"below -π wraps too", "", 2, -3.0f, -3.5f, {0, 0, 2 * pi - 3.5f, 0}},
        {"π itself stays", "", 2, 0.0f, pi, {0, 0, pi, 0}},
        {"more than a turn out wraps only once", "", 1, 0.0f, 12.0f, {0, 12.0f - 2 * pi, 0, 0}},
        {"followers turn by the unwrapped difference",
         "<disc id='2'><dependence id='0' multiplier='-0.5'/>"
         "<dependence id='3' multiplier='2'/></disc>",
         2,
         3.0f,
         3.5f,
         {-0.25f, 0, 3.5f - 2 * pi, 1.0f}},
        {"a follower of a follower stays",
         "<disc id='1'><dependence id='2' multiplier='1'/></disc>"
         "<disc id='2'><dependence id='3' multiplier='1'/></disc>",
         1,
         0.0f,
         1.0f,
         {0, 1.0f, 1.0f, 0}},
        {"a disc that follows itself moves twice",
         "<disc id='1'><dependence id='1' multiplier='1'/></disc>",
         1,
         0.0f,
         1.0f,
         {0, 2.0f, 0, 0}},
        {"a follower named twice moves twice",
         "<disc id='3'><dependence id='0' multiplier='1'/>"
         "<dependence id='0' multiplier='1'/></disc>",
         3,
         0.0f,
         0.5f,
         {1.0f, 0, 0, 0.5f}},
    };
    for (const auto& c : cases)
    {
        // The links are in force from here on, so turning this model to the starting angle would
        // already move the followers.
        const auto model = load(hatch("", c.dependences));
        model->skip();
        // Straight to the starting angle, without the carry.
        const auto direct = load(hatch(""));
        direct->turnDiscTo(c.disc, c.from);
        // The record carries the angles from the model without links to the one with them. It is
        // accepted because both have four discs, and loading sets the angles without applying the
        // turning rule.
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*direct);
        stored.load(*model);
        model->turnDiscTo(c.disc, c.to);
        expectAngles(angles(*model), c.angles, c.name);
    }
}

// One model serves all the cases: without links the other three discs stay at 0, so whether the
// hatch is open depends on disc 2 alone. The limit is tried on both sides of 0, just inside and
// just outside.
TEST_F(ShaftHatchModelTest, ADiscWithinThreeDegreesIsInPlace)
{
    const auto model = load(hatch(""));
    const struct
    {
        float degrees;
        bool inPlace;
    } cases[] = {{0, true}, {3, true}, {-3, true}, {3.01f, false}, {-3.01f, false}, {180, false}};
    for (const auto& c : cases)
    {
        model->turnDiscTo(2, c.degrees * degree);
        EXPECT_EQ(model->isDiscInPlace(2), c.inPlace) << c.degrees;
        EXPECT_EQ(model->isSolved(), c.inPlace) << c.degrees;
    }
    // 4 is the first index past the last disc. The call has to answer false and leave a failed
    // check in the log.
    EXPECT_FALSE(model->isDiscInPlace(4));
    EXPECT_TRUE(log_.hasFailedCheck("discIndex < getNumDiscs()"));
}

// 200 degrees is past a half turn and becomes 200 - 360 = -160. The follower gets half of the full
// 200, so it stands at 100, where half of the wrapped angle would put it at -80.
TEST_F(ShaftHatchModelTest, StartRotationsPastAHalfTurnWrapOnceAndMoveFollowersUnwrapped)
{
    const auto model = load(hatch(rotate(1, 200), "<disc id='1'><dependence id='2' multiplier='0.5'/></disc>"));
    expectAngles(angles(*model), {0, 200 * degree - 2 * pi, 100 * degree, 0}, "reset");
}

// Each case first loads a good file, then replaces it with a bad one and reloads. The error has to
// be caught and logged, the settings have to fall back to their defaults, and the discs must not
// move.
TEST_F(ShaftHatchModelTest, FilesNamingADiscAboveThreeOrMissingAnElementAreRejected)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"a start rotation of disc 4", hatch(rotate(4, 10)), "disc 4 does not exist"},
        {"a follower 5", hatch("", "<disc id='1'><dependence id='5' multiplier='1'/></disc>"), "disc 5 does not exist"},
        {"a hint about disc 7", hatch("", "", "<hint wrong_disc='7' hint_disc='1' radius='5'/>"),
         "disc 7 does not exist"},
        {"a hint on disc 4", hatch("", "", "<hint wrong_disc='0' hint_disc='4' radius='5'/>"), "disc 4 does not exist"},
        {"no glow", hatch("", "", "", ""), "TiXmlExt::ElementException caught"},
        {"a glow that never lights", hatch("", "", "", "<glow fade_in_speed='0' fade_out_speed='1'/>"),
         "must be above 0"},
        {"an angle that is no number", hatch("<rotate disc='1' angle='inf'/>"), "is not a finite number"},
        {"a rotation without an angle", hatch("<rotate disc='1'/>"), "TiXmlExt::AttributeException caught"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The good file leaves discs 0 and 1 both at 90 degrees, as disc 0 follows disc 1 with a
        // multiplier of 1. It also sets a fade-in speed of 2, so the default of 1 checked below
        // can't be a leftover.
        const auto model = load(hatch(rotate(1, 90), "<disc id='1'><dependence id='0' multiplier='1'/></disc>"));
        folder_.write(path, c.text);
        // Emptied so that the messages looked for below can only come from the reload.
        log_.clear();
        model->getConfig().resourceChanged(path);
        EXPECT_TRUE(log_.contains(c.message)) << ::testing::PrintToString(log_.lines());
        EXPECT_TRUE(log_.contains("caught"));
        const Config& config = model->getConfig();
        EXPECT_TRUE(config.getStartRotations().empty());
        EXPECT_TRUE(config.getDependences().empty());
        EXPECT_TRUE(config.getHints().empty());
        EXPECT_EQ(config.getGlowFadeInSpeed(), 1.0f);
        // The four angles still fit the emptied settings: the discs stay where they were.
        EXPECT_EQ(model->getNumDiscs(), 4u);
        EXPECT_NEAR(model->getAngle(1), 90 * degree, 1e-6f);
        // With the old link still in force this turn of -90 degrees would bring disc 0 to 0 too.
        // It has to stay at 90.
        model->turnDiscTo(1, 0.0f);
        EXPECT_NEAR(model->getAngle(0), 90 * degree, 1e-6f) << "no carry left";
    }
}

// The first half saves a turned model and loads it into a fresh one in both archive forms. The
// second half loads records that can't belong to four discs and expects the starting position, not
// the recorded angles.
TEST_F(ShaftHatchModelTest, TheRecordKeepsTheAnglesAndAnUnfittingOneIsReset)
{
    const std::string text = hatch(rotate(2, 30));
    const auto saved = load(text);
    // Moves a disc the start rotations leave alone, so a loaded model that merely reset itself
    // would show 0 here and fail.
    saved->turnDiscTo(0, 1.25f);
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = load(text);
        StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        expectAngles(angles(*loaded), {1.25f, 0, 30 * degree, 0}, "loaded");
    }

    // The last entry has the right number of angles, so it can be turned down only for the value
    // itself. The 0.5 entries differ from the starting position and would show if part of a record
    // were kept.
    const struct
    {
        const char* name;
        std::vector<float> angles;
    } unfitting[] = {
        {"three angles", {0.5f, 0.5f, 0.5f}},
        {"five angles", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"an angle that is no number", {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f}},
    };
    for (const auto& c : unfitting)
    {
        SCOPED_TRACE(c.name);
        // The base fields of a fresh model, then the angles.
        std::vector<float> list = c.angles;
        // Written by hand to match what a model saves. The order and types of these fields have to
        // follow the base class's record, or the angles after them would be read from the wrong
        // place.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float skipProgress = 0.0f;
            float idle = 1.0f;
            arc % finished % reserved % skipProgress % idle;
            serializePlainContainer(arc, list);
        });
        const auto loaded = load(text);
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(record);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        // Disc 2 at 30 degrees is the start rotation, which tells a proper reset from angles that
        // were only zeroed.
        expectAngles(angles(*loaded), {0, 0, 30 * degree, 0}, c.name);
    }
}

// A step lasts a quarter of a second, so a fade-in speed of 2 moves a glow by 0.5 and a fade-out
// speed of 1 by 0.25. These fractions are exact in a float, so the test can compare for equality.
void step(const Model& model, std::vector<ValueChanger<Vector1>>& glows)
{
    const Config& config = model.getConfig();
    Gamecore::Puzzles::ShaftHatch::stepGlowChain(glows, model.getAngles(), config.getGlowFadeInSpeed(),
                                                 config.getGlowFadeOutSpeed(), 0.25f);
}

TEST_F(ShaftHatchModelTest, TheGlowsLightUpFromDiscZeroForAsLongAsEachIsInPlace)
{
    const auto model = load(hatch(rotate(2, 90), "", "", "<glow fade_in_speed='2' fade_out_speed='1'/>"));
    // One glow for each disc, all dark and already at their target, so the first step has nothing
    // to move.
    std::vector<ValueChanger<Vector1>> glows(4, ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f));
    const auto values = [&] {
        std::vector<float> all;
        all.reserve(glows.size());
        for (const ValueChanger<Vector1>& glow : glows)
            all.push_back(glow.current_.x);
        return all;
    };
    // The first frame sets the targets, the next ones move toward them: disc
    // 3 is in place behind the misplaced disc 2 and stays dark.
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 0, 0}));
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{0.5f, 0.5f, 0, 0}));
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{1, 1, 0, 0}));

    // Disc 2 comes into place, so its glow and disc 3's start lighting; disc 1
    // turned away meanwhile goes out, and 2 and 3 light fully before they do.
    model->turnDiscTo(2, 0.0f);
    step(*model, glows);
    // Turned after the step that gave glows 2 and 3 their target of 1. They are on their way up
    // when disc 1 breaks the chain and may turn back only after reaching 1.
    model->turnDiscTo(1, 1.0f);
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{1, 1, 0.5f, 0.5f}));
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{1, 0.75f, 1, 1}));
    step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{1, 0.5f, 0.75f, 0.75f}));
    // Glow 1 needs two of these steps to fall from 0.5 to 0, and glows 2 and 3 need three from
    // 0.75. The fourth shows that they stay dark, while glow 0 stays lit.
    for (int frame = 0; frame < 4; ++frame)
        step(*model, glows);
    EXPECT_EQ(values(), (std::vector<float>{1, 0, 0, 0}));
}
}

namespace ShaftHatchModelTests
{
// The laboratory's hatch opens by turning discs 3, 2 and 1 back, as the tour does.
TEST_F(ShaftHatchModelTest, TheLaboratoryHatchReadsWithoutAnErrorAndOpensByTurningItsDiscsBack)
{
    // Reads the sample data's own file in place of a generated one, so a change to that file can
    // fail this test.
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/minigames/pz20_shaft_hatch/config.xml");
    const auto model = load(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getConfig().getStartRotations().size(), 3u);
    EXPECT_EQ(model->getConfig().getHints().size(), 2u);
    EXPECT_FALSE(model->isSolved());
    // Each turn starts from the angle the disc has by then, so anything an earlier turn carried to
    // it is kept.
    for (const auto& [disc, degrees] : {std::pair{3u, -120.0f}, {2u, 90.0f}, {1u, -60.0f}})
        model->turnDiscTo(disc, model->getAngle(disc) + degrees * degree);
    EXPECT_TRUE(model->isSolved());
}
}
