#pragma once

#include "game/src/pc/program_services.h"

// The whole run of the game: starts its services, runs the main loop and
// stops the services. What ends the run early is logged when logging is on
// and shown to the user. Returns the exit status.
int runProgram(const ProgramSetup& setup);
