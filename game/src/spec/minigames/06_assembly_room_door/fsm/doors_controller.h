#pragma once

#include "game/src/spec/minigames/06_assembly_room_door/fsm/door_item.h"

#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace FsmStates::LocationStates::Puzzles::AssemblyRoomDoor
{
// The rules of the door: rows of parts whose fronts are picked two at a
// time; a pair of equal ids leaves and both rows slide one move distance
// toward the centre line. Clicks, frame times and the saved row sizes come
// in; item changes and sounds go out to a listener.
class DoorsController
{
public:
    enum class Mode
    {
        Idle,
        // The two rows of a right pair slide; clicks are ignored.
        MovingRows,
        // After a skip the matching fronts leave pair by pair, ever faster.
        AutoClear,
        // For one update: what is left is hidden and the rows are emptied.
        ClearAll
    };

    enum class Sound
    {
        PairSelect,
        WrongPair,
        RightPair,
        PartMovement
    };

    class Listener
    {
    public:
        // The item's place or views changed; also told before a removed item is dropped.
        virtual void onItemChanged(const DoorItem& item) = 0;
        virtual void onSound(Sound sound) = 0;

    protected:
        ~Listener() = default;
    };

    using Row = std::vector<DoorItem>;
    using HintPair = std::pair<Vector3, Vector3>;

    // The sound's absolute path.
    static std::string soundPath(Sound sound);

    // moveDistance: how far a row slides per removed item; speed: the factor on every frame time.
    DoorsController(Listener& listener, float moveDistance, float speed);

    // Rows in index order: first every left-door row, then every right-door row; element 0 is the front.
    void addRow(Row row) { doorRows_.push_back(std::move(row)); }
    // Hides every item and drops the rows.
    void clear();

    // Brings every row that has a count down to it, slid as far as the removed items took it.
    void applyModel(const std::vector<std::int32_t>& counts);
    void storeToModel(std::vector<std::int32_t>& counts) const;

    // The item whose views carry this key was clicked: true when that
    // selected a front or judged a pair.
    bool onItemClicked(std::size_t viewKey);
    // True when a click on the item would select it now: a row's front while nothing slides.
    bool isClickable(std::size_t viewKey) const;
    void update(float dt);
    // True when no items remain; otherwise notes a dead end when no two fronts match.
    bool checkNoMatches();
    // The centres of two matching fronts, drawn at random among all such pairs.
    std::optional<HintPair> findHintPair() const;
    // The skip: a slide in progress stops where it is.
    void startAutoClear();

    Mode getMode() const { return controllerMode_; }
    bool hasNoMatches() const { return noMatches_; }
    const std::vector<Row>& getRows() const { return doorRows_; }

private:
    bool select(std::size_t viewKey);
    bool evaluatePair();
    void advanceMove(float step);
    void moveRow(int row, float dx);
    // The x of every item of the row, and the row placed that far from them.
    std::vector<float> rowPlaces(int row) const;
    void placeRow(int row, const std::vector<float>& start, float slid);
    void deselect();
    void endPair();
    // Two rows whose fronts carry the same id.
    bool frontsMatch(std::size_t i, std::size_t j) const;
    bool isEmpty() const;
    bool hasMatch() const;
    bool checkNoMatchesForClear();
    void removeFirstMatch();
    // Hides the row's front and drops it.
    void removeFront(int row);
    void changed(const DoorItem& item) { listener_.onItemChanged(item); }

    Listener& listener_;
    std::vector<Row> doorRows_;
    int firstId_ = -1;
    int firstRow_ = -1;
    int secondId_ = -1;
    int secondRow_ = -1;
    bool awaitingSecond_ = false;
    Mode controllerMode_ = Mode::Idle;
    // Still to slide while rows move; the delay before the next pair in auto-clear.
    float distanceLeft_ = 0.0f;
    float moveDistance_;
    // Where the sliding rows' items stood when their slide began.
    std::vector<float> firstRowStart_;
    std::vector<float> secondRowStart_;
    float speed_;
    // Items remain but no two fronts carry the same id.
    bool noMatches_ = false;
};
}
