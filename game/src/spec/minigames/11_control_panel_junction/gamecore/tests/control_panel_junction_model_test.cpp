// The gear train's rules over plain positions: meshing, room, speeds, the
// skip, the teeth, the hint and the record.
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_gear_hint.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_teeth_alignment.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/tests/gear_texts.h"

#include "game/src/gamecore/tests/minigame_fixture.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Named: the test program is built as one unit with the other games' tests.
namespace ControlPanelJunctionModelTests
{
using namespace Gamecore::Puzzles::ControlPanelJunction;
using GearTexts::gear;
using GearTexts::Peg;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using Strings = std::vector<std::string>;

const std::string path = "/minigames/pz11_gears/config.xml";

// n teeth of radius r, tooth 0 pointing right, its gap half a tooth ahead.
std::string teeth(unsigned n, float r)
{
    const float half = 3.1415927f / float(n);
    return "<cogs quantity='" + std::to_string(n) + "' center_x='0' center_y='0'><cog id='0' x='" + std::to_string(r) +
           "' y='0' x_sp='" + std::to_string(r * std::cos(half)) + "' y_sp='" + std::to_string(r * std::sin(half)) +
           "'/></cogs>";
}

class ControlPanelJunctionModelTest : public GamecoreTest::MinigameTest
{
protected:
    std::unique_ptr<Model> load(const std::string& text)
    {
        auto model = loadMinigame<Model>(path, text);
        EXPECT_EQ(errors(), Strings{});
        return model;
    }
};

// Rims exactly the threshold apart mesh, a hair farther they do not; a belt
// links at any distance, and says it is no mesh.
TEST_F(ControlPanelJunctionModelTest, AttachmentAtItsLimits)
{
    const auto model = load(GearTexts::config(
        GearTexts::pegs({{101, 0}, {101.01f, 0}, {0, 99}, {900, 900}, {3000, 3000}}),
        {gear(0, "begin", 100, 90), gear(1, "end", 100, 90, "", 12), gear(2, "free", 100, 90, " start='0'"),
         gear(3, "fixed", 100, 90, " start='3' connected='4'"), gear(4, "fixed", 100, 90, " start='4' connected='3'")},
        "", {2000, 0}, 1.0f));
    const struct
    {
        const char* name;
        std::uint32_t peg;
        bool attached;
    } cases[] = {{"rims the threshold apart", 0, true}, {"a hair farther", 1, false}, {"rims overlapping", 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model->setGearPositionIndex(2, c.peg);
        bool meshed = false;
        EXPECT_EQ(model->areGearsAttached(0, 2, &meshed), c.attached);
        EXPECT_EQ(meshed, c.attached);
        EXPECT_EQ(model->areGearsAttached(2, 0), c.attached);
    }
    bool meshed = true;
    EXPECT_TRUE(model->areGearsAttached(3, 4, &meshed));
    EXPECT_FALSE(meshed);
    EXPECT_FALSE(model->areGearsAttached(0, 3));
}

// Touching circles may stand side by side, any overlap is refused; the peg
// tested is left out, every other peg counts.
TEST_F(ControlPanelJunctionModelTest, CollisionAtItsLimits)
{
    const auto model =
        load(GearTexts::config(GearTexts::pegs({{500, 500}, {600, 500}, {1500, 500}, {2000, 500}}),
                               {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                gear(2, "free", 100, 90, " start='2'"), gear(3, "free", 320, 300, " start='3'")},
                               "", {3000, 3000}));
    const struct
    {
        const char* name;
        std::uint32_t gear;
        Vector2 at;
        std::optional<std::uint32_t> peg;
        bool free;
    } cases[] = {
        {"touching the begin gear", 2, {90, 0}, std::nullopt, true},
        {"overlapping the begin gear", 2, {89.99f, 0}, std::nullopt, false},
        {"on a peg near another", 2, {500, 500}, 0, true},
        {"touching a peg", 2, {553, 500}, std::nullopt, true},
        {"overlapping a peg", 2, {553.01f, 500}, std::nullopt, false},
        {"the peg tested is left out", 2, {598, 500}, 1, true},
        {"the same spot on no peg", 2, {598, 500}, std::nullopt, false},
        {"a big gear on the first of two close pegs", 3, {500, 500}, 0, false},
        {"a big gear on the second", 3, {600, 500}, 1, false},
        {"where the other free gear stands", 3, {1500, 500}, 2, false},
        {"itself is no obstacle", 3, {2000, 500}, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model->testGearPosition(c.gear, c.at, c.peg), c.free);
    }
}

// Begin: 12 teeth, 24 frames, 90 frames a second. Gear 2 meshes it (6
// teeth, 24 frames), gear 3 hangs on gear 2's belt (12 teeth, 12 frames).
TEST_F(ControlPanelJunctionModelTest, SpeedsThroughAMeshAndABelt)
{
    const auto model =
        load(GearTexts::config(GearTexts::pegs({{100, 0}, {100, 900}}),
                               {gear(0, "begin", 100, 90, "", 24, teeth(12, 50)), gear(1, "end", 100, 90),
                                gear(2, "fixed", 100, 90, " start='0' connected='3'", 24, teeth(6, 50)),
                                gear(3, "fixed", 100, 90, " start='1' connected='2'", 12, teeth(12, 50))},
                               "", {3000, 3000}));
    EXPECT_EQ(model->getGearSpeed(0, {}), 90.0f);
    EXPECT_EQ(model->getGearSpeed(2, {}), -180.0f);
    EXPECT_EQ(model->getGearSpeed(3, {}), -45.0f);
    EXPECT_EQ(model->getGearSpeed(1, {}), 0.0f);
    EXPECT_EQ(model->countRotatingGears({}), 3u);
    EXPECT_FALSE(model->isSolved());
    // The begin gear turns whatever is left out.
    EXPECT_EQ(model->getGearSpeed(0, {0}), 90.0f);
}

// Three gears meshing each other: each takes its sign from the first path
// breadth first, here straight from the begin gear, even though two of them
// mesh with the same sign.
TEST_F(ControlPanelJunctionModelTest, TheFirstPathFixesTheSign)
{
    const auto model =
        load(GearTexts::config(GearTexts::pegs({{100, 0}, {50, 86.6f}, {900, 900}}),
                               {gear(0, "begin", 100, 40), gear(1, "end", 100, 40),
                                gear(2, "free", 100, 40, " start='0'"), gear(3, "free", 100, 40, " start='1'")},
                               "", {200, 0}));
    EXPECT_EQ(model->getGearSpeed(2, {}), -90.0f);
    EXPECT_EQ(model->getGearSpeed(3, {}), -90.0f);
    EXPECT_EQ(model->getGearSpeed(1, {}), 90.0f);
}

// Begin, gear 2, end in a line: the end turns through gear 2 only.
std::string trainText()
{
    return GearTexts::config(GearTexts::pegs({{100, 0}, {100, 500}, {300, 500}}),
                             {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                              gear(2, "free", 100, 90, " start='0'"), gear(3, "free", 100, 90, " start='1'")},
                             GearTexts::solutionPair(2, 0), {200, 0});
}

class TrainTest : public ControlPanelJunctionModelTest
{
protected:
    void SetUp() override { model_ = load(trainText()); }

    std::unique_ptr<Model> model_;
};

TEST_F(TrainTest, ATakenGearStopsTheTrainBehindIt)
{
    EXPECT_EQ(model_->getGearSpeed(1, {2}), 0.0f);
    EXPECT_EQ(model_->countRotatingGears({2}), 1u);
    EXPECT_FALSE(model_->isSolved());
    EXPECT_EQ(model_->getGearSpeed(2, {}), -90.0f);
    EXPECT_FALSE(model_->isSolved()) << "only asking for the end gear solves";
    EXPECT_EQ(model_->getGearSpeed(1, {}), 90.0f);
    EXPECT_TRUE(model_->isSolved());
    // Solved stays, whatever is taken afterwards.
    EXPECT_EQ(model_->countRotatingGears({2}), 1u);
    EXPECT_TRUE(model_->isSolved());
}

// The speeds asked for frame after frame follow every change that moves the
// train: a gear to another peg, another gear taken, settings read anew
// without a reset.
TEST_F(TrainTest, SpeedsFollowEveryChangeOfTheTrain)
{
    EXPECT_EQ(model_->getGearSpeed(1, {}), 90.0f);
    model_->setGearPositionIndex(2, 2);
    EXPECT_EQ(model_->getGearSpeed(1, {}), 0.0f) << "gear 2 moved off the line";
    EXPECT_EQ(model_->getGearSpeed(2, {}), 0.0f);
    model_->setGearPositionIndex(2, 0);
    EXPECT_EQ(model_->getGearSpeed(2, {}), -90.0f) << "and back";
    EXPECT_EQ(model_->getGearSpeed(2, {2}), 0.0f);
    EXPECT_EQ(model_->getGearSpeed(1, {3}), 90.0f);
    const std::string farEnd =
        GearTexts::config(GearTexts::pegs({{100, 0}, {100, 500}, {300, 500}}),
                          {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='0'"),
                           gear(3, "free", 100, 90, " start='1'")},
                          GearTexts::solutionPair(2, 0), {900, 900});
    model_->getConfig().loadConfigFromText(farEnd, path, false);
    EXPECT_EQ(model_->getGearSpeed(1, {3}), 0.0f) << "the end gear now stands apart";
}

TEST_F(TrainTest, TurningWrapsWithinOneTurn)
{
    EXPECT_TRUE(model_->turnGear(2, 0.1f, {}));
    EXPECT_NEAR(model_->getGearFrame(2), 3.0f, 1e-4f) << "-9 frames from 0 in 12";
    EXPECT_NEAR(model_->getGearAngle(2), 3.0f * 6.2831855f / 12.0f, 1e-6f);
    EXPECT_TRUE(model_->turnGear(0, 0.2f, {}));
    EXPECT_NEAR(model_->getGearFrame(0), 6.0f, 1e-4f);
    // Too little to count: nothing moves.
    EXPECT_FALSE(model_->turnGear(2, 0.00001f, {}));
    EXPECT_FALSE(model_->turnGear(3, 1.0f, {}));
    EXPECT_NEAR(model_->getGearFrame(2), 3.0f, 1e-4f);
}

TEST_F(TrainTest, PegsHoldTheLowestGearAndTheEndsStandOnNone)
{
    EXPECT_EQ(model_->findGearOnPeg(0), 2u);
    EXPECT_EQ(model_->findGearOnPeg(2), std::nullopt);
    model_->setGearPositionIndex(3, 0);
    EXPECT_EQ(model_->findGearOnPeg(0), 2u);
    EXPECT_EQ(model_->getGearPositionVisual(3), Vector2(1100, 2000));
    EXPECT_EQ(model_->getGearPositionCollision(3), Vector2(100, 0));
    EXPECT_EQ(model_->getGearPositionVisual(1), Vector2(1200, 2000));
    EXPECT_EQ(model_->getGearPositionCollision(0), Vector2(0, 0));
    // A peg beyond the list is refused rather than kept.
    model_->setGearPositionIndex(3, 7);
    EXPECT_EQ(model_->getGearPositionIndex(3), 0u);
    EXPECT_TRUE(log_.hasFailedCheck("position < cfg_.getNumPegs()"));
}

// Gear 2 belongs on peg 0, where gear 3 stands: gear 3 goes to the first free
// peg where it fits, which is not the nearest free one (pegs 1 and 2 lie too
// close to each other); with no such peg it shares peg 0.
TEST_F(ControlPanelJunctionModelTest, ASkipMovesADisplacedGearToTheFirstPegWithRoom)
{
    const struct
    {
        const char* name;
        std::vector<Peg> pegs;
        std::uint32_t gear3After;
        bool noRoom;
    } cases[] = {
        {"a peg with room", {{100, 0}, {1000, 1000}, {1000, 1040}, {2000, 2000}}, 3, false},
        {"no peg with room", {{100, 0}, {1000, 1000}, {1000, 1040}}, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model =
            load(GearTexts::config(GearTexts::pegs(c.pegs),
                                   {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                    gear(2, "free", 100, 90, " start='2'"), gear(3, "free", 100, 90, " start='0'")},
                                   GearTexts::solutionPair(2, 0), {200, 0}));
        model->skip();
        EXPECT_EQ(model->getGearPositionIndex(2), 0u);
        EXPECT_EQ(model->getGearPositionIndex(3), c.gear3After);
        EXPECT_EQ(log_.hasFailedCheck("idxPeg < cfg_.getNumPegs()"), c.noRoom);
        EXPECT_FALSE(model->isSolved()) << "solved by the next look at the end gear";
        model->countRotatingGears({});
        EXPECT_TRUE(model->isSolved());
    }
}

// Five teeth, 360 frames: begin at (0, 0), gears 2 and 3 at (100, 0) and
// (200, 0). With the begin gear at frame 324 a gap faces gear 2; gears at
// frame 36 have a tooth facing left and a gap facing right.
class TeethTest : public ControlPanelJunctionModelTest
{
protected:
    void SetUp() override
    {
        model_ = load(GearTexts::config(GearTexts::pegs({{100, 0}, {200, 0}, {900, 900}}),
                                        {gear(0, "begin", 100, 90, "", 360, teeth(5, 50)),
                                         gear(1, "end", 100, 90, "", 360, teeth(5, 50)),
                                         gear(2, "free", 100, 90, " start='0'", 360, teeth(5, 50)),
                                         gear(3, "free", 100, 90, " start='1'", 360, teeth(5, 50))},
                                        "", {3000, 3000}, 0.5f));
        model_->setGearFrame(0, 324);
        model_->setGearFrame(2, 36);
        model_->setGearFrame(3, 36);
    }

    // Teeth are fitted at whole frames: within two frames' arc of the rim.
    static constexpr float nearlyFitting = 1.75f;

    float misfit(std::uint32_t gear, std::uint32_t reference) const
    {
        return std::sqrt(TeethAlignment(*model_, taken_).findClosestCogs(gear, reference, 0.0f).distanceSquared);
    }

    std::unique_ptr<Model> model_;
    GearSet taken_;
};

TEST_F(TeethTest, AlignedTeethStayWhereTheyAre)
{
    EXPECT_LT(misfit(2, 0), 0.01f);
    EXPECT_LT(misfit(3, 2), 0.01f);
    TeethAlignment alignment(*model_, taken_);
    GearSet visited;
    EXPECT_FALSE(alignment.alignGearChain(2, true, visited));
    EXPECT_EQ(visited, (GearSet{0, 2, 3}));
    EXPECT_EQ(model_->getGearFrame(2), 36.0f);
    EXPECT_EQ(model_->getGearFrame(3), 36.0f);
    EXPECT_FALSE(alignment.alignGearToNeighbour(2, 0));
}

TEST_F(TeethTest, FindsTheNearestToothAndItsNeighbours)
{
    const TeethAlignment::ClosestCogs closest = TeethAlignment(*model_, taken_).findClosestCogs(2, 0, 0.0f);
    // Gear 2's tooth 2 faces left (36 + 144 degrees); begin's gap 0 faces right.
    EXPECT_EQ(closest.cogs, (std::array<std::uint32_t, 3>{1, 2, 3}));
    EXPECT_NEAR(closest.gaps[1].x, 50.0f, 1e-3f);
    EXPECT_NEAR(closest.gaps[1].y, 0.0f, 1e-3f);
    // Tooth 0 of the begin gear against gear 2's gaps: the neighbours wrap round.
    model_->setGearFrame(0, 0);
    model_->setGearFrame(2, 0);
    const TeethAlignment::ClosestCogs wrapped = TeethAlignment(*model_, taken_).findClosestCogs(0, 2, 0.0f);
    EXPECT_EQ(wrapped.cogs, (std::array<std::uint32_t, 3>{4, 0, 1}));
}

// Put between the turning begin gear and gear 3, gear 2 is fitted to the begin
// gear, which keeps its frame, and gear 3 to gear 2.
TEST_F(TeethTest, APutGearFitsTheTurningGearAndTheRestFitIt)
{
    model_->setGearFrame(2, 46);
    model_->setGearFrame(3, 20);
    TeethAlignment alignment(*model_, taken_);
    GearSet visited;
    EXPECT_TRUE(alignment.alignGearChain(2, true, visited));
    EXPECT_EQ(model_->getGearFrame(0), 324.0f);
    EXPECT_NEAR(model_->getGearFrame(2), 36.0f, 1.0f);
    EXPECT_NEAR(model_->getGearFrame(3), 36.0f, 1.5f);
    EXPECT_LT(misfit(2, 0), nearlyFitting);
    EXPECT_LT(misfit(3, 2), nearlyFitting);
}

// With gear 2 taken nothing but the begin gear turns: gear 3's lowest
// neighbour, gear 2, leads.
TEST_F(TeethTest, WithNothingTurningTheLowestNeighbourLeads)
{
    model_->setGearFrame(2, 46);
    model_->setGearFrame(3, 20);
    taken_ = {2};
    TeethAlignment alignment(*model_, taken_);
    GearSet visited;
    EXPECT_TRUE(alignment.alignGearChain(3, true, visited));
    EXPECT_EQ(model_->getGearFrame(2), 46.0f);
    EXPECT_LT(misfit(3, 2), nearlyFitting);
}

// Gears 2 and 3 are of one size, gear 4 of another; the solution wants
// gear 2 on peg 3 and gear 4 on peg 4.
class HintTest : public ControlPanelJunctionModelTest
{
protected:
    void SetUp() override
    {
        model_ =
            load(GearTexts::config(GearTexts::pegs({{1000, 0}, {1200, 0}, {1400, 0}, {1600, 0}, {1800, 0}, {2000, 0}}),
                                   {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                    gear(2, "free", 100, 90, " start='0'"), gear(3, "free", 100, 90, " start='1'"),
                                    gear(4, "free", 60, 50, " start='2'"), gear(5, "fixed", 60, 50, " start='5'")},
                                   GearTexts::solutionPair(2, 3) + GearTexts::solutionPair(4, 4), {3000, 3000}));
    }

    std::optional<std::pair<std::uint32_t, std::uint32_t>> hint() const
    {
        const std::optional<GearHint> chosen = chooseGearHint(*model_);
        if (!chosen)
            return std::nullopt;
        return std::make_pair(chosen->source, chosen->destination);
    }

    std::unique_ptr<Model> model_;
};

TEST_F(HintTest, PointsFromAGearOfTheRightSizeToWhereOneBelongs)
{
    using Pair = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    const struct
    {
        const char* name;
        std::uint32_t gear2, gear3, gear4;
        Pair hint;
    } cases[] = {
        {"from the start: the first empty solution peg, from the lowest gear of its size", 0, 1, 2, Pair({0, 3})},
        {"a gear of the same size counts as right", 1, 3, 2, Pair({2, 4})},
        {"no empty solution peg: the wrongly taken one", 4, 1, 3, Pair({1, 3})},
        {"the other size wrongly on the second solution peg", 3, 4, 0, Pair({0, 4})},
        {"every solution peg rightly taken", 3, 1, 4, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model_->setGearPositionIndex(2, c.gear2);
        model_->setGearPositionIndex(3, c.gear3);
        model_->setGearPositionIndex(4, c.gear4);
        EXPECT_EQ(hint(), c.hint);
    }
}

// A solution that wants gear 4 twice: once it stands rightly, no other gear
// of its size can move, and there is no hint rather than a half one.
TEST_F(ControlPanelJunctionModelTest, NoHintWithoutAGearToMove)
{
    const auto model =
        load(GearTexts::config(GearTexts::pegs({{1000, 0}, {1200, 0}, {1400, 0}}),
                               {gear(0, "begin", 100, 90), gear(1, "end", 100, 90),
                                gear(2, "free", 60, 50, " start='0'"), gear(3, "fixed", 60, 50, " start='2'")},
                               GearTexts::solutionPair(2, 0) + GearTexts::solutionPair(2, 1), {3000, 3000}));
    EXPECT_EQ(chooseGearHint(*model), std::nullopt) << "the fixed gear of that size does not move";
    model->setGearPositionIndex(2, 1);
    EXPECT_EQ(chooseGearHint(*model), std::nullopt);
}

TEST_F(TrainTest, NoHintOnceSolved)
{
    model_->setGearPositionIndex(2, 1);
    ASSERT_TRUE(chooseGearHint(*model_));
    model_->skip();
    model_->countRotatingGears({});
    EXPECT_EQ(chooseGearHint(*model_), std::nullopt);
}

TEST_F(TrainTest, TheRecordKeepsPegsFramesAndSolved)
{
    model_->setGearPositionIndex(2, 2);
    model_->setGearPositionIndex(3, 0);
    model_->setGearFrame(3, 7.5f);
    model_->countRotatingGears({});
    ASSERT_TRUE(model_->isSolved());
    for (ArchiveForm form : {ArchiveForm::Binary, ArchiveForm::Xml})
    {
        SCOPED_TRACE(SerializeTest::archiveFormName(form));
        const auto loaded = std::make_unique<Model>(game_->model, path);
        StoredArchive stored(form);
        stored.save(*model_);
        stored.load(*loaded);
        EXPECT_EQ(errors(), Strings{});
        EXPECT_EQ(loaded->getGearPositionIndex(2), 2u);
        EXPECT_EQ(loaded->getGearPositionIndex(3), 0u);
        EXPECT_EQ(loaded->getGearFrame(3), 7.5f);
        EXPECT_TRUE(loaded->isSolved());
        loaded->reset();
        EXPECT_EQ(loaded->getGearPositionIndex(2), 0u);
        EXPECT_EQ(loaded->getGearPositionIndex(3), 1u);
        EXPECT_EQ(loaded->getGearFrame(3), 0.0f);
        EXPECT_FALSE(loaded->isSolved());
    }
}

// Records saved under another file: lists of another length, a peg beyond
// the list or a frame that is no number reset the model with a warning.
TEST_F(TrainTest, ARecordThatDoesNotFitResetsTheModel)
{
    const std::string fewerPegs =
        GearTexts::config(GearTexts::pegs({{100, 0}, {100, 500}}),
                          {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='0'"),
                           gear(3, "free", 100, 90, " start='1'")},
                          "", {200, 0});
    const std::string moreGears =
        GearTexts::config(GearTexts::pegs({{100, 0}, {100, 500}, {300, 500}}),
                          {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='0'"),
                           gear(3, "free", 100, 90, " start='1'"), gear(4, "free", 100, 90, " start='2'")},
                          "", {200, 0});
    const struct
    {
        const char* name;
        std::string loadedUnder;
        float frame;
    } cases[] = {
        {"a peg beyond the list", fewerPegs, 1.0f},
        {"more gears", moreGears, 1.0f},
        {"a frame that is no number", trainText(), std::numeric_limits<float>::quiet_NaN()},
    };
    model_->setGearPositionIndex(3, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model_->setGearFrame(2, c.frame);
        StoredArchive stored(ArchiveForm::Binary);
        stored.save(*model_);
        const auto loaded = loadMinigame<Model>(path, c.loadedUnder);
        stored.load(*loaded);
        EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
        EXPECT_EQ(loaded->getGearPositionIndex(3), 1u);
        EXPECT_EQ(loaded->getGearFrame(2), 0.0f);
        EXPECT_TRUE(loaded->fitsConfig());
    }
}

// A reload that fails runs the game on the built-in gears: a model whose
// lists no longer fit them starts afresh on them.
TEST_F(TrainTest, AFailedReloadRunsOnTheBuiltInGears)
{
    model_->setGearPositionIndex(3, 2);
    folder_.write(path, "<config><broken");
    model_->getConfig().resourceChanged(path);
    EXPECT_TRUE(log_.contains("could not parse file"));
    EXPECT_EQ(model_->getConfig().getNumGears(), 4u);
    EXPECT_EQ(model_->getConfig().getNumPegs(), 5u);
    EXPECT_TRUE(model_->fitsConfig());
    EXPECT_EQ(model_->getGearPositionIndex(3), 2u) << "four gears before, four now: kept";
    // Another gear count: reset onto the built-in pegs.
    const auto five = load(
        GearTexts::config(GearTexts::pegs({{100, 0}, {100, 500}, {300, 500}}),
                          {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='0'"),
                           gear(3, "free", 100, 90, " start='1'"), gear(4, "free", 100, 90, " start='2'")},
                          "", {200, 0}));
    folder_.write(path, "<config/>");
    five->getConfig().resourceChanged(path);
    EXPECT_TRUE(log_.contains("does not fit its configuration: reset"));
    EXPECT_EQ(five->getGearPositionIndex(2), 4u);
    EXPECT_EQ(five->getGearPositionIndex(3), 3u);
}
}
