#include "game/src/spec/menu/menu.h"

#include "game/src/snd/music_player.h"
#include "game/src/snd/music_playlist.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Menu> menuRegistration;
}

Menu::Menu() : root_(ancestor<Root>()), musicPlayer_(new MusicPlayer(root_.getMusicThread(), musicForcedFadeOut))
{
    // The main-menu game plays behind the menu; it is built when nothing runs.
    const Game& game = ancestor<Game>();
    if (!game.isGameInitialized())
        postEvent(GameEvents::GameResetChain_1_ResetModel(root_.getConfig().mainMenuGameRootPath_, 1));

    // A playlist that does not load is an empty one: the menu stays silent.
    musicPlayer_->setPlaylist(MusicPlaylist::create(root_.getConfig().menuMusicPlaylist_));
    // Held paused, not only faded down: a silence before a track must not
    // run out and start the track while nobody wants the music.
    musicPlayer_->setPaused(true);
    musicPlayer_->setOwnerPaused(true);
}

Menu::~Menu()
{
    if (!musicPlayer_->isOwnerPaused())
        root_.popMusicPlaylist(musicPlayer_);
}

void Menu::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Menu, FsmEvents::Update, MenuStates::Events::PlayMenuMusic, MenuStates::Events::StopMenuMusic,
                       MenuStates::Events::RestartMenuMusic>(desc);
}

Fini::Result Menu::react(const FsmEvents::Update& event)
{
    // The count, not the order of the requests within a frame, decides.
    if (playMusicCount_ >= 1 && musicPlayer_->isOwnerPaused())
    {
        root_.pushMusicPlaylist(musicPlayer_);
        musicPlayer_->setOwnerPaused(false);
        musicPlayer_->setPaused(false);
    }
    else if (playMusicCount_ < 1 && !musicPlayer_->isOwnerPaused())
    {
        root_.popMusicPlaylist(musicPlayer_);
        musicPlayer_->setPaused(true);
        musicPlayer_->setOwnerPaused(true);
    }
    musicPlayer_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Menu::react(const MenuStates::Events::PlayMenuMusic&)
{
    ++playMusicCount_;
    return Fini::Result::handled();
}

Fini::Result Menu::react(const MenuStates::Events::StopMenuMusic&)
{
    ORB_CHECK(playMusicCount_ > 0);
    --playMusicCount_;
    return Fini::Result::handled();
}

Fini::Result Menu::react(const MenuStates::Events::RestartMenuMusic&)
{
    const boost::intrusive_ptr<MusicPlaylist> playlist = musicPlayer_->getPlaylist();
    musicPlayer_->setPlaylist(nullptr);
    musicPlayer_->setPlaylist(playlist);
    return Fini::Result::handled();
}
}
