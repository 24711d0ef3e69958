/*
 * Starts logging before a test and shuts it down afterwards, while the capturing client lives on
 * from test to test and is therefore cleared at each start.
 */
#pragma once

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/capturing_client.h"

#include <gtest/gtest.h>

// Logging on for one test, with the capturing client's lines cleared.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalConfig::initialize(false, true);
        client().clear();
    }

    void TearDown() override { GlobalConfig::shutdown(); }

    static void restartLogging(bool enabled)
    {
        // The shutdown comes first because initialize throws when logging is already set up.
        GlobalConfig::shutdown();
        GlobalConfig::initialize(false, enabled);
    }

    static CapturingClient& client() { return CapturingClient::atLevel(LogLevel::Debug + 10); }
};
