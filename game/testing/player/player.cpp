/*
 * Reads a step file and plays its steps on a new runner; a file that cannot be read gives a failed
 * outcome without frames.
 */
#include "game/testing/player/player.h"

#include "game/testing/player/runner.h"
#include "game/testing/player/step_file.h"

namespace Player
{
Outcome play(const std::filesystem::path& stepFile, const Options& options)
{
    std::vector<Step> steps;
    try
    {
        steps = readStepFile(stepFile);
    }
    catch (const StepFileError& error)
    {
        return Outcome{false, error.what(), 0, 0.0};
    }
    return Runner(stepFile.filename().string(), options).run(steps);
}
}
