#pragma once

#include "game/src/snd/music_player.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

// The players of the places shown over one another: the last pushed plays,
// the ones under it are suspended.
class MusicPlayerStack
{
public:
    void push(const boost::intrusive_ptr<MusicPlayer>& player);
    // The player is not stopped; the new top resumes.
    void remove(const boost::intrusive_ptr<MusicPlayer>& player);

    std::size_t size() const { return players_.size(); }

private:
    std::vector<boost::intrusive_ptr<MusicPlayer>> players_;
};
