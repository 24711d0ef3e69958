#pragma once

#include "engine/internals/logger/global_config.h"

namespace Harness
{
// The start-up options, logs off, for code that logs before a run has made
// its own (or after it ended): made here when there are none, and gone again
// with this.
class ScopedStartUpOptions
{
public:
    ScopedStartUpOptions()
    {
        try
        {
            GlobalConfig::initialize(false, false);
            own_ = true;
        }
        catch (int)
        {
            // A run's own options are there already.
        }
    }
    ~ScopedStartUpOptions()
    {
        if (own_)
            GlobalConfig::shutdown();
    }
    ScopedStartUpOptions(const ScopedStartUpOptions&) = delete;
    ScopedStartUpOptions& operator=(const ScopedStartUpOptions&) = delete;

private:
    bool own_ = false;
};
}
