#pragma once

#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

// Logging before the start-up options exist throws, so a test program that
// registers this runs every test with logging on, captured or not.
class LoggingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { LogCapture::switchLoggingOn(); }
};
