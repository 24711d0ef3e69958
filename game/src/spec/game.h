#pragma once

#include "spec/root.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The game in progress: the root's region 0 after the splash screens. Still
// empty: the model, its saving and its screens come later.
class Game : public Fini::State<Root, Game, 0>
{
};
}
