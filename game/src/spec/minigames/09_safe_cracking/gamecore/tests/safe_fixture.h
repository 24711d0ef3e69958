#pragma once

#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"

#include "game/src/gamecore/tests/minigame_fixture.h"

#include <array>
#include <memory>
#include <string>

namespace SafeCrackingTest
{
using Gamecore::Puzzles::SafeCracking::Model;

inline const std::string configPath = "/minigames/pz09_safe_cracking/config.xml";

// The safe's own elements after the common part; a test changes what it needs.
struct Settings
{
    std::string radius = "<radius value='40'/>";
    std::string dangerRadius = "<danger_radius value='12.5'/>";
    std::string solution = "<solution digits='7233'/>";
    std::string hints = "<hints extra_play_time='0.75'/>";
};

inline std::string configText(const Settings& settings = {})
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='2'/><extra_resource_dependencies/>" +
           settings.radius + settings.dangerRadius + settings.solution + settings.hints + "</config>";
}

// A safe over its configuration file in the test folder.
class SafeTest : public GamecoreTest::MinigameTest
{
protected:
    SafeTest() { folder_.write(configPath, configText()); }

    std::unique_ptr<Model> makeSafe() { return std::make_unique<Model>(game_->model, std::nullopt); }

    // Another code for the safe, leaving its disks as they are.
    static void setSolution(Model& safe, const std::string& digits)
    {
        safe.getConfig().loadConfigFromText(configText({.solution = "<solution digits='" + digits + "'/>"}), configPath,
                                            false);
    }

    // The disk's digits on slots 0 to 5, turned so that leftSlot stands at its left window.
    static void arrange(Model& safe, int disk, const std::array<int, 6>& digits, int leftSlot = 0)
    {
        Gamecore::Puzzles::SafeCracking::SafeDisk& safeDisk = safe.getDisk(disk);
        for (int slot = 0; slot < 6; ++slot)
            safeDisk.setDigit(slot, digits[slot]);
        safeDisk.moveSlots(leftSlot - safeDisk.getLeftSlot());
    }

    static std::array<int, 4> windows(const Model& safe)
    {
        return {safe.getWindowDigit(0), safe.getWindowDigit(1), safe.getWindowDigit(2), safe.getWindowDigit(3)};
    }
};
}
