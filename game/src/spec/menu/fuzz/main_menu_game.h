#pragma once

#include "game/src/spec/menu/menu_main.h"
#include "game/testing/program_run.h"

#include <cstdlib>
#include <string>

// The whole game for a menu fuzzer's run, in user folders of its own named
// after the fuzzer: no window shown, no sound device, no frame pacing and
// nothing rasterized, stepped until the main menu shows. A game that does
// not get there aborts the run.
struct MainMenuGame
{
    explicit MainMenuGame(const std::string& name) : home(name)
    {
        if (run.startHeadless(ORB_GAME_DATA_DIR))
            std::abort();
        using FsmStates::MenuStates::ActiveStates::Main;
        if (!run.stepUntil([this] { return run.active<Main>() != nullptr; }))
            std::abort();
    }

    ScopedUserFolders home;
    ProgramRun run;
};
