/*
 * Holds the door rows and turns clicks and frame times into selections, removals and slides. A
 * click picks a row's front, and the second pick is judged at once: a wrong pair is released,
 * while a right pair is erased and update then slides both rows until endPair makes the doors idle
 * again. The skip takes another path through update, removing matching fronts until none match and
 * then clearing the rest. Both paths share distanceLeft_, so only one can run at a time, as the
 * mode decides. Changes to an item's place or views are passed to the listener.
 */
#include "game/src/spec/minigames/06_assembly_room_door/fsm/doors_controller.h"

#include "engine/internals/math/random15.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
namespace
{
Vector3 centreOf(const DoorItem& item)
{
    return Vector3(item.position_.x + item.size_.x / 2.0f, item.position_.y + item.size_.y / 2.0f, item.position_.z);
}
}

std::string DoorsController::soundPath(Sound sound)
{
    const char* name = "";
    switch (sound)
    {
    case Sound::PairSelect:
        name = "sfx_pair_select";
        break;
    case Sound::WrongPair:
        name = "sfx_wrong_pair";
        break;
    case Sound::RightPair:
        name = "sfx_right_pair";
        break;
    case Sound::PartMovement:
        name = "sfx_part_movement";
        break;
    }
    return std::string("/sound/sfx/minigames/pz06_assembly_room_door/") + name;
}

DoorsController::DoorsController(Listener& listener, float moveDistance, float speed)
    : listener_(listener), moveDistance_(moveDistance), speed_(speed)
{
}

void DoorsController::clear()
{
    for (Row& row : doorRows_)
    {
        for (DoorItem& item : row)
        {
            item.hideViews();
            changed(item);
        }
    }
    doorRows_.clear();
}

// Replays removals from the front until a row is down to its count. With five items and a count of
// 3, two leave and the other three end two move distances further on. A count above the row's size
// changes nothing, and rows without a count stay whole.
void DoorsController::applyModel(const std::vector<std::int32_t>& counts)
{
    for (std::size_t i = 0; i < counts.size() && i < doorRows_.size(); ++i)
    {
        // The size is compared as a signed number, so a negative count is not turned into a huge
        // unsigned one; it empties the row, and the empty test then ends the loop.
        while (!doorRows_[i].empty() && std::int64_t(doorRows_[i].size()) > counts[i])
        {
            removeFront(int(i));
            moveRow(int(i), moveDistance_);
        }
    }
}

void DoorsController::storeToModel(std::vector<std::int32_t>& counts) const
{
    counts.clear();
    for (const Row& row : doorRows_)
        counts.push_back(std::int32_t(row.size()));
}

bool DoorsController::onItemClicked(std::size_t viewKey)
{
    if (controllerMode_ != Mode::Idle)
        return false;
    // select flips awaitingSecond_, which tells evaluatePair whether there are two picks to judge.
    // A judged pair has made its own sound, so PairSelect is heard only for a first pick or for a
    // second pick in the same row.
    const bool selected = select(viewKey);
    if (evaluatePair())
        return true;
    if (selected)
        listener_.onSound(Sound::PairSelect);
    return selected;
}

bool DoorsController::isClickable(std::size_t viewKey) const
{
    if (controllerMode_ != Mode::Idle)
        return false;
    return std::any_of(doorRows_.begin(), doorRows_.end(), [viewKey](const Row& row) {
        return !row.empty() && row.front().selectable_ && row.front().viewKey_ == viewKey;
    });
}

bool DoorsController::select(std::size_t viewKey)
{
    for (std::size_t row = 0; row < doorRows_.size(); ++row)
    {
        if (doorRows_[row].empty())
            continue;
        DoorItem& front = doorRows_[row].front();
        if (!front.selectable_ || front.viewKey_ != viewKey)
            continue;
        front.showSelected();
        changed(front);
        if (!awaitingSecond_)
        {
            firstId_ = front.itemId_;
            firstRow_ = int(row);
        }
        else
        {
            secondId_ = front.itemId_;
            secondRow_ = int(row);
        }
        awaitingSecond_ = !awaitingSecond_;
        return true;
    }
    return false;
}

bool DoorsController::evaluatePair()
{
    if (awaitingSecond_)
        return false;
    // Picking the same front twice takes the selection back. A click that hit no front while
    // nothing was selected also ends here, with both rows at -1, and changes nothing.
    if (firstRow_ == secondRow_)
    {
        deselect();
        return false;
    }
    if (firstId_ != secondId_ || firstId_ == -1 || secondId_ == -1)
    {
        listener_.onSound(Sound::WrongPair);
        endPair();
        return true;
    }
    listener_.onSound(Sound::RightPair);
    removeFront(firstRow_);
    removeFront(secondRow_);
    listener_.onSound(Sound::PartMovement);
    // The places are read after the removals, so index i here means the same item as index i in
    // the shortened row that placeRow moves.
    firstRowStart_ = rowPlaces(firstRow_);
    secondRowStart_ = rowPlaces(secondRow_);
    distanceLeft_ = moveDistance_;
    controllerMode_ = Mode::MovingRows;
    return true;
}

void DoorsController::endPair()
{
    // Must come before the reset below, because deselect finds the highlighted fronts through the
    // stored rows.
    deselect();
    firstId_ = firstRow_ = secondId_ = secondRow_ = -1;
    awaitingSecond_ = false;
    noMatches_ = false;
    controllerMode_ = Mode::Idle;
}

