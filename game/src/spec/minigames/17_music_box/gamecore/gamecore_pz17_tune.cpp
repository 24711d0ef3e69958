/*
 * Judges the player's notes against the tune as they come, and paces the box's own playing from
 * frame times.
 */
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17_tune.h"

#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"

namespace Gamecore::Puzzles::MusicBox
{
PlayedNotes::Judgement PlayedNotes::add(unsigned key)
{
    played_.push_back(key);
    // A seventh note fails here, before tune[6] could be read.
    bool right = played_.size() <= tune.size();
    for (std::size_t i = 0; right && i < played_.size(); ++i)
        right = played_[i] == tune[i];
    if (!right)
    {
        played_.clear();
        return Wrong;
    }
    return played_.size() == tune.size() ? Complete : RightSoFar;
}

std::optional<unsigned> PlayedNotes::next() const
{
    if (played_.size() < tune.size())
        return tune[played_.size()];
    return std::nullopt;
}

TunePlayback::Step TunePlayback::update(float dt)
{
    if (delay_)
    {
        *delay_ -= dt;
        if (*delay_ < 0.0f)
            delay_.reset();
        return {};
    }
    tick_ += dt;
    if (tick_ <= 1.0f)
        return {};
    // Emptied rather than reduced by a second, so the excess is dropped: at 0.125 s a frame, notes
    // come nine frames or 1.125 s apart.
    tick_ = 0.0f;
    if (notesPlayed_ < tune.size())
        return Step{tune[notesPlayed_++], false};
    return Step{std::nullopt, true};
}
}
