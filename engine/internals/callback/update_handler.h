#pragma once

#include "engine/internals/callback/callback.h"

#include <mutex>

struct UpdateHandlerBeforeTag
{
};
struct UpdateHandlerAfterTag
{
};

// A per-frame step with two lists of child handlers, run before and after it.
// The main loop runs the process-wide instance once a frame.
class UpdateHandler : public CallbackSystem<UpdateHandler, UpdateHandlerBeforeTag>,
                      public CallbackSystem<UpdateHandler, UpdateHandlerAfterTag>,
                      public Callback<UpdateHandler>
{
public:
    UpdateHandler() = default;
    ~UpdateHandler() override = default;

    static UpdateHandler& instance();

    void addBefore(UpdateHandler& child, bool managed = false);
    void addAfter(UpdateHandler& child, bool managed = false);

    void update(float dt);

protected:
    // The handler's own step; nothing in the base.
    virtual void onUpdate(float /*dt*/) {}

private:
    std::mutex mutex_;
};
