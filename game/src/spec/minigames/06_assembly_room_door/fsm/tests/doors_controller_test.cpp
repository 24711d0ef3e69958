/*
 * Drives the doors' rules without a scene or a running game: rows are built by hand, clicks and
 * frame times go in, and a recording listener shows what comes out. A test builds its rows first
 * and then clicks by view key. After a right pair it runs updates until the slide is over, as
 * clicks are refused until then. Auto clear, hints and saved counts are tried on rows built the
 * same way, with the random source replaced where a draw decides.
 */
#include "game/src/spec/minigames/06_assembly_room_door/fsm/doors_controller.h"

#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DoorsControllerTests
{
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::DoorItem;
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::DoorsController;
using Mode = DoorsController::Mode;
using Sound = DoorsController::Sound;
using Sounds = std::vector<Sound>;

namespace
{
// What the scene would show: the last state told of every item, and the sounds.
struct Scene : DoorsController::Listener
{
    // A later report replaces the earlier one. An item never reported has no entry, so at() throws
    // for it.
    void onItemChanged(const DoorItem& item) override { shown[item.viewKey_] = item; }
    void onSound(Sound sound) override { sounds.push_back(sound); }

    std::map<std::size_t, DoorItem> shown;
    Sounds sounds;
};

struct RowDesc
{
    bool left;
    std::vector<int> ids;
};

// Item h of row r has the view key 10 r + h and stands at x = 100 r - 10 h.
class DoorsControllerTest : public ::testing::Test
{
protected:
    // Adds to the doors at hand, so a test that needs another speed or a fresh start calls
    // restart() first.
    void build(const std::vector<RowDesc>& rows)
    {
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            DoorsController::Row row;
            for (std::size_t h = 0; h < rows[r].ids.size(); ++h)
            {
                DoorItem item;
                item.itemId_ = rows[r].ids[h];
                item.onLeftDoor_ = rows[r].left;
                item.viewKey_ = key(r, h);
                // Items further back stand lower in x on both doors, which only the left door's
                // layout would have: key 21 stands at 200 - 10 = 190.
                item.position_ = Vector3(100.0f * float(r) - 10.0f * float(h), 7.0f, 1.0f);
                item.size_ = Vector2(20.0f, 30.0f);
                row.push_back(item);
            }
            doors_->addRow(std::move(row));
        }
    }

    // Unique only while a row has at most ten items: item 10 of row 0 would share its key with
    // item 0 of row 1.
    static std::size_t key(std::size_t row, std::size_t index) { return 10 * row + index; }
    // The row must still hold an item: at() checks the row number, but front() of an empty row is
    // undefined.
    const DoorItem& front(std::size_t row) const { return doors_->getRows().at(row).front(); }
    std::vector<std::int32_t> sizes() const
    {
        // Counted through storeToModel(), so what would be saved is tested along with the rows.
        std::vector<std::int32_t> counts;
        doors_->storeToModel(counts);
        return counts;
    }
    void slideToTheEnd(float dt)
    {
        // The limit ends the loop even if the slide does not; a test then sees it in the mode or
        // the positions.
        for (int frame = 0; frame < 1000 && doors_->getMode() == Mode::MovingRows; ++frame)
            doors_->update(dt);
    }

    // Fresh doors with no rows, told to a fresh scene.
    void restart(float moveDistance, float speed)
    {
        // Assigned in place, so the listener handed to the new doors is still the same object.
        scene_ = Scene();
        doors_.emplace(scene_, moveDistance, speed);
    }

    // Declared before doors_, because members are initialized in this order and doors_ is given
    // the scene.
    Scene scene_;
    // Slides 10 units per removed item at twice the frame time.
    std::optional<DoorsController> doors_{std::in_place, scene_, 10.0f, 2.0f};
};

TEST_F(DoorsControllerTest, ClickingTheSelectedFrontAgainUndoesTheSelection)
{
    build({{true, {1, 2}}, {false, {1}}});
    EXPECT_TRUE(doors_->onItemClicked(key(0, 0)));
    EXPECT_TRUE(front(0).highlightShown_);
    EXPECT_TRUE(front(0).normalShown_);
    EXPECT_TRUE(doors_->onItemClicked(key(0, 0)));
    EXPECT_FALSE(front(0).highlightShown_);
    EXPECT_TRUE(front(0).normalShown_);
    EXPECT_EQ(scene_.sounds, (Sounds{Sound::PairSelect, Sound::PairSelect}));
    EXPECT_EQ(sizes(), (std::vector<std::int32_t>{2, 1}));
    // The undo leaves nothing pending: the next click is a first selection again.
    EXPECT_TRUE(doors_->onItemClicked(key(1, 0)));
    // Both fronts have the id 1, so a selection still pending would have made a pair and started a
    // slide.
    EXPECT_EQ(doors_->getMode(), Mode::Idle);
}

TEST_F(DoorsControllerTest, OnlyFrontsAreSelectedAndAPendingSelectionWaits)
{
    build({{true, {1, 2}}, {false, {2, 1}}});
    EXPECT_TRUE(doors_->onItemClicked(key(0, 0)));
    // Keys 1 and 11 belong to items behind a front, 99 to no item at all.
    for (std::size_t notAFront : {key(0, 1), key(1, 1), std::size_t(99)})
        EXPECT_FALSE(doors_->onItemClicked(notAFront)) << notAFront;
    EXPECT_EQ(scene_.sounds, (Sounds{Sound::PairSelect}));
    EXPECT_TRUE(front(0).highlightShown_);
    // Still the second selection: ids 1 and 2 make a wrong pair.
    EXPECT_TRUE(doors_->onItemClicked(key(1, 0)));
    EXPECT_EQ(scene_.sounds, (Sounds{Sound::PairSelect, Sound::WrongPair}));
}

TEST_F(DoorsControllerTest, AWrongPairShowsBothFrontsUnselectedAndMovesNothing)
{
    build({{true, {1}}, {false, {2}}});
    doors_->onItemClicked(key(0, 0));
    EXPECT_TRUE(doors_->onItemClicked(key(1, 0)));
    EXPECT_EQ(scene_.sounds, (Sounds{Sound::PairSelect, Sound::WrongPair}));
    for (std::size_t row : {0u, 1u})
    {
        EXPECT_TRUE(scene_.shown.at(key(row, 0)).normalShown_);
        EXPECT_FALSE(scene_.shown.at(key(row, 0)).highlightShown_);
        EXPECT_EQ(front(row).position_.x, 100.0f * float(row));
    }
    EXPECT_EQ(doors_->getMode(), Mode::Idle);
    EXPECT_EQ(sizes(), (std::vector<std::int32_t>{1, 1}));
}

// Whatever the frame times, the rows end exactly one move distance on.
TEST_F(DoorsControllerTest, ARightPairSlidesBothRowsTowardTheCentreByOneMoveDistance)
{
    struct Case
    {
        const char* name;
        bool secondLeft;
        float dt;
    };
    // A frame of 30 seconds is far longer than the slide, so that case shows that the rows are
    // held at the full distance instead of running past it.
    for (const Case& pair :
         {Case{"across the doors, small frames", false, 0.016f}, Case{"across the doors, one long frame", false, 30.0f},
          Case{"across the doors, uneven frames", false, 0.37f}, Case{"within the left door", true, 0.1f}})
    {
        SCOPED_TRACE(pair.name);
        restart(10.0f, 2.0f);
        build({{true, {3, 4, 5}}, {pair.secondLeft, {3, 6}}});
        // The pair is clicked with the later row first; the expected result is the same for both
        // rows all the same.
        doors_->onItemClicked(key(1, 0));
        EXPECT_TRUE(doors_->onItemClicked(key(0, 0)));
        EXPECT_EQ(scene_.sounds, (Sounds{Sound::PairSelect, Sound::RightPair, Sound::PartMovement}));
        EXPECT_FALSE(scene_.shown.at(key(0, 0)).normalShown_);
        EXPECT_FALSE(scene_.shown.at(key(1, 0)).highlightShown_);
        // The counts drop at the click, before the rows have moved.
        EXPECT_EQ(sizes(), (std::vector<std::int32_t>{2, 1}));
        EXPECT_EQ(doors_->getMode(), Mode::MovingRows);

        // Clicks wait for the slide.
        EXPECT_FALSE(doors_->onItemClicked(key(0, 1)));
        slideToTheEnd(pair.dt);
        EXPECT_EQ(doors_->getMode(), Mode::Idle);
        // Left rows move toward +x: the new front of row 0 goes from -10 to 0 and the item behind
        // it from -20 to -10. The front of row 1 starts at 90 and ends at 100 on the left door or
        // at 80 on the right one.
        EXPECT_FLOAT_EQ(front(0).position_.x, -10.0f + 10.0f);
        EXPECT_FLOAT_EQ(doors_->getRows()[0][1].position_.x, -20.0f + 10.0f);
        EXPECT_FLOAT_EQ(front(1).position_.x, 90.0f + (pair.secondLeft ? 10.0f : -10.0f));
        EXPECT_FLOAT_EQ(scene_.shown.at(key(1, 1)).position_.x, front(1).position_.x);
        EXPECT_FALSE(front(0).highlightShown_);
    }
}

TEST_F(DoorsControllerTest, ARowEmptiedByAPairIsNeverSelectedAgain)
{
    build({{true, {1}}, {false, {1, 2}}, {true, {2}}});
    doors_->onItemClicked(key(0, 0));
    doors_->onItemClicked(key(1, 0));
    slideToTheEnd(0.1f);
    // An emptied row stays in the list with the count 0, so the rows after it keep their numbers.
    EXPECT_EQ(sizes(), (std::vector<std::int32_t>{0, 1, 1}));
    EXPECT_FALSE(doors_->onItemClicked(key(0, 0)));
    // Keys stay with their items: 11 is at the front of row 1 now that 10 has gone.
    EXPECT_TRUE(doors_->onItemClicked(key(1, 1)));
    EXPECT_TRUE(doors_->onItemClicked(key(2, 0)));
    slideToTheEnd(0.1f);
    EXPECT_EQ(sizes(), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(DoorsControllerTest, ADeadEndIsNotedUntilAWrongPairOrASlideEnds)
{
    // The fronts are 1, 2 and 3. The other 1 does not help, as it stands behind the 2.
    build({{true, {1, 5}}, {false, {2, 1}}, {false, {3}}});
    // False means that items are left but no two fronts match; the flag then keeps that finding.
    EXPECT_FALSE(doors_->checkNoMatches());
    EXPECT_TRUE(doors_->hasNoMatches());
    // Ids 1 and 2 make a wrong pair. That drops the flag although the fronts are unchanged, so the
    // dead end has to be looked for again.
    doors_->onItemClicked(key(0, 0));
    doors_->onItemClicked(key(1, 0));
    EXPECT_FALSE(doors_->hasNoMatches());

    // Doors without items are no dead end.
    Scene other;
    DoorsController empty(other, 10.0f, 1.0f);
    EXPECT_TRUE(empty.checkNoMatches());
    EXPECT_FALSE(empty.hasNoMatches());
    empty.addRow({});
    EXPECT_TRUE(empty.checkNoMatches());
    EXPECT_FALSE(empty.hasNoMatches());
}

// Move distance 1 and speed 1 at 0.1 s a frame: steps of 0.1, 0.2, 0.4 and 0.8
// use the delay up in the fourth update; then one pair leaves per update, and
// the unmatched rest is hidden in the update after the last pair.
TEST_F(DoorsControllerTest, AutoClearRemovesPairsEverFasterThenTheRestAtOnce)
{
    restart(1.0f, 1.0f);
    build({{true, {1, 3}}, {false, {1}}, {true, {2}}, {false, {2, 4}}});
    doors_->startAutoClear();
    // The 1s leave in update 4 and the 2s in update 5. The 3 and the 4 match nothing, so update 6
    // only changes the mode and update 7 hides them. The last list is empty, not four zeros,
    // because the rows themselves are dropped.
    const std::vector<std::vector<std::int32_t>> afterUpdate = {
        {2, 1, 1, 2}, {2, 1, 1, 2}, {2, 1, 1, 2}, {1, 0, 1, 2}, {1, 0, 0, 1}, {1, 0, 0, 1}, {}};
    const std::vector<Mode> modes = {Mode::AutoClear, Mode::AutoClear, Mode::AutoClear, Mode::AutoClear,
                                     Mode::AutoClear, Mode::ClearAll,  Mode::Idle};
    for (std::size_t update = 0; update < afterUpdate.size(); ++update)
    {
        doors_->update(0.1f);
        EXPECT_EQ(sizes(), afterUpdate[update]) << "update " << update + 1;
        EXPECT_EQ(doors_->getMode(), modes[update]) << "update " << update + 1;
    }
    for (const auto& [viewKey, item] : scene_.shown)
        EXPECT_FALSE(item.normalShown_ || item.highlightShown_) << viewKey;
    // The rows held 2 + 1 + 1 + 2 items, so each of the six was reported at least once.
    EXPECT_EQ(scene_.shown.size(), 6u);
    EXPECT_EQ(scene_.sounds, Sounds{});
    EXPECT_FALSE(doors_->hasNoMatches());
}

TEST_F(DoorsControllerTest, AutoClearOfEmptyDoorsStaysAndDoesNothing)
{
    build({{true, {}}, {false, {}}});
    doors_->startAutoClear();
    for (int update = 0; update < 5; ++update)
        doors_->update(0.5f);
    // The run above ends in Idle, but doors that held no item at the start are still in AutoClear
    // after these updates.
    EXPECT_EQ(doors_->getMode(), Mode::AutoClear);
}

TEST_F(DoorsControllerTest, AHintPairsTwoMatchingFrontsOfDifferentRows)
{
    build({{true, {7, 1}}, {false, {8}}, {true, {7}}, {false, {8}}, {false, {9}}});
    // One value for each of the three calls below; a fourth draw would read past the end.
    std::vector<int> draws = {0, 1, 3};
    std::size_t next = 0;
    Random15::setSource([&] { return draws[next++]; });
    // Pairs found in row order: rows 0 and 2 (ids 7), rows 1 and 3 (ids 8); draw mod 2.
    const Vector3 row0(0.0f + 10.0f, 7.0f + 15.0f, 1.0f);
    // The position plus half the size of 20 by 30: 200 + 10 and 7 + 15, with z unchanged.
    const Vector3 row2(200.0f + 10.0f, 22.0f, 1.0f);
    const Vector3 row1(110.0f, 22.0f, 1.0f);
    const Vector3 row3(310.0f, 22.0f, 1.0f);
    for (const auto& [first, second] : {std::pair{row0, row2}, std::pair{row1, row3}, std::pair{row1, row3}})
    {
        const auto pair = doors_->findHintPair();
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->first.x, first.x);
        EXPECT_EQ(pair->first.y, first.y);
        EXPECT_EQ(pair->first.z, first.z);
        EXPECT_EQ(pair->second.x, second.x);
    }
    // The lambda refers to locals of this test, so it must not stay set once they are gone.
    Random15::setSource({});

    Scene other;
    DoorsController lonely(other, 1.0f, 1.0f);
    DoorsController::Row row(1);
    row[0].itemId_ = 7;
    lonely.addRow(row);
    lonely.addRow({});
    EXPECT_FALSE(lonely.findHintPair()) << "a row never pairs with itself";
}

TEST_F(DoorsControllerTest, TheSavedCountsRemoveFrontsAndSlideTheRows)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> counts;
        std::vector<std::int32_t> sizes;
        float firstRowFrontX; // row 0 starts at 0, -10, -20
    };
    // A count says how many items are left, and the others go from the front: with 1 of 3 left,
    // the last item slides from -20 by 2 times 10 to 0. A row without a count keeps its items, and
    // surplus counts are ignored. A count above the size removes nothing, and a negative one
    // empties the row.
    for (const Case& saved :
         {Case{"one left", {1, 1}, {1, 1}, -20.0f + 20.0f}, Case{"none left", {0}, {0, 1}, 0.0f},
          Case{"more counts than rows", {3, 0, 0, 5}, {3, 0}, 0.0f},
          Case{"a count above the size", {9, 9}, {3, 1}, 0.0f}, Case{"a negative count", {-4, 1}, {0, 1}, 0.0f}})
    {
        SCOPED_TRACE(saved.name);
        restart(10.0f, 2.0f);
        build({{true, {1, 2, 3}}, {false, {4}}});
        doors_->applyModel(saved.counts);
        EXPECT_EQ(sizes(), saved.sizes);
        // Two cases empty row 0; front() can't be asked there, and their expected x is not used.
        if (!doors_->getRows()[0].empty())
            EXPECT_FLOAT_EQ(front(0).position_.x, saved.firstRowFrontX);
        // Restoring saved counts is silent, unlike removing the same items by clicks.
        EXPECT_EQ(scene_.sounds, Sounds{});
    }
    // Every removed item is hidden.
    restart(10.0f, 2.0f);
    build({{true, {1, 2, 3}}});
    doors_->applyModel({0});
    for (std::size_t h = 0; h < 3; ++h)
        EXPECT_FALSE(scene_.shown.at(key(0, h)).normalShown_);
}

TEST_F(DoorsControllerTest, ClearingHidesEverythingAndDropsTheRows)
{
    build({{true, {1, 2}}, {false, {3}}});
    doors_->clear();
    EXPECT_TRUE(doors_->getRows().empty());
    // With the rows gone, whether the items were hidden can be read only from what the listener
    // was told.
    EXPECT_EQ(scene_.shown.size(), 3u);
    for (const auto& [viewKey, item] : scene_.shown)
        EXPECT_FALSE(item.normalShown_) << viewKey;
}
}
}
