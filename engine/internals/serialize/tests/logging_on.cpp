/*
 * Registers a LoggingEnvironment during static initialization, before any test runs.
 */
#include "engine/internals/logger/testing/logging_environment.h"

namespace
{
[[maybe_unused]] ::testing::Environment* const loggingEnvironment =
    ::testing::AddGlobalTestEnvironment(new LoggingEnvironment);
}
