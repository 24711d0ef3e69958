#pragma once

#include <optional>
#include <vector>

namespace Gamecore::Puzzles::MusicBox
{
// The notes played back so far, judged against the tune as each comes.
class PlayedNotes
{
public:
    enum Judgement
    {
        Wrong = 0,
        RightSoFar = 1,
        Complete = 2,
    };

    // A wrong note forgets the notes before it.
    Judgement add(unsigned key);
    // The tune's note to play next; none once it is complete.
    std::optional<unsigned> next() const;

private:
    std::vector<unsigned> played_;
};

// The box playing the tune: a second's wait, the first note at once, then
// a note each time more than a second has gathered, and a second after the
// last the player's turn.
class TunePlayback
{
public:
    struct Step
    {
        std::optional<unsigned> note;
        bool done = false;
    };

    Step update(float dt);

private:
    std::optional<float> delay_ = 1.0f;
    float tick_ = 1.0f;
    unsigned notesPlayed_ = 0;
};
}
