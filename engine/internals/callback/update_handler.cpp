/*
 * Runs one frame step as a walk over a tree of handlers: update locks the handler, passes dt to
 * the before children, runs onUpdate, then passes the same dt to the after children.
 */
#include "engine/internals/callback/update_handler.h"

UpdateHandler& UpdateHandler::instance()
{
    static UpdateHandler handler;
    return handler;
}

void UpdateHandler::addBefore(UpdateHandler& child, bool managed)
{
    CallbackSystem<UpdateHandler, UpdateHandlerBeforeTag>::addCallback(child, managed);
}

void UpdateHandler::addAfter(UpdateHandler& child, bool managed)
{
    CallbackSystem<UpdateHandler, UpdateHandlerAfterTag>::addCallback(child, managed);
}

void UpdateHandler::update(float dt)
{
    // Held while the children run and not recursive, so a handler must not reach its own update
    // again through a child.
    std::lock_guard lock(mutex_);
    CallbackSystem<UpdateHandler, UpdateHandlerBeforeTag>::processCallbacks(&UpdateHandler::update, dt);
    onUpdate(dt);
    CallbackSystem<UpdateHandler, UpdateHandlerAfterTag>::processCallbacks(&UpdateHandler::update, dt);
}
