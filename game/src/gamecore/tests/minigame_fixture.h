#pragma once

#include "game/src/gamecore/script_context.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/tests/test_puzzle.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GamecoreTest
{
// The elements every mini-game configuration file starts with, all empty or short.
inline std::string commonConfigElements()
{
    return "<scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies/>";
}

// A game model over a folder of the virtual file system that holds the
// prelude; tests write their configurations and scripts into it.
class MinigameTest : public ::testing::Test
{
protected:
    MinigameTest()
    {
        Rs::ResourceSystem::initialize(0);
        folder_.write(Gamecore::ScriptContext::preludePath, "function helper() end\n");
        game_ = std::make_unique<TestModel>();
        log_.clear();
    }

    ~MinigameTest() override
    {
        game_.reset();
        Rs::ResourceSystem::shutdown();
    }

    std::unique_ptr<TestPuzzleModel> makeModel(const std::optional<std::string>& path)
    {
        return std::make_unique<TestPuzzleModel>(game_->model, path);
    }

    // A game's model over the configuration text written at path, with the log cleared first.
    template <class Model>
    std::unique_ptr<Model> loadMinigame(const std::string& path, const std::string& text)
    {
        folder_.write(path, text);
        log_.clear();
        return std::make_unique<Model>(game_->model, path);
    }

    std::vector<std::string> errors() const { return log_.messagesAtLevel(LogLevel::Error); }

    RsTest::VirtualFolder folder_;
    LogCapture log_;
    std::unique_ptr<TestModel> game_;
};
}