void DoorsController::update(float dt)
{
    const float step = dt * speed_;
    switch (controllerMode_)
    {
    case Mode::Idle:
        break;
    case Mode::MovingRows:
        advanceMove(step);
        break;
    case Mode::AutoClear:
        distanceLeft_ -= step;
        // The step above was taken at the old speed; a speed of 100 gives 100, 200, 400 on
        // successive updates, so the pause between pairs shrinks quickly.
        speed_ *= 2.0f;
        // When items remain without a match, the check switches to ClearAll and still returns
        // false; removeFirstMatch then finds nothing to remove, and the next update clears the
        // rows.
        if (distanceLeft_ < 0.0f && !checkNoMatchesForClear())
            removeFirstMatch();
        break;
    case Mode::ClearAll:
        clear();
        checkNoMatches();
        controllerMode_ = Mode::Idle;
        break;
    }
}

void DoorsController::advanceMove(float step)
{
    distanceLeft_ -= step;
    // Placed from where the slide began, the rows end exactly one move distance on.
    const bool last = distanceLeft_ < 0.0f;
    // With a move distance of 50 and steps of 20, the distance left runs 30, 10, -10 and the rows
    // stand 20, 40 and then exactly 50 from their start.
    const float slid = last ? moveDistance_ : moveDistance_ - distanceLeft_;
    placeRow(firstRow_, firstRowStart_, slid);
    placeRow(secondRow_, secondRowStart_, slid);
    if (last)
        endPair();
}

std::vector<float> DoorsController::rowPlaces(int row) const
{
    std::vector<float> places;
    if (row >= 0 && std::size_t(row) < doorRows_.size())
    {
        for (const DoorItem& item : doorRows_[row])
            places.push_back(item.position_.x);
    }
    return places;
}

void DoorsController::placeRow(int row, const std::vector<float>& start, float slid)
{
    if (row < 0 || std::size_t(row) >= doorRows_.size())
        return;
    Row& items = doorRows_[row];
    for (std::size_t i = 0; i < items.size() && i < start.size(); ++i)
    {
        items[i].position_.x = start[i] + (items[i].onLeftDoor_ ? slid : -slid);
        changed(items[i]);
    }
}

void DoorsController::moveRow(int row, float dx)
{
    if (row < 0 || std::size_t(row) >= doorRows_.size())
        return;
    for (DoorItem& item : doorRows_[row])
    {
        item.position_.x += item.onLeftDoor_ ? dx : -dx;
        changed(item);
    }
}

void DoorsController::deselect()
{
    // The pairs hold pointers to the members, so writing -1 through them resets the selection
    // itself. After a right pair the row may be empty or have a new front, hence the test before
    // front().
    for (auto [id, row] : {std::pair{&firstId_, &firstRow_}, std::pair{&secondId_, &secondRow_}})
    {
        if (*id == -1 || *row == -1)
            continue;
        if (std::size_t(*row) < doorRows_.size() && !doorRows_[*row].empty())
        {
            DoorItem& front = doorRows_[*row].front();
            front.showNormal();
            changed(front);
        }
        *id = -1;
        *row = -1;
    }
}

bool DoorsController::frontsMatch(std::size_t i, std::size_t j) const
{
    return !doorRows_[i].empty() && !doorRows_[j].empty() &&
           doorRows_[i].front().itemId_ == doorRows_[j].front().itemId_;
}

bool DoorsController::isEmpty() const
{
    return std::all_of(doorRows_.begin(), doorRows_.end(), [](const Row& row) { return row.empty(); });
}

bool DoorsController::hasMatch() const
{
    for (std::size_t i = 0; i < doorRows_.size(); ++i)
    {
        for (std::size_t j = i + 1; j < doorRows_.size(); ++j)
        {
            if (frontsMatch(i, j))
                return true;
        }
    }
    return false;
}

// The result tells only whether the doors are empty; a dead end is reported through noMatches_,
// which stays set until endPair clears it.
bool DoorsController::checkNoMatches()
{
    if (isEmpty())
        return true;
    if (!hasMatch())
        noMatches_ = true;
    return false;
}

bool DoorsController::checkNoMatchesForClear()
{
    if (isEmpty())
        return true;
    if (!hasMatch())
        controllerMode_ = Mode::ClearAll;
    return false;
}

// Takes one pair per call, the one with the lowest row indices, and restarts the pause. The items
// behind keep their places, as nothing slides here.
void DoorsController::removeFirstMatch()
{
    distanceLeft_ = moveDistance_;
    for (std::size_t i = 0; i < doorRows_.size(); ++i)
    {
        for (std::size_t j = i + 1; j < doorRows_.size(); ++j)
        {
            if (frontsMatch(i, j))
            {
                removeFront(int(i));
                removeFront(int(j));
                return;
            }
        }
    }
}

void DoorsController::removeFront(int row)
{
    if (row < 0 || std::size_t(row) >= doorRows_.size() || doorRows_[row].empty())
        return;
    Row& items = doorRows_[row];
    items.front().hideViews();
    changed(items.front());
    items.erase(items.begin());
}

std::optional<DoorsController::HintPair> DoorsController::findHintPair() const
{
    std::vector<HintPair> pairs;
    for (std::size_t i = 0; i < doorRows_.size(); ++i)
    {
        for (std::size_t k = i + 1; k < doorRows_.size(); ++k)
        {
            if (frontsMatch(i, k))
                pairs.emplace_back(centreOf(doorRows_[i].front()), centreOf(doorRows_[k].front()));
        }
    }
    if (pairs.empty())
        return std::nullopt;
    // The list is not empty here, so the remainder is a valid index. Three fronts with one id
    // count as three pairs.
    return pairs[std::size_t(Random15::next()) % pairs.size()];
}

void DoorsController::startAutoClear()
{
    distanceLeft_ = moveDistance_;
    controllerMode_ = Mode::AutoClear;
}
}
