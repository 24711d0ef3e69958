#pragma once

#include "game/src/fsm/tests/script_game.h"

#include <memory>
#include <string>
#include <vector>

namespace Gamecore
{
class Journal;
class SpecModel;
}

// The product's game in the yard for its script functions: four small maps,
// and beside the yard's views a pipes puzzle ("pipes") and another puzzle
// ("safe"). A probe beside the game keeps the product's posted events.
namespace SpecScriptTesting
{
// Map 0: locations attic and yard; goals goal_gate and goal_safe, the story
// note story_letter. Map 1: location lab; goal_lab and story_lab. Map 2:
// location hotel, no marker. Map 3: location tower; story_tower.
std::unique_ptr<ScriptTesting::ScriptGame> startWorld();

Gamecore::SpecModel& model(ScriptTesting::ScriptGame& world);
Gamecore::Journal& journal(ScriptTesting::ScriptGame& world);

// The product's events posted since the list was last cleared, one line each.
std::vector<std::string>& events();

// Every journal field the functions touch, in one line.
std::string describeJournal(Gamecore::Journal& journal);

// The warnings, errors and failed checks logged since the log was cleared.
std::vector<std::string> complaints(ScriptTesting::ScriptGame& world);
// Whether each expected text is in a complaint of its own, and no complaint is left over.
bool complaintsMatch(std::vector<std::string> complaints, const std::vector<std::string>& expected);
}
