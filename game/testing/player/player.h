#pragma once

#include "game/testing/profile_seed.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Plays a step file on the game run in this process, as a player would: by
// mouse and keyboard through SDL's event queue, waiting on what the game
// shows rather than on the clock.
namespace Player
{
struct Options
{
    // Seconds of game time each frame advances.
    float frameTime = 1.0f / 60.0f;
    // Pictures are compared (or blessed) only when set; frames taken at
    // another frame time differ in what moved meanwhile.
    bool comparePictures = true;
    // Writes the frames of `screenshot` steps as the new references.
    bool bless = false;
    std::filesystem::path references{};
    // Frames of failed steps and mismatched pictures with their differences.
    std::filesystem::path output{};
    // How long a wait may take before the step fails.
    std::chrono::seconds ceiling{120};
    // The user data folder holding the profile; the run's own when empty.
    std::filesystem::path dataHome{};
    // The profile written into an empty data home before the first start, so
    // the game starts in the main menu; empty for a first start, where the
    // step file creates its profile itself.
    std::string profile = Harness::seededProfileName;
    // The folder holding "resources"; the sample game's when empty.
    std::filesystem::path dataFolder{};
    // The program's command line, such as "/dev"; a step file's
    // `command_line` adds its words.
    std::vector<std::string> commandLine{};
    std::uint32_t seed = 1;
};

struct Outcome
{
    bool passed = false;
    // Empty when passed; else the failed line, what it waited for, what the game showed.
    std::string report;
    long frames = 0;
    double seconds = 0.0;
};

Outcome play(const std::filesystem::path& stepFile, const Options& options);
}
