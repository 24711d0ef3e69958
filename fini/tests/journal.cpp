/*
 * Keeps one journal for the whole test program, created at first use, and registers a logging
 * environment during static initialisation; GoogleTest owns and deletes it.
 */
#include "fini/tests/journal.h"

#include "engine/internals/logger/testing/logging_environment.h"

#include <utility>

namespace Journal
{
std::vector<std::string>& entries()
{
    static std::vector<std::string> list;
    return list;
}

void clear()
{
    entries().clear();
}

void add(std::string entry)
{
    entries().push_back(std::move(entry));
}
}

namespace
{
[[maybe_unused]] ::testing::Environment* const loggingEnvironment =
    ::testing::AddGlobalTestEnvironment(new LoggingEnvironment);
}
