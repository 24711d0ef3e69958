#pragma once

#include <string>

namespace Player
{
// Steps from the start to a new game's yard with its gate open: the
// developer's words on, the intro skipped and the tutorial's greeting closed.
inline const std::string newGameInTheOpenYard = "command_line /dev\n"
                                                "new_game\n"
                                                "wait cutscene open\n"
                                                "click widget cutscene skip\n"
                                                "wait cutscene closed\n"
                                                "velto\n"
                                                "wait widget tutorial button_ok\n"
                                                "click widget tutorial button_ok\n"
                                                // The tutorial points at the gate until it opens.
                                                "click object yard/yard/gate\n"
                                                "wait state yard/yard/gate open\n";
}
