#pragma once

#include "engine/internals/callback/callback.h"

#include <cstdint>

// Told when a new-goal effect reaches the journal button.
class JournalNewGoalVfxCallback : public Callback<JournalNewGoalVfxCallback>
{
public:
    // The user data the request carried.
    virtual void onNewGoalVfxArrived(std::int32_t userData) = 0;
};
