/*
 * Hands the music from one player to another through their suspended flags and pause fades,
 * without stopping a stream.
 */
#include "game/src/snd/music_player_stack.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

void MusicPlayerStack::push(const boost::intrusive_ptr<MusicPlayer>& player)
{
    ORB_CHECK(player);
    if (!player)
        return;
    if (!players_.empty() && !players_.back()->isSuspended())
    {
        // pause() does nothing on a suspended player, so the flag is set after it; resume() needs
        // the flag cleared first.
        players_.back()->pause();
        players_.back()->setSuspended(true);
    }
    if (player->isSuspended())
    {
        player->setSuspended(false);
        player->resume();
    }
    players_.push_back(player);
}

void MusicPlayerStack::remove(const boost::intrusive_ptr<MusicPlayer>& player)
{
    const auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end())
        return;
    players_.erase(it);
    // After a removal from lower down the top is not suspended, and nothing changes.
    if (!players_.empty() && players_.back()->isSuspended())
    {
        players_.back()->setSuspended(false);
        players_.back()->resume();
    }
}
