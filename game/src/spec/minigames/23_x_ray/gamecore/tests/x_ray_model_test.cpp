// The X-ray's switches, its built-in solution and its record.
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"

#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Named: the test program holds every game's tests.
namespace XRayModelTests
{
using Gamecore::Puzzles::XRay::Model;
using Switches = std::vector<bool>;
using Strings = std::vector<std::string>;

const std::string configPath = "/minigames/pz23_x_ray/config.xml";
// Written out again instead of taken from the model, so that a change to the built-in solution
// makes these tests fail.
const Switches solution{false, true, true, false, false, true, false, true};

class XRayModelTest : public GamecoreTest::MinigameTest
{
protected:
    // The file holds just the common elements, as the X-ray reads no others.
    std::unique_ptr<Model> makeMachine()
    {
        return loadMinigame<Model>(configPath, "<config>" + GamecoreTest::commonConfigElements() + "</config>");
    }

    // Flips only the switches that differ, so it works from any setting. The wanted list must not
    // be longer than the model's, whose index is not checked.
    static void setSwitches(Model& model, const Switches& wanted)
    {
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (model.isSwitchOn(i) != wanted[i])
                model.flipSwitch(i);
    }
};

TEST_F(XRayModelTest, StartsWithEightSwitchesOffAndNothingShot)
{
    const auto model = makeMachine();
    EXPECT_EQ(errors(), Strings{});
    EXPECT_EQ(model->getSwitches(), Switches(8, false));
    EXPECT_FALSE(model->isSolved());
    EXPECT_FALSE(model->isRewardTaken());
    EXPECT_FALSE(model->matchesSolution());
    // The solution has switch 1 off and switch 2 on, so with all off the first difference is at
    // index 1.
    EXPECT_EQ(model->firstWrongSwitch(), 1u);
}

TEST_F(XRayModelTest, TheFirstWrongSwitchIsTheLowestAwayFromTheSolution)
{
    const auto model = makeMachine();
    // Two switches are wrong at once, so the case tells the lowest one from any other.
    Switches bothFirstWrong = solution;
    bothFirstWrong[0] = true;
    bothFirstWrong[1] = false;
    Switches lastWrong = solution;
    lastWrong[7] = false;
    const struct
    {
        const char* name;
        Switches switches;
        std::optional<std::size_t> wrong;
    } cases[] = {
        {"all off", Switches(8, false), 1u},
        {"all on", Switches(8, true), 0u},
        {"switches 1 and 2 wrong", bothFirstWrong, 0u},
        {"only the last wrong", lastWrong, 7u},
        {"the solution", solution, std::nullopt},
    };
    // One machine runs through all the cases, each starting from the setting the last one left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setSwitches(*model, c.switches);
        EXPECT_EQ(model->firstWrongSwitch(), c.wrong);
        EXPECT_EQ(model->matchesSolution(), !c.wrong);
    }
}

// Skipping and finishing both leave the solution on the switches and the
// picture taken.
TEST_F(XRayModelTest, SkipAndFinishShowTheSolution)
{
    const auto skipped = makeMachine();
    skipped->skip();
    const auto finished = makeMachine();
    // Switch 1 is set against the solution, so finishing must overwrite it and not merely add the
    // switches that are missing.
    finished->flipSwitch(0);
    finished->finish();
    for (const Model* model : {skipped.get(), finished.get()})
    {
        EXPECT_EQ(model->getSwitches(), solution);
        EXPECT_TRUE(model->isSolved());
        EXPECT_TRUE(model->isRewardTaken());
    }
    EXPECT_TRUE(finished->isFinished());
    // A reset also takes back what a skip has set, flags included.
    skipped->reset();
    EXPECT_EQ(skipped->getSwitches(), Switches(8, false));
    EXPECT_FALSE(skipped->isSolved());
    EXPECT_FALSE(skipped->isRewardTaken());
}

TEST_F(XRayModelTest, TheRecordKeepsSwitchesShotAndPicture)
{
    using SerializeTest::ArchiveForm;
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto saved = makeMachine();
        // Switches 3 and 8 alone are not the solution, and the shot is recorded without the
        // picture. A load that derived one value from another, or mixed up the two flags, would
        // fail.
        saved->flipSwitch(2);
        saved->flipSwitch(7);
        saved->setSolved();
        const auto loaded = makeMachine();
        SerializeTest::StoredArchive stored(form);
        stored.save(*saved);
        stored.load(*loaded);
        EXPECT_EQ(loaded->getSwitches(), saved->getSwitches());
        EXPECT_TRUE(loaded->isSolved());
        EXPECT_FALSE(loaded->isRewardTaken());
    }
}

// A list of another length would be compared past its end: it is reset.
TEST_F(XRayModelTest, ASavedListOfAnotherLengthResetsTheMachine)
{
    // Empty, one too few, the right length and one too many.
    for (const std::size_t count : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(9)})
    {
        SCOPED_TRACE(count);
        const auto model = makeMachine();
        // Writes a record by hand: four values of the common part, then the picture, the switches
        // and the shot in the order in which the model reads them. A change to that order must be
        // made here too.
        SerializeTest::FunctionSerializable record([&](SerializeArchive& arc) {
            bool finished = false;
            std::uint32_t reserved = 0;
            float progress = 0.0f;
            float idle = 0.0f;
            bool rewardTaken = true;
            bool solved = true;
            std::int32_t stored = std::int32_t(count);
            arc % finished % reserved % progress % idle % rewardTaken;
            // Nested like the model's own list, with the count in front and then that many
            // switches, all of them on.
            serializeNested(arc, stored, [](SerializeArchive& a, std::int32_t& n) {
                a % n;
                for (std::int32_t i = 0; i < n; ++i)
                {
                    bool on = true;
                    a % on;
                }
            });
            arc % solved;
        });
        SerializeTest::StoredArchive stored(SerializeTest::ArchiveForm::Binary);
        stored.save(record);
        // Emptied so that only messages from this load are looked at.
        log_.clear();
        stored.load(*model);
        const bool fits = count == 8;
        EXPECT_EQ(log_.contains("does not fit its configuration: reset"), !fits);
        // With 8 stored switches fits is true and all eight are on, as written; otherwise the
        // reset leaves eight that are off.
        EXPECT_EQ(model->getSwitches(), Switches(8, fits));
        EXPECT_EQ(model->isSolved(), fits);
    }
}

// A broken file reads only the common part; the machine plays as before.
TEST_F(XRayModelTest, ABrokenFileKeepsTheMachinePlayable)
{
    const auto model = makeMachine();
    // Switch 4 is off both at the start and in the solution, so finding it on afterwards rules out
    // a reset as well as a skip.
    model->flipSwitch(3);
    log_.clear();
    model->getConfig().loadConfigFromText("<config><scripts/></config>", configPath, true);
    EXPECT_TRUE(log_.contains("could not parse file"));
    EXPECT_EQ(model->getSwitchCount(), 8u);
    EXPECT_TRUE(model->isSwitchOn(3)) << "not reset";
}

TEST_F(XRayModelTest, IsRegisteredUnderItsId)
{
    const Gamecore::PuzzleDescBase* desc = Gamecore::PuzzleDescBase::find("x_ray");
    ASSERT_NE(desc, nullptr);
    // The cast shows that the registration creates this very model and not just some puzzle.
    EXPECT_NE(dynamic_cast<Model*>(desc->createModel(game_->model, std::nullopt).get()), nullptr);
}
}
