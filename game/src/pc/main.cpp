/*
 * Hands the command line without the program's name, the executable's folder and the root state to
 * runProgram, whose result becomes the exit status.
 */
#include "game/src/pc/program.h"

#include "game/src/spec/root.h"

#include "platform/system/memory_release.h"
#include "platform/system/paths.h"

int main(int argc, char** argv)
{
    Platform::releaseLargeBuffersWhenFreed();
    return runProgram({argv[0], std::vector<std::string>(argv + 1, argv + argc), Platform::executableFolder(),
                       &FsmStates::Root::getStateDescriptor()});
}
