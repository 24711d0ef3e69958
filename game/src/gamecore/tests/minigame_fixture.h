#pragma once

#include "gamecore/script_context.h"
#include "gamecore/tests/test_model.h"
#include "gamecore/tests/test_puzzle.h"

#include "logger/testing/log_capture.h"
#include "rs/resource_system.h"
#include "rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace GamecoreTest
{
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

    RsTest::VirtualFolder folder_;
    LogCapture log_;
    std::unique_ptr<TestModel> game_;
};
}
