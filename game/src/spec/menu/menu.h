#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/spec/game.h"

#include "fini/state_impl.h"

#include <boost/intrusive_ptr.hpp>

class MusicPlayer;

namespace FsmStates
{
class RootBase;

// The menu, region 1 of the Game state, for the whole run. It starts the
// main-menu game when nothing runs yet and plays the menu music while any
// holder wants it.
class Menu : public Fini::DefaultState<Game, Menu, 1>
{
public:
    static constexpr float musicForcedFadeOut = 2.0f;

    Menu();
    ~Menu() override;

    static void declare(Fini::StateDesc& desc);

    const MusicPlayer& getMusicPlayer() const { return *musicPlayer_; }
    int getPlayMusicCount() const { return playMusicCount_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MenuStates::Events::PlayMenuMusic& event);
    Fini::Result react(const MenuStates::Events::StopMenuMusic& event);
    Fini::Result react(const MenuStates::Events::RestartMenuMusic& event);

private:
    RootBase& root_;
    boost::intrusive_ptr<MusicPlayer> musicPlayer_;
    int playMusicCount_ = 0;
};
}
